// The edition register's return-call commands over a real database, driven on TdmA's
// cdsEdicao opened on fixture editions: the items they write and save, their enable rule, a
// closed return call, a run that stops at a refused edition and a run cancelled between rows;
// and both run from the register's menu beside tills selling the same editions.
#include "clerk.h"
#include "common/error.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/firebird/unitofwork.h"
#include "data/tdma/tdma.h"
#include "framework/grid/tmdbgrid.h"
#include "registers/tfedicao.h"
#include "scriptedmessages.h"
#include "stock/editionreturncall.h"
#include "testdatabase.h"
#include "tills.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace velto;
using velto::test::Clerk;
using velto::test::ScriptedMessages;
using velto::test::TestDatabase;
using velto::test::TillsSelling;

namespace {

// One product with its five registers; editions 300-302 complete (total recall, partial
// recall, figures that make the prefill negative) and 304, 303 without a cover number (its
// item cannot be posted); 305 and 306 (total and partial recall) with more copies settled
// than the tills will sell, so their prefill stays the same while they sell; an open return
// call 40 and return call 41, which the tests close.
QString fixture()
{
    return QStringLiteral(
        "INSERT INTO FORNECEDOR (ID, CODIGO, CODIGOF, NOME, DESCONTO, ATIVO)"
        " VALUES (200, 7, 700, 'Distribuidora Central', 30, 'S');\n"
        "INSERT INTO EDITORA (ID, CODIGO, NOME) VALUES (200, 7, 'Editora Sete');\n"
        "INSERT INTO AUTOR (ID, CODIGO, NOME) VALUES (200, 7, 'Autor Sete');\n"
        "INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (200, 7, 'Assunto Sete');\n"
        "INSERT INTO GRUPO (ID, CODIGO, NOME) VALUES (200, 7, 'Grupo Sete');\n"
        "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID,"
        " GRUPO_ID, PRECO, DESCONTO)"
        " VALUES (200, 50, 5000, 'Revista Semanal', 200, 200, 200, 200, 200, 4.9, 25);\n"
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, LANCAMENTO, RECOLHIMENTO,"
        " TIPO_RECOLHIMENTO, REMESSA, ENCALHE, VENDA, PAGO)"
        " VALUES (300, 300, 3000, 200, '10', 4.9, '2026-01-01', '2026-02-01', 'T', 10, 2, 5, 3);\n"
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, LANCAMENTO, RECOLHIMENTO,"
        " TIPO_RECOLHIMENTO, REMESSA, ENCALHE, VENDA, PAGO)"
        " VALUES (301, 301, 3010, 200, '11', 4.9, '2026-01-05', '2026-02-05', 'P', 10, 2, 1, 3);\n"
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, REMESSA, ENCALHE)"
        " VALUES (302, 302, 3020, 200, '12', 4.9, 2, 3);\n"
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, REMESSA)"
        " VALUES (303, 303, 3030, 200, '', 4.9, 4);\n"
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, REMESSA)"
        " VALUES (304, 304, 3040, 200, '14', 4.9, 6);\n"
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, TIPO_RECOLHIMENTO)"
        " VALUES (305, 305, 3050, 200, '15', 4.9, 'T');\n"
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, TIPO_RECOLHIMENTO)"
        " VALUES (306, 306, 3060, 200, '16', 4.9, 'P');\n"
        "INSERT INTO CE (ID, CODIGO, CODIGOF) VALUES (400, 40, 4000);\n"
        "INSERT INTO CE (ID, CODIGO, CODIGOF) VALUES (401, 41, 4100);\n"
        "COMMIT;\n");
}

// The figures the fixture's editions start with, put back before each test.
QString resetFigures()
{
    return QStringLiteral(
        "DELETE FROM CE_ITEM;\n"
        "DELETE FROM CE WHERE ID NOT IN (400, 401);\n"
        "UPDATE CE SET FECHADA = 'N';\n"
        "UPDATE EDICAO SET REMESSA = 10, ENCALHE = 2, VENDA = 5, PAGO = 3 WHERE ID = 300;\n"
        "UPDATE EDICAO SET REMESSA = 10, ENCALHE = 2, VENDA = 1, PAGO = 3 WHERE ID = 301;\n"
        "UPDATE EDICAO SET REMESSA = 2, ENCALHE = 3, VENDA = 0, PAGO = 0 WHERE ID = 302;\n"
        "UPDATE EDICAO SET REMESSA = 4, ENCALHE = 0, VENDA = 0, PAGO = 0 WHERE ID = 303;\n"
        "UPDATE EDICAO SET REMESSA = 6, ENCALHE = 0, VENDA = 0, PAGO = 0 WHERE ID = 304;\n"
        "UPDATE EDICAO SET REMESSA = 100100, ENCALHE = 0, VENDA = 0, PAGO = 100000 WHERE ID IN (305, 306);\n"
        "COMMIT;\n");
}

QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Error &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestEditionReturnCall : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TdmA> m_dm;
    std::unique_ptr<ScriptedMessages> m_boxes;

    DataSet &edicoes() { return m_dm->cdsEdicao; }
    DataSet &itens() { return m_dm->cdsCEItem; }

    // The editions list as the register would hold it after a search.
    void listar(const QString &codigos)
    {
        m_dm->provedor(edicoes()).setSql(m_dm->sqldsEdicao.selecao
                                         + QStringLiteral("WHERE E.CODIGO IN (%1) ORDER BY E.CODIGO").arg(codigos));
        m_dm->Abrir(edicoes());
    }

    // The return-call item window has loaded a return call (none of its items here).
    void abrirItens()
    {
        m_dm->provedor(itens()).setSql(m_dm->sqldsCEItem.selecao + QStringLiteral("WHERE I.ID = 0"));
        m_dm->Abrir(itens());
    }

    int codigoAtual() { return int(edicoes().fieldByName(QStringLiteral("CODIGO")).asInteger()); }

    // Every saved item: "ITEM CE-code EDITION REMESSA/ENCALHE/VENDA", by item number.
    QStringList salvos()
    {
        QStringList out;
        const auto r = m_dm->sqlcPrincipal.query(QStringLiteral(
            "SELECT I.ITEM, C.CODIGO, E.CODIGO, I.REMESSA, I.ENCALHE, I.VENDA FROM CE_ITEM I "
            "JOIN CE C ON C.ID = I.CE_ID JOIN EDICAO E ON E.ID = I.EDICAO_ID ORDER BY I.ITEM"));
        for (const auto &row : r.rows)
            out << QStringLiteral("%1 %2 %3 %4/%5/%6").arg(row[0].toInt()).arg(row[1].toInt()).arg(row[2].toInt())
                       .arg(row[3].toInt()).arg(row[4].toInt()).arg(row[5].toInt());
        return out;
    }

    int headers()
    {
        return m_dm->sqlcPrincipal.query(QStringLiteral("SELECT COUNT(*) FROM CE")).rows.first().first().toInt();
    }

    // An item of edition 300 typed on return call 41, which is closed afterwards: the
    // return call the next item defaults to is a closed one.
    void chamadaAtualFechada()
    {
        abrirItens();
        itens().append();
        itens().fieldByName(QStringLiteral("CE_CODIGO")).setEditText(QStringLiteral("41"));
        itens().fieldByName(QStringLiteral("EDICAO_CODIGO")).setEditText(QStringLiteral("300"));
        itens().post();
        m_dm->sqlcPrincipal.execute(QStringLiteral("UPDATE CE SET FECHADA = 'S' WHERE ID = 401"));
    }

