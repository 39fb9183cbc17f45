// The products register over a fresh database: the search's command text and parameters, the
// picks of the five registers into the product or into a filter, the paste, the inactive
// supplier, the inner joins, editing applied (delete only with Shift), the code the database
// gives shown at once and given again when another workstation took it.
#include "data/dataset/provider.h"
#include "data/firebird/connection.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/lookuptargets.h"
#include "registerfixture.h"
#include "registers/tfassunto.h"
#include "registers/tfautor.h"
#include "registers/tfeditora.h"
#include "registers/tfgrupo.h"
#include "registers/tfproduto.h"
#include "anotherworkstation.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <thread>

using namespace velto;
using velto::test::RegisterFixture;

namespace {

// The supplier register stands in for the real one: a plain register over cdsFornecedor,
// which is all a pick reads.
class SupplierRegister : public TfCadastro
{
public:
    // Built with no parent; the factory registered for "aFornecedor" in initTestCase builds a new
    // one each time a pick opens the supplier register.
    SupplierRegister() : TfCadastro(nullptr, definition()) {}

private:
    // Reads dmA at the moment the window is built, so a SupplierRegister can only be made once the
    // fixture's data module is up, which initTestCase ensures before any pick runs.
    static RegisterDefinition definition()
    {
        RegisterDefinition d;
        d.table = QStringLiteral("FORNECEDOR");
        d.caption = QStringLiteral("Fornecedor");
        d.dataSet = &dmA->cdsFornecedor;
        d.setQueries(QStringLiteral("* "), QStringLiteral("FORNECEDOR "));
        return d;
    }
};

// Suppliers 5 (active, discount 25) and 6 (inactive, discount 40); a second publisher,
// author, subject and group; products 12, 13 and 20, and product 30, whose group is missing.
QString fixture()
{
    // The foreign key on the group is dropped between commits so that product 30 can point at
    // group 999, which no row holds. listsOnlyWholeProducts relies on that row to show the inner
    // joins leaving it out, and insertEditDelete relies on its code 30 being the highest.
    return QStringLiteral(
        "INSERT INTO FORNECEDOR (ID, CODIGO, CODIGOF, NOME, DESCONTO, ATIVO) VALUES (10, 5, 505, 'ATIVA', 25, 'S');\n"
        "INSERT INTO FORNECEDOR (ID, CODIGO, CODIGOF, NOME, DESCONTO, ATIVO) VALUES (11, 6, 606, 'PARADA', 40, 'N');\n"
        "INSERT INTO EDITORA (ID, CODIGO, NOME) VALUES (2, 2, 'EDITORA DOIS');\n"
        "INSERT INTO AUTOR (ID, CODIGO, NOME) VALUES (2, 2, 'AUTOR DOIS');\n"
        "INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (2, 2, 'ASSUNTO DOIS');\n"
        "INSERT INTO GRUPO (ID, CODIGO, NOME) VALUES (2, 2, 'GRUPO DOIS');\n"
        "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID,"
        " DESCONTO) VALUES (100, 12, 1200, 'REVISTA DOZE', 10, 1, 1, 1, 1, 10);\n"
        "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID,"
        " DESCONTO) VALUES (101, 13, 1300, 'REVISTA TREZE', 11, 2, 2, 2, 2, 10);\n"
        "INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
        " VALUES (102, 20, 'JORNAL VINTE', 10, 2, 1, 2, 1);\n"
        "COMMIT;\n"
        "ALTER TABLE PRODUTO DROP CONSTRAINT FK_PRODUTO_GRUPO;\n"
        "COMMIT;\n"
        "INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
        " VALUES (103, 30, 'SEM GRUPO', 10, 1, 1, 1, 999);\n"
        "COMMIT;\n");
}

// A field's value as text; money in whole units.
QString text(const DataSet &cds, const char *field)
{
    // Money fields come back through asInteger, so a discount stored as 25.0000 reads "25" and can
    // be compared with the plain "DESCONTO=25" strings in the pick table; every other type goes
    // through asString.
    const Field &f = cds.fieldByName(QLatin1String(field));
    return f.type() == FieldType::Money ? QString::number(f.asInteger()) : f.asString();
}

} // namespace

