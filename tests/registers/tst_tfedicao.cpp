// The editions register over a fresh database: the search's command text and parameters
// (joins only for the registers used, dates only while checked, the stock both ways), the
// sell-through colours of the list, the product pick into a new edition and not into an
// existing one, the paste relinking an edition, the invoice and return-call lookups into their
// filters, the price and quantities locked for ordinary users, a clone starting at 0, the
// modal uses and the commands served elsewhere.
#include "data/dataset/provider.h"
#include "framework/fields/datepicker.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/lookuptargets.h"
#include "clerk.h"
#include "registerfixture.h"
#include "registers/tfedicao.h"
#include "registers/tfproduto.h"
#include "stock/tfce.h"
#include "stock/tfnota.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace velto;
using velto::test::Clerk;
using velto::test::RegisterFixture;

namespace {

// Products 12 (a periodical, supplier 5) and 13 (a newspaper, supplier 6, publisher 2);
// invoice 7 and return call 8; editions 1 to 4:
//   1: product 12, 10 delivered, 2 sold, invoice 7, released 2026-01-05, recalled 2026-02-05
//   2: product 12, 10 delivered, 10 sold, return call 8, released 2026-02-05, recalled 2026-03-05
//   3: product 13, nothing delivered or sold, released 2026-03-05, recalled 2026-04-05
//   4: product 13, 10 delivered, 3 sold, invoice 7 and return call 8, released 2026-03-10
QString fixture()
{
    // One script sets up the shared database for the whole class. Tests that change rows put them
    // back themselves. SEQ_EDICAO restarts at 10, which is above the four fixed edition IDs.
    return QStringLiteral(
        "INSERT INTO FORNECEDOR (ID, CODIGO, CODIGOF, NOME, ATIVO) VALUES (10, 5, 505, 'ATIVA', 'S');\n"
        "INSERT INTO FORNECEDOR (ID, CODIGO, CODIGOF, NOME, ATIVO) VALUES (11, 6, 606, 'OUTRA', 'S');\n"
        "INSERT INTO EDITORA (ID, CODIGO, NOME) VALUES (2, 2, 'EDITORA DOIS');\n"
        "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID,"
        " CODIGO_BARRAS, ISBN, PRECO) VALUES (100, 12, 1200, 'REVISTA DOZE', 10, 1, 1, 1, 1, '9771234567003',"
        " '8501234567', 7.5);\n"
        "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID,"
        " CODIGO_BARRAS, PRECO) VALUES (101, 13, 1300, 'JORNAL TREZE', 11, 2, 1, 1, 1, '7891234567895', 3);\n"
        "INSERT INTO NOTA (ID, CODIGO, EMISSAO) VALUES (50, 7, '2026-01-05');\n"
        "INSERT INTO CE (ID, CODIGO, EMISSAO, ALTERACAO, VENCIMENTO) VALUES (60, 8, '2026-02-05', '2026-02-05',"
        " '2026-02-10');\n"
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, LANCAMENTO, RECOLHIMENTO, REMESSA,"
        " VENDA, NOTA_ID) VALUES (1, 1, 101, 100, '10', 7.5, '2026-01-05', '2026-02-05', 10, 2, 50);\n"
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, LANCAMENTO, RECOLHIMENTO, REMESSA,"
        " VENDA, CE_ID) VALUES (2, 2, 102, 100, '11', 7.5, '2026-02-05', '2026-03-05', 10, 10, 60);\n"
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, LANCAMENTO, RECOLHIMENTO)"
        " VALUES (3, 3, 103, 101, '1', 3, '2026-03-05', '2026-04-05');\n"
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, LANCAMENTO, RECOLHIMENTO, REMESSA,"
        " VENDA, NOTA_ID, CE_ID) VALUES (4, 4, 104, 101, '2', 3, '2026-03-10', '2026-04-10', 10, 3, 50, 60);\n"
        "ALTER SEQUENCE SEQ_EDICAO RESTART WITH 10;\n"
        "COMMIT;\n");
}

// Reads a field the way the comparisons expect it. A money field goes through QString::number, so
// 7.5 reads "7.5" and 3.0 reads "3". Every other field type gives its own string form, and an
// unset field gives "".
QString text(const DataSet &cds, const char *field)
{
    const Field &f = cds.fieldByName(QLatin1String(field));
    return f.type() == FieldType::Money ? QString::number(f.asFloat()) : f.asString();
}

// Sets the search page's controls from "name=value": an edit's text, a date picker checked on
// that day ("!" first: the day, unchecked), the stock list's item.
void fill(TfCadastro &w, const QStringList &filled)
{
    for (const QString &f : filled) {
        const QString name = f.section(u'=', 0, 0);
        // section from index 1 takes everything after the first '='. So "eEdicaoTituloCapa=" gives
        // an empty value rather than a missing one.
        QString value = f.section(u'=', 1);
        // Controls are tried in this order: date picker, combo box, line edit. A name that matches
        // none of them fails with the name as the message.
        if (auto *d = w.control<DatePicker>(name)) {
            // "dtpRecolhimentoAte=!2026-01-01" sets the picker to 1 January and leaves it
            // unchecked. The "release from" row uses this to show that an unchecked date adds no
            // condition.
            const bool unchecked = value.startsWith(u'!');
            d->setChecked(!unchecked);
            d->setDate(QDate::fromString(unchecked ? value.mid(1) : value, Qt::ISODate));
        } else if (auto *c = w.control<QComboBox>(name)) {
            // findText picks the item by its shown text, such as "S" or "N" in cbEstoque. Text
            // that is not found gives index -1, which leaves no item selected.
            c->setCurrentIndex(c->findText(value));
        } else if (auto *e = w.control<QLineEdit>(name)) {
            e->setText(value);
        } else {
            QFAIL(qPrintable(name));
        }
    }
}

} // namespace

