// The movement register over a fresh database: its commands, the Filtro's joins and
// conditions, the search and count, stored rows that take no typing, the seller lock for
// typing, lookup and paste, what each pick and paste puts into a new row or a filter edit, and
// a movement kind picked on the grid.
#include "common/money.h"
#include "data/dataset/provider.h"
#include "framework/datasetnavigator.h"
#include "framework/fieldbinder.h"
#include "framework/fields/timepicker.h"
#include "framework/lookuptargets.h"
#include "framework/grid/tmdbgrid.h"
#include "movimentofixture.h"
#include "registerfixture.h"
#include "registers/tfassunto.h"
#include "registers/tfautor.h"
#include "registers/tfcliente.h"
#include "registers/tfedicao.h"
#include "registers/tfeditora.h"
#include "registers/tfgrupo.h"
#include "registers/tfhistorico.h"
#include "registers/tfproduto.h"
#include "sales/tfmovimento.h"

#include <QApplication>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

using namespace velto;
using velto::test::RegisterFixture;

namespace {

// Runs `inside` on the modal register window `T` as soon as it shows, then closes it.
template <class T>
void whenRegisterOpens(std::function<void(T &)> inside)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, inside] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *r = qobject_cast<T *>(w); r && r->isVisible() && r->isModal()) {
                timer->stop();
                timer->deleteLater();
                inside(*r);
                r->close();
                return;
            }
    });
    timer->start();
}

// A plain sellers register standing in for the person registers in the lookup.
TfCadastro *sellersRegister()
{
    RegisterDefinition d;
    d.table = QStringLiteral("VENDEDOR");
    d.caption = QStringLiteral("Vendedor");
    d.dataSet = &dmA->cdsVendedor;
    d.SelectTodos = dmA->sqldsVendedor.selecao;
    d.SelectNenhum = dmA->sqldsVendedor.sql();
    d.SelectPesquisa = d.SelectTodos + QStringLiteral("WHERE CODIGO = :CODIGO");
    return new TfCadastro(nullptr, d);
}

// Every row of a register's dataset, by its design query.
void openAll(DataSet &cds, const dm::Tabela &table)
{
    cds.close();
    dmA->provedor(cds).setSql(table.selecao);
    dmA->Abrir(cds);
}

} // namespace