// One fixture serves the whole case, so the product dataset is shared: init clears the captured
// messages and cleanup drops any pending change, keeping one test's edits out of the next one's
// search.
class TestTfProduto : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;

    // The product dataset of the data module; every TfProduto window in these tests shows this
    // same object, and the test reads it directly.
    DataSet &cds() { return m_fx->dm().cdsProduto; }

    // A product window showing product 12 being edited, or a new product being inserted.
    std::unique_ptr<TfProduto> productWindow(bool insert)
    {
        // Shows the window and searches everything first, because append, locate and edit need the
        // dataset open; product 12 comes from the fixture script.
        auto w = std::make_unique<TfProduto>();
        RegisterFixture::show(*w);
        RegisterFixture::searchAll(*w);
        if (insert) {
            cds().append();
        } else {
            cds().locate(QStringLiteral("CODIGO"), {12});
            cds().edit();
        }
        // Moved to the form page only after the row is put in insert or edit, so the form's
        // editors show that row when a test gives one of them the focus.
        w->pcCadastro->setCurrentWidget(w->tsFormulario);
        return w;
    }

    // The register's current row left on `code`, as another window would leave it.
    void leaveCurrent(DataSet &ds, const QString &table, int code)
    {
        // Old parameters are cleared so a previous search's values are not sent with the plain
        // SELECT, and the dataset is closed and reopened so the new command is the one that runs.
        dmA->provedor(ds).clearParams();
        dmA->provedor(ds).setSql(QStringLiteral("SELECT * FROM %1").arg(table));
        ds.close();
        dmA->Abrir(ds);
        // A failing QVERIFY here returns only from this helper; the calling test keeps going and
        // fails on its own later checks.
        QVERIFY(ds.locate(QStringLiteral("CODIGO"), {code}));
    }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        // Runs the whole fixture script, COMMIT and ALTER statements included, against the fresh
        // database before any window opens.
        m_fx->db().isql(fixture());
        // The picks find their register windows through this map by action name; the supplier
        // entry uses the local SupplierRegister, the other four entries use the program's real
        // registers.
        registerWindows() = {
            {QStringLiteral("aFornecedor"), [] { return new SupplierRegister; }},
            {QStringLiteral("aEditora"), [] { return new TfEditora; }},
            {QStringLiteral("aAutor"), [] { return new TfAutor; }},
            {QStringLiteral("aAssunto"), [] { return new TfAssunto; }},
            {QStringLiteral("aGrupo"), [] { return new TfGrupo; }},
        };
    }
    void cleanupTestCase()
    {
        // The factories are dropped before the fixture goes, so none of them is left holding on to
        // the data module.
        registerWindows().clear();
        m_fx.reset();
    }
    void init()
    {
        m_fx->resetMessages();
        // With no modifier reported, deleteRecord on a product is refused; insertEditDelete
        // switches this to Shift to let the delete through.
        m_fx->dm().teclasModificadoras = [] { return Qt::KeyboardModifiers(Qt::NoModifier); };
    }
    void cleanup()
    {
        // An open edit or insert is cancelled first, so no row is left mid-edit, then
        // cancelUpdates throws away rows posted but not applied.
        if (cds().isActive()) {
            if (cds().isEditing())
                cds().cancel();
            cds().cancelUpdates();
        }
    }

    // ---- search ----

    void searchCommand_data()
    {
        // Each entry is "edit=text"; the edit name is taken before the first '=' and the rest is
        // the text typed in.
        QTest::addColumn<QStringList>("filled");   // edit=text
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QList<int>>("codes");
        // Passed with SelectTodos and the condition to RegisterFixture::led to build the expected
        // command; every row here leaves it empty.
        QTest::addColumn<QStringList>("led");   // joins the search starts its register by

        // With equal bounds the command gets an extra equality on CODIGO_DE: 12 and 12 give three
        // predicates but still only two parameters.
        QTest::newRow("one code") << QStringList{"eCodigoDe=12", "eCodigoAte=12"}
                                  << "WHERE P.CODIGO >= :CODIGO_DE AND P.CODIGO <= :CODIGO_ATE AND P.CODIGO = :CODIGO_DE "
                                  << QVariantMap{{"CODIGO_DE", 12}, {"CODIGO_ATE", 12}} << QList<int>{12}
            << QStringList{};
        // Suppliers 5 and 6 cover products 12, 13 and 20; product 30 also has supplier 5 but drops
        // out of the inner join on its missing group.
        QTest::newRow("supplier range") << QStringList{"eFornecedorDe=5", "eFornecedorAte=6"}
                                        << "WHERE F.CODIGO >= :FORNECEDOR_CODIGO_DE AND F.CODIGO <= :FORNECEDOR_CODIGO_ATE "
                                        << QVariantMap{{"FORNECEDOR_CODIGO_DE", 5}, {"FORNECEDOR_CODIGO_ATE", 6}}
                                        << QList<int>{12, 13, 20}
            << QStringList{};
        // A lone upper bound yields one predicate and one parameter; group 1 holds 12 and 20,
        // while 30's group 999 matches no joined row.
        QTest::newRow("upper bound alone") << QStringList{"eGrupoAte=1"} << "WHERE G.CODIGO <= :GRUPO_CODIGO_ATE "
                                           << QVariantMap{{"GRUPO_CODIGO_ATE", 1}} << QList<int>{12, 20}
            << QStringList{};
        // The name is wrapped in '%' on both sides, so LIKE matches it anywhere in the product's
        // name: both magazines, not the newspaper.
        QTest::newRow("name on its first 28 characters")
            << QStringList{"eNome=REVISTA"} << "WHERE P.NOME LIKE :NOME " << QVariantMap{{"NOME", "%REVISTA%"}}
            << QList<int>{12, 13}
            << QStringList{};
        // CODIGOF 1250 or above leaves 13 (1300) and drops 12 (1200) and 20, which has no number;
        // publisher 2 then keeps 13, and its equal bounds add the equality predicate.
        QTest::newRow("own number and publisher")
            << QStringList{"eCodigofDe=1250", "eEditoraDe=2", "eEditoraAte=2"}
            << "WHERE P.CODIGOF >= :CODIGOF_DE AND D.CODIGO >= :EDITORA_CODIGO_DE AND D.CODIGO <= :EDITORA_CODIGO_ATE AND D.CODIGO = :EDITORA_CODIGO_DE "
            << QVariantMap{{"CODIGOF_DE", 1250}, {"EDITORA_CODIGO_DE", 2}, {"EDITORA_CODIGO_ATE", 2}} << QList<int>{13}
            << QStringList{};
        // Filled from last to first, yet the expected command keeps a fixed order, so the
        // predicate order does not follow the order of typing. The name is cut to its first 28
        // characters, "REVISTA DOZE E MAIS VINTE E " with the trailing space, giving "%REVISTA
        // DOZE E MAIS VINTE E %", which matches no product, so no codes are expected.
        QTest::newRow("all fifteen in order")
            << QStringList{"eGrupoAte=2", "eGrupoDe=1", "eAssuntoAte=2", "eAssuntoDe=1", "eAutorAte=2", "eAutorDe=1",
                           "eEditoraAte=2", "eEditoraDe=1", "eFornecedorAte=6", "eFornecedorDe=5",
                           "eNome=REVISTA DOZE E MAIS VINTE E OITO LETRAS", "eCodigofAte=1300", "eCodigofDe=1200",
                           "eCodigoAte=13", "eCodigoDe=12"}
            << "WHERE P.CODIGO >= :CODIGO_DE AND P.CODIGO <= :CODIGO_ATE AND P.CODIGOF >= :CODIGOF_DE "
               "AND P.CODIGOF <= :CODIGOF_ATE AND P.NOME LIKE :NOME AND F.CODIGO >= :FORNECEDOR_CODIGO_DE "
               "AND F.CODIGO <= :FORNECEDOR_CODIGO_ATE AND D.CODIGO >= :EDITORA_CODIGO_DE "
               "AND D.CODIGO <= :EDITORA_CODIGO_ATE AND U.CODIGO >= :AUTOR_CODIGO_DE AND U.CODIGO <= :AUTOR_CODIGO_ATE "
               "AND A.CODIGO >= :ASSUNTO_CODIGO_DE AND A.CODIGO <= :ASSUNTO_CODIGO_ATE AND G.CODIGO >= :GRUPO_CODIGO_DE "
               "AND G.CODIGO <= :GRUPO_CODIGO_ATE "
            << QVariantMap{{"CODIGO_DE", 12}, {"CODIGO_ATE", 13}, {"CODIGOF_DE", 1200}, {"CODIGOF_ATE", 1300},
                           {"NOME", "%REVISTA DOZE E MAIS VINTE E %"}, {"FORNECEDOR_CODIGO_DE", 5},
                           {"FORNECEDOR_CODIGO_ATE", 6}, {"EDITORA_CODIGO_DE", 1}, {"EDITORA_CODIGO_ATE", 2},
                           {"AUTOR_CODIGO_DE", 1}, {"AUTOR_CODIGO_ATE", 2}, {"ASSUNTO_CODIGO_DE", 1},
                           {"ASSUNTO_CODIGO_ATE", 2}, {"GRUPO_CODIGO_DE", 1}, {"GRUPO_CODIGO_ATE", 2}}
            << QList<int>{}
            << QStringList{};
    }

    void searchCommand()
    {
        QFETCH(QStringList, filled);
        QFETCH(QString, condition);
        QFETCH(QStringList, led);
        QFETCH(QVariantMap, parameters);
        QFETCH(QList<int>, codes);
        TfProduto w;
        QVERIFY(RegisterFixture::show(w));
        for (const QString &f : filled) {
            // section(u'=', 1) runs to the end of the string, so a typed value could itself hold
            // '='.
            const auto [edit, value] = std::pair{f.section(u'=', 0, 0), f.section(u'=', 1)};
            auto *e = w.control<QLineEdit>(edit);
            // Names the missing edit when the window has no QLineEdit by that name.
            QVERIFY2(e, qPrintable(edit));
            e->setText(value);
        }
        RegisterFixture::trigger(w, w.aPesquisar);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        const Provider &dsp = dmA->provedor(cds());
        // The whole command text is compared, not only the codes found, so a change in spacing or
        // predicate order fails here even when the rows still match.
        QCOMPARE(dsp.sql(), RegisterFixture::led(w.definition().SelectTodos, led, condition));
        QCOMPARE(dsp.params(), parameters);
        QList<int> found = RegisterFixture::codes(cds());
        // Sorted because only which products are found is checked here, not the order the list
        // shows them in.
        std::sort(found.begin(), found.end());
        QCOMPARE(found, codes);
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsLista);
    }

    // Leaving a from edit copies it into its to edit; entering the saved searches keeps them.
    void filterEdits_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // One row per from/to pair of edits; the name filter has no pair and is not covered.
        for (const char *p : {"Codigo", "Codigof", "Fornecedor", "Editora", "Autor", "Assunto", "Grupo"})
            QTest::newRow(p) << QStringLiteral("e%1De").arg(QLatin1String(p)) << QStringLiteral("e%1Ate").arg(QLatin1String(p));
    }

    void filterEdits()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        TfProduto w;
        QVERIFY(RegisterFixture::show(w));
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        // The action's enabled state is refreshed explicitly before each check rather than waiting
        // for the window to update it.
        w.updateActions();
        QVERIFY(!w.aPesquisar->isEnabled());   // every filter empty
        auto *de = w.control<QLineEdit>(from);
        de->setFocus();
        // Keys go to the from edit, so "1x2" leaves "12" there; moving the focus to eNome is what
        // copies it into the to edit.
        QTest::keyClicks(de, QStringLiteral("1x2"));   // only digits get in
        w.control<QLineEdit>(QStringLiteral("eNome"))->setFocus();
        QCOMPARE(w.control<QLineEdit>(to)->text(), QStringLiteral("12"));
        w.updateActions();
        QVERIFY(w.aPesquisar->isEnabled());
        // Focusing the saved-search combo checks its radio button, and the two filter edits keep
        // the text they had.
        w.cbPersonalizada->setFocus();
        QVERIFY(w.rbPersonalizada->isChecked());
        QCOMPARE(de->text(), QStringLiteral("12"));
        QCOMPARE(w.control<QLineEdit>(to)->text(), QStringLiteral("12"));
    }

    void codeBeyondIntegerFailsTheSearch()
    {
        TfProduto w;
        QVERIFY(RegisterFixture::show(w));
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        // One above the largest 32-bit signed integer, 2147483647: the search reports one error,
        // the dataset stays closed and the window stays on the search page.
        w.control<QLineEdit>(QStringLiteral("eAutorAte"))->setText(QStringLiteral("2147483648"));
        RegisterFixture::trigger(w, w.aPesquisar);
        QCOMPARE(m_fx->errors().size(), 1);
        QVERIFY(!cds().isActive());
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsPesquisa);
    }

    // The joins are inner: a product whose group is gone is never listed; a picker preset on a
    // code shows that product alone, or nothing.
    void listsOnlyWholeProducts()
    {
        TfProduto w;
        QVERIFY(RegisterFixture::show(w));
        RegisterFixture::searchAll(w);
        QList<int> found = RegisterFixture::codes(cds());
        std::sort(found.begin(), found.end());
        QCOMPARE(found, (QList<int>{12, 13, 20}));
        // code and number titles are right-aligned, text titles are not
        const auto titleAlignment = [&w](const char *field) {
            // positionOfField gives the column's place on screen; logicalIndex turns it into the
            // model column that headerData expects.
            const int column = w.dbgCadastro->horizontalHeader()->logicalIndex(
                w.dbgCadastro->positionOfField(QLatin1String(field)));
            return Qt::Alignment(w.dbgCadastro->model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
        };
        QVERIFY(titleAlignment("CODIGO") & Qt::AlignRight);
        QVERIFY(titleAlignment("PRECO") & Qt::AlignRight);
        QVERIFY(!(titleAlignment("NOME") & Qt::AlignRight));

        // 13 is listed normally, 30 exists but has no group, 77 does not exist; only 13 may show
        // up in the picker.
        for (const int code : {13, 30, 77}) {
            // Starts at {-1} so that a picker which never appears fails the comparison instead of
            // passing as an empty list.
            QList<int> shown{-1};
            // Queued before the modal picker starts, so it runs inside the picker's event loop,
            // reads its rows and closes it, which lets showAsLookup return.
            QTimer::singleShot(0, [&] {
                if (TfCadastro *r = RegisterFixture::modalRegister()) {
                    shown = RegisterFixture::codes(*r->dsCadastro());
                    r->close();
                }
            });
            TfCadastro::showAsLookup(new TfProduto, code);
            QCOMPARE(shown, code == 13 ? QList<int>{13} : QList<int>{});
        }
    }

    // ---- picks ----

    void pickIntoTheRow_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("focus");   // a form edit, or a grid column on the list page
        QTest::addColumn<bool>("onList");
        QTest::addColumn<bool>("insert");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QStringList>("expected");   // FIELD=value after the pick

        // Product 12's supplier fields and discount as the fixture stores them, expected wherever
        // the pick is refused or the focus sits on no supplier target.
        const QStringList untouched{"FORNECEDOR_ID=10", "FORNECEDOR_CODIGO=5", "FORNECEDOR_CODIGOF=505",
                                    "FORNECEDOR_NOME=ATIVA", "DESCONTO=10"};
        // Focus on the publisher's name editor is enough for the publisher pick; the key, code and
        // name are all filled.
        QTest::newRow("publisher by its name") << "aEditora" << "dbeEditoraNome" << false << false << 2
                                               << QStringList{"EDITORA_ID=2", "EDITORA_CODIGO=2", "EDITORA_NOME=EDITORA DOIS"};
        // On the list page the target is taken from the grid's selected column instead of a form
        // editor.
        QTest::newRow("author from the grid") << "aAutor" << "AUTOR_NOME" << true << false << 2
                                              << QStringList{"AUTOR_ID=2", "AUTOR_CODIGO=2", "AUTOR_NOME=AUTOR DOIS"};
        QTest::newRow("subject by its code") << "aAssunto" << "dbeAssuntoCodigo" << false << false << 2
                                             << QStringList{"ASSUNTO_ID=2", "ASSUNTO_CODIGO=2", "ASSUNTO_NOME=ASSUNTO DOIS"};
        QTest::newRow("group into a new product") << "aGrupo" << "dbeGrupoCodigo" << false << true << 2
                                                  << QStringList{"GRUPO_ID=2", "GRUPO_CODIGO=2", "GRUPO_NOME=GRUPO DOIS"};
        // Picking supplier 5 into a new product also copies its discount, 25, over the 10 the test
        // sets first.
        QTest::newRow("active supplier and its discount")
            << "aFornecedor" << "dbeFornecedorCodigof" << false << true << 5
            << QStringList{"FORNECEDOR_ID=10", "FORNECEDOR_CODIGO=5", "FORNECEDOR_CODIGOF=505", "FORNECEDOR_NOME=ATIVA",
                           "DESCONTO=25"};
        // Supplier 6 is inactive: the pick changes nothing and, as pickIntoTheRow checks, records
        // no error either.
        QTest::newRow("inactive supplier refused") << "aFornecedor" << "dbeFornecedorCodigo" << false << false << 6
                                                   << untouched;
        // The price editor is not a target of the supplier register, so the pick leaves the row as
        // it was.
        QTest::newRow("focus elsewhere changes nothing") << "aFornecedor" << "dbePreco" << false << false << 6
                                                         << untouched;
    }

    void pickIntoTheRow()
    {
        QFETCH(QString, action);
        QFETCH(QString, focus);
        QFETCH(bool, onList);
        QFETCH(bool, insert);
        QFETCH(int, chosen);
        QFETCH(QStringList, expected);
        auto w = productWindow(insert);
        // The supplier code is entered as edit text, as typing it would be, and the discount is
        // set to 10 afterwards so that a pick copying 25 can be told apart.
        if (insert) {
            // the new product starts from supplier 5 typed in, discount 10
            cds().fieldByName(QStringLiteral("FORNECEDOR_CODIGO")).setEditText(QStringLiteral("5"));
            cds().fieldByName(QStringLiteral("DESCONTO")).setValue(10);
        }
        if (onList) {
            w->pcCadastro->setCurrentWidget(w->tsLista);
            w->dbgCadastro->setFocus();
            // Selects the cell in the current record's row under the wanted field's column;
            // selectedField then has to name that field, and the row is still being edited.
            w->dbgCadastro->setCurrentIndex(
                w->dbgCadastro->model()->index(
                    cds().recNo(), w->dbgCadastro->horizontalHeader()->logicalIndex(w->dbgCadastro->positionOfField(focus))));
            QCOMPARE(w->dbgCadastro->selectedField()->name(), focus);
            QVERIFY(cds().isEditing());
        } else {
            w->control(focus)->setFocus();
        }
        // Set up before the trigger, because the trigger opens the register modally and does not
        // return until it closes.
        RegisterFixture::chooseInRegister(chosen);
        RegisterFixture::trigger(*w, w->findChild<QAction *>(action));
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QVERIFY(!RegisterFixture::modalRegister());
        QVERIFY(cds().isEditing());   // the copy is saved by the apply
        for (const QString &e : expected)
            QCOMPARE(e.section(u'=', 0, 0) + u'=' + text(cds(), qPrintable(e.section(u'=', 0, 0))), e);
    }

    // A pick with the focus in a filter edit fills that edit alone; while the product is only
    // browsed, a row target takes nothing.
    void pickIntoAFilter()
    {
        auto w = productWindow(false);
        // Cancelling the edit leaves product 12 only browsed, the state the row-target half of
        // this test relies on.
        cds().cancel();
        w->pcCadastro->setCurrentWidget(w->tsPesquisa);
        auto *ate = w->control<QLineEdit>(QStringLiteral("eAutorAte"));
        ate->setFocus();
        RegisterFixture::chooseInRegister(2);
        RegisterFixture::trigger(*w, w->findChild<QAction *>(QStringLiteral("aAutor")));
        QCOMPARE(ate->text(), QStringLiteral("2"));
        QVERIFY(w->control<QLineEdit>(QStringLiteral("eAutorDe"))->text().isEmpty());

        w->pcCadastro->setCurrentWidget(w->tsFormulario);
        w->control(QStringLiteral("dbeGrupoNome"))->setFocus();
        RegisterFixture::chooseInRegister(2);
        RegisterFixture::trigger(*w, w->findChild<QAction *>(QStringLiteral("aGrupo")));
        // Group code stays 1 and no change is counted, so the browsed row took nothing from the
        // pick.
        QCOMPARE(text(cds(), "GRUPO_CODIGO"), QStringLiteral("1"));
        QCOMPARE(cds().changeCount(), 0);
    }

    // A register whose window the program does not have yet is pasted from, never opened.
    void registerWithoutWindow()
    {
        // Taking the factory out disables aFornecedor, while registers that still have a factory,
        // such as aEditora, stay enabled.
        const auto fornecedor = registerWindows().take(QStringLiteral("aFornecedor"));
        auto w = productWindow(false);
        w->updateActions();
        QVERIFY(!w->findChild<QAction *>(QStringLiteral("aFornecedor"))->isEnabled());
        QVERIFY(w->findChild<QAction *>(QStringLiteral("aEditora"))->isEnabled());
        // The paste reads the supplier register's current row, so leaving it on 6 decides what is
        // pasted even though no window opens.
        leaveCurrent(m_fx->dm().cdsFornecedor, QStringLiteral("FORNECEDOR"), 6);
        w->control(QStringLiteral("dbeFornecedorCodigo"))->setFocus();
        RegisterFixture::trigger(*w, w->aColar);
        QCOMPARE(text(cds(), "FORNECEDOR_NOME"), QStringLiteral("PARADA"));
        registerWindows().insert(QStringLiteral("aFornecedor"), fornecedor);
    }

    // The same table serves the windows that come next: the edition's product is picked only
    // into a new edition, with its own number; a register the dataset does not point to
    // reaches the filter edits alone.
    void sharedTableServesOtherWindows()
    {
        // The product lookup is asked for on the edition dataset, not on the product's own.
        const RegisterLookup produto = lookupTarget(m_fx->dm().cdsEdicao, QStringLiteral("PRODUTO"));
        QCOMPARE(produto.action.name, QStringLiteral("aProduto"));
        QCOMPARE(produto.action.shortcut, QKeySequence(Qt::Key_F6));
        QCOMPARE(produto.source, &m_fx->dm().cdsProduto);
        QCOMPARE(produto.codeField, QStringLiteral("PRODUTO_CODIGO"));
        QCOMPARE(produto.targets, (QStringList{"PRODUTO_CODIGO", "PRODUTO_CODIGOF", "PRODUTO_NOME"}));
        // The pasted fields leave out PRODUTO_CODIGOF, so a paste never copies the product's own
        // number.
        QCOMPARE(produto.pasteTargets, (QStringList{"PRODUTO_CODIGO", "PRODUTO_NOME"}));
        QVERIFY(produto.takes && produto.complete);
        // takes refuses the edition dataset while it is closed and not inserting.
        QVERIFY(!produto.takes(m_fx->dm().cdsEdicao));   // closed, not inserting

        // Named with a filter edit, the supplier lookup has no row targets and nothing to copy,
        // only one filter on CODIGO.
        const RegisterLookup fornecedor =
            lookupTarget(m_fx->dm().cdsEdicao, QStringLiteral("FORNECEDOR"), {QStringLiteral("eFornecedorDe")});
        QVERIFY(fornecedor.targets.isEmpty() && fornecedor.copy.isEmpty());
        QCOMPARE(fornecedor.source, &m_fx->dm().cdsFornecedor);
        QCOMPARE(fornecedor.filters.size(), 1);
        QCOMPARE(fornecedor.filters.first().column, QStringLiteral("CODIGO"));
        // A table that no lookup covers makes lookupTarget throw.
        QVERIFY_THROWS_EXCEPTION(std::exception, lookupTarget(cds(), QStringLiteral("PESQUISA")));
    }

    // ---- paste ----

    // The paste takes the supplier as it is, inactive too, and only its key, code and name.
    void pasteIntoTheRow()
    {
        // Both source registers are left on a row before the window opens, so each paste below has
        // something to read.
        leaveCurrent(m_fx->dm().cdsFornecedor, QStringLiteral("FORNECEDOR"), 6);
        leaveCurrent(m_fx->dm().cdsEditora, QStringLiteral("EDITORA"), 2);
        auto w = productWindow(false);
        w->control(QStringLiteral("dbeFornecedorNome"))->setFocus();
        // Ctrl+F2 with the focus on the supplier's name pastes supplier 6: key, code and name
        // change, but the supplier's own number stays 505 and the discount stays 10.
        QTest::keyClick(w.get(), Qt::Key_F2, Qt::ControlModifier);
        QCOMPARE(text(cds(), "FORNECEDOR_ID"), QStringLiteral("11"));
        QCOMPARE(text(cds(), "FORNECEDOR_CODIGO"), QStringLiteral("6"));
        QCOMPARE(text(cds(), "FORNECEDOR_NOME"), QStringLiteral("PARADA"));
        QCOMPARE(text(cds(), "FORNECEDOR_CODIGOF"), QStringLiteral("505"));
        QCOMPARE(cds().fieldByName(QStringLiteral("DESCONTO")).asInteger(), 10);
        // the supplier's own number is no paste target; the publisher's code is
        w->control(QStringLiteral("dbeFornecedorCodigof"))->setFocus();
        RegisterFixture::trigger(*w, w->aColar);
        // Still the publisher the product had; the paste with the focus on the supplier's own
        // number took nothing.
        QCOMPARE(text(cds(), "EDITORA_NOME"), QStringLiteral("Diversos"));
        w->control(QStringLiteral("dbeEditoraCodigo"))->setFocus();
        RegisterFixture::trigger(*w, w->aColar);
        QCOMPARE(text(cds(), "EDITORA_NOME"), QStringLiteral("EDITORA DOIS"));
        QCOMPARE(text(cds(), "FORNECEDOR_NOME"), QStringLiteral("PARADA"));

        // a posted row takes nothing
        cds().post();
        leaveCurrent(m_fx->dm().cdsEditora, QStringLiteral("EDITORA"), 1);
        RegisterFixture::trigger(*w, w->aColar);
        QCOMPARE(text(cds(), "EDITORA_NOME"), QStringLiteral("EDITORA DOIS"));
    }

    void pasteIntoAFilter()
    {
        // The group register's current row is 2 before the window opens, so the paste into the
        // filter reads 2.
        leaveCurrent(m_fx->dm().cdsGrupo, QStringLiteral("GRUPO"), 2);
        TfProduto w;
        QVERIFY(RegisterFixture::show(w));
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        auto *grupo = w.control<QLineEdit>(QStringLiteral("eGrupoDe"));
        grupo->setFocus();
        RegisterFixture::trigger(w, w.aColar);
        QCOMPARE(grupo->text(), QStringLiteral("2"));
        // a closed register gives an empty text
        auto *autor = w.control<QLineEdit>(QStringLiteral("eAutorAte"));
        autor->setText(QStringLiteral("9"));
        // With the author register closed the paste writes an empty text, replacing the 9 typed
        // before, and the group filter keeps its 2.
        m_fx->dm().cdsAutor.close();
        autor->setFocus();
        RegisterFixture::trigger(w, w.aColar);
        QVERIFY(autor->text().isEmpty());
        QCOMPARE(grupo->text(), QStringLiteral("2"));
    }

    // ---- editing ----

    // A product typed in is stored with the code the database gives, shown at once; changed
    // and deleted (only with Shift) through the window, each applied.
    void insertEditDelete()
    {
        TfProduto w;
        QVERIFY(RegisterFixture::show(w));
        RegisterFixture::searchAll(w);
        cds().append();
        cds().fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("ALMANAQUE"));
        // typed codes: each register is looked up as a user typing would
        for (const auto &[f, code] : {std::pair{"FORNECEDOR_CODIGO", "5"}, std::pair{"EDITORA_CODIGO", "2"},
                                      std::pair{"AUTOR_CODIGO", "2"}, std::pair{"ASSUNTO_CODIGO", "2"},
                                      std::pair{"GRUPO_CODIGO", "2"}})
            cds().fieldByName(QLatin1String(f)).setEditText(QLatin1String(code));
        QCOMPARE(cds().fieldByName(QStringLiteral("DESCONTO")).asInteger(), 25);
        RegisterFixture::trigger(w, w.aAplicar);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        const int codigo = int(cds().fieldByName(QStringLiteral("CODIGO")).asInteger());
        // 31 is one above 30, the highest code in the table, even though product 30 never appears
        // in the list; the window shows it right after apply.
        QCOMPARE(codigo, 31);   // after the highest, 30, whose product is not listed
        // The key is kept so the row can still be found after its name changes and after it is
        // deleted.
        const QVariant id = cds().fieldByName(QStringLiteral("ID")).value();
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT NOME || '/' || GRUPO_ID || '/' || DESCONTO FROM PRODUTO WHERE CODIGO = 31"))
                     .toString(),
                 QStringLiteral("ALMANAQUE/2/25.0000"));

        cds().edit();
        cds().fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("ALMANAQUE ANUAL"));
        RegisterFixture::trigger(w, w.aAplicar);
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT NOME FROM PRODUTO WHERE ID = :ID"), {id}).toString(),
                 QStringLiteral("ALMANAQUE ANUAL"));

        QVERIFY(cds().locate(QStringLiteral("ID"), {id}));
        // Without Shift the delete throws and nothing is queued, so the change count stays 0.
        QVERIFY_THROWS_EXCEPTION(std::exception, cds().deleteRecord());   // "Não permite deletar"
        QCOMPARE(cds().changeCount(), 0);
        m_fx->dm().teclasModificadoras = [] { return Qt::KeyboardModifiers(Qt::ShiftModifier); };
        cds().deleteRecord();
        RegisterFixture::trigger(w, w.aAplicar);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUTO WHERE ID = :ID"), {id}).toInt(), 0);
    }

    // Another workstation stores the code the database gives this one's new product while
    // this one writes: the write waits, then the product gets the next code.
    void codeTakenMeanwhileIsGivenAgain()
    {
        // The code the other workstation's product is expected to get: one above the highest
        // stored before either write.
        const int codigo = m_fx->scalar(QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM PRODUTO")).toInt();
        fb::Connection other;
        other.setParams(m_fx->db().params());
        other.attach();
        // The other insert leaves CODIGO out and stays uncommitted, so the database gives it the
        // next code while holding it open.
        auto transaction = velto::test::writingTransaction(other);
        {
            fb::Statement st(other, QStringLiteral("INSERT INTO PRODUTO (NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID,"
                                                   " ASSUNTO_ID, GRUPO_ID) VALUES ('OUTRA ESTACAO', 10, 1, 1, 1, 1)"));
            st.execute(*transaction);
        }
        // Commits after half a second while this window's apply is waiting; the transaction is
        // captured by reference and stays valid because the thread is joined before the test ends.
        std::thread commit([&transaction] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            transaction->commit();
        });

        TfProduto w;
        QVERIFY(RegisterFixture::show(w));
        RegisterFixture::searchAll(w);
        cds().append();
        cds().fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("ESTA ESTACAO"));
        for (const auto &[f, id] : {std::pair{"FORNECEDOR_ID", 10}, std::pair{"EDITORA_ID", 1},
                                    std::pair{"AUTOR_ID", 1}, std::pair{"ASSUNTO_ID", 1}, std::pair{"GRUPO_ID", 1}})
            cds().fieldByName(QLatin1String(f)).setValue(id);
        // The apply waits for the other transaction, then gives this product the next code, one
        // above the other's.
        RegisterFixture::trigger(w, w.aAplicar);
        // Joined only after the apply returns, so the waiting and the retry both happen inside the
        // trigger.
        commit.join();
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QCOMPARE(cds().fieldByName(QStringLiteral("CODIGO")).asInteger(), codigo + 1);
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT NOME FROM PRODUTO WHERE CODIGO = :C"), {codigo}).toString(),
                 QStringLiteral("OUTRA ESTACAO"));
    }
};

// QTEST_MAIN builds the application and runs each private slot in order; the .moc include is
// needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestTfProduto)
#include "tst_tfproduto.moc"
