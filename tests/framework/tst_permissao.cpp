// Action rights read from the database and applied to windows: codes shared by several
// windows, menu headings, short texts, SYSDBA, a freshly created user, no row, and a failure
// to read the rights.
#include "common/actioncodes.h"
#include "common/error.h"
#include "data/tdma/tdma.h"
#include "framework/sessaojanelas.h"
#include "framework/tfbase.h"
#include "scriptedmessages.h"
#include "testdatabase.h"

#include <QAction>
#include <QMenu>
#include <QWidgetAction>
#include <QtTest>

using namespace velto;
using velto::test::ScriptedMessages;
using velto::test::TestDatabase;

// Windows named as the program's, so their actions take their codes from the table.
void addNamedActions(TfBase *w, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        w->newAction(QString::fromLatin1(name), QString::fromLatin1(name), {}, [] {});
}

class TfProduto : public TfBase
{
    Q_OBJECT
public:
    TfProduto() { addNamedActions(this, {"aFornecedor", "aAutor", "aClonar", "aAplicar"}); }
};

class TfFornecedor : public TfBase
{
    Q_OBJECT
public:
    TfFornecedor() { addNamedActions(this, {"aClonar", "aEtiqueta", "aExportar", "aRota"}); }
};

class TfPrincipal : public TfBase
{
    Q_OBJECT
public:
    TfPrincipal()
    {
        miCadastro = new QMenu(QStringLiteral("Cadastro"), this);
        miCadastro->menuAction()->setObjectName(QStringLiteral("aCadastro"));
        aFornecedor = miCadastro->addAction(QStringLiteral("Fornecedor..."));
        aFornecedor->setObjectName(QStringLiteral("aFornecedor"));
        // A widget action is not a plain action: no right governs it.
        auto *wa = new QWidgetAction(this);
        wa->setObjectName(QStringLiteral("aCliente"));
        miCadastro->addAction(wa);
    }
    QMenu *miCadastro;
    QAction *aFornecedor;
};

namespace {

bool enabled(QObject *window, const char *action)
{
    auto *a = window->findChild<QAction *>(QLatin1StringView(action));
    if (!a)
        qFatal("no action %s", action);
    return a->isEnabled();
}

// "S" everywhere but "N" at the given codes.
QString rights(std::initializer_list<int> denied, int length = 1000)
{
    QString text(length, u'S');
    for (int code : denied)
        text[code - 1] = u'N';
    return text;
}

} // namespace