// The RegisterFixture is created once in initTestCase and shared by every slot, so all slots use
// the same database and data module.
class TestTfEdicao : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;

    // The data module's editions dataset, which every TfEdicao here searches and edits. It
    // outlives each window, so cleanup has to bring it back to a resting state.
    DataSet &cds() { return m_fx->dm().cdsEdicao; }

    // A window listing every edition, on the form page with edition `code` being edited, or a
    // new edition being inserted (code 0).
    std::unique_ptr<TfEdicao> editionWindow(int code)
    {
        auto w = std::make_unique<TfEdicao>();
        RegisterFixture::show(*w);
        // The dataset must hold all four editions before locate can find the requested code.
        RegisterFixture::searchAll(*w);
        if (code == 0) {
            // append starts an insert row. The pick tests then fill that row from the chosen
            // product.
            cds().append();
        } else {
            cds().locate(QStringLiteral("CODIGO"), {code});
            cds().edit();
        }
        // The form page is shown after the dataset is already in insert or edit state.
        w->pcCadastro->setCurrentWidget(w->tsFormulario);
        return w;
    }

    // Reopens a register that has no window here, such as the publishers, on a plain SELECT of the
    // whole table. It then leaves the dataset on `code` so a later paste reads that row.
    void leaveCurrent(DataSet &ds, const QString &table, int code)
    {
        // Parameters left by an earlier search are cleared, so none go out with the plain
        // statement.
        dmA->provedor(ds).clearParams();
        dmA->provedor(ds).setSql(QStringLiteral("SELECT * FROM %1").arg(table));
        ds.close();
        dmA->Abrir(ds);
        QVERIFY(ds.locate(QStringLiteral("CODIGO"), {code}));
    }

    // The register's dataset left on `code` by its own window's search of every row.
    void leaveCurrent(std::unique_ptr<TfCadastro> w, int code)
    {
        // The window is destroyed when this returns. The register's dataset stays on the located
        // row, and the paste tests read it from there.
        w->rbTodos->setChecked(true);
        w->aPesquisarExecute();
        QVERIFY(w->dsCadastro()->locate(QStringLiteral("CODIGO"), {code}));
    }

    // The text colour the list gives edition `code`'s cell of `field`; invalid: none.
    QColor listColour(TfEdicao &w, int code, const char *field)
    {
        // The row is found by scanning every row for the CODIGO value. If no row matches, row
        // stays -1, the model index is invalid, and the colour comes back invalid.
        const int codigo = cds().fieldByName(QStringLiteral("CODIGO")).index();
        int row = -1;
        for (int i = 0; i < cds().rowCount(); ++i)
            if (cds().valueAt(i, codigo).toInt() == code)
                row = i;
        // positionOfField gives the field's place on screen. logicalIndex turns that into the
        // model's column, which differs from it once columns have been moved.
        const int column = w.dbgCadastro->horizontalHeader()->logicalIndex(
            w.dbgCadastro->positionOfField(QLatin1String(field)));
        // ForegroundRole carries the text colour. When the grid sets none, the QVariant is empty
        // and converts to an invalid QColor.
        return w.dbgCadastro->model()->data(w.dbgCadastro->model()->index(row, column), Qt::ForegroundRole)
            .value<QColor>();
    }

