// The invoice items window over a fresh database: the search's command text and parameters,
// the filter edits, the count, the eight picks into a new item or into a filter edit and their
// refusals, the paste, a line typed through the form and written with its invoice, edition
// and quantities, and the closing question that closes the current invoice only.
#include "data/dataset/provider.h"
#include "framework/datasetnavigator.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/lookuptargets.h"
#include "clerk.h"
#include "registerfixture.h"
#include "tills.h"
#include "stock/tfnotaitem.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace velto;
using velto::test::RegisterFixture;

namespace {

// Stands in for a register a pick opens: shows the register's dataset as the test left it,
// so the current row is the choice, and remembers the code it was opened on.
class StandIn : public TfCadastro
{
public:
    // Points the register at the dataset the real register uses, so the row the test left current
    // there is the row a pick reads.
    StandIn(DataSet &cds, const QString &table) : TfCadastro(nullptr, definition(cds, table)) {}
    static inline int openedOn = -1;

protected:
    // Records the Codigo that the picking window passed in. For item 900 this is 70 for the
    // edition pick and 40 for the invoice pick.
    void FormShow() override { openedOn = Codigo; }

private:
    // A minimal definition: the table name serves as both table and caption, the dataset is the
    // one given, and the query texts are built from "* " and the table name.
    static RegisterDefinition definition(DataSet &cds, const QString &table)
    {
        RegisterDefinition d;
        d.table = table;
        d.caption = table;
        d.dataSet = &cds;
        d.setQueries(QStringLiteral("* "), table + u' ');
        return d;
    }
};

// Suppliers 5 (active) and 6 (inactive); invoices 40 (open), 41 (closed) and 42 (open);
// products 12 (a periodical) and 13; editions 70 and 71 of product 12, 72 of product 13;
// items: 40/70, 40/72 and 42/71.
QString fixture()
{
    // Run once for the whole class by initTestCase through isql. The closing COMMIT makes the rows
    // visible to other connections, such as the second workstation in
    // closingBesideAnotherWorkstation.
    return QStringLiteral(
        "INSERT INTO FORNECEDOR (ID, CODIGO, CODIGOF, NOME, DESCONTO, ATIVO) VALUES (10, 5, 505, 'ATIVA', 25, 'S');\n"
        "INSERT INTO FORNECEDOR (ID, CODIGO, CODIGOF, NOME, DESCONTO, ATIVO) VALUES (11, 6, 606, 'PARADA', 40, 'N');\n"
        "INSERT INTO EDITORA (ID, CODIGO, NOME) VALUES (2, 2, 'EDITORA DOIS');\n"
        "INSERT INTO AUTOR (ID, CODIGO, NOME) VALUES (2, 2, 'AUTOR DOIS');\n"
        "INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (2, 2, 'ASSUNTO DOIS');\n"
        "INSERT INTO GRUPO (ID, CODIGO, NOME) VALUES (2, 2, 'GRUPO DOIS');\n"
        "INSERT INTO NOTA (ID, CODIGO, CODIGOF, EMISSAO, FECHADA) VALUES (400, 40, 4000, '2026-03-02', 'N');\n"
        "INSERT INTO NOTA (ID, CODIGO, CODIGOF, EMISSAO, FECHADA) VALUES (401, 41, 4100, '2026-03-09', 'S');\n"
        "INSERT INTO NOTA (ID, CODIGO, CODIGOF, EMISSAO, FECHADA) VALUES (402, 42, 4200, '2026-03-16', 'N');\n"
        "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID,"
        " CODIGO_BARRAS, ISBN, PRECO, DESCONTO, MINIMO)"
        " VALUES (100, 12, 1200, 'REVISTA DOZE', 10, 2, 2, 2, 2, '9771234567003', '8500000012', 4.9, 30, 3);\n"
        "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
        " VALUES (101, 13, 1300, 'JORNAL TREZE', 11, 1, 1, 1, 1);\n"
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, CODIGO_BARRAS, ISBN, PRECO,"
        " LANCAMENTO, RECOLHIMENTO, CAPA)"
        " VALUES (700, 70, 7070, 100, 'CAPA SETENTA', '70', '977123456700300070', '8500000070', 5.5,"
        " '2026-03-01', '2026-03-31', 'capa70');\n"
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, PRECO, LANCAMENTO, RECOLHIMENTO)"
        " VALUES (701, 71, 7171, 100, 'CAPA SETENTA E UM', '71', 5.5, '2026-04-01', '2026-04-30');\n"
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, PRECO, LANCAMENTO, RECOLHIMENTO)"
        " VALUES (702, 72, 7272, 101, 'PRIMEIRA PAGINA', '1', 2, '2026-03-01', '2026-03-02');\n"
        "INSERT INTO NOTA_ITEM (ID, ITEM, REMESSA, NOTA_ID, EDICAO_ID) VALUES (900, 1, 10, 400, 700);\n"
        "INSERT INTO NOTA_ITEM (ID, ITEM, REMESSA, NOTA_ID, EDICAO_ID) VALUES (901, 2, 5, 400, 702);\n"
        "INSERT INTO NOTA_ITEM (ID, ITEM, REMESSA, NOTA_ID, EDICAO_ID) VALUES (902, 1, 8, 402, 701);\n"
        "COMMIT;\n");
}

// Money fields are formatted with four decimals, and the locale's separator gives expectations
// such as "PRECO=4,9000". Every other type is compared through its string form.
QString text(const DataSet &cds, const QString &field)
{
    const Field &f = cds.fieldByName(field);
    return f.type() == FieldType::Money ? f.asMoney().format(u"0.0000") : f.asString();
}

// IDs of the dataset's rows in the order RegisterFixture::ids gives them. searchCommand compares
// them as lists, so that order is part of the expectation.
QList<int> ids(DataSet &cds)
{
    return RegisterFixture::ids(cds);
}

} // namespace

