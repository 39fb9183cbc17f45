// The main window's commands open the registers: one modeless instance kept in its global,
// freed on close, showing the register's dataset; and the report dialogs they open modally.
#include "admin/tfconfigurarsistema.h"
#include "app/windowregistry.h"
#include "data/tdma/tdma.h"
#include "registers/tfassunto.h"
#include "registers/tfautor.h"
#include "registers/tfcliente.h"
#include "registers/tfeditora.h"
#include "registers/tffornecedor.h"
#include "registers/tfgrupo.h"
#include "registers/tfhistorico.h"
#include "reports/tfrelatorioce.h"
#include "reports/tfrelatorioextratocliente.h"
#include "reports/tfrelatoriototalmovimento.h"
#include "registers/tfvendedor.h"
#include "registers/tfproduto.h"
#include "registers/tfencomenda.h"
#include "registers/tfedicao.h"
#include "framework/lookuptargets.h"
#include "scriptedmessages.h"
#include "stock/tfce.h"
#include "sales/tfvenda.h"
#include "stock/tfnota.h"
#include "stock/tfceitem.h"
#include "stock/tfnotaitem.h"
#include "testdatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace velto;

// A fresh database with TdmA attached to it, as the main window has them.
struct Attached
{
    // A new database for each Attached, so each test starts from its own data.
    test::TestDatabase db;
    TdmA dm;
    // Connects the data module to that database before any window uses it.
    Attached()
    {
        dm.sqlcPrincipal.setParams(db.params());
        dm.sqlcPrincipal.attach();
    }
};