class TestTfMovimento : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;

    DataSet &cds() { return m_fx->dm().cdsMovimento; }

    void insertMovements()
    {
        m_fx->db().isql(QStringLiteral(
            "INSERT INTO MOVIMENTO (ID, VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA, HORA)"
            " VALUES (500, 100, 100, 100, 8, 1, 12.5, '2026-03-02', '09:15:00');\n"
            "INSERT INTO MOVIMENTO (ID, VENDEDOR_ID, CLIENTE_ID, HISTORICO_ID, VALOR, DATA, HORA)"
            " VALUES (501, 100, 100, 1, 30, '2026-03-05', '15:40:00');\n"
            "INSERT INTO MOVIMENTO (ID, VENDEDOR_ID, HISTORICO_ID, VALOR, DATA, HORA)"
            " VALUES (502, 101, 1, 3, '2026-04-01', '20:00:00');\n"
            "COMMIT;\n"));
    }

    // Before a paste the register datasets stand on the fixture's rows: product and edition
    // 100, kind 8 ("Fiado", "D"), customer 100. Before a pick nothing stands there, so only
    // the choice made in the register reaches the movement. Either way the registers the
    // picks open are there.
    void prepareRegisters(bool pasted)
    {
        TdmA &dm = m_fx->dm();
        registerWindows().insert(QStringLiteral("aCliente"), [] { return new TfCliente; });
        registerWindows().insert(QStringLiteral("aProduto"), [] { return new TfProduto; });
        registerWindows().insert(QStringLiteral("aEdicao"), [] { return new TfEdicao; });
        if (!pasted) {
            for (DataSet *ds : {&dm.cdsProduto, &dm.cdsEdicao, &dm.cdsHistorico, &dm.cdsCliente})
                ds->close();
            return;
        }
        openAll(dm.cdsProduto, dm.sqldsProduto);
        dm.cdsEdicao.close();
        dm.provedor(dm.cdsEdicao).setSql(dm.sqldsEdicao.selecao + QStringLiteral("WHERE E.ID = 100"));
        dm.Abrir(dm.cdsEdicao);
        openAll(dm.cdsHistorico, dm.sqldsHistorico);
        QVERIFY(dm.cdsHistorico.locate(QStringLiteral("CODIGO"), {8}));
        openAll(dm.cdsCliente, dm.sqldsCliente);
        QVERIFY(dm.cdsCliente.locate(QStringLiteral("CODIGO"), {100}));
    }

    // The paste, or the pick of `command` with its register standing on `code`.
    static void pasteOrPick(TfMovimento &w, const QString &command, int code)
    {
        if (command.isEmpty()) {
            RegisterFixture::trigger(w, w.aColar);
            return;
        }
        RegisterFixture::chooseInRegister(code);
        RegisterFixture::trigger(w, w.findChild<QAction *>(command));
    }

    QList<int> ids()
    {
        QList<int> out;
        const int id = cds().fieldByName(QStringLiteral("ID")).index();
        for (int i = 0; i < cds().rowCount(); ++i)
            out << cds().valueAt(i, id).toInt();
        std::sort(out.begin(), out.end());
        return out;
    }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        m_fx->db().isql(movimentoFixture());
        insertMovements();
    }
    void cleanupTestCase()
    {
        registerWindows().clear();
        m_fx.reset();
    }
    // the registers of the product's classes and the movement kinds have windows; the others
    // only where a case adds one
    void init()
    {
        m_fx->resetMessages();
        m_fx->dm().Usuario = QStringLiteral("SYSDBA");
        registerWindows() = {
            {QStringLiteral("aAutor"), [] { return new TfAutor; }},
            {QStringLiteral("aAssunto"), [] { return new TfAssunto; }},
            {QStringLiteral("aEditora"), [] { return new TfEditora; }},
            {QStringLiteral("aGrupo"), [] { return new TfGrupo; }},
            {QStringLiteral("aHistorico"), [] { return new TfHistorico; }},
        };
    }
    // a failed case leaves no row half typed for the next
    void cleanup()
    {
        if (cds().isEditing())
            cds().cancel();
        if (cds().isActive())
            cds().cancelUpdates();
    }

    // The commands of registers not in the program yet, and the totals report, stay off;
    // those of the registers there are on, each with its register's code.
    void commands()
    {
        TfMovimento w;
        QVERIFY(RegisterFixture::show(w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Movimento"));
        QCOMPARE(w.HelpContext(), 730);
        QVERIFY(cds().isActive() && cds().isEmpty());
        const QList<std::tuple<const char *, bool, int, QKeySequence>> expected{
            {"aCliente", false, 510, QKeySequence(Qt::Key_F3)},
            {"aVendedor", false, 530, QKeySequence(Qt::Key_F4)},
            {"aFornecedor", false, 550, QKeySequence(Qt::Key_F5)},
            {"aProduto", false, 570, QKeySequence(Qt::Key_F6)},
            {"aEdicao", false, 590, QKeySequence(Qt::Key_F7)},
            {"aAutor", true, 610, QKeySequence(Qt::Key_F8)},
            {"aAssunto", true, 650, QKeySequence(Qt::Key_F10)},
            {"aEditora", true, 670, QKeySequence(Qt::CTRL | Qt::Key_E)},
            {"aGrupo", true, 690, QKeySequence(Qt::CTRL | Qt::Key_G)},
            {"aHistorico", true, 710, QKeySequence(Qt::CTRL | Qt::Key_H)},
            {"aRelatorioTotalMovimento", false, 450, QKeySequence(Qt::SHIFT | Qt::Key_M)},
        };
        w.updateActions();
        for (const auto &[name, enabled, tag, key] : expected) {
            auto *a = w.findChild<QAction *>(QLatin1String(name));
            QVERIFY2(a, name);
            QCOMPARE(a->isEnabled(), enabled);
            QCOMPARE(a->property("Tag").toInt(), tag);
            QCOMPARE(a->shortcut(), key);
        }

        // once the report is there, Shift+M opens it while the list holds rows
        int opened = 0;
        TfMovimento::totalsReport() = [&opened](QWidget *) { ++opened; };
        w.rbTodos->setChecked(true);
        RegisterFixture::trigger(w, w.aPesquisar);
        RegisterFixture::trigger(w, w.aRelatorioTotalMovimento);
        TfMovimento::totalsReport() = {};
        QCOMPARE(opened, 1);
    }

    // The command text is SelectTodos (starting at the register of the filters in use, when
    // they all lead to one), the joins the filled filters need and the filled conditions in
    // their order.
    void commandText_data()
    {
        QTest::addColumn<QVariantMap>("typed");   // edit: text; picker: date or time
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QStringList>("led");   // joins the search starts its register by
        const QDate d(2026, 3, 2);
        QTest::newRow("customers 5 to 5 from a date")
            << QVariantMap{{"eClienteDe", "5"}, {"eClienteAte", "5"}, {"dtpDataDe", d}}
            << "WHERE L.CODIGO >= :CLIENTE_CODIGO_DE AND L.CODIGO <= :CLIENTE_CODIGO_ATE AND M.DATA >= :DATA_DE "
               "AND M.CLIENTE_ID = (SELECT ID FROM CLIENTE WHERE CODIGO = :CLIENTE_CODIGO_DE) "
            << QVariantMap{{"CLIENTE_CODIGO_DE", 5}, {"CLIENTE_CODIGO_ATE", 5}, {"DATA_DE", d}}
            << QStringList{"JOIN CLIENTE L ON L.ID + 0 = M.CLIENTE_ID"};
        QTest::newRow("customers 5 to 6")
            << QVariantMap{{"eClienteDe", "5"}, {"eClienteAte", "6"}}
            << "WHERE L.CODIGO >= :CLIENTE_CODIGO_DE AND L.CODIGO <= :CLIENTE_CODIGO_ATE "
            << QVariantMap{{"CLIENTE_CODIGO_DE", 5}, {"CLIENTE_CODIGO_ATE", 6}}
            << QStringList{"JOIN CLIENTE L ON L.ID + 0 = M.CLIENTE_ID"};
        QTest::newRow("first date only") << QVariantMap{{"dtpDataDe", d}} << "WHERE M.DATA >= :DATA_DE "
                                         << QVariantMap{{"DATA_DE", d}}
            << QStringList{};
        QTest::newRow("morning hours")
            << QVariantMap{{"dtpHoraDe", QTime(8, 0)}, {"dtpHoraAte", QTime(12, 0)}}
            << "WHERE M.HORA >= :HORA_DE AND M.HORA <= :HORA_ATE "
            << QVariantMap{{"HORA_DE", QTime(8, 0)}, {"HORA_ATE", QTime(12, 0)}}
            << QStringList{};
        QTest::newRow("supplier and group join the product")
            << QVariantMap{{"eGrupoAte", "3"}, {"eFornecedorDe", "7"}}
            << "JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID JOIN GRUPO G ON G.ID = P.GRUPO_ID "
               "WHERE F.CODIGO >= :FORNECEDOR_CODIGO_DE AND G.CODIGO <= :GRUPO_CODIGO_ATE "
            << QVariantMap{{"FORNECEDOR_CODIGO_DE", 7}, {"GRUPO_CODIGO_ATE", 3}}
            << QStringList{"JOIN EDICAO E ON E.ID + 0 = M.EDICAO_ID", "JOIN PRODUTO P ON P.ID + 0 = E.PRODUTO_ID"};
        QTest::newRow("seller before customer before kind")
            << QVariantMap{{"eHistoricoDe", "1"}, {"eClienteAte", "2"}, {"eVendedorDe", "3"}}
            << "WHERE V.CODIGO >= :VENDEDOR_CODIGO_DE AND L.CODIGO <= :CLIENTE_CODIGO_ATE "
               "AND H.CODIGO >= :HISTORICO_CODIGO_DE "
            << QVariantMap{{"VENDEDOR_CODIGO_DE", 3}, {"CLIENTE_CODIGO_ATE", 2}, {"HISTORICO_CODIGO_DE", 1}}
            << QStringList{};
        QTest::newRow("names use their first 28 characters")
            << QVariantMap{{"eProdutoNome", "REVISTA SEMANAL DE PALAVRASXYZ"}, {"eEdicaoTituloCapa", "Capa"}}
            << "WHERE P.NOME LIKE :NOME AND E.TITULO_CAPA LIKE :TITULO_CAPA "
            << QVariantMap{{"NOME", "%REVISTA SEMANAL DE PALAVRASX%"}, {"TITULO_CAPA", "%Capa%"}}
            << QStringList{};
    }
    void commandText()
    {
        QFETCH(QVariantMap, typed);
        QFETCH(QString, tail);
        QFETCH(QVariantMap, parameters);
        QFETCH(QStringList, led);
        TfMovimento w;
        QVERIFY(RegisterFixture::show(w));
        for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
            if (auto *e = w.control<QLineEdit>(it.key()))
                e->setText(it.value().toString());
            else if (auto *d = w.control<DatePicker>(it.key()))
                d->setDate(it.value().toDate()), d->setChecked(true);
            else if (auto *t = w.control<TimePicker>(it.key()))
                t->setTime(it.value().toTime()), t->setChecked(true);
            else
                QFAIL(qPrintable(it.key()));
        }
        QVariantMap got;
        QCOMPARE(w.filterCommand(got), RegisterFixture::led(w.definition().SelectTodos, led, tail));
        QCOMPARE(got, parameters);
    }

    // Every filter filled reaches the server as a valid statement; the hours bound each day.
    void searchesAndCounts()
    {
        TfMovimento w;
        QVERIFY(RegisterFixture::show(w));
        RegisterFixture::fillFilters(w, QStringLiteral("1"), QStringLiteral("999"), QStringLiteral("e"));
        w.control<TimePicker>(QStringLiteral("dtpHoraDe"))->setChecked(true);
        RegisterFixture::trigger(w, w.aPesquisar);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsLista);

        // a click on another mode empties the filters; a morning over a month finds the morning sale only
        w.rbTodos->click();
        w.rbFiltro->click();
        QVERIFY(w.control<QLineEdit>(QStringLiteral("eClienteDe"))->text().isEmpty());
        QVERIFY(!w.control<TimePicker>(QStringLiteral("dtpHoraDe"))->isChecked());
        auto *dataDe = w.control<DatePicker>(QStringLiteral("dtpDataDe"));
        auto *dataAte = w.control<DatePicker>(QStringLiteral("dtpDataAte"));
        dataDe->setDate(QDate(2026, 3, 1));
        dataDe->setChecked(true);
        dataAte->setDate(QDate(2026, 3, 31));
        dataAte->setChecked(true);
        for (const auto &[name, time] : {std::pair{"dtpHoraDe", QTime(8, 0)}, {"dtpHoraAte", QTime(12, 0)}}) {
            auto *t = w.control<TimePicker>(QLatin1String(name));
            t->setTime(time);
            t->setChecked(true);
        }
        RegisterFixture::trigger(w, w.aPesquisar);
        QCOMPARE(ids(), QList<int>{500});

        // a code filter leaves the payment on account out: it has no product
        w.rbTodos->setChecked(true);
        w.rbFiltro->setChecked(true);
        w.control<QLineEdit>(QStringLiteral("eAutorDe"))->setText(QStringLiteral("1"));
        RegisterFixture::trigger(w, w.aPesquisar);
        QCOMPARE(ids(), QList<int>{500});

        // a number beyond 32 bits is refused and the list stays closed
        w.control<QLineEdit>(QStringLiteral("eClienteDe"))->setText(QStringLiteral("9999999999"));
        RegisterFixture::trigger(w, w.aPesquisar);
        QCOMPARE(m_fx->errors(), QStringList{QStringLiteral("'9999999999' não é um valor inteiro válido")});
        QVERIFY(!cds().isActive());

        // the count is every movement's, whatever the list shows
        w.control<QLineEdit>(QStringLiteral("eClienteDe"))->setText(QStringLiteral("100"));
        RegisterFixture::trigger(w, w.aContar);
        QVERIFY(w.rbTodos->isChecked());
        QCOMPARE(m_fx->messages().shown.last().caption, QStringLiteral("Total Registro"));
        QVERIFY(m_fx->messages().shown.last().text.contains(QLatin1String("3")));
    }

    // A stored movement takes no typing; a new one does, until it is posted.
    void onlyNewRowsTakeTyping()
    {
        TfMovimento w;
        QVERIFY(RegisterFixture::show(w));
        w.rbTodos->setChecked(true);
        RegisterFixture::trigger(w, w.aPesquisar);
        auto *complemento = w.control<QLineEdit>(QStringLiteral("dbeComplemento"));
        QVERIFY(complemento->isReadOnly());
        w.dbnCadastro->click(DataSetNavigator::Insert);
        QCOMPARE(cds().state(), DataSetState::Insert);
        QVERIFY(!complemento->isReadOnly());
        QVERIFY(w.control<QLineEdit>(QStringLiteral("dbeTotal"))->isReadOnly());
        cds().cancel();
        QVERIFY(complemento->isReadOnly());
    }

    // Only SYSDBA changes the seller of a new movement: typed, picked with F4 or pasted.
    void sellerLock_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("seller");
        for (const char *how : {"typing", "lookup", "paste", "paste on grid", "clone"}) {
            QTest::newRow(qPrintable(QStringLiteral("SYSDBA ") + how)) << "SYSDBA" << how << 101;
            QTest::newRow(qPrintable(QStringLiteral("JOANA ") + how)) << "JOANA" << how << 100;
        }
    }
    void sellerLock()
    {
        QFETCH(QString, user);
        QFETCH(QString, how);
        QFETCH(int, seller);
        m_fx->dm().Usuario = user;
        registerWindows().insert(QStringLiteral("aVendedor"), &sellersRegister);
        openAll(m_fx->dm().cdsVendedor, m_fx->dm().sqldsVendedor);
        QVERIFY(m_fx->dm().cdsVendedor.locate(QStringLiteral("CODIGO"), {101}));

        TfMovimento w;
        QVERIFY(RegisterFixture::show(w));
        w.activateWindow();
        if (how == QLatin1String("clone")) {
            // a copy of another seller's movement
            w.rbTodos->setChecked(true);
            RegisterFixture::trigger(w, w.aPesquisar);
            QVERIFY(cds().locate(QStringLiteral("ID"), {502}));
            RegisterFixture::trigger(w, w.aClonar);
            QCOMPARE(cds().state(), DataSetState::Insert);
            QCOMPARE(cds().fieldByName(QStringLiteral("VENDEDOR_ID")).asInteger(), seller);
            QCOMPARE(cds().fieldByName(QStringLiteral("VENDEDOR_CODIGO")).asInteger(), seller);
            cds().cancel();
            return;
        }
        w.dbnCadastro->click(DataSetNavigator::Insert);
        if (user != QLatin1String("SYSDBA"))
            QCOMPARE(cds().fieldByName(QStringLiteral("VENDEDOR_ID")).asInteger(), 100);
        auto *codigo = w.control<QLineEdit>(QStringLiteral("dbeVendedorCodigo"));
        QCOMPARE(codigo->isReadOnly(), user != QLatin1String("SYSDBA"));

        if (how == QLatin1String("typing")) {
            w.pcCadastro->setCurrentWidget(w.tsFormulario);
            codigo->setFocus();
            codigo->selectAll();
            QTest::keyClicks(codigo, QStringLiteral("101"));
            w.control<QLineEdit>(QStringLiteral("dbeQuantidade"))->setFocus();
        } else if (how == QLatin1String("lookup")) {
            w.pcCadastro->setCurrentWidget(w.tsFormulario);
            codigo->setFocus();
            whenRegisterOpens<TfCadastro>([](TfCadastro &r) {
                r.rbTodos->setChecked(true);
                RegisterFixture::trigger(r, r.aPesquisar);
                QVERIFY(r.dsCadastro()->locate(QStringLiteral("CODIGO"), {101}));
            });
            RegisterFixture::trigger(w, w.findChild<QAction *>(QStringLiteral("aVendedor")));
        } else if (how == QLatin1String("paste")) {
            w.pcCadastro->setCurrentWidget(w.tsFormulario);
            w.control<QLineEdit>(QStringLiteral("dbeVendedorNome"))->setFocus();
            RegisterFixture::trigger(w, w.aColar);
        } else {
            w.pcCadastro->setCurrentWidget(w.tsLista);
            const int column = cds().fieldByName(QStringLiteral("VENDEDOR_NOME")).index();
            w.dbgCadastro->setFocus();
            w.dbgCadastro->setCurrentIndex(w.dbgCadastro->model()->index(cds().recNo(), column));
            QCOMPARE(w.dbgCadastro->selectedField()->name(), QStringLiteral("VENDEDOR_NOME"));
            QCOMPARE(bool(w.dbgCadastro->model()->flags(w.dbgCadastro->currentIndex()) & Qt::ItemIsEditable),
                     user == QLatin1String("SYSDBA"));
            RegisterFixture::trigger(w, w.aColar);
        }
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QCOMPARE(cds().fieldByName(QStringLiteral("VENDEDOR_ID")).asInteger(), seller);
        QCOMPARE(cds().fieldByName(QStringLiteral("VENDEDOR_CODIGO")).asInteger(), seller);
        cds().cancel();
    }

    // The paste, and the pick in the register the edit's command opens, fill the focused
    // filter edit with the column it stands for.
    void pasteIntoFilters_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("command");   // empty: pasted
        QTest::addColumn<int>("code");          // the row chosen in the register
        const QList<std::tuple<const char *, const char *, const char *, const char *, int>> rows{
            {"edition code", "eEdicaoCodigoDe", "100", "aEdicao", 100},
            {"edition own number", "eEdicaoCodigofDe", "777", "aEdicao", 100},
            {"cover title", "eEdicaoTituloCapa", "Capa Cem", "aEdicao", 100},
            {"product code", "eProdutoCodigoAte", "100", "aProduto", 100},
            {"product own number", "eProdutoCodigofDe", "555", "aProduto", 100},
            {"product name", "eProdutoNome", "Revista Semanal", "aProduto", 100},
            {"kind", "eHistoricoAte", "8", "aHistorico", 8},
            {"customer", "eClienteDe", "100", "aCliente", 100},
        };
        for (const auto &[name, edit, text, command, code] : rows) {
            QTest::newRow(name) << edit << text << QString() << 0;
            QTest::newRow(qPrintable(QLatin1String(name) + QLatin1String(" picked"))) << edit << text << command << code;
        }
    }
    void pasteIntoFilters()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(QString, command);
        QFETCH(int, code);
        prepareRegisters(command.isEmpty());

        TfMovimento w;
        QVERIFY(RegisterFixture::show(w));
        w.activateWindow();
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        auto *e = w.control<QLineEdit>(edit);
        e->setFocus();
        pasteOrPick(w, command, code);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QCOMPARE(e->text(), text);
    }

    // With the focus on one of a register's row targets, its pick or the paste puts the
    // register row into a new movement: the kind with its letter, the customer, the edition
    // with its product and its price as the value. A stored movement, or the focus elsewhere,
    // takes nothing.
    void rowTargets_data()
    {
        QTest::addColumn<QString>("command");   // the pick's; the paste reads the same register
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("stored");       // the focus on stored movement 502 (no customer)
        QTest::addColumn<QVariantMap>("expected");   // field: its text afterwards
        const QVariantMap kind{{"HISTORICO_ID", "8"}, {"HISTORICO_CODIGO", "8"}, {"HISTORICO_NOME", "Fiado"},
                               {"CREDITO_DEBITO", "D"}};
        const QVariantMap customer{{"CLIENTE_ID", "100"}, {"CLIENTE_CODIGO", "100"}, {"CLIENTE_NOME", "Maria Clara"}};
        const QVariantMap edition{{"EDICAO_ID", "100"},         {"EDICAO_CODIGO", "100"},
                                  {"EDICAO_CODIGOF", "777"},    {"TITULO_CAPA", "Capa Cem"},
                                  {"EDICAO_CAPA", "12"},        {"PRODUTO_ID", "100"},
                                  {"PRODUTO_CODIGO", "100"},    {"PRODUTO_CODIGOF", "555"},
                                  {"PRODUTO_NOME", "Revista Semanal"}, {"VALOR", "12,50"}};
        const QVariantMap noEdition{{"EDICAO_ID", ""}, {"PRODUTO_ID", ""}, {"VALOR", "0,00"}};
        const QVariantMap noCustomer{{"CLIENTE_ID", ""}, {"CLIENTE_NOME", ""}};
        const QList<std::tuple<const char *, const char *, const char *, bool, QVariantMap>> cases{
            {"kind code", "aHistorico", "dbeHistoricoCodigo", false, kind},
            {"kind letter", "aHistorico", "dbeCreditoDebito", false, kind},
            {"customer name", "aCliente", "dbeClienteNome", false, customer},
            {"edition code", "aEdicao", "dbeEdicaoCodigo", false, edition},
            {"edition by the value", "aEdicao", "dbeValor", false, edition},
            {"edition with the focus in the quantity", "aEdicao", "dbeQuantidade", false, noEdition},
            {"customer into a stored movement", "aCliente", "dbeClienteCodigo", true, noCustomer},
        };
        for (const auto &[name, command, focus, stored, expected] : cases)
            for (const bool pasted : {false, true})
                QTest::newRow(qPrintable(QLatin1String(name) + QLatin1String(pasted ? " pasted" : " picked")))
                    << command << pasted << focus << stored << expected;
    }
    void rowTargets()
    {
        QFETCH(QString, command);
        QFETCH(bool, pasted);
        QFETCH(QString, focus);
        QFETCH(bool, stored);
        QFETCH(QVariantMap, expected);
        prepareRegisters(pasted);

        TfMovimento w;
        QVERIFY(RegisterFixture::show(w));
        w.activateWindow();
        if (stored) {
            w.rbTodos->setChecked(true);
            RegisterFixture::trigger(w, w.aPesquisar);
            QVERIFY(cds().locate(QStringLiteral("ID"), {502}));
        } else {
            w.dbnCadastro->click(DataSetNavigator::Insert);
        }
        w.pcCadastro->setCurrentWidget(w.tsFormulario);
        w.control<QLineEdit>(focus)->setFocus();
        pasteOrPick(w, pasted ? QString() : command, command == u"aHistorico" ? 8 : 100);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QCOMPARE(cds().state(), stored ? DataSetState::Browse : DataSetState::Insert);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(cds().fieldByName(it.key()).asString() == it.value().toString(),
                     qPrintable(it.key() + QLatin1String(": ") + cds().fieldByName(it.key()).asString()));
    }

    // Ctrl+H on the list's kind column of a new movement puts the picked kind, its name and
    // its letter into the row; with the focus in the quantity nothing is copied.
    void kindPickedOnTheGrid()
    {
        openAll(m_fx->dm().cdsHistorico, m_fx->dm().sqldsHistorico);
        TfMovimento w;
        QVERIFY(RegisterFixture::show(w));
        w.activateWindow();
        w.dbnCadastro->click(DataSetNavigator::Insert);

        const auto pickFiado = [](TfHistorico &h) {
            h.rbTodos->setChecked(true);
            RegisterFixture::trigger(h, h.aPesquisar);
            QVERIFY(h.dsCadastro()->locate(QStringLiteral("CODIGO"), {8}));
        };
        w.control<QLineEdit>(QStringLiteral("dbeQuantidade"))->setFocus();
        whenRegisterOpens<TfHistorico>(pickFiado);
        RegisterFixture::trigger(w, w.findChild<QAction *>(QStringLiteral("aHistorico")));
        QVERIFY(cds().fieldByName(QStringLiteral("HISTORICO_ID")).isNull());

        w.pcCadastro->setCurrentWidget(w.tsLista);
        w.dbgCadastro->setFocus();
        const int column = cds().fieldByName(QStringLiteral("HISTORICO_NOME")).index();
        w.dbgCadastro->setCurrentIndex(w.dbgCadastro->model()->index(cds().recNo(), column));
        whenRegisterOpens<TfHistorico>(pickFiado);
        RegisterFixture::trigger(w, w.findChild<QAction *>(QStringLiteral("aHistorico")));
        QCOMPARE(cds().fieldByName(QStringLiteral("HISTORICO_ID")).asInteger(), 8);
        QCOMPARE(cds().fieldByName(QStringLiteral("HISTORICO_NOME")).asString(), QStringLiteral("Fiado"));
        QCOMPARE(cds().fieldByName(QStringLiteral("CREDITO_DEBITO")).asString(), QStringLiteral("D"));
        cds().cancel();
    }

    // A payment on account typed in the form waits for Aplicar; the database then moves the
    // customer's balance and fills the date, hour and user the form shows.
    void paymentOnAccountApplied()
    {
        TfMovimento w;
        QVERIFY(RegisterFixture::show(w));
        w.activateWindow();
        w.dbnCadastro->click(DataSetNavigator::Insert);
        w.pcCadastro->setCurrentWidget(w.tsFormulario);
        const auto type = [&w](const char *name, const QString &text) {
            auto *e = w.control<QLineEdit>(QLatin1String(name));
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, text);
        };
        type("dbeHistoricoCodigo", QStringLiteral("2"));
        type("dbeClienteCodigo", QStringLiteral("100"));
        type("dbeValor", QStringLiteral("40,00"));
        type("dbeQuantidade", QStringLiteral("1"));
        const QString saldo = QStringLiteral("SELECT SALDO FROM CLIENTE WHERE ID = 100");
        const Money antes = m_fx->scalar(saldo).value<Money>();
        RegisterFixture::trigger(w, w.aAplicar);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QCOMPARE(m_fx->scalar(saldo).value<Money>(), antes + Money::fromUnits(40));
        QCOMPARE(w.control<QLineEdit>(QStringLiteral("dbeData"))->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        QVERIFY(cds().fieldByName(QStringLiteral("EDICAO_ID")).isNull());
        QCOMPARE(cds().fieldByName(QStringLiteral("TOTAL")).asMoney(), Money::fromUnits(40));
    }
};

QTEST_MAIN(TestTfMovimento)
#include "tst_tfmovimento.moc"