// Every test shares one database seeded once in initTestCase. Tests that add rows (item 903, the
// typed line) delete them again, and cleanup drops any pending edit of the item dataset.
class TestTfNotaItem : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;

    TdmA &dm() { return m_fx->dm(); }
    // The invoice item dataset that the window under test reads and writes. Searches are checked
    // on its provider.
    DataSet &cds() { return dm().cdsNotaItem; }

    // A register's current row left on `code`, as its own window would leave it.
    void leaveCurrent(DataSet &ds, const velto::dm::Tabela &sqlds, int code)
    {
        // Closing and clearing the parameters first drops any filter an earlier search left, so
        // the register's selection reopens its whole table before the locate. A failed QVERIFY
        // here returns from this helper only; the caller goes on.
        ds.close();
        dm().provedor(ds).clearParams();
        dm().provedor(ds).setSql(sqlds.selecao);
        dm().Abrir(ds);
        QVERIFY(ds.locate(QStringLiteral("CODIGO"), {code}));
    }

    void leaveAllCurrent()
    {
        // These match the fixture: open invoice 40, product 12 with supplier 5, edition 70 of
        // product 12, and the code-2 publisher, author, subject and group. Picks and pastes expect
        // these rows by default.
        leaveCurrent(dm().cdsNota, dm().sqldsNota, 40);
        leaveCurrent(dm().cdsProduto, dm().sqldsProduto, 12);
        leaveCurrent(dm().cdsEdicao, dm().sqldsEdicao, 70);
        leaveCurrent(dm().cdsFornecedor, dm().sqldsFornecedor, 5);
        leaveCurrent(dm().cdsEditora, dm().sqldsEditora, 2);
        leaveCurrent(dm().cdsAutor, dm().sqldsAutor, 2);
        leaveCurrent(dm().cdsAssunto, dm().sqldsAssunto, 2);
        leaveCurrent(dm().cdsGrupo, dm().sqldsGrupo, 2);
    }

    // A window with a new item being inserted (the cover number set), or item 900 edited.
    std::unique_ptr<TfNotaItem> itemWindow(bool insert)
    {
        auto w = std::make_unique<TfNotaItem>();
        RegisterFixture::show(*w);
        w->activateWindow();
        // Inserting sets cover number 12 before any pick. The F6 and F7 expectations keep it
        // (EDICAO_CAPA=12, barcodes ending in 00012).
        if (insert) {
            cds().append();
            cds().fieldByName(QStringLiteral("EDICAO_CAPA")).setValue(QStringLiteral("12"));
        } else {
            // Editing works on fixture item 900: invoice 40, edition 70.
            RegisterFixture::searchAll(*w);
            cds().locate(QStringLiteral("ID"), {900});
            cds().edit();
        }
        // The form page is made current so form edits can take focus; focusOn switches pages for
        // the other targets.
        w->pcCadastro->setCurrentWidget(w->tsFormulario);
        return w;
    }

    // Puts the focus on a form edit or, on the list page, a grid column of the current row.
    static void focusOn(TfNotaItem &w, const QString &target)
    {
        // Names starting "dbe" are form edits and names starting "e" are search-page filter edits.
        // Any other name is taken as a dataset field shown as a grid column.
        if (target.startsWith(QLatin1String("dbe")) || target.startsWith(QLatin1String("e"))) {
            if (target.startsWith(QLatin1String("e")))
                w.pcCadastro->setCurrentWidget(w.tsPesquisa);
            w.control(target)->setFocus();
            return;
        }
        w.pcCadastro->setCurrentWidget(w.tsLista);
        w.dbgCadastro->setFocus();
        // positionOfField gives the column's visual position, logicalIndex maps it to the model
        // column, and recNo is used as the model row. The grid cell therefore lands on the current
        // record's field.
        w.dbgCadastro->setCurrentIndex(w.dbgCadastro->model()->index(
            w.dsCadastro()->recNo(),
            w.dbgCadastro->horizontalHeader()->logicalIndex(w.dbgCadastro->positionOfField(target))));
    }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        m_fx->db().isql(fixture());
        const QList<std::pair<const char *, DataSet TdmA::*>> registers{
            {"NOTA", &TdmA::cdsNota},           {"PRODUTO", &TdmA::cdsProduto}, {"EDICAO", &TdmA::cdsEdicao},
            {"FORNECEDOR", &TdmA::cdsFornecedor}, {"EDITORA", &TdmA::cdsEditora}, {"AUTOR", &TdmA::cdsAutor},
            {"ASSUNTO", &TdmA::cdsAssunto},     {"GRUPO", &TdmA::cdsGrupo}};
        for (const auto &[table, source] : registers) {
            const QString t = QLatin1String(table);
            // Each pick action's register factory, keyed by the action name pickedRegister gives,
            // now returns a StandIn over the real register's dataset. The member is resolved
            // against dmA when the window asks for the register.
            registerWindows().insert(pickedRegister(t)->action.name,
                                     [t, s = source] { return new StandIn(dmA->*s, t); });
        }
    }
    void cleanupTestCase()
    {
        registerWindows().clear();
        m_fx.reset();
    }
    void init()
    {
        m_fx->resetMessages();
        // The closing question stays off unless a test turns it on, so closing windows in the
        // other tests asks nothing.
        dm().FecharNota = false;
    }
    void cleanup()
    {
        // Leaves the shared item dataset with no edit and no cached change. A test that stopped
        // mid-edit then leaves no pending row or closing question for the next one.
        if (cds().isActive()) {
            if (cds().isEditing())
                cds().cancel();
            cds().cancelUpdates();
        }
    }

    // ---- search ----

    void searchCommand_data()
    {
        QTest::addColumn<QStringList>("filled");   // edit=text, or a date picker's name=yyyy-MM-dd
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QList<int>>("items");
        QTest::addColumn<QStringList>("led");   // joins the search starts its register by

        // A From equal to its To also adds an equality on the from parameter. Items 900 and 901
        // are invoice 40's.
        QTest::newRow("one invoice") << QStringList{"eNotaCodigoDe=40", "eNotaCodigoAte=40"}
                                     << "WHERE N.CODIGO >= :NOTA_CODIGO_DE AND N.CODIGO <= :NOTA_CODIGO_ATE AND N.CODIGO = :NOTA_CODIGO_DE "
                                     << QVariantMap{{"NOTA_CODIGO_DE", 40}, {"NOTA_CODIGO_ATE", 40}}
                                     << QList<int>{900, 901}
            << QStringList{"JOIN NOTA N ON N.ID + 0 = I.NOTA_ID"};
        QTest::newRow("one edition, also as an equality")
            << QStringList{"eEdicaoCodigoDe=71", "eEdicaoCodigoAte=71"}
            << "WHERE E.CODIGO >= :EDICAO_CODIGO_DE AND E.CODIGO <= :EDICAO_CODIGO_ATE AND E.CODIGO = :EDICAO_CODIGO_DE "
            << QVariantMap{{"EDICAO_CODIGO_DE", 71}, {"EDICAO_CODIGO_ATE", 71}} << QList<int>{902}
            << QStringList{"JOIN EDICAO E ON E.ID + 0 = I.EDICAO_ID"};
        // A range of two codes adds no equality. Edition 72 is in item 901 and edition 71 in item
        // 902.
        QTest::newRow("edition range") << QStringList{"eEdicaoCodigoDe=71", "eEdicaoCodigoAte=72"}
                                       << "WHERE E.CODIGO >= :EDICAO_CODIGO_DE AND E.CODIGO <= :EDICAO_CODIGO_ATE "
                                       << QVariantMap{{"EDICAO_CODIGO_DE", 71}, {"EDICAO_CODIGO_ATE", 72}}
                                       << QList<int>{901, 902}
            << QStringList{"JOIN EDICAO E ON E.ID + 0 = I.EDICAO_ID"};
        // With only a from bound there is one parameter. Invoice 41 has no items, so only invoice
        // 42's item 902 is found.
        QTest::newRow("invoice's own number from") << QStringList{"eNotaCodigofDe=4100"}
                                                   << "WHERE N.CODIGOF >= :NOTA_CODIGOF_DE "
                                                   << QVariantMap{{"NOTA_CODIGOF_DE", 4100}} << QList<int>{902}
            << QStringList{"JOIN NOTA N ON N.ID + 0 = I.NOTA_ID"};
        // The supplier is reached through the product, so both joins lead. Supplier code 5 owns
        // product 12, whose editions 70 and 71 are in items 900 and 902.
        QTest::newRow("supplier up to") << QStringList{"eFornecedorAte=5"} << "WHERE F.CODIGO <= :FORNECEDOR_CODIGO_ATE "
                                        << QVariantMap{{"FORNECEDOR_CODIGO_ATE", 5}} << QList<int>{900, 902}
            << QStringList{"JOIN EDICAO E ON E.ID + 0 = I.EDICAO_ID", "JOIN PRODUTO P ON P.ID + 0 = E.PRODUTO_ID"};
        // The pattern keeps the first 28 characters, "CAPA SETENTA E UM E MAIS LET", between
        // percent signs. No stored title is that long, so nothing is found.
        QTest::newRow("cover title on its first 28 characters")
            << QStringList{"eEdicaoTituloCapa=CAPA SETENTA E UM E MAIS LETRAS"} << "WHERE E.TITULO_CAPA LIKE :TITULO_CAPA "
            << QVariantMap{{"TITULO_CAPA", "%CAPA SETENTA E UM E MAIS LET%"}} << QList<int>{}
            << QStringList{"JOIN EDICAO E ON E.ID + 0 = I.EDICAO_ID"};
        // Text filters become LIKE with a percent sign on both sides. Product 13's only edition,
        // 72, is in item 901 alone.
        QTest::newRow("product name part") << QStringList{"eProdutoNome=JORNAL"} << "WHERE P.NOME LIKE :NOME "
                                           << QVariantMap{{"NOME", "%JORNAL%"}} << QList<int>{901}
            << QStringList{"JOIN EDICAO E ON E.ID + 0 = I.EDICAO_ID", "JOIN PRODUTO P ON P.ID + 0 = E.PRODUTO_ID"};
        // Invoices 40 (March 2) and 41 (March 9) fall inside the range. Invoice 41 has no items,
        // so 900 and 901 are found.
        QTest::newRow("issue dates checked") << QStringList{"dtpNotaEmissaoDe=2026-03-01", "dtpNotaEmissaoAte=2026-03-10"}
                                             << "WHERE N.EMISSAO >= :NOTA_EMISSAO_DE AND N.EMISSAO <= :NOTA_EMISSAO_ATE "
                                             << QVariantMap{{"NOTA_EMISSAO_DE", QDate(2026, 3, 1)},
                                                            {"NOTA_EMISSAO_ATE", QDate(2026, 3, 10)}}
                                             << QList<int>{900, 901}
            << QStringList{"JOIN NOTA N ON N.ID + 0 = I.NOTA_ID"};
        // The date is filled before the code, yet the conditions follow the filters' own order;
        // the expected led list for this row is empty. A recall date from March 31 keeps product
        // 12's editions 70 and 71, so items 900 and 902 are found.
        QTest::newRow("recall after a code")
            << QStringList{"dtpRecolhimentoDe=2026-03-31", "eProdutoCodigoDe=12"}
            << "WHERE P.CODIGO >= :PRODUTO_CODIGO_DE AND E.RECOLHIMENTO >= :RECOLHIMENTO_DE "
            << QVariantMap{{"PRODUTO_CODIGO_DE", 12}, {"RECOLHIMENTO_DE", QDate(2026, 3, 31)}} << QList<int>{900, 902}
            << QStringList{};
    }

    void searchCommand()
    {
        QFETCH(QStringList, filled);
        QFETCH(QString, condition);
        QFETCH(QStringList, led);
        QFETCH(QVariantMap, parameters);
        QFETCH(QList<int>, items);
        TfNotaItem w;
        QVERIFY(RegisterFixture::show(w));
        for (const QString &f : filled) {
            // Everything after the first '=' is the value. The name is tried as a date picker
            // first and only then as a line edit.
            const QString name = f.section(u'=', 0, 0);
            const QString value = f.section(u'=', 1);
            if (auto *d = w.control<DatePicker>(name)) {
                d->setDate(QDate::fromString(value, Qt::ISODate));
                d->setChecked(true);
            } else {
                auto *e = w.control<QLineEdit>(name);
                QVERIFY2(e, qPrintable(name));
                e->setText(value);
            }
        }
        RegisterFixture::trigger(w, w.aPesquisar);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        const Provider &dsp = dm().provedor(cds());
        // led() assembles the expected text from SelectTodos, this row's joins and its condition.
        QCOMPARE(dsp.sql(), RegisterFixture::led(w.definition().SelectTodos, led, condition));
        QCOMPARE(dsp.params(), parameters);
        QCOMPARE(ids(cds()), items);
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsLista);
    }

    // The 24 edits and six dates join in the table's order, each with its own parameter.
    void allThirtyConditionsInOrder()
    {
        TfNotaItem w;
        QVERIFY(RegisterFixture::show(w));
        // SelectNenhum is the full select with a condition no item meets, ID 0.
        QCOMPARE(w.definition().SelectNenhum, w.definition().SelectTodos + QStringLiteral("WHERE I.ID = 0"));
        // Fills each from edit with "1", each to edit with "99999" and the text edits with "A".
        // The six date conditions expected below, with today as LANCAMENTO_DE, show it also checks
        // the pickers without changing their date.
        RegisterFixture::fillFilters(w, QStringLiteral("1"), QStringLiteral("99999"), QStringLiteral("A"));
        RegisterFixture::trigger(w, w.aPesquisar);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QString expected = QStringLiteral("WHERE ");
        QStringList conditions;
        // Sixteen filter columns in the table's order. The two text ones give one LIKE each and
        // the fourteen ranges give a from and a to each: 2 + 14 × 2 = 30.
        for (const auto &[alias, param] :
             {std::pair{"N.CODIGO", "NOTA_CODIGO"}, {"N.CODIGOF", "NOTA_CODIGOF"}, {"P.CODIGO", "PRODUTO_CODIGO"},
              {"P.CODIGOF", "PRODUTO_CODIGOF"}, {"P.NOME", "NOME"}, {"E.CODIGO", "EDICAO_CODIGO"},
              {"E.CODIGOF", "EDICAO_CODIGOF"}, {"E.TITULO_CAPA", "TITULO_CAPA"}, {"F.CODIGO", "FORNECEDOR_CODIGO"},
              {"D.CODIGO", "EDITORA_CODIGO"}, {"U.CODIGO", "AUTOR_CODIGO"}, {"A.CODIGO", "ASSUNTO_CODIGO"},
              {"G.CODIGO", "GRUPO_CODIGO"}, {"N.EMISSAO", "NOTA_EMISSAO"}, {"E.LANCAMENTO", "LANCAMENTO"},
              {"E.RECOLHIMENTO", "RECOLHIMENTO"}}) {
            const QString a = QLatin1String(alias);
            const QString p = QLatin1String(param);
            if (a.endsWith(QLatin1String("NOME")) || a.endsWith(QLatin1String("TITULO_CAPA")))
                conditions << QStringLiteral("%1 LIKE :%2 ").arg(a, p);
            else
                conditions << QStringLiteral("%1 >= :%2_DE ").arg(a, p) << QStringLiteral("%1 <= :%2_ATE ").arg(a, p);
        }
        QCOMPARE(conditions.size(), 30);
        // Each condition ends with a space, so joining on "AND " yields "X >= :P_DE AND X <=
        // :P_ATE …".
        expected += conditions.join(QStringLiteral("AND "));
        const Provider &dsp = dm().provedor(cds());
        QCOMPARE(dsp.sql(), w.definition().SelectTodos + expected);
        QCOMPARE(dsp.params().size(), 30);
        // The text filter is wrapped in percent signs: "A" becomes "%A%".
        QCOMPARE(dsp.params().value(QStringLiteral("NOME")).toString(), QStringLiteral("%A%"));
        QCOMPARE(dsp.params().value(QStringLiteral("GRUPO_CODIGO_ATE")).toInt(), 99999);
        QCOMPARE(dsp.params().value(QStringLiteral("LANCAMENTO_DE")).toDate(), QDate::currentDate());
    }

    // Leaving a from edit copies it into its to edit; the search needs a filter; the count
    // switches to Todos and counts the whole table; every mode change empties the filters.
    void searchPage()
    {
        TfNotaItem w;
        QVERIFY(RegisterFixture::show(w));
        w.activateWindow();
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        w.updateActions();
        // In Filtro mode with no filter set, the search stays off.
        QVERIFY(!w.aPesquisar->isEnabled());
        QCOMPARE(w.definition().windowName(), QStringLiteral("Nota Item"));
        // Eleven code filters. Each from edit takes digits only, up to 10, so typing "4x2" leaves
        // "42", and leaving it for another edit copies that into its to edit.
        for (const char *p : {"NotaCodigo", "NotaCodigof", "ProdutoCodigo", "ProdutoCodigof", "EdicaoCodigo",
                              "EdicaoCodigof", "Fornecedor", "Editora", "Autor", "Assunto", "Grupo"}) {
            auto *de = w.control<QLineEdit>(QStringLiteral("e%1De").arg(QLatin1String(p)));
            QVERIFY2(de, p);
            QCOMPARE(de->maxLength(), 10);
            de->setFocus();
            QTest::keyClicks(de, QStringLiteral("4x2"));   // digits only
            w.control(QStringLiteral("eProdutoNome"))->setFocus();
            QCOMPARE(w.control<QLineEdit>(QStringLiteral("e%1Ate").arg(QLatin1String(p)))->text(), QStringLiteral("42"));
        }
        QCOMPARE(w.control<QLineEdit>(QStringLiteral("eProdutoNome"))->maxLength(), 30);
        QCOMPARE(w.control<QLineEdit>(QStringLiteral("eEdicaoTituloCapa"))->maxLength(), 30);
        // A checked date alone is enough to enable the search.
        w.control<DatePicker>(QStringLiteral("dtpRecolhimentoAte"))->setChecked(true);
        w.updateActions();
        QVERIFY(w.aPesquisar->isEnabled());

        w.bContar->setFocus();   // entering the count chooses Todos and keeps the filters
        QVERIFY(w.rbTodos->isChecked());
        QCOMPARE(w.control<QLineEdit>(QStringLiteral("eGrupoAte"))->text(), QStringLiteral("42"));
        QVERIFY(w.control<DatePicker>(QStringLiteral("dtpRecolhimentoAte"))->isChecked());
        // Row 903 is on invoice 41, outside the invoice code range 42 to 42 typed above. The count
        // of 4 still includes it, so the count covers the whole table. The row is deleted again so
        // other tests see the fixture's three items.
        m_fx->exec(QStringLiteral("INSERT INTO NOTA_ITEM (ID, ITEM, REMESSA, NOTA_ID, EDICAO_ID) VALUES (903, 9, 1, 401, 702)"));
        RegisterFixture::trigger(w, w.aContar);
        QCOMPARE(m_fx->messages().shown.last().caption, QStringLiteral("Total Registro"));
        QCOMPARE(m_fx->messages().shown.last().text, QStringLiteral("4"));
        m_fx->exec(QStringLiteral("DELETE FROM NOTA_ITEM WHERE ID = 903"));
    }

    // ---- picks ----

    void pickIntoTheRow_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("focus");   // a form edit, or a grid column on the list page
        QTest::addColumn<bool>("insert");
        QTest::addColumn<int>("chosen");      // the register row left current; 0: the fixture's
        QTest::addColumn<QStringList>("expected");   // FIELD=value after the pick; empty: unchanged

        // The default current invoice, 40, is open: its ID, code and own number are copied.
        QTest::newRow("F11 open invoice") << "aNota" << "dbeNotaCodigo" << true << 0
                                          << QStringList{"NOTA_ID=400", "NOTA_CODIGO=40", "NOTA_CODIGOF=4000"};
        // Invoice 41 is closed, so the pick is refused and the row stays as it was.
        QTest::newRow("F11 closed invoice") << "aNota" << "dbeNotaCodigof" << true << 41 << QStringList{};
        // With insert false the item being edited is 900, and it takes no invoice.
        QTest::newRow("F11 while edited") << "aNota" << "dbeNotaCodigo" << false << 42 << QStringList{};
        // Supplier 5 fills its key, codes and name, while DESCONTO stays 0 although the supplier's
        // is 25.
        QTest::newRow("F5 active supplier, not its discount")
            << "aFornecedor" << "dbeFornecedorNome" << true << 0
            << QStringList{"FORNECEDOR_ID=10", "FORNECEDOR_CODIGO=5", "FORNECEDOR_CODIGOF=505", "FORNECEDOR_NOME=ATIVA",
                           "DESCONTO=0,0000"};
        // Supplier 6 is inactive, so nothing changes.
        QTest::newRow("F5 inactive supplier") << "aFornecedor" << "dbeFornecedorCodigo" << true << 6 << QStringList{};
        // The barcode is the product's 9771234567003 followed by the cover number 12 padded to
        // five digits. DESCONTO stays 0 (the product's is 30), and so does FORNECEDOR_ID.
        QTest::newRow("F6 product with the cover's add-on")
            << "aProduto" << "dbeProdutoCodigof" << true << 0
            << QStringList{"PRODUTO_ID=100", "PRODUTO_CODIGO=12", "PRODUTO_CODIGOF=1200", "PRODUTO_NOME=REVISTA DOZE",
                           "CODIGO_BARRAS=977123456700300012", "ISBN=8500000012", "PRECO=4,9000", "MINIMO=3",
                           "DESCONTO=0,0000", "FORNECEDOR_ID=0"};
        // Product 13 has no barcode, so only the padded cover number 00012 is left. The expected
        // MINIMO is 0 because the fixture leaves it null.
        QTest::newRow("F6 from the grid") << "aProduto" << "PRODUTO_NOME" << true << 13
                                          << QStringList{"PRODUTO_ID=101", "PRODUTO_NOME=JORNAL TREZE",
                                                         "CODIGO_BARRAS=00012", "MINIMO=0"};
        QTest::newRow("F6 while edited") << "aProduto" << "dbeProdutoCodigo" << false << 13 << QStringList{};
        // The edition's own number, title, barcode, ISBN, price and cover come over. Its ID and
        // code stay empty, and the cover number set on insert (12) is kept.
        QTest::newRow("F7 edition's values, not its key")
            << "aEdicao" << "dbeTituloCapa" << true << 0
            << QStringList{"EDICAO_CODIGOF=7070", "TITULO_CAPA=CAPA SETENTA", "CODIGO_BARRAS=977123456700300070",
                           "ISBN=8500000070", "PRECO=5,5000", "CAPA=capa70", "EDICAO_ID=", "EDICAO_CODIGO=",
                           "EDICAO_CAPA=12"};
        QTest::newRow("F8 author") << "aAutor" << "dbeAutorNome" << true << 0
                                   << QStringList{"AUTOR_ID=2", "AUTOR_CODIGO=2", "AUTOR_NOME=AUTOR DOIS"};
        QTest::newRow("F10 subject from the grid") << "aAssunto" << "ASSUNTO_CODIGO" << true << 0
                                                   << QStringList{"ASSUNTO_ID=2", "ASSUNTO_CODIGO=2",
                                                                  "ASSUNTO_NOME=ASSUNTO DOIS"};
        QTest::newRow("Ctrl+E publisher") << "aEditora" << "dbeEditoraCodigo" << true << 0
                                          << QStringList{"EDITORA_ID=2", "EDITORA_CODIGO=2", "EDITORA_NOME=EDITORA DOIS"};
        QTest::newRow("Ctrl+G group") << "aGrupo" << "dbeGrupoNome" << true << 0
                                      << QStringList{"GRUPO_ID=2", "GRUPO_CODIGO=2", "GRUPO_NOME=GRUPO DOIS"};
        // A group pick on an edited item changes nothing either.
        QTest::newRow("Ctrl+G while edited") << "aGrupo" << "dbeGrupoNome" << false << 0 << QStringList{};
        // dbeRemessa belongs to no register, so the group pick has no target and changes nothing,
        // though the register still opens.
        QTest::newRow("focus elsewhere") << "aGrupo" << "dbeRemessa" << true << 0 << QStringList{};
    }

    void pickIntoTheRow()
    {
        QFETCH(QString, action);
        QFETCH(QString, focus);
        QFETCH(bool, insert);
        QFETCH(int, chosen);
        QFETCH(QStringList, expected);
        leaveAllCurrent();
        // A chosen value of 0 keeps the defaults left by leaveAllCurrent. Otherwise only the
        // invoice, supplier and product picks move their register to that code.
        if (chosen) {
            if (action == u"aNota")
                leaveCurrent(dm().cdsNota, dm().sqldsNota, chosen);
            else if (action == u"aFornecedor")
                leaveCurrent(dm().cdsFornecedor, dm().sqldsFornecedor, chosen);
            else if (action == u"aProduto")
                leaveCurrent(dm().cdsProduto, dm().sqldsProduto, chosen);
        }
        auto w = itemWindow(insert);
        // Snapshot of every field, so the rows expected to stay unchanged can be compared field by
        // field.
        QList<QVariant> before;
        for (int i = 0; i < cds().fieldCount(); ++i)
            before << cds().field(i).value();
        focusOn(*w, focus);
        RegisterFixture::closeRegisterWhenShown();
        StandIn::openedOn = -1;
        QAction *a = w->findChild<QAction *>(action);
        w->updateActions();
        QVERIFY(a->isEnabled());
        RegisterFixture::trigger(*w, a);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QVERIFY(!RegisterFixture::modalRegister());
        QVERIFY(StandIn::openedOn >= 0);   // the register was opened
        // The item stays in insert or edit whether or not the pick was taken.
        QVERIFY(cds().isEditing());
        if (expected.isEmpty()) {
            for (int i = 0; i < cds().fieldCount(); ++i)
                QVERIFY2(cds().field(i).value() == before.at(i), qPrintable(cds().field(i).name()));
            return;
        }
        for (const QString &e : expected) {
            const QString field = e.section(u'=', 0, 0);
            QCOMPARE(field + u'=' + text(cds(), field), e);
        }
    }

    // The register opens on the item's own code of it.
    void pickOpensOnTheItemsCode()
    {
        leaveAllCurrent();
        auto w = itemWindow(false);
        focusOn(*w, QStringLiteral("dbeEdicaoCodigof"));
        RegisterFixture::closeRegisterWhenShown();
        RegisterFixture::trigger(*w, w->findChild<QAction *>(QStringLiteral("aEdicao")));
        QCOMPARE(StandIn::openedOn, 70);
        RegisterFixture::closeRegisterWhenShown();
        RegisterFixture::trigger(*w, w->findChild<QAction *>(QStringLiteral("aNota")));
        QCOMPARE(StandIn::openedOn, 40);
    }

    // With a filter edit focused the pick fills that edit alone, whatever the item's state
    // and whether the row could take it (a closed invoice, an inactive supplier).
    void pickIntoAFilter_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::newRow("F10 subject up to") << "aAssunto" << "eAssuntoAte" << "2";
        QTest::newRow("F11 closed invoice's own number") << "aNota" << "eNotaCodigofDe" << "4100";
        QTest::newRow("F5 inactive supplier") << "aFornecedor" << "eFornecedorDe" << "6";
        QTest::newRow("F6 product name") << "aProduto" << "eProdutoNome" << "REVISTA DOZE";
        QTest::newRow("F7 edition's own number") << "aEdicao" << "eEdicaoCodigofAte" << "7070";
        QTest::newRow("F7 cover title") << "aEdicao" << "eEdicaoTituloCapa" << "CAPA SETENTA";
        QTest::newRow("Ctrl+E publisher") << "aEditora" << "eEditoraDe" << "2";
    }

    void pickIntoAFilter()
    {
        QFETCH(QString, action);
        QFETCH(QString, edit);
        QFETCH(QString, text);
        leaveAllCurrent();
        // The current invoice, 41, is closed and the current supplier, 6, is inactive: values a
        // row pick would refuse.
        leaveCurrent(dm().cdsNota, dm().sqldsNota, 41);
        leaveCurrent(dm().cdsFornecedor, dm().sqldsFornecedor, 6);
        TfNotaItem w;
        QVERIFY(RegisterFixture::show(w));
        w.activateWindow();
        focusOn(w, edit);
        RegisterFixture::closeRegisterWhenShown();
        RegisterFixture::trigger(w, w.findChild<QAction *>(action));
        QCOMPARE(w.control<QLineEdit>(edit)->text(), text);
        // Counts the non-empty filter edits over every filter's control names, so the focused edit
        // must be the only one holding text.
        int filled = 0;
        for (const SearchFilter &f : w.definition().filters)
            for (const QString &name : f.names)
                if (auto *e = w.control<QLineEdit>(name))
                    filled += e->text().isEmpty() ? 0 : 1;
        QCOMPARE(filled, 1);
        // The window opened with no rows, and the pick wrote nothing into the dataset.
        QVERIFY(cds().isEmpty());
    }

    // Until the edition register is there its pick stays off; the paste still reads it.
    void editionWithoutItsWindow()
    {
        // take removes the edition factory for this test; it is put back at the end.
        const auto edicao = registerWindows().take(QStringLiteral("aEdicao"));
        TfNotaItem w;
        QVERIFY(RegisterFixture::show(w));
        w.updateActions();
        QVERIFY(!w.findChild<QAction *>(QStringLiteral("aEdicao"))->isEnabled());
        // The other picks keep their factories and stay enabled.
        QVERIFY(w.findChild<QAction *>(QStringLiteral("aNota"))->isEnabled());
        registerWindows().insert(QStringLiteral("aEdicao"), edicao);
    }

    // ---- paste ----

    // The product goes into any item being edited, its key, code and name only; no other
    // register is pasted into the row.
    void pasteIntoTheRow()
    {
        leaveAllCurrent();
        // Product 13 is current, so the pasted values differ from item 900's product 12.
        leaveCurrent(dm().cdsProduto, dm().sqldsProduto, 13);
        auto w = itemWindow(false);
        const QString barras = text(cds(), QStringLiteral("CODIGO_BARRAS"));
        focusOn(*w, QStringLiteral("dbeProdutoNome"));
        // Ctrl+F2 pastes. PRODUTO_CODIGOF (1200) and the barcode keep item 900's values, so only
        // the key, code and name came over.
        QTest::keyClick(w.get(), Qt::Key_F2, Qt::ControlModifier);
        QCOMPARE(text(cds(), QStringLiteral("PRODUTO_ID")), QStringLiteral("101"));
        QCOMPARE(text(cds(), QStringLiteral("PRODUTO_CODIGO")), QStringLiteral("13"));
        QCOMPARE(text(cds(), QStringLiteral("PRODUTO_NOME")), QStringLiteral("JORNAL TREZE"));
        QCOMPARE(text(cds(), QStringLiteral("PRODUTO_CODIGOF")), QStringLiteral("1200"));
        QCOMPARE(text(cds(), QStringLiteral("CODIGO_BARRAS")), barras);

        focusOn(*w, QStringLiteral("dbeFornecedorCodigo"));
        // Supplier 6 is current, yet the supplier code stays 5 and the invoice code stays 40:
        // neither register is pasted into the row.
        leaveCurrent(dm().cdsFornecedor, dm().sqldsFornecedor, 6);
        RegisterFixture::trigger(*w, w->aColar);
        QCOMPARE(text(cds(), QStringLiteral("FORNECEDOR_CODIGO")), QStringLiteral("5"));
        focusOn(*w, QStringLiteral("dbeNotaCodigo"));
        RegisterFixture::trigger(*w, w->aColar);
        QCOMPARE(text(cds(), QStringLiteral("NOTA_CODIGO")), QStringLiteral("40"));

        // an item only browsed takes nothing
        cds().cancel();
        // After cancel the item is only browsed. Pasting in the grid leaves product 12 and no
        // cached change.
        focusOn(*w, QStringLiteral("PRODUTO_CODIGO"));
        RegisterFixture::trigger(*w, w->aColar);
        QCOMPARE(text(cds(), QStringLiteral("PRODUTO_CODIGO")), QStringLiteral("12"));
        QCOMPARE(cds().changeCount(), 0);
    }

    void pasteIntoAFilter_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        // Each value comes from the row leaveAllCurrent left current in the matching register:
        // invoice 40 (own number 4000), product 12 (1200), edition 70, supplier 5 and group 2.
        QTest::newRow("invoice code") << "eNotaCodigoAte" << "40";
        QTest::newRow("invoice's own number") << "eNotaCodigofDe" << "4000";
        QTest::newRow("product's own number") << "eProdutoCodigofAte" << "1200";
        QTest::newRow("edition code") << "eEdicaoCodigoDe" << "70";
        QTest::newRow("cover title") << "eEdicaoTituloCapa" << "CAPA SETENTA";
        QTest::newRow("supplier") << "eFornecedorAte" << "5";
        QTest::newRow("group") << "eGrupoDe" << "2";
    }

    void pasteIntoAFilter()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        leaveAllCurrent();
        TfNotaItem w;
        QVERIFY(RegisterFixture::show(w));
        w.activateWindow();
        focusOn(w, edit);
        RegisterFixture::trigger(w, w.aColar);
        QCOMPARE(w.control<QLineEdit>(edit)->text(), text);
    }

    // ---- a line typed ----

    // A line typed through the form on invoice 40: the product's code fills the product and
    // its registers, a new edition batch is written with the item and its copies reach the
    // edition; the next new line continues the invoice.
    void lineTypedAndWritten()
    {
        TfNotaItem w;
        QVERIFY(RegisterFixture::show(w));
        w.activateWindow();
        // The window shows with no rows, so Insert starts the only row.
        QVERIFY(cds().isActive() && cds().isEmpty());
        w.dbnCadastro->click(DataSetNavigator::Insert);
        QVERIFY(cds().state() == DataSetState::Insert);
        // Selecting all before typing replaces what the edit held, and Return ends the entry as a
        // clerk would.
        const auto type = [&w](const char *edit, const QString &typed) {
            auto *e = w.control<QLineEdit>(QLatin1String(edit));
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, typed);
            QTest::keyClick(e, Qt::Key_Return);
        };
        // Invoice 40 gives NOTA_ID 400. Cover 15 and product 12 give the barcode 9771234567003
        // followed by 00015, and product 12's supplier 10 gives the name ATIVA.
        type("dbeNotaCodigo", QStringLiteral("40"));
        type("dbeEdicaoCapa", QStringLiteral("15"));
        type("dbeProdutoCodigo", QStringLiteral("12"));
        type("dbeRemessa", QStringLiteral("6"));
        QCOMPARE(text(cds(), QStringLiteral("NOTA_ID")), QStringLiteral("400"));
        QCOMPARE(text(cds(), QStringLiteral("FORNECEDOR_NOME")), QStringLiteral("ATIVA"));
        QCOMPARE(text(cds(), QStringLiteral("CODIGO_BARRAS")), QStringLiteral("977123456700300015"));
        RegisterFixture::trigger(w, w.aAplicar);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QVERIFY(!w.hasPendingChanges());

        const QVariant id = cds().fieldByName(QStringLiteral("ID")).value();
        // "40/73/15/6/100/6" reads as: invoice 40, a new edition 73 (one past the fixture's
        // highest, 72), cover 15, the edition's REMESSA 6 taken from the item's copies, product ID
        // 100 and the item's copies 6.
        QCOMPARE(m_fx->scalar(QStringLiteral(
                                  "SELECT N.CODIGO || '/' || E.CODIGO || '/' || E.EDICAO_CAPA || '/' || E.REMESSA || '/' || "
                                  "E.PRODUTO_ID || '/' || I.REMESSA FROM NOTA_ITEM I JOIN NOTA N ON N.ID = I.NOTA_ID "
                                  "JOIN EDICAO E ON E.ID = I.EDICAO_ID WHERE I.ID = :ID"),
                              {id})
                     .toString(),
                 QStringLiteral("40/73/15/6/100/6"));
        QCOMPARE(text(cds(), QStringLiteral("EDICAO_CODIGO")), QStringLiteral("73"));

        // A second insert keeps invoice 40 and numbers the item one past dm().Item.
        w.dbnCadastro->click(DataSetNavigator::Insert);
        QCOMPARE(text(cds(), QStringLiteral("NOTA_CODIGO")), QStringLiteral("40"));
        QCOMPARE(text(cds(), QStringLiteral("ITEM")), QString::number(dm().Item + 1));
        // Cancel drops the unsent row, and the written item is deleted so later tests see three
        // items.
        cds().cancel();
        m_fx->exec(QStringLiteral("DELETE FROM NOTA_ITEM WHERE ID = :ID"), {id});
    }

    // ---- closing ----

    void closing_data()
    {
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QList<int>>("answers");   // Messages::Button, in order
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("closed");       // FECHADA of invoices 40, 41, 42 afterwards
        QTest::addColumn<QStringList>("asked");

        // FECHADA starts as N, S, N for invoices 40, 41 and 42. OK closes only 40, the invoice of
        // the current item 901.
        QTest::newRow("OK closes the current invoice only")
            << true << false << QList<int>{Messages::Ok} << true << "SSN" << QStringList{"Fechar Nota|Fechar Nota?"};
        // Cancel on the closing question still lets the window close, and no invoice is closed.
        QTest::newRow("Cancel closes none") << true << false << QList<int>{Messages::Cancel} << true << "NSN"
                                            << QStringList{"Fechar Nota|Fechar Nota?"};
        // With FecharNota off, no box is shown.
        QTest::newRow("setting off asks nothing") << false << false << QList<int>{} << true << "NSN" << QStringList{};
        // With an unsent change, Aplicar? comes first. Cancel keeps the window open, and nothing
        // more is asked.
        QTest::newRow("Cancel to Aplicar keeps the window")
            << true << true << QList<int>{Messages::Cancel} << false << "NSN" << QStringList{"Aplicar|Aplicar?"};
        // No discards the change to item 901, whose REMESSA stays 5, and the closing question
        // follows.
        QTest::newRow("No to Aplicar, then OK")
            << true << true << QList<int>{Messages::No, Messages::Ok} << true << "SSN"
            << QStringList{"Aplicar|Aplicar?", "Fechar Nota|Fechar Nota?"};
    }

    void closing()
    {
        QFETCH(bool, flag);
        QFETCH(bool, pending);
        QFETCH(QList<int>, answers);
        QFETCH(bool, closes);
        QFETCH(QString, closed);
        QFETCH(QStringList, asked);
        // Restores the flags before each row, since an earlier row may have closed invoice 40.
        m_fx->exec(QStringLiteral("UPDATE NOTA SET FECHADA = IIF(ID = 401, 'S', 'N')"));
        dm().FecharNota = flag;
        auto *w = new TfNotaItem;
        w->setAttribute(Qt::WA_DeleteOnClose);
        // The QPointer goes null once WA_DeleteOnClose deletes the window, which tells whether the
        // close went through.
        QPointer<TfNotaItem> alive(w);
        QVERIFY(RegisterFixture::show(*w));
        w->control<QLineEdit>(QStringLiteral("eNotaCodigoDe"))->setText(QStringLiteral("40"));
        RegisterFixture::trigger(*w, w->aPesquisar);
        QVERIFY(cds().locate(QStringLiteral("ID"), {901}));
        if (pending) {
            cds().edit();
            cds().fieldByName(QStringLiteral("REMESSA")).setValue(7);
        }
        // Answers are queued in order, one for each box shown.
        for (int a : answers)
            m_fx->messages().answers << Messages::Button(a);
        QCOMPARE(w->close(), closes);
        QStringList seen;
        for (const auto &s : m_fx->messages().shown)
            seen << s.caption + u'|' + s.text;
        QCOMPARE(seen, asked);
        QString fechada;
        for (int id : {400, 401, 402})
            fechada += m_fx->scalar(QStringLiteral("SELECT FECHADA FROM NOTA WHERE ID = :ID"), {id}).toString();
        QCOMPARE(fechada, closed);
        // REMESSA still holds the fixture's 5, so the pending 7 was not written.
        if (pending && closes)
            QCOMPARE(m_fx->scalar(QStringLiteral("SELECT REMESSA FROM NOTA_ITEM WHERE ID = 901")).toInt(), 5);
        // A window that refused to close is still alive. Its pending edit is cancelled before it
        // is deleted by hand.
        if (alive) {
            cleanup();
            delete w;
        }
        // Runs the deletion that WA_DeleteOnClose posts, so the window is gone before the next
        // row.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Another workstation writing the invoice's header while the clerk closes its items: the
    // close waits, runs again once the other commits and closes the header, the other's change
    // kept; held past the retry budget, the clerk reads in Portuguese that nothing was written,
    // and the header stays open.
    void closingBesideAnotherWorkstation_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<QString>("closed");
        // 600 ms is released while the close retries. 9000 ms outlasts the retries, so the header
        // stays open.
        QTest::newRow("commits while the close waits") << 600 << "S";
        QTest::newRow("holds past the budget") << 9000 << "N";
    }

    void closingBesideAnotherWorkstation()
    {
        QFETCH(int, holdMs);
        QFETCH(QString, closed);
        m_fx->exec(QStringLiteral("UPDATE NOTA SET FECHADA = 'N', OBSERVACAO = NULL WHERE ID = 400"));
        dm().FecharNota = true;
        auto *w = new TfNotaItem;
        w->setAttribute(Qt::WA_DeleteOnClose);
        // Clerk drives the window with real clicks and typing instead of setting the edits
        // directly.
        QVERIFY(velto::test::Clerk::bringUp(w));
        velto::test::Clerk::click(w->control<QLineEdit>(QStringLiteral("eNotaCodigoDe")));
        velto::test::Clerk::type(QStringLiteral("40"));
        velto::test::Clerk::click(w->bPesquisar);
        QVERIFY(cds().locate(QStringLiteral("ID"), {901}));

        // The other connection updates invoice 400's note and keeps its transaction open for
        // holdMs, holding the row that the close has to write.
        velto::test::OpenTransaction other(m_fx->db().params(), QStringLiteral("UPDATE NOTA SET OBSERVACAO = 'outra estação' WHERE ID = 400"),
                                           std::chrono::milliseconds(holdMs), true);
        QVERIFY(other.holding());
        // Ok answers the closing question; it is queued before the close starts.
        m_fx->messages().answers << Messages::Ok;
        velto::test::Clerk::closeWindow(w);
        // Ends the other transaction after the close, whichever way the close went. Its note is in
        // the database afterwards in both rows.
        other.end();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT FECHADA FROM NOTA WHERE ID = 400")).toString(), closed);
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT OBSERVACAO FROM NOTA WHERE ID = 400")).toString(), QStringLiteral("outra estação"));
        const QStringList errors = m_fx->errors();
        if (closed == u"S") {
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        } else {
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors.first().startsWith(QStringLiteral("Outra estação")), qPrintable(errors.first()));
            QVERIFY2(errors.first().contains(QStringLiteral("Nada foi gravado")), qPrintable(errors.first()));
        }
    }

    // Every showing starts with no row, whatever the dataset held.
    void showingStartsEmpty()
    {
        TfNotaItem w;
        QVERIFY(RegisterFixture::show(w));
        RegisterFixture::searchAll(w);
        QCOMPARE(cds().rowCount(), 3);
        // Hiding and showing again drops the three rows found.
        w.hide();
        QVERIFY(RegisterFixture::show(w));
        QVERIFY(cds().isActive() && cds().isEmpty());
        QCOMPARE(dm().provedor(cds()).sql(), w.definition().SelectNenhum);
    }

    // The import commands are there, offered while an item can be inserted; their work is
    // the import's own suite.
    void importCommands()
    {
        TfNotaItem w;
        QVERIFY(RegisterFixture::show(w));
        const QList<QAction *> commands{w.aImportarMorvinta, w.aImportarDistrib, w.aImportarSIC, w.aImportarTransbanca};
        QStringList captions;
        for (QAction *a : commands)
            captions << a->text();
        // Each caption is the action's object name itself.
        QCOMPARE(captions, (QStringList{"aImportarMorvinta", "aImportarDistrib", "aImportarSIC", "aImportarTransbanca"}));
        w.updateActions();
        for (QAction *a : commands)
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(w.aImportar->isEnabled());
    }
};

QTEST_MAIN(TestTfNotaItem)
#include "tst_tfnotaitem.moc"