class TestPermissao : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TdmA> m_dm;

    void setRights(const QString &user, const QString &text)
    {
        m_dm->sqlcPrincipal.execute(QStringLiteral("DELETE FROM PERMISSAO WHERE USUARIO = :U"), {user});
        if (!text.isNull())
            m_dm->sqlcPrincipal.execute(QStringLiteral("INSERT INTO PERMISSAO (USUARIO, PERMITE) VALUES (:U, :P)"),
                                  {user, text});
    }

    // The data module as logged in by `user` (connected as the administrator: the rights
    // query reads the user's row, whoever runs it).
    void logIn(const QString &user, TdmA *dm = nullptr)
    {
        TdmA *d = dm ? dm : m_dm.get();
        d->Usuario = user;
        sessaoJanelas().configurarPermissao = [d](QObject *w) { d->ConfigurarPermissao(w); };
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        m_dm = std::make_unique<TdmA>();
        m_dm->sqlcPrincipal.setParams(m_db->params());
        m_dm->sqlcPrincipal.attach();
    }

    void cleanup()
    {
        sessaoJanelas() = {};
    }

    // One code governs the same command in every window; each window's own commands follow
    // their own characters.
    void deniedCodeInSeveralWindows()
    {
        setRights("JOAO", rights({550, 559}));
        logIn("JOAO");
        TfProduto produto;
        TfFornecedor fornecedor;
        TfPrincipal principal;
        for (TfBase *w : std::initializer_list<TfBase *>{&produto, &fornecedor, &principal})
            w->show();
        QVERIFY(!enabled(&produto, "aFornecedor"));
        QVERIFY(!enabled(&principal, "aFornecedor"));
        QVERIFY(enabled(&produto, "aAutor"));
        QVERIFY(enabled(&principal, "aCadastro"));
        QVERIFY(!enabled(&fornecedor, "aEtiqueta"));   // 559
        QVERIFY(enabled(&fornecedor, "aExportar"));    // 560
        QVERIFY(enabled(&fornecedor, "aClonar"));
        QVERIFY(fornecedor.canInsert() && produto.canDelete());
    }

    void deniedMenuHeading()
    {
        setRights("JOAO", rights({500}));
        logIn("JOAO");
        TfPrincipal principal;
        principal.show();
        QVERIFY(!principal.miCadastro->menuAction()->isEnabled());
        QVERIFY(principal.aFornecedor->isEnabled());
        QVERIFY(enabled(&principal, "aCliente"));   // not a plain action
    }

    // Only an "N" the text has at the code's place denies.
    void whoKeepsWhat_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("text");        // null: no row
        QTest::addColumn<QStringList>("deniedActions");
        QTest::addColumn<bool>("insertAllowed");

        QTest::newRow("short text") << "JOAO" << "SSSSSSSSSN" << QStringList() << true;
        QTest::newRow("short text reaching 571") << "JOAO" << rights({571}, 571)
                                                 << QStringList() << false;
        QTest::newRow("freshly created user") << "JOAO" << QString(1000, u'N')
                                              << QStringList{"aFornecedor", "aAutor", "aClonar"} << false;
        QTest::newRow("no row") << "JOAO" << QString() << QStringList() << true;
        QTest::newRow("anything but N allows") << "JOAO" << QString(1000, u'x') << QStringList() << true;
        QTest::newRow("SYSDBA") << "SYSDBA" << QString(1000, u'N') << QStringList() << true;
    }

    void whoKeepsWhat()
    {
        QFETCH(QString, user);
        QFETCH(QString, text);
        QFETCH(QStringList, deniedActions);
        QFETCH(bool, insertAllowed);
        setRights(user, text);
        logIn(user);
        TfProduto w;
        QAction *aColar = w.aColar;
        w.onExecute(aColar, [] {});
        w.show();
        for (const char *name : {"aFornecedor", "aAutor", "aClonar", "aAplicar"})
            QCOMPARE(enabled(&w, name), !deniedActions.contains(QLatin1StringView(name)));
        QVERIFY(aColar->isEnabled());   // carries no code
        QCOMPARE(w.canInsert(), insertAllowed);
        setRights(user, QString());
    }

    // Denied stays denied while the window lives, whatever its update handler says, and rights
    // changed later apply at the next show.
    void deniedActionStaysDisabled()
    {
        setRights("JOAO", rights({574}));
        logIn("JOAO");
        TfProduto w;
        QAction *aClonar = w.findChild<QAction *>("aClonar");
        QAction *aAutor = w.findChild<QAction *>("aAutor");
        w.onUpdate(aClonar, [] { return true; });
        w.show();
        w.updateActions();
        QVERIFY(!aClonar->isEnabled());

        setRights("JOAO", rights({610}));
        w.hide();
        w.show();
        w.updateActions();
        QVERIFY(!aClonar->isEnabled());
        QVERIFY(!aAutor->isEnabled());
    }

    // The insert, update and delete rights are enforced by the window's dataset too.
    void changeRightsRestrictTheDataSet()
    {
        setRights("JOAO", rights({571, 573}));
        logIn("JOAO");
        TfProduto w;
        w.show();
        QVERIFY(!w.canInsert() && w.canUpdate() && !w.canDelete());
        DataSet &cds = m_dm->cdsAssunto;
        m_dm->Abrir(cds);
        w.restrictDataSet(cds);
        QVERIFY(!cds.canInsert() && cds.canModify() && !cds.canDelete());
        try {
            cds.append();
            QFAIL("a denied insert was accepted");
        } catch (const Error &e) {
            QCOMPARE(e.message(), "Inclusões não são permitidas");
        }
        cds.close();
        setRights("JOAO", QString());
    }

    // Rights that cannot be read deny every coded action, and the failure is shown.
    void unreadableRightsFailClosed()
    {
        TestDatabase empty(TestDatabase::Schema::Empty);
        TdmA dm;
        dm.sqlcPrincipal.setParams(empty.params());
        dm.sqlcPrincipal.attach();
        logIn("JOAO", &dm);
        ScriptedMessages boxes;
        TfProduto w;
        w.show();
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY2(boxes.shown[0].text.contains("PERMISSAO"), qPrintable(boxes.shown[0].text));
        QVERIFY(!enabled(&w, "aFornecedor"));
        QVERIFY(!enabled(&w, "aClonar"));
        QVERIFY(!w.canInsert());
        QVERIFY(enabled(&w, "aAplicar"));
    }
};

QTEST_MAIN(TestPermissao)
#include "tst_permissao.moc"