private slots:
    // The database is filled once for the class. registerWindows ties the names aProduto, aNota
    // and aCE to the windows those pick actions open.
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        m_fx->db().isql(fixture());
        registerWindows() = {
            {QStringLiteral("aProduto"), [] { return new TfProduto; }},
            {QStringLiteral("aNota"), [] { return new TfNota; }},
            {QStringLiteral("aCE"), [] { return new TfCE; }},
        };
    }
    // Both the window registry and any bound commands are emptied before the fixture goes, so
    // nothing refers to it afterwards.
    void cleanupTestCase()
    {
        registerWindows().clear();
        TfEdicao::commands() = {};
        m_fx.reset();
    }
    // Every test starts as SYSDBA with no modifier key reported and no messages recorded.
    // lockForOrdinaryUsers and cloneStartsAtZero change the user and the modifier.
    void init()
    {
        m_fx->resetMessages();
        m_fx->dm().Usuario = QStringLiteral("SYSDBA");
        // teclasModificadoras tells the register which modifier keys are held. The clone test
        // switches it to Shift before deleting.
        m_fx->dm().teclasModificadoras = [] { return Qt::KeyboardModifiers(Qt::NoModifier); };
    }
    // An edit left open is cancelled first, then cancelUpdates drops the changes still held in the
    // dataset. This way no test sees rows another test left unapplied.
    void cleanup()
    {
        if (cds().isActive()) {
            if (cds().isEditing())
                cds().cancel();
            cds().cancelUpdates();
        }
    }

    // ---- search ----

    void searchCommand_data()
    {
        // Each entry is "control=value", passed to fill.
        QTest::addColumn<QStringList>("filled");
        QTest::addColumn<QString>("command");   // after SelectTodos
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QStringList>("led");   // joins the search starts its register by

        // Stock is delivered minus returned minus the larger of sold and paid. For edition 1 that
        // is 10 - 0 - 2 = 8 > 0, so it is in stock. Edition 2's 10 - 10 leaves 0, so it is out.
        // The check is an EXISTS over EDICAO itself, so these rows need no join.
        const QString estoque = "EXISTS(SELECT 1 FROM EDICAO X WHERE E.ID = X.ID AND "
                                "X.REMESSA - X.ENCALHE - MAXVALUE(X.VENDA, X.PAGO) > 0) ";
        // When both bounds are equal, a third condition P.CODIGO = :PRODUTO_CODIGO_DE is added.
        // The search leads from PRODUTO, and product 12 holds editions 1 and 2.
        QTest::newRow("product code") << QStringList{"eProdutoCodigoDe=12", "eProdutoCodigoAte=12"}
                                      << "WHERE P.CODIGO >= :PRODUTO_CODIGO_DE AND P.CODIGO <= :PRODUTO_CODIGO_ATE AND P.CODIGO = :PRODUTO_CODIGO_DE "
                                      << QVariantMap{{"PRODUTO_CODIGO_DE", 12}, {"PRODUTO_CODIGO_ATE", 12}}
                                      << QList<int>{1, 2}
            << QStringList{"JOIN PRODUTO P ON P.ID + 0 = E.PRODUTO_ID"};
        // The supplier join hangs off the product's, so the search still leads from PRODUTO.
        // Supplier 6 supplies product 13, which gives editions 3 and 4.
        QTest::newRow("supplier bound alone")
            << QStringList{"eFornecedorDe=6", "eFornecedorAte=6"}
            << "JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID "
               "WHERE F.CODIGO >= :FORNECEDOR_CODIGO_DE AND F.CODIGO <= :FORNECEDOR_CODIGO_ATE AND F.CODIGO = :FORNECEDOR_CODIGO_DE "
            << QVariantMap{{"FORNECEDOR_CODIGO_DE", 6}, {"FORNECEDOR_CODIGO_ATE", 6}} << QList<int>{3, 4}
            << QStringList{"JOIN PRODUTO P ON P.ID + 0 = E.PRODUTO_ID"};
        // With an upper bound alone there is no equality condition and no DE parameter. Product 12
        // points at publisher 1, so editions 1 and 2 are found.
        QTest::newRow("publisher upper bound alone")
            << QStringList{"eEditoraAte=1"}
            << "JOIN EDITORA D ON D.ID = P.EDITORA_ID WHERE D.CODIGO <= :EDITORA_CODIGO_ATE "
            << QVariantMap{{"EDITORA_CODIGO_ATE", 1}} << QList<int>{1, 2}
            << QStringList{"JOIN PRODUTO P ON P.ID + 0 = E.PRODUTO_ID"};
        // The invoice join is the one the search leads from, so it appears in the led list and not
        // in the WHERE text. Invoice 7 is on editions 1 and 4.
        QTest::newRow("invoice on the query's own join")
            << QStringList{"eNotaDe=7"} << "WHERE N.CODIGO >= :NOTA_CODIGO_DE " << QVariantMap{{"NOTA_CODIGO_DE", 7}}
            << QList<int>{1, 4}
            << QStringList{"JOIN NOTA N ON N.ID + 0 = E.NOTA_ID"};
        // The return call works the same way as the invoice. Call 8 is on editions 2 and 4.
        QTest::newRow("return call") << QStringList{"eCEAte=8"} << "WHERE C.CODIGO <= :CE_CODIGO_ATE "
                                     << QVariantMap{{"CE_CODIGO_ATE", 8}} << QList<int>{2, 4}
            << QStringList{"JOIN CE C ON C.ID + 0 = E.CE_ID"};
        QTest::newRow("in stock") << QStringList{"cbEstoque=S"} << "WHERE " + estoque << QVariantMap{}
                                  << QList<int>{1, 4}
            << QStringList{};
        // Out of stock is the NOT of the same EXISTS. Edition 2 sold all 10, and edition 3 has
        // nothing delivered, so both stay at 0.
        QTest::newRow("out of stock") << QStringList{"cbEstoque=N"} << "WHERE NOT " + estoque << QVariantMap{}
                                      << QList<int>{2, 3}
            << QStringList{};
        // Only the checked release date becomes a condition. The unchecked recall date, even
        // though it is set to a day before every edition, adds none.
        QTest::newRow("release from, unchecked recall ignored")
            << QStringList{"dtpLancamentoDe=2026-02-05", "dtpRecolhimentoAte=!2026-01-01"}
            << "WHERE E.LANCAMENTO >= :LANCAMENTO_DE " << QVariantMap{{"LANCAMENTO_DE", QDate(2026, 2, 5)}}
            << QList<int>{2, 3, 4}
            << QStringList{};
        // Both ends are inclusive. Recall dates 2026-03-05 (edition 2) and 2026-04-05 (edition 3)
        // fall in the range; edition 4's 2026-04-10 and edition 1's 2026-02-05 fall outside.
        QTest::newRow("recall range")
            << QStringList{"dtpRecolhimentoDe=2026-03-01", "dtpRecolhimentoAte=2026-04-05"}
            << "WHERE E.RECOLHIMENTO >= :RECOLHIMENTO_DE AND E.RECOLHIMENTO <= :RECOLHIMENTO_ATE "
            << QVariantMap{{"RECOLHIMENTO_DE", QDate(2026, 3, 1)}, {"RECOLHIMENTO_ATE", QDate(2026, 4, 5)}}
            << QList<int>{2, 3}
            << QStringList{};
        // The name is cut to "REVISTA DOZE E MAIS VINTE E " (28 characters, ending in a space) and
        // wrapped in %. The name condition comes before the title's. No edition has a cover title,
        // so nothing is found.
        QTest::newRow("title and name on their first 28 characters")
            << QStringList{"eEdicaoTituloCapa=A", "eProdutoNome=REVISTA DOZE E MAIS VINTE E OITO LETRAS"}
            << "WHERE P.NOME LIKE :NOME AND E.TITULO_CAPA LIKE :TITULO_CAPA "
            << QVariantMap{{"NOME", "%REVISTA DOZE E MAIS VINTE E %"}, {"TITULO_CAPA", "%A%"}} << QList<int>{}
            << QStringList{"JOIN PRODUTO P ON P.ID + 0 = E.PRODUTO_ID"};
        // every filter, filled from the last to the first: the thirty conditions' own order;
        // the product's and the invoice's lead to two registers, so the server chooses
        QTest::newRow("all in order")
            << QStringList{"cbEstoque=S", "dtpRecolhimentoAte=2026-12-31", "dtpRecolhimentoDe=2026-01-01",
                           "dtpLancamentoAte=2026-12-31", "dtpLancamentoDe=2026-01-01", "eCEAte=8", "eCEDe=8",
                           "eNotaAte=7", "eNotaDe=7", "eGrupoAte=1", "eGrupoDe=1", "eAssuntoAte=1", "eAssuntoDe=1",
                           "eAutorAte=1", "eAutorDe=1", "eEditoraAte=2", "eEditoraDe=2", "eFornecedorAte=6",
                           "eFornecedorDe=6", "eEdicaoTituloCapa=", "eEdicaoCodigofAte=104", "eEdicaoCodigofDe=100",
                           "eEdicaoCodigoAte=4", "eEdicaoCodigoDe=1", "eProdutoNome=JORNAL",
                           "eProdutoCodigofAte=1300", "eProdutoCodigofDe=1300", "eProdutoCodigoAte=13",
                           "eProdutoCodigoDe=13"}
            << "JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID JOIN EDITORA D ON D.ID = P.EDITORA_ID "
               "JOIN AUTOR U ON U.ID = P.AUTOR_ID JOIN ASSUNTO A ON A.ID = P.ASSUNTO_ID "
               "JOIN GRUPO G ON G.ID = P.GRUPO_ID "
               "WHERE P.CODIGO >= :PRODUTO_CODIGO_DE AND P.CODIGO <= :PRODUTO_CODIGO_ATE AND P.CODIGO = :PRODUTO_CODIGO_DE "
               "AND P.CODIGOF >= :PRODUTO_CODIGOF_DE AND P.CODIGOF <= :PRODUTO_CODIGOF_ATE AND P.CODIGOF = :PRODUTO_CODIGOF_DE AND P.NOME LIKE :NOME "
               "AND E.CODIGO >= :EDICAO_CODIGO_DE AND E.CODIGO <= :EDICAO_CODIGO_ATE "
               "AND E.CODIGOF >= :EDICAO_CODIGOF_DE AND E.CODIGOF <= :EDICAO_CODIGOF_ATE "
               "AND F.CODIGO >= :FORNECEDOR_CODIGO_DE AND F.CODIGO <= :FORNECEDOR_CODIGO_ATE AND F.CODIGO = :FORNECEDOR_CODIGO_DE "
               "AND D.CODIGO >= :EDITORA_CODIGO_DE AND D.CODIGO <= :EDITORA_CODIGO_ATE AND D.CODIGO = :EDITORA_CODIGO_DE "
               "AND U.CODIGO >= :AUTOR_CODIGO_DE AND U.CODIGO <= :AUTOR_CODIGO_ATE AND U.CODIGO = :AUTOR_CODIGO_DE "
               "AND A.CODIGO >= :ASSUNTO_CODIGO_DE AND A.CODIGO <= :ASSUNTO_CODIGO_ATE AND A.CODIGO = :ASSUNTO_CODIGO_DE "
               "AND G.CODIGO >= :GRUPO_CODIGO_DE AND G.CODIGO <= :GRUPO_CODIGO_ATE AND G.CODIGO = :GRUPO_CODIGO_DE "
               "AND N.CODIGO >= :NOTA_CODIGO_DE AND N.CODIGO <= :NOTA_CODIGO_ATE AND N.CODIGO = :NOTA_CODIGO_DE "
               "AND C.CODIGO >= :CE_CODIGO_DE AND C.CODIGO <= :CE_CODIGO_ATE AND C.CODIGO = :CE_CODIGO_DE "
               "AND E.LANCAMENTO >= :LANCAMENTO_DE AND E.LANCAMENTO <= :LANCAMENTO_ATE "
               "AND E.RECOLHIMENTO >= :RECOLHIMENTO_DE AND E.RECOLHIMENTO <= :RECOLHIMENTO_ATE AND "
                   + estoque
            << QVariantMap{{"PRODUTO_CODIGO_DE", 13}, {"PRODUTO_CODIGO_ATE", 13}, {"PRODUTO_CODIGOF_DE", 1300},
                           {"PRODUTO_CODIGOF_ATE", 1300}, {"NOME", "%JORNAL%"}, {"EDICAO_CODIGO_DE", 1},
                           {"EDICAO_CODIGO_ATE", 4}, {"EDICAO_CODIGOF_DE", 100}, {"EDICAO_CODIGOF_ATE", 104},
                           {"FORNECEDOR_CODIGO_DE", 6}, {"FORNECEDOR_CODIGO_ATE", 6}, {"EDITORA_CODIGO_DE", 2},
                           {"EDITORA_CODIGO_ATE", 2}, {"AUTOR_CODIGO_DE", 1}, {"AUTOR_CODIGO_ATE", 1},
                           {"ASSUNTO_CODIGO_DE", 1}, {"ASSUNTO_CODIGO_ATE", 1}, {"GRUPO_CODIGO_DE", 1},
                           {"GRUPO_CODIGO_ATE", 1}, {"NOTA_CODIGO_DE", 7}, {"NOTA_CODIGO_ATE", 7},
                           {"CE_CODIGO_DE", 8}, {"CE_CODIGO_ATE", 8}, {"LANCAMENTO_DE", QDate(2026, 1, 1)},
                           {"LANCAMENTO_ATE", QDate(2026, 12, 31)}, {"RECOLHIMENTO_DE", QDate(2026, 1, 1)},
                           {"RECOLHIMENTO_ATE", QDate(2026, 12, 31)}}
            << QList<int>{4}
            << QStringList{};
    }

    // Searches typed in turn in one window, each leading from another register (or from
    // none), each send their own statement and find their own rows.
    void searchesInTurnLeadEachFromItsOwnRegister()
    {
        // One typed search: the edit and its value, the joins it should lead from, the expected
        // WHERE text and the expected sorted codes.
        struct Search
        {
            const char *edit;
            const char *value;
            QStringList led;
            QString command;
            QList<int> codes;
        };
        // Shared by the two publisher searches, whose join hangs off the product's.
        const QStringList produto{"JOIN PRODUTO P ON P.ID + 0 = E.PRODUTO_ID"};
        const QString editora = "JOIN EDITORA D ON D.ID = P.EDITORA_ID WHERE D.CODIGO <= :EDITORA_CODIGO_ATE ";
        // The last search repeats the first after the others have led from invoice, return call
        // and no register. It must send the same statement again.
        const Search searches[] = {
            {"eEditoraAte", "1", produto, editora, {1, 2}},
            {"eNotaDe", "7", {"JOIN NOTA N ON N.ID + 0 = E.NOTA_ID"}, "WHERE N.CODIGO >= :NOTA_CODIGO_DE ", {1, 4}},
            {"eCEAte", "8", {"JOIN CE C ON C.ID + 0 = E.CE_ID"}, "WHERE C.CODIGO <= :CE_CODIGO_ATE ", {2, 4}},
            {"eEdicaoCodigoAte", "2", {}, "WHERE E.CODIGO <= :EDICAO_CODIGO_ATE ", {1, 2}},
            {"eEditoraAte", "1", produto, editora, {1, 2}},
        };
        TfEdicao w;
        QVERIFY(Clerk::bringUp(&w));
        for (const Search &s : searches) {
            // The mnemonics drive the window the way a user would: Alt+P for the search page and
            // Alt+S to run the search.
            Clerk::press(Qt::Key_P, Qt::AltModifier);   // "&Pesquisa"
            Clerk::click(w.rbTodos);                    // a change of mode empties the filters
            Clerk::click(w.rbFiltro);
            // Clicking gives the edit focus, so the typed value goes into it.
            Clerk::click(w.control<QLineEdit>(QLatin1String(s.edit)));
            Clerk::type(QLatin1String(s.value));
            Clerk::press(Qt::Key_S, Qt::AltModifier);   // "Pe&squisar"
            QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
            // The expected statement is SelectTodos with the led joins and the WHERE text put in
            // by RegisterFixture::led.
            QCOMPARE(dmA->provedor(cds()).sql(), RegisterFixture::led(w.definition().SelectTodos, s.led, s.command));
            QList<int> found = RegisterFixture::codes(cds());
            // Row order is not part of the check, so the codes are sorted first.
            std::sort(found.begin(), found.end());
            QCOMPARE(found, s.codes);
        }
    }

    void searchCommand()
    {
        QFETCH(QStringList, filled);
        QFETCH(QString, command);
        QFETCH(QStringList, led);
        QFETCH(QVariantMap, parameters);
        QFETCH(QList<int>, codes);
        TfEdicao w;
        QVERIFY(RegisterFixture::show(w));
        // The filters are only filled while the search page is showing.
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        fill(w, filled);
        RegisterFixture::trigger(w, w.aPesquisar);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        const Provider &dsp = dmA->provedor(cds());
        QCOMPARE(dsp.sql(), RegisterFixture::led(w.definition().SelectTodos, led, command));
        // The parameters are compared as a whole map, so an extra or missing name fails as much as
        // a wrong value.
        QCOMPARE(dsp.params(), parameters);
        QList<int> found = RegisterFixture::codes(cds());
        std::sort(found.begin(), found.end());
        QCOMPARE(found, codes);
        // A successful search moves the window to the list page.
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsLista);
    }

    // Leaving a lower bound copies it into the upper one; the count switches to Todos, which
    // empties the filters, and counts the whole table.
    void copyDownAndCount()
    {
        TfEdicao w;
        QVERIFY(RegisterFixture::show(w));
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        for (const char *p : {"ProdutoCodigo", "ProdutoCodigof", "EdicaoCodigo", "EdicaoCodigof", "Fornecedor",
                              "Editora", "Autor", "Assunto", "Grupo", "Nota", "CE"}) {
            auto *de = w.control<QLineEdit>(QStringLiteral("e%1De").arg(QLatin1String(p)));
            de->setFocus();
            // Typing "4x2" leaves "42", as the comparison shows. The edit takes the digits only.
            QTest::keyClicks(de, QStringLiteral("4x2"));
            // Moving focus to the name edit is what leaves the lower bound and copies its value
            // down.
            w.control<QLineEdit>(QStringLiteral("eProdutoNome"))->setFocus();
            QCOMPARE(w.control<QLineEdit>(QStringLiteral("e%1Ate").arg(QLatin1String(p)))->text(), QStringLiteral("42"));
        }
        // Index 1 of the stock list is set so the test can see that the count leaves it as it was.
        w.control<QComboBox>(QStringLiteral("cbEstoque"))->setCurrentIndex(1);
        RegisterFixture::trigger(w, w.aContar);
        QVERIFY(w.rbTodos->isChecked());
        // no radio button was clicked: the filters stay
        QCOMPARE(w.control<QLineEdit>(QStringLiteral("eCEAte"))->text(), QStringLiteral("42"));
        QCOMPARE(w.control<QComboBox>(QStringLiteral("cbEstoque"))->currentIndex(), 1);
        // The count is reported in the last message shown: caption "Total Registro" with the whole
        // table's four rows. This holds even though the filters and the stock choice are still
        // filled.
        QVERIFY(!m_fx->messages().shown.isEmpty());
        QCOMPARE(m_fx->messages().shown.last().caption, QStringLiteral("Total Registro"));
        QCOMPARE(m_fx->messages().shown.last().text, QStringLiteral("4"));
    }

    // ---- sell-through colours ----

    void sellThroughColours()
    {
        TfEdicao w;
        QVERIFY(RegisterFixture::show(w));
        RegisterFixture::searchAll(w);
        // Painting starts on, as a checkable action.
        QVERIFY(w.aPintarVenda->isCheckable() && w.aPintarVenda->isChecked());
        QCOMPARE(listColour(w, 1, "PRODUTO_NOME"), QColor(0xFF, 0x00, 0x00));   // 2 of 10
        QCOMPARE(listColour(w, 1, "OBSERVACAO"), QColor(0xFF, 0x00, 0x00));     // the whole row
        QCOMPARE(listColour(w, 2, "PRODUTO_NOME"), QColor(0x00, 0x00, 0xFF));   // all sold
        QCOMPARE(listColour(w, 3, "PRODUTO_NOME"), QColor(0x00, 0x00, 0xFF));   // nothing of nothing
        QCOMPARE(listColour(w, 4, "PRODUTO_NOME"), QColor(0xD2, 0x69, 0x1E));   // 3 of 10
        // the colour follows the row's current values
        QVERIFY(cds().locate(QStringLiteral("CODIGO"), {4}));
        cds().edit();
        cds().fieldByName(QStringLiteral("VENDA")).setValue(9);
        cds().post();
        QCOMPARE(listColour(w, 4, "CODIGO"), QColor(0x1E, 0x90, 0xFF));
        // Triggering the checkable action toggles it. With painting off the grid gives no colour
        // at all.
        w.aPintarVenda->trigger();   // off
        QVERIFY(!w.aPintarVenda->isChecked());
        QVERIFY(!listColour(w, 1, "PRODUTO_NOME").isValid());
        // Turned back on, the colours return on the rows already listed.
        w.aPintarVenda->trigger();
        QCOMPARE(listColour(w, 1, "PRODUTO_NOME"), QColor(0xFF, 0x00, 0x00));
    }

    // ---- product pick ----

    // A new edition takes the product with its barcode and the cover number's five digits,
    // its ISBN and its price; an edition being edited keeps its product.
    void pickProduct_data()
    {
        QTest::addColumn<int>("edition");   // 0: a new one
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("onList");
        QTest::addColumn<QStringList>("expected");

        // The barcode is product 12's 13 digits followed by the cover number as five digits.
        // pickProduct sets the cover to " 123 ", which becomes "00123". The ISBN and price 7.5
        // come from the product too.
        const QStringList picked{"PRODUTO_ID=100", "PRODUTO_CODIGO=12", "PRODUTO_CODIGOF=1200",
                                 "PRODUTO_NOME=REVISTA DOZE", "CODIGO_BARRAS=977123456700300123",
                                 "ISBN=8501234567", "PRECO=7.5"};
        // The same pick is made from the form's name edit and from the list's PRODUTO_CODIGOF
        // column. Both must fill the new edition the same way.
        QTest::newRow("new, by the name") << 0 << "dbeProdutoNome" << false << picked;
        QTest::newRow("new, from the grid") << 0 << "PRODUTO_CODIGOF" << true << picked;
        // Product 12 is chosen, but edition 4 keeps product 13 and its price 3.
        QTest::newRow("existing keeps its product")
            << 4 << "dbeProdutoNome" << false
            << QStringList{"PRODUTO_ID=101", "PRODUTO_CODIGO=13", "PRODUTO_NOME=JORNAL TREZE", "PRECO=3"};
        // With the focus on the observation, the pick leaves the product unset, so PRODUTO_ID
        // reads "".
        QTest::newRow("new, focus elsewhere") << 0 << "dbeObservacao" << false << QStringList{"PRODUTO_ID="};
    }

    void pickProduct()
    {
        QFETCH(int, edition);
        QFETCH(QString, focus);
        QFETCH(bool, onList);
        QFETCH(QStringList, expected);
        auto w = editionWindow(edition);
        // Only a new edition gets the spaced cover number, which the barcode must show trimmed and
        // padded.
        if (edition == 0)
            cds().fieldByName(QStringLiteral("EDICAO_CAPA")).setValue(QStringLiteral(" 123 "));
        if (onList) {
            w->pcCadastro->setCurrentWidget(w->tsLista);
            w->dbgCadastro->setFocus();
            // The current cell is set on the current record's row, in the column that shows
            // `focus`. The next line checks that the grid reports that field as selected.
            w->dbgCadastro->setCurrentIndex(w->dbgCadastro->model()->index(
                cds().recNo(), w->dbgCadastro->horizontalHeader()->logicalIndex(w->dbgCadastro->positionOfField(focus))));
            QCOMPARE(w->dbgCadastro->selectedField()->name(), focus);
        } else {
            w->control(focus)->setFocus();
        }
        // Sets code 12 as the choice the register opened by the pick makes.
        RegisterFixture::chooseInRegister(12);
        RegisterFixture::trigger(*w, w->aProduto);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        // The picker must have closed, and the edition must still be in insert or edit state after
        // the copy.
        QVERIFY(!RegisterFixture::modalRegister());
        QVERIFY(cds().isEditing());
        // Each "FIELD=value" is rebuilt from the dataset through text(). This way money fields and
        // empty ones compare as written.
        for (const QString &e : expected)
            QCOMPARE(e.section(u'=', 0, 0) + u'=' + text(cds(), qPrintable(e.section(u'=', 0, 0))), e);
    }

    // With the focus in a product filter the pick fills it with the matching column.
    void pickIntoFilters_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("expected");
        // The focused edit decides which of the chosen product's columns is copied: CODIGOF 1300
        // for the own-number filter, NOME for the name filter.
        QTest::newRow("product's own number") << "aProduto" << "eProdutoCodigofAte" << 13 << "1300";
        QTest::newRow("product's name") << "aProduto" << "eProdutoNome" << 13 << "JORNAL TREZE";
        QTest::newRow("invoice, F11") << "aNota" << "eNotaAte" << 7 << "7";
        QTest::newRow("return call, F12") << "aCE" << "eCEDe" << 8 << "8";
    }

    void pickIntoFilters()
    {
        QFETCH(QString, action);
        QFETCH(QString, edit);
        QFETCH(int, chosen);
        QFETCH(QString, expected);
        TfEdicao w;
        QVERIFY(RegisterFixture::show(w));
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        auto *e = w.control<QLineEdit>(edit);
        e->setFocus();
        RegisterFixture::chooseInRegister(chosen);
        // The action is looked up by its object name, so the rows can name it as text.
        QAction *a = w.findChild<QAction *>(action);
        RegisterFixture::trigger(w, a);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QCOMPARE(e->text(), expected);
        // aProduto is on F6, aNota on F11 and aCE on F12.
        QCOMPARE(a->shortcut(), QKeySequence(action == u"aNota" ? Qt::Key_F11
                                             : action == u"aCE" ? Qt::Key_F12
                                                                : Qt::Key_F6));
    }

    // ---- paste ----

    // The paste relinks an edition being edited to the product left current, with its own
    // number, and leaves barcode and price; applied, the edition points to it.
    void pasteRelinksAnEdition()
    {
        // Product 13 is left current for the paste to read.
        leaveCurrent(std::make_unique<TfProduto>(), 13);
        auto w = editionWindow(1);
        // The edition's barcode is read before the paste so the test can show it stays the same.
        const QString barras = text(cds(), "CODIGO_BARRAS");
        w->control(QStringLiteral("dbeProdutoCodigo"))->setFocus();
        // Ctrl+F2 with the focus on the product code runs the paste into the edition being edited.
        QTest::keyClick(w.get(), Qt::Key_F2, Qt::ControlModifier);
        QCOMPARE(text(cds(), "PRODUTO_ID"), QStringLiteral("101"));
        QCOMPARE(text(cds(), "PRODUTO_CODIGO"), QStringLiteral("13"));
        QCOMPARE(text(cds(), "PRODUTO_CODIGOF"), QStringLiteral("1300"));
        QCOMPARE(text(cds(), "PRODUTO_NOME"), QStringLiteral("JORNAL TREZE"));
        QCOMPARE(text(cds(), "CODIGO_BARRAS"), barras);
        // The price stays edition 1's 7.5, not product 13's 3.
        QCOMPARE(text(cds(), "PRECO"), QStringLiteral("7.5"));
        // Applying writes the new PRODUTO_ID to the database, which the next line reads back.
        RegisterFixture::trigger(*w, w->aAplicar);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT PRODUTO_ID FROM EDICAO WHERE ID = 1")).toInt(), 101);
        // The database is shared by every test, so edition 1 is pointed back at product 100.
        m_fx->exec(QStringLiteral("UPDATE EDICAO SET PRODUTO_ID = 100 WHERE ID = 1"));
    }

    void pasteIntoFilters_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("product code") << "eProdutoCodigoDe" << "13";
        QTest::newRow("product's own number") << "eProdutoCodigofDe" << "1300";
        QTest::newRow("product's name") << "eProdutoNome" << "JORNAL TREZE";
        QTest::newRow("publisher") << "eEditoraAte" << "2";
        QTest::newRow("invoice") << "eNotaDe" << "7";
        QTest::newRow("return call") << "eCEAte" << "8";
        // The edition code filter has no register to paste from, so it stays empty.
        QTest::newRow("edition code has none") << "eEdicaoCodigoDe" << "";
    }

    void pasteIntoFilters()
    {
        QFETCH(QString, edit);
        QFETCH(QString, expected);
        // Each register that a filter pastes from is left on one row: product 13, publisher 2,
        // invoice 7 and return call 8.
        leaveCurrent(std::make_unique<TfProduto>(), 13);
        leaveCurrent(m_fx->dm().cdsEditora, QStringLiteral("EDITORA"), 2);
        leaveCurrent(std::make_unique<TfNota>(), 7);
        leaveCurrent(std::make_unique<TfCE>(), 8);
        TfEdicao w;
        QVERIFY(RegisterFixture::show(w));
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        auto *e = w.control<QLineEdit>(edit);
        e->setFocus();
        // The paste fills whichever filter holds the focus.
        RegisterFixture::trigger(w, w.aColar);
        QCOMPARE(e->text(), expected);
    }

    // ---- the administrator's fields ----

    // An ordinary user sees price and quantities read-only in the form and the list, while
    // the product pick still copies the price into a new edition; SYSDBA types them.
    void lockForOrdinaryUsers()
    {
        // MARIA stands for any user other than SYSDBA. Each pass builds a new window for a new
        // edition.
        for (const QString &user : {QStringLiteral("MARIA"), QStringLiteral("SYSDBA")}) {
            m_fx->dm().Usuario = user;
            auto w = editionWindow(0);
            const bool locked = user != u"SYSDBA";
            // In the form, price and the four quantities are read-only exactly when the user is
            // locked; the observation stays editable for everyone.
            for (const char *name : {"dbePreco", "dbeRemessa", "dbeEncalhe", "dbeVenda", "dbePago"})
                QCOMPARE(w->control<QLineEdit>(QLatin1String(name))->isReadOnly(), locked);
            QVERIFY(!w->control<QLineEdit>(QStringLiteral("dbeObservacao"))->isReadOnly());
            // A grid cell counts as editable when row 0 of the field's column carries
            // Qt::ItemIsEditable.
            const auto editable = [&w](const char *field) {
                const int column = w->dbgCadastro->horizontalHeader()->logicalIndex(
                    w->dbgCadastro->positionOfField(QLatin1String(field)));
                return bool(w->dbgCadastro->model()->flags(w->dbgCadastro->model()->index(0, column))
                            & Qt::ItemIsEditable);
            };
            for (const char *field : {"PRECO", "REMESSA", "ENCALHE", "VENDA", "PAGO"})
                QCOMPARE(editable(field), !locked);
            QVERIFY(editable("OBSERVACAO"));

            // The product pick still writes the price into a read-only field.
            w->control(QStringLiteral("dbeProdutoCodigo"))->setFocus();
            RegisterFixture::chooseInRegister(12);
            RegisterFixture::trigger(*w, w->aProduto);
            QCOMPARE(text(cds(), "PRECO"), QStringLiteral("7.5"));
            // The insert is cancelled so the next user's pass starts from a dataset that is not in
            // insert state.
            cds().cancel();
        }
    }

    // ---- clone ----

    // A clone copies what was typed and starts its four quantities at 0, in the database too.
    void cloneStartsAtZero()
    {
        auto w = editionWindow(1);
        // Edition 1 is taken out of edit state, so the clone starts from the row being browsed.
        cds().cancel();
        RegisterFixture::trigger(*w, w->aClonar);
        // The clone is a new row in insert state. It carries edition 1's product 100 and cover
        // "10", and the code stays null until it is applied.
        QCOMPARE(cds().state(), DataSetState::Insert);
        for (const char *f : {"REMESSA", "ENCALHE", "VENDA", "PAGO"})
            QCOMPARE(cds().fieldByName(QLatin1String(f)).asInteger(), 0);
        QCOMPARE(text(cds(), "PRODUTO_ID"), QStringLiteral("100"));
        QCOMPARE(text(cds(), "EDICAO_CAPA"), QStringLiteral("10"));
        QVERIFY(cds().fieldByName(QStringLiteral("CODIGO")).isNull());
        RegisterFixture::trigger(*w, w->aAplicar);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        const int codigo = int(cds().fieldByName(QStringLiteral("CODIGO")).asInteger());
        // After the apply the clone gets code 5, with editions 1 to 4 already present.
        QCOMPARE(codigo, 5);
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT REMESSA || '/' || ENCALHE || '/' || VENDA || '/' || PAGO "
                                             "FROM EDICAO WHERE CODIGO = 5"))
                     .toString(),
                 QStringLiteral("0/0/0/0"));
        // From here the modifier source reports Shift, for the delete that follows. init sets it
        // back to none.
        m_fx->dm().teclasModificadoras = [] { return Qt::KeyboardModifiers(Qt::ShiftModifier); };
        cds().deleteRecord();
        // Applying the delete removes the clone, so the database is back to the four fixture
        // editions.
        RegisterFixture::trigger(*w, w->aAplicar);
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT COUNT(*) FROM EDICAO WHERE CODIGO = 5")).toInt(), 0);
    }

    // ---- modal uses ----

    // As another window's picker: on a preset code alone, on the page the caller chose.
    void modalUses()
    {
        // Each case is a preset code and the page chosen before showing: code 2 on page 2, no code
        // on page 0, and code 77, which no edition has, on page 1.
        for (const auto &[code, page] : {std::pair{2, 2}, std::pair{0, 0}, std::pair{77, 1}}) {
            // Starting at {-1} makes the comparison fail if the picker never opens.
            QList<int> shown{-1};
            QWidget *current = nullptr;
            // The zero-delay timer runs once the modal loop processes events. It reads the shown
            // rows and page, then closes the picker so showAsLookup returns.
            QTimer::singleShot(0, [&] {
                if (TfCadastro *r = RegisterFixture::modalRegister()) {
                    shown = RegisterFixture::codes(*r->dsCadastro());
                    current = r->pcCadastro->currentWidget();
                    r->close();
                }
            });
            auto *w = new TfEdicao;
            w->pcCadastro->setCurrentIndex(page);
            QWidget *expected = w->pcCadastro->widget(page);
            // For no code, the dataset is closed so that rows from an earlier search cannot show.
            if (code == 0)
                cds().close();
            TfCadastro::showAsLookup(w, code);
            QCOMPARE(current, expected);
            // Only code 2 finds a row. Code 77 matches nothing, and no code shows nothing.
            QCOMPARE(shown, code == 2 ? QList<int>{2} : QList<int>{});
        }
    }

    // The commands served elsewhere stay off until the program binds them; bound, they run
    // on the listed editions.
    void commandsServedElsewhere()
    {
        {
            // In this first window no command has been bound, even though all four editions are
            // listed.
            TfEdicao w;
            QVERIFY(RegisterFixture::show(w));
            RegisterFixture::searchAll(w);
            w.updateActions();
            for (QAction *a : {w.aInserirEdicaoCE, w.aInserirEdicaoCETodos, w.aRelatorioExtratoEdicao})
                QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
            // the cover commands are the register's own
            QVERIFY(w.aCapa->isEnabled());
            QVERIFY(w.aDownloadCapa->isEnabled());
            QCOMPARE(w.aRelatorioExtratoEdicao->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F7));
            QCOMPARE(w.aRelatorioExtratoEdicao->text(), QStringLiteral("Relatório Extrato Edição"));
            QCOMPARE(w.aInserirEdicaoCETodos->text(), QStringLiteral("Inserir Edição na Chamada Encalhe Todos"));
            QCOMPARE(w.aDownloadCapa->text(), QStringLiteral("Download Capa"));
            QCOMPARE(w.aCapa->toolTip(), QStringLiteral("Capa"));
            QVERIFY(w.pmBase->actions().contains(w.aPintarVenda));
            QVERIFY(w.pmBase->actions().contains(w.aRelatorioExtratoEdicao));
            QCOMPARE(w.pcCadastro->tabText(3), QStringLiteral("Capa"));
        }
        int ran = 0;
        // The bound command records the current edition's code from the window it is given.
        TfEdicao::commands().aRelatorioExtratoEdicao = [&ran](TfEdicao &w) {
            ran = int(w.dsCadastro()->fieldByName(QStringLiteral("CODIGO")).asInteger());
        };
        // Closing the dataset makes the new window start with no rows.
        cds().close();
        TfEdicao w;
        QVERIFY(RegisterFixture::show(w));
        QVERIFY(w.tsCapa->findChild<QWidget *>(QStringLiteral("iCapa")));
        w.updateActions();
        // Even when bound, the command stays off while there are no rows.
        QVERIFY(!w.aRelatorioExtratoEdicao->isEnabled());   // no rows
        RegisterFixture::searchAll(w);
        // Edition 3 is made current, so the command must report 3.
        QVERIFY(cds().locate(QStringLiteral("CODIGO"), {3}));
        RegisterFixture::trigger(w, w.aRelatorioExtratoEdicao);
        QCOMPARE(ran, 3);
        // The binding is removed here rather than left for cleanupTestCase.
        TfEdicao::commands() = {};
    }
};

// QTEST_MAIN creates the application and runs the private slots in order. The moc include supplies
// the Q_OBJECT code for a class declared in this source file.
QTEST_MAIN(TestTfEdicao)
#include "tst_tfedicao.moc"