private slots:
    void initTestCase()
    {
        // the register window keeps its control states here
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.filePath(QStringLiteral("config")));
        TfEdicao::commands() = {[](TfEdicao &) { inserirEdicaoCE(dmA->cdsEdicao); },
                                [](TfEdicao &) { inserirEdicaoCETodos(dmA->cdsEdicao); },
                                {}};
        m_db = std::make_unique<TestDatabase>();
        m_db->isql(fixture());
    }

    void cleanupTestCase()
    {
        TfEdicao::commands() = {};
        m_db.reset();
    }

    // A new data module each time: no item posted yet in this run.
    void init()
    {
        m_db->isql(resetFigures());
        m_boxes = std::make_unique<ScriptedMessages>();
        m_dm = std::make_unique<TdmA>();
        m_db->fillLogin(*m_dm);
        m_dm->Conectar();
    }

    void cleanup()
    {
        m_dm.reset();
        m_boxes.reset();
    }

    // The clerk runs each command from the edition register's menu, round after round, while
    // three tills sell the same editions: every run goes through, and the items and the
    // editions hold exactly what the command and the sales imply.
    void commandsBesideTills_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("written");   // the items one run writes

        QTest::newRow("current edition") << "Inserir Edição na Chamada Encalhe" << QStringList{"305 100/100/0"};
        QTest::newRow("every edition")
            << "Inserir Edição na Chamada Encalhe Todos" << QStringList{"305 100/100/0", "306 100/100/0"};
    }
    void commandsBesideTills()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, written);
        TfEdicao w;
        QVERIFY(Clerk::bringUp(&w));
        listar(QStringLiteral("305, 306"));
        QVERIFY(Clerk::clickTab(w.pcCadastro, w.tsLista));

        TillsSelling tills(m_db->params(), 3, {305, 306});
        QVERIFY2(tills.waitForSales(30), qPrintable(tills.failures().join(u'\n')));
        for (int round = 1; round <= 20; ++round) {
            // the items of the round before go, in one unit of work beside the tills
            fb::runUnitOfWork(m_dm->sqlcPrincipal, [this](fb::Transaction &tr) {
                fb::Statement(m_dm->sqlcPrincipal, QStringLiteral("DELETE FROM CE_ITEM WHERE EDICAO_ID IN (305, 306)"))
                    .execute(tr);
            });
            abrirItens();
            Clerk::clickCell(w.dbgCadastro, 0, 1);
            Clerk::rightClick(w.dbgCadastro->viewport());
            QVERIFY2(Clerk::chooseInMenu(name), qPrintable(QStringLiteral("round %1").arg(round)));
            QStringList erros;
            for (const auto &shown : m_boxes->shown)
                erros << shown.text;
            QVERIFY2(erros.isEmpty(), qPrintable(QStringLiteral("round %1: ").arg(round) + erros.join(u'\n')));
            QStringList escritos;   // without the item's number and return call
            for (const QString &item : salvos())
                escritos << item.section(u' ', 2);
            QCOMPARE(escritos, written);
            QCOMPARE(velto::test::editionsOutOfStep(m_dm->sqlcPrincipal, {305, 306}, 100000), QStringList());
            QCOMPARE(itens().changeCount(), 0);
        }
        tills.stop();
        QVERIFY2(tills.failures().isEmpty(), qPrintable(tills.failures().join(u'\n')));
        QVERIFY(tills.sales() > 30);
        for (const int e : {305, 306})
            QCOMPARE(m_dm->sqlcPrincipal.query(QStringLiteral("SELECT VENDA FROM EDICAO WHERE ID = :ID"), {e})
                         .rows.first().first().toInt(),
                     tills.salesOf(e));
        QCOMPARE(velto::test::editionsOutOfStep(m_dm->sqlcPrincipal, {305, 306}, 100000), QStringList());
    }

    // The first items of the run go to a new return call, one above the largest code, with
    // consecutive numbers and the quantities prefilled from each edition (negative ones give
    // 0); each is saved as it is posted. The list ends on its last edition, and the single
    // command then adds one more item to the same return call.
    void insertsEveryListedEdition()
    {
        listar(QStringLiteral("300, 301, 302"));
        abrirItens();
        const int antes = headers();

        inserirEdicaoCETodos(edicoes());

        QCOMPARE(salvos(), (QStringList{"1 42 300 5/3/2", "2 42 301 5/5/0", "3 42 302 0/0/0"}));
        QCOMPARE(headers(), antes + 1);
        QCOMPARE(itens().changeCount(), 0);
        QCOMPARE(itens().state(), DataSetState::Browse);
        QCOMPARE(itens().recordCount(), 3);
        QCOMPARE(codigoAtual(), 302);
        QCOMPARE(edicoes().recNo(), 2);

        edicoes().first();
        inserirEdicaoCE(edicoes());
        // the edition's figures now count the item saved before: nothing left to settle
        QCOMPARE(salvos().last(), QStringLiteral("4 42 300 0/0/0"));
        QCOMPARE(headers(), antes + 1);
        QCOMPARE(codigoAtual(), 300);
    }

    void enableRule_data()
    {
        QTest::addColumn<QString>("lista");   // "closed", "empty" or the codes listed
        QTest::addColumn<bool>("itensAbertos");
        QTest::addColumn<bool>("habilitado");

        QTest::newRow("editions listed, items open") << "300, 301" << true << true;
        QTest::newRow("editions listed, items closed") << "300, 301" << false << false;
        QTest::newRow("empty list, items open") << "empty" << true << false;
        QTest::newRow("list closed, items open") << "closed" << true << false;
    }

    // Offered only with an edition listed and the return-call items open; a disabled command
    // called all the same writes nothing.
    void enableRule()
    {
        QFETCH(QString, lista);
        QFETCH(bool, itensAbertos);
        QFETCH(bool, habilitado);

        if (lista == QLatin1String("empty"))
            listar(QStringLiteral("999"));
        else if (lista != QLatin1String("closed"))
            listar(lista);
        if (itensAbertos)
            abrirItens();

        QCOMPARE(inserirEdicaoCEHabilitado(edicoes()), habilitado);
        if (habilitado)
            return;
        inserirEdicaoCE(edicoes());
        inserirEdicaoCETodos(edicoes());
        QVERIFY(salvos().isEmpty());
        QCOMPARE(itens().isActive(), itensAbertos);
    }

    void closedReturnCall_data()
    {
        QTest::addColumn<bool>("todos");
        QTest::addColumn<QString>("mensagem");
        const QString fechada = QStringLiteral("A Chamada Encalhe 41 está fechada e não aceita novos itens.");
        QTest::newRow("current edition") << false << fechada;
        QTest::newRow("every edition")
            << true << QStringLiteral("A edição 301 não foi inserida na Chamada Encalhe.\n") + fechada;
    }

    // Items never go to a closed return call: the command says so and writes nothing, not
    // even a new header; the item list is left as it was.
    void closedReturnCall()
    {
        QFETCH(bool, todos);
        QFETCH(QString, mensagem);

        chamadaAtualFechada();
        listar(QStringLiteral("301, 302"));
        const QStringList antes = salvos();
        const int cabecalhos = headers();

        const QString erro = errorOf([&] { todos ? inserirEdicaoCETodos(edicoes()) : inserirEdicaoCE(edicoes()); });

        QCOMPARE(erro, mensagem);
        QCOMPARE(salvos(), antes);
        QCOMPARE(headers(), cabecalhos);
        QCOMPARE(itens().state(), DataSetState::Browse);
        QCOMPARE(itens().recordCount(), 1);
        QCOMPARE(itens().changeCount(), 0);
        QCOMPARE(codigoAtual(), 301);
    }

    void stopsAtRefusedEdition_data()
    {
        QTest::addColumn<QString>("lista");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<bool>("fechaDepoisDoPrimeiro");
        QTest::addColumn<DataSetState>("estadoItens");

        // the lookup fills no cover number: the post stops, the row waits in the item window
        QTest::newRow("edition without cover number")
            << "300, 303, 304"
            << "A edição 303 não foi inserida na Chamada Encalhe.\nO campo 'Edição Capa' deve ter um valor"
            << false << DataSetState::Insert;
        // closed in the item window of another workstation while the run goes on
        QTest::newRow("return call closed meanwhile")
            << "300, 301, 302"
            << "A edição 301 não foi inserida na Chamada Encalhe.\n"
               "A Chamada Encalhe 42 está fechada e não aceita novos itens."
            << true << DataSetState::Browse;
    }

    // "Todos" stops at the first edition refused and names it; the items saved before stay,
    // the later editions are not taken, and the list stands on the refused edition.
    void stopsAtRefusedEdition()
    {
        QFETCH(QString, lista);
        QFETCH(QString, mensagem);
        QFETCH(bool, fechaDepoisDoPrimeiro);
        QFETCH(DataSetState, estadoItens);

        listar(lista);
        abrirItens();
        if (fechaDepoisDoPrimeiro) {
            auto depois = itens().afterPost;
            itens().afterPost = [this, depois](DataSet &ds) {
                depois(ds);
                m_dm->sqlcPrincipal.execute(QStringLiteral("UPDATE CE SET FECHADA = 'S'"));
            };
        }

        const QString erro = errorOf([&] { inserirEdicaoCETodos(edicoes()); });

        QCOMPARE(erro, mensagem);
        QCOMPARE(salvos(), QStringList{"1 42 300 5/3/2"});
        QCOMPARE(edicoes().recNo(), 1);
        QCOMPARE(itens().state(), estadoItens);
    }

    // A long run shows its progress in a modal window that answers while the run goes on;
    // "Cancelar" stops it before the next edition, with what was saved kept and the list on
    // the edition not inserted.
    void cancelBetweenRows()
    {
        listar(QStringLiteral("300, 301, 302"));
        abrirItens();
        QString mostrado;
        auto depois = itens().afterPost;
        itens().afterPost = [&mostrado, depois](DataSet &ds) {
            depois(ds);
            if (ds.fieldByName(QStringLiteral("ITEM")).asInteger() != 1)
                return;
            // the first item took long: the window is up before the next one, and the user
            // presses "Cancelar" while it is shown
            QTest::qSleep(500);
            QTimer::singleShot(0, [&mostrado] {
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    if (w->objectName() != QLatin1String("fStatus") || !w->isVisible())
                        continue;
                    QVERIFY(w->isModal());
                    mostrado = w->findChild<QLabel *>()->text();
                    w->findChild<QPushButton *>(QStringLiteral("bCancelar"))->click();
                }
            });
        };

        const QString erro = errorOf([&] { inserirEdicaoCETodos(edicoes()); });

        QCOMPARE(erro, QString());
        QCOMPARE(mostrado, QStringLiteral("Inserindo edição 2 de 3"));
        QCOMPARE(salvos(), QStringList{"1 42 300 5/3/2"});
        QCOMPARE(codigoAtual(), 301);
        QCOMPARE(itens().state(), DataSetState::Browse);
        QCOMPARE(itens().changeCount(), 0);
    }
};

QTEST_MAIN(TestEditionReturnCall)
#include "tst_editionreturncall.moc"
