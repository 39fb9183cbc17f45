// The main window's commands open the registers: one modeless instance kept in its global,
// freed on close, showing the register's dataset.
#include "app/windowregistry.h"
#include "data/tdma/tdma.h"
#include "registers/tfassunto.h"
#include "scriptedmessages.h"
#include "testdatabase.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace velto;

class TestCatalogoCadastros : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("config")));
    }

    void assuntoOpensOnceAndGoesOnClose()
    {
        test::TestDatabase db;
        TdmA dm;
        dm.sqlcPrincipal.setParams(db.params());
        dm.sqlcPrincipal.attach();
        test::ScriptedMessages caixas;
        QWidget principal;

        const WindowRegistry catalogo = windowCatalog();
        const WindowRegistry::Entry *entrada = catalogo.find(QStringLiteral("aAssunto"));
        QVERIFY(entrada);
        openWindow(*entrada, &principal);
        QPointer<TfAssunto> primeira = fAssunto.data();
        QVERIFY(primeira && primeira->isVisible());
        QCOMPARE(primeira->dsCadastro(), &dm.cdsAssunto);
        QVERIFY(dm.cdsAssunto.isActive() && dm.cdsAssunto.isEmpty());   // opened on no row
        openWindow(*entrada, &principal);
        QCOMPARE(fAssunto.data(), primeira.data());

        primeira->close();
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!primeira);
        QVERIFY(!fAssunto);
    }
};

QTEST_MAIN(TestCatalogoCadastros)
#include "tst_catalogo_cadastros.moc"