class TestCatalogoCadastros : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Sends user-scope QSettings into the temporary directory, so window settings saved during the
    // tests stay out of the user's configuration.
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("config")));
    }

    // Each command name is "a" followed by the register's name, e.g. "aAssunto".
    void opensOnceAndGoesOnClose_data()
    {
        QTest::addColumn<QString>("comando");
        for (const char *t : {"Assunto", "Grupo", "Historico", "Editora", "Autor", "Nota", "CE",
                              "Cliente", "Vendedor", "Fornecedor", "Produto", "Encomenda", "Edicao",
                              "NotaItem", "CEItem"})
            QTest::newRow(t) << QStringLiteral("a") + QLatin1String(t);
    }

    void opensOnceAndGoesOnClose()
    {
        QFETCH(QString, comando);
        Attached base;
        TdmA &dm = base.dm;
        test::ScriptedMessages caixas;
        QWidget principal;
        // For each command, a function that reads the register's global pointer and the dataset
        // the register must show; the lambdas capture nothing, so they convert to plain function
        // pointers.
        const QHash<QString, std::pair<QWidget *(*)(), DataSet *>> globais{
            {"aAssunto", {[]() -> QWidget * { return fAssunto; }, &dm.cdsAssunto}},
            {"aGrupo", {[]() -> QWidget * { return fGrupo; }, &dm.cdsGrupo}},
            {"aHistorico", {[]() -> QWidget * { return fHistorico; }, &dm.cdsHistorico}},
            {"aEditora", {[]() -> QWidget * { return fEditora; }, &dm.cdsEditora}},
            {"aAutor", {[]() -> QWidget * { return fAutor; }, &dm.cdsAutor}},
            {"aNota", {[]() -> QWidget * { return fNota; }, &dm.cdsNota}},
            {"aCE", {[]() -> QWidget * { return fCE; }, &dm.cdsCE}},
            {"aCliente", {[]() -> QWidget * { return fCliente; }, &dm.cdsCliente}},
            {"aVendedor", {[]() -> QWidget * { return fVendedor; }, &dm.cdsVendedor}},
            {"aFornecedor", {[]() -> QWidget * { return fFornecedor; }, &dm.cdsFornecedor}},
            {"aProduto", {[]() -> QWidget * { return fProduto; }, &dm.cdsProduto}},
            {"aEncomenda", {[]() -> QWidget * { return fEncomenda; }, &dm.cdsEncomenda}},
            {"aEdicao", {[]() -> QWidget * { return fEdicao; }, &dm.cdsEdicao}},
            {"aNotaItem", {[]() -> QWidget * { return fNotaItem; }, &dm.cdsNotaItem}},
            {"aCEItem", {[]() -> QWidget * { return fCEItem; }, &dm.cdsCEItem}},
        };
        const auto [global, cds] = globais.value(comando);

        const WindowRegistry catalogo = windowCatalog();
        const WindowRegistry::Entry *entrada = catalogo.find(comando);
        QVERIFY(entrada);
        openWindow(*entrada, &principal);
        // A QPointer becomes null when the window is destroyed, which the end of the test checks.
        QPointer<TfCadastro> primeira = qobject_cast<TfCadastro *>(global());
        QVERIFY(primeira && primeira->isVisible());
        QCOMPARE(primeira->dsCadastro(), cds);
        // The dataset is open but has no rows.
        QVERIFY(cds->isActive() && cds->isEmpty());   // opened on no row
        // Opening a second time must reuse the window held in the global.
        openWindow(*entrada, &principal);
        QCOMPARE(global(), primeira.data());

        primeira->close();
        QTest::qWait(0);
        // Closing schedules the window's deletion; sending the pending DeferredDelete events runs
        // it now, so the pointer and the global can be checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!primeira);
        QVERIFY(!global());
    }

    // Ctrl+Alt+M, Ctrl+S: the dialog, without owner, shown modally and freed.
    void modalDialogs_data()
    {
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QString>("classe");
        QTest::newRow("totais") << QStringLiteral("aRelatorioTotalMovimento") << QStringLiteral("TfRelatorioTotalMovimento");
        QTest::newRow("chamada encalhe") << QStringLiteral("aRelatorioCE") << QStringLiteral("TfRelatorioCE");
        QTest::newRow("configurar") << QStringLiteral("aConfigurarSistema") << QStringLiteral("TfConfigurarSistema");
    }

    void modalDialogs()
    {
        QFETCH(QString, comando);
        QFETCH(QString, classe);
        const WindowRegistry catalogo = windowCatalog();
        const WindowRegistry::Entry *entrada = catalogo.find(comando);
        QVERIFY(entrada);
        QCOMPARE(entrada->kind, WindowRegistry::Kind::Modal);
        // Built but not shown; the unique_ptr frees it.
        std::unique_ptr<QWidget> janela(entrada->create(nullptr));
        QCOMPARE(QString::fromLatin1(janela->metaObject()->className()), classe);
        QVERIFY(!janela->parentWidget());
    }

    // The return-call register's Shift+F12 opens the report dialog on its current return call,
    // and the dialog's F12 opens the return-call register.
    void returnCallReportFromTheRegister()
    {
        Attached base;
        // The return call that code 7 finds, with 777 as its second code.
        base.db.isql(QStringLiteral("INSERT INTO CE (ID, CODIGO, CODIGOF) VALUES (1, 7, 777);\nCOMMIT;\n"));
        test::ScriptedMessages caixas;
        // Cleared and then refilled by `windowCatalog()`, so this test's entries come from a
        // catalog built here.
        registerWindows().clear();
        const WindowRegistry catalogo = windowCatalog();
        TfCE w;
        w.Codigo = 7;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList seen;
        // Runs inside the report dialog's modal loop, reads both code fields, then closes the
        // dialog so `trigger()` returns.
        QTimer::singleShot(100, [&] {
            auto *d = qobject_cast<TfRelatorioCE *>(QApplication::activeModalWidget());
            QVERIFY(d);
            seen << d->eCECodigo->text() << d->eCECodigof->text();
            QVERIFY(d->aCE->isEnabled());
            d->close();
        });
        w.updateActions();
        QVERIFY(w.aRelatorioCE->isEnabled());
        w.aRelatorioCE->trigger();
        QCOMPARE(seen, (QStringList{"7", "777"}));
        w.close();
        // Clears the static hook and the registry, so this test's catalog does not carry over into
        // later tests.
        TfCE::returnCallReport() = {};
        registerWindows().clear();
    }

    // The catalog's registers are the windows other windows' picks open: a new instance
    // without owner, never the main window's one.
    void picksOpenTheCatalogsRegisters()
    {
        Attached base;
        registerWindows().clear();
        const WindowRegistry catalogo = windowCatalog();
        for (const char *comando : {"aAssunto", "aGrupo", "aHistorico", "aEditora", "aAutor", "aProduto",
                                    "aCliente", "aVendedor", "aFornecedor", "aNota", "aCE", "aEdicao"}) {
            // The creator filled in by `windowCatalog()` for this command.
            const auto criar = registerWindows().value(QLatin1String(comando));
            QVERIFY2(criar, comando);
            std::unique_ptr<TfCadastro> janela(criar());
            QVERIFY(janela && !janela->parent());
        }
        std::unique_ptr<TfCadastro> produto(registerWindows().value(QStringLiteral("aProduto"))());
        QVERIFY(qobject_cast<TfProduto *>(produto.get()));
        // Creating through the registry leaves the main window's global unset.
        QVERIFY(!fProduto);
    }

    // The sale window's and the report dialogs' lookup commands open the catalog's registers:
    // a new modal instance without owner, never the main window's one.
    void lookupCommandsOpenTheCatalogsRegisters_data()
    {
        QTest::addColumn<QString>("janela");
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QString>("cadastro");
        QTest::newRow("venda F3") << "TfVenda" << "aCliente" << "TfCliente";
        QTest::newRow("venda F7") << "TfVenda" << "aEdicao" << "TfEdicao";
        QTest::newRow("totais F4") << "TfRelatorioTotalMovimento" << "aVendedor" << "TfVendedor";
        QTest::newRow("extrato F3") << "TfRelatorioExtratoCliente" << "aCliente" << "TfCliente";
        QTest::newRow("chamada encalhe F12") << "TfRelatorioCE" << "aCE" << "TfCE";
    }

    void lookupCommandsOpenTheCatalogsRegisters()
    {
        QFETCH(QString, janela);
        QFETCH(QString, comando);
        QFETCH(QString, cadastro);
        Attached base;
        test::ScriptedMessages caixas;
        registerWindows().clear();
        const WindowRegistry catalogo = windowCatalog();
        const QHash<QString, std::function<QWidget *()>> janelas{
            {"TfVenda", [] { return new TfVenda; }},
            {"TfRelatorioTotalMovimento", [] { return new TfRelatorioTotalMovimento; }},
            {"TfRelatorioExtratoCliente", [] { return new TfRelatorioExtratoCliente; }},
            {"TfRelatorioCE", [] { return new TfRelatorioCE; }},
        };
        std::unique_ptr<QWidget> w(janelas.value(janela)());
        // The unique_ptr owns the window, so closing it must not delete it as well.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        auto *a = w->findChild<QAction *>(comando);
        QVERIFY(a);
        QVERIFY(a->isEnabled());

        QString aberto;
        bool semDono = false;
        // Zero-delay timers still fire inside the modal loop that `trigger()` starts, so this
        // handles the register the command opens.
        QTimer::singleShot(0, w.get(), [&] {
            QWidget *modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            aberto = QString::fromLatin1(modal->metaObject()->className());
            semDono = !modal->parent();
            modal->close();
        });
        a->trigger();
        QCOMPARE(aberto, cadastro);
        QVERIFY(semDono);
        // The main window's globals stay null, so each command opened its own instance.
        QVERIFY(!fCliente && !fEdicao && !fVendedor && !fCE);
        registerWindows().clear();
    }

    // The edition statement picks its edition in an edition register of its own.
    void editionStatementPicksInTheRegister()
    {
        Attached base;
        TdmA &dm = base.dm;
        dm.Usuario = QStringLiteral("SYSDBA");
        // The product refers to the supplier inserted above; the edition row with code 6 is the
        // one the statement must be run on.
        dm.sqlcPrincipal.execute(QStringLiteral(
            "INSERT INTO FORNECEDOR (ID, CODIGO, NOME) VALUES (1, 1, 'F')"));
        dm.sqlcPrincipal.execute(QStringLiteral(
            "INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID) "
            "VALUES (1, 1, 'P', 1, 1, 1, 1, 1)"));
        dm.sqlcPrincipal.execute(QStringLiteral(
            "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA) VALUES (1, 6, 1, '1')"));
        test::ScriptedMessages caixas;
        registerWindows().clear();
        const WindowRegistry catalogo = windowCatalog();
        // the catalog serves the register's commands kept in other layers
        QVERIFY(TfEdicao::commands().aRelatorioExtratoEdicao);
        QVERIFY(TfEdicao::commands().aInserirEdicaoCE);
        QVERIFY(TfEdicao::commands().aInserirEdicaoCETodos);
        int extrato = 0;
        // Replaces the statement hook so it records the CODIGO of the register's current row.
        TfEdicao::commands().aRelatorioExtratoEdicao = [&extrato](TfEdicao &w) {
            extrato = int(w.dsCadastro()->fieldByName(QStringLiteral("CODIGO")).asInteger());
        };
        const WindowRegistry::Entry *entrada = catalogo.find(QStringLiteral("aRelatorioExtratoEdicao"));
        QVERIFY(entrada);
        QCOMPARE(entrada->kind, WindowRegistry::Kind::Picker);
        // Selects "all" and searches, so the edition row is current, then closes the register,
        // which runs the statement on that row; `extrato` then reads 6.
        QTimer::singleShot(0, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *e = qobject_cast<TfEdicao *>(w); e && e->isVisible()) {
                    e->rbTodos->setChecked(true);
                    e->updateActions();
                    e->aPesquisar->trigger();
                    e->updateActions();
                    e->close();
                }
        });
        openWindow(*entrada, nullptr);
        QCOMPARE(extrato, 6);
        // The register the picker used was its own instance, not the global one.
        QVERIFY(!fEdicao);
        // Clears the command hooks and the registry for later tests.
        TfEdicao::commands() = {};
        registerWindows().clear();
    }
};

QTEST_MAIN(TestCatalogoCadastros)
#include "tst_catalogo_cadastros.moc"
