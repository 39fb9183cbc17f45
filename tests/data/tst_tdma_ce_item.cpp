/*
 * Exercises the return-call item dataset of TdmA against a real database seeded once by
 * `fixture()`. It covers the lookups fired by typing into edition and header columns, the
 * prefilled quantities, an import filling rows as the lookup does, the quantity validators with
 * Shift, and the header and edition figures written by a post. `init` builds a fresh TdmA for
 * every test function, connects it, and points its modifier query at `m_teclas`, so a test can
 * press Shift by assigning that member. Each test opens `cdsCEItem` with a WHERE condition,
 * appends or edits a row, types through `setEditText` or the SetText handler, and compares fields
 * as "NAME=value" strings. The database is shared by all test functions, so rows posted by one
 * remain for those run after it.
 */
#include "data/dataset/dataerror.h"
#include "data/firebird/error.h"
#include "data/firebird/transaction.h"
#include "data/tdma/editionlookup.h"
#include "data/tdma/tdma.h"
#include "testdatabase.h"

#include <QtTest>

using namespace velto;
using velto::test::TestDatabase;

namespace {

// A periodical with a long name and two editions (one total, one partial recall), a book with
// editions whose figures make the prefill negative, lack a cover number, or are left to the
// posting tests; an open and a closed return call.
QString fixture()
{
    // Edition 301 is inserted before 300 although both belong to product 200, so a product lookup
    // that returns 300 shows the lowest code wins over insertion order. Edition 302's stored
    // figures drive the negative prefill case, 303 has an empty cover number, and 304 and 305
    // start with only deliveries for the posting tests. CE 400 is open and CE 401 closed.
    return QStringLiteral(
        "INSERT INTO FORNECEDOR (ID, CODIGO, CODIGOF, NOME, DESCONTO, ATIVO)"
        " VALUES (200, 7, 700, 'Distribuidora Central', 30, 'S');\n"
        "INSERT INTO EDITORA (ID, CODIGO, NOME) VALUES (200, 7, 'Editora Sete');\n"
        "INSERT INTO AUTOR (ID, CODIGO, NOME) VALUES (200, 7, 'Autor Sete');\n"
        "INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (200, 7, 'Assunto Sete');\n"
        "INSERT INTO GRUPO (ID, CODIGO, NOME) VALUES (200, 7, 'Grupo Sete');\n"
        "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID,"
        " GRUPO_ID, PRECO, DESCONTO, LOCALIZACAO)"
        " VALUES (200, 50, 5000, 'Revista Semanal de Variedades', 200, 200, 200, 200, 200, 4.9, 25, 'A1');\n"
        "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID,"
        " GRUPO_ID, PRECO, DESCONTO)"
        " VALUES (201, 51, 5100, 'Livro Avulso', 200, 200, 200, 200, 200, 10, 10);\n"
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, CODIGO_BARRAS, PRECO,"
        " LANCAMENTO, RECOLHIMENTO, TIPO_RECOLHIMENTO, REMESSA, ENCALHE, VENDA, PAGO)"
        " VALUES (301, 301, 3010, 200, 'Capa Inverno', '11', NULL, 4.9, '2026-01-05', '2026-02-05', 'P',"
        " 10, 2, 1, 3);\n"
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, CODIGO_BARRAS, PRECO,"
        " LANCAMENTO, RECOLHIMENTO, TIPO_RECOLHIMENTO, REMESSA, ENCALHE, VENDA, PAGO)"
        " VALUES (300, 300, 3000, 200, 'Capa Verao', '10', '977123456700310', 4.9, '2026-01-01', '2026-02-01',"
        " 'T', 10, 2, 5, 3);\n"
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, REMESSA, ENCALHE, VENDA, PAGO)"
        " VALUES (302, 302, 3020, 201, '12', 10, 2, 3, 0, 0);\n"
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, REMESSA)"
        " VALUES (303, 303, 3030, 201, '', 10, 4);\n"
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, REMESSA)"
        " VALUES (304, 304, 3040, 201, '14', 10, 20);\n"
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, REMESSA)"
        " VALUES (305, 305, 3050, 201, '15', 10, 20);\n"
        "INSERT INTO CE (ID, CODIGO, CODIGOF) VALUES (400, 40, 4000);\n"
        "INSERT INTO CE (ID, CODIGO, CODIGOF, FECHADA) VALUES (401, 41, 4100, 'S');\n"
        "COMMIT;\n");
}

// Renders a field as comparable text: "null" for a null field, money with four decimals (shown
// with a comma in the expectations, e.g. "4,9000"), anything else through asString.
QString valor(const Field &f)
{
    // Null is tested first, so a null field of any type reads "null".
    if (f.isNull())
        return QStringLiteral("null");
    if (f.type() == FieldType::Money)
        return f.asMoney().format(u"0.0000");
    return f.asString();
}

// "FIELD=value" for each name of `esperado` ("FIELD=..."), as read from the row.
QStringList valores(const DataSet &ds, const QStringList &esperado)
{
    // The expected value after '=' is ignored; only the name is read, so the result lines up entry
    // by entry with `esperado` and QCOMPARE shows exactly which field differs.
    QStringList lidos;
    for (const QString &e : esperado) {
        // `section(…, 0, 0)` keeps the text before the first '=', e.g. "PRECO" from
        // "PRECO=4,9000"; an entry with no '=' is taken whole.
        const QString nome = e.section(QLatin1Char('='), 0, 0);
        lidos << nome + QLatin1Char('=') + valor(ds.fieldByName(nome));
    }
    return lidos;
}

// Runs `f` and returns the message of an Error it throws, or an empty QString when nothing is
// thrown; exceptions of other types pass through to the test.
QString erroDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Error &e) {   // fb::Error too
        return e.message();
    }
    return QString();
}

} // namespace

// The return-call item rules over a real database: the edition and return-call lookups, the
// prefill, an import's lookup of many batches filling an item as the lookup does, the quantity
// validators with the Shift key, the header written with the item, and the edition's figures
// moved by the database.
class TestTdmACEItem : public QObject
{
    Q_OBJECT

private:
    // The test database lives for the whole run; it is created in initTestCase and dropped in
    // cleanupTestCase.
    std::unique_ptr<TestDatabase> m_db;
    // Recreated in `init` for every test function, so no open dataset, pending row or guard
    // carries over between tests.
    std::unique_ptr<TdmA> m_dm;
    // Keyboard state the TdmA sees through `teclasModificadoras`; reset to NoModifier in `init`.
    Qt::KeyboardModifiers m_teclas = Qt::NoModifier;

    DataSet &itens() { return m_dm->cdsCEItem; }
    Field &campo(const char *nome) { return itens().fieldByName(QLatin1String(nome)); }

    // The default condition matches no row, so the item set opens empty and ready for `append`;
    // the condition is appended to the base selection SQL before opening.
    void abrir(const QString &condicao = QStringLiteral("WHERE I.ID = 0"))
    {
        m_dm->provedor(itens()).setSql(m_dm->sqldsCEItem.selecao + condicao);
        m_dm->Abrir(itens());
    }

    // First column of the first row, or an invalid QVariant when the query returns no rows (which
    // `toInt` turns into 0).
    QVariant escalar(const QString &sql)
    {
        const fb::QueryResult r = m_dm->sqlcPrincipal.query(sql);
        return r.rows.isEmpty() ? QVariant() : r.rows.first().first();
    }

    int contarCE() { return escalar(QStringLiteral("SELECT COUNT(*) FROM CE")).toInt(); }
    // Computed by the test independently of TdmA; when CE has no rows, MAX is NULL, so the sum is
    // NULL and `toInt` yields 0.
    int proximoCodigoCE() { return escalar(QStringLiteral("SELECT MAX(CODIGO) + 1 FROM CE")).toInt(); }

    // A new row holding another edition's figures, so a lookup shows what it replaces.
    void novaLinhaPreenchida()
    {
        // The guard lives until the function returns, so the 9s are stored as given instead of
        // being checked or recomputed against each other (in total recall, typing returns would
        // otherwise rewrite sales).
        abrir();
        itens().append();
        const TdmA::UncheckedQuantities livre(*m_dm);
        for (const char *c : {"REMESSA", "ENCALHE", "VENDA", "EDICAO_ID", "EDICAO_CODIGO", "EDICAO_CODIGOF",
                              "PRODUTO_ID", "FORNECEDOR_ID"})
            campo(c).setValue(9);
        for (const char *c : {"CODIGO_BARRAS", "TITULO_CAPA", "PRODUTO_NOME", "FORNECEDOR_NOME"})
            campo(c).setValue(QStringLiteral("Anterior"));
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        // The fixture ends with COMMIT, so its rows are visible to the fresh TdmA connection made
        // in each `init`.
        m_db->isql(fixture());
    }

    void cleanupTestCase() { m_db.reset(); }

    void init()
    {
        // A new TdmA for each test; it must log in and connect before any dataset is opened.
        m_dm = std::make_unique<TdmA>();
        m_db->fillLogin(*m_dm);
        m_dm->Conectar();
        m_teclas = Qt::NoModifier;
        // The lambda reads `m_teclas` at the moment TdmA asks, which is what lets
        // shiftLidoNoMomento change Shift between two edits of the same row.
        m_dm->teclasModificadoras = [this] { return m_teclas; };
    }

    void cleanup() { m_dm.reset(); }

    void edicao_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QStringList>("esperado");

        // The quantities here are the prefill for edition 300, not its stored 10/2/5; price and
        // dates appear as asString shows them, and ITEM=1 because the row is the first of the set.
        const QStringList verao{"EDICAO_ID=300", "EDICAO_CODIGO=300", "EDICAO_CODIGOF=3000",
                                "TITULO_CAPA=Capa Verao", "EDICAO_CAPA=10", "CODIGO_BARRAS=977123456700310",
                                "PRECO=4,9000", "LANCAMENTO=01/01/2026", "RECOLHIMENTO=01/02/2026",
                                "TIPO_RECOLHIMENTO=T", "REMESSA=5", "ENCALHE=3", "VENDA=2",
                                "PRODUTO_ID=200", "PRODUTO_CODIGO=50", "PRODUTO_CODIGOF=5000",
                                "PRODUTO_NOME=Revista Semanal de Variedades", "DESCONTO=25,0000",
                                "LOCALIZACAO=A1", "FORNECEDOR_ID=200", "FORNECEDOR_CODIGO=7",
                                "FORNECEDOR_CODIGOF=700", "FORNECEDOR_NOME=Distribuidora Central",
                                "EDITORA_NOME=Editora Sete", "AUTOR_ID=200", "ASSUNTO_CODIGO=7",
                                "GRUPO_NOME=Grupo Sete", "ITEM=1"};
        // Expected state after a failed lookup: every edition column cleared, the prefilled 9s and
        // "Anterior" gone, the recall kind back to T and ITEM still 1.
        const auto nada = [](const QString &digitado) {
            QStringList c{"REMESSA=null", "ENCALHE=null", "VENDA=null", "EDICAO_ID=null", "EDICAO_CODIGO=null",
                          "EDICAO_CODIGOF=null", "CODIGO_BARRAS=null", "TITULO_CAPA=null", "PRODUTO_ID=null",
                          "PRODUTO_NOME=null", "FORNECEDOR_ID=null", "FORNECEDOR_NOME=null",
                          "TIPO_RECOLHIMENTO=T", "ITEM=1"};
            // Drops the typed column if it is already listed, so e.g. nada("TITULO_CAPA") holds
            // "TITULO_CAPA=null" once rather than twice.
            c.removeIf([&](const QString &s) { return s.startsWith(digitado + '='); });
            return c << digitado + QStringLiteral("=null");
        };

        QTest::newRow("barcode") << "CODIGO_BARRAS" << "977123456700310" << verao;
        QTest::newRow("barcode miss") << "CODIGO_BARRAS" << "977000" << nada("CODIGO_BARRAS");
        QTest::newRow("edition code") << "EDICAO_CODIGO" << "300" << verao;
        // Leading zeros are accepted: "0300" still finds code 300.
        QTest::newRow("edition code with zeros") << "EDICAO_CODIGO" << "0300" << verao;
        // 3000 is edition 300's own number, not its code, so searching by code misses; the row
        // below is the mirror case.
        QTest::newRow("edition code miss") << "EDICAO_CODIGO" << "3000" << nada("EDICAO_CODIGO");
        QTest::newRow("edition code empty") << "EDICAO_CODIGO" << "" << nada("EDICAO_CODIGO");
        QTest::newRow("edition own number") << "EDICAO_CODIGOF" << "3000" << verao;
        QTest::newRow("edition own number miss") << "EDICAO_CODIGOF" << "300" << nada("EDICAO_CODIGOF");
        // of the product's editions the lowest code is taken, whatever their order of entry
        QTest::newRow("product code") << "PRODUTO_CODIGO" << "50" << verao;
        QTest::newRow("product code miss") << "PRODUTO_CODIGO" << "5000" << nada("PRODUTO_CODIGO");
        QTest::newRow("product own number") << "PRODUTO_CODIGOF" << "5000" << verao;
        QTest::newRow("product own number miss") << "PRODUTO_CODIGOF" << "50" << nada("PRODUTO_CODIGOF");
        QTest::newRow("product name part") << "PRODUTO_NOME" << "Semanal" << verao;
        // searched by its first 28 characters; the field shows the name found
        QTest::newRow("product name too long") << "PRODUTO_NOME" << "Revista Semanal de VariedadeXYZ" << verao;
        QTest::newRow("product name miss") << "PRODUTO_NOME" << "Jornal" << nada("PRODUTO_NOME");
        QTest::newRow("cover title") << "TITULO_CAPA" << "Verao" << verao;
        QTest::newRow("cover title miss") << "TITULO_CAPA" << "Outono" << nada("TITULO_CAPA");
        QTest::newRow("cover title empty") << "TITULO_CAPA" << "" << nada("TITULO_CAPA");
        // the edition's own recall kind comes with it
        QTest::newRow("partial edition") << "EDICAO_CODIGO" << "301"
            << QStringList{"EDICAO_ID=301", "TIPO_RECOLHIMENTO=P", "REMESSA=5", "ENCALHE=5", "VENDA=0",
                           "CODIGO_BARRAS=null"};
    }

    // Typing into each of the seven edition columns of a new item.
    void edicao()
    {
        // Each row names the column typed into, the text, and the "NAME=value" list that must
        // follow.
        QFETCH(QString, campo);
        QFETCH(QString, digitado);
        QFETCH(QStringList, esperado);

        // Starts from a row holding another edition's figures, so a miss is visible as clearing
        // rather than as fields that were never set.
        novaLinhaPreenchida();
        // Typing goes through the field's text handler, which is where the lookup runs.
        itens().fieldByName(campo).setEditText(digitado);
        QCOMPARE(valores(itens(), esperado), esperado);
        // The lookup neither posts nor cancels: the row is still being inserted.
        QCOMPARE(itens().state(), DataSetState::Insert);
    }

    void prefill_data()
    {
        // Empty means a single lookup; otherwise this edition is looked up first on the same row.
        QTest::addColumn<QString>("antes");   // an edition looked up first on the same row
        QTest::addColumn<QString>("edicao");
        QTest::addColumn<QStringList>("esperado");

        QTest::newRow("delivered 10 returned 2 sold 5 settled 3") << "" << "300"
            << QStringList{"REMESSA=5", "ENCALHE=3", "VENDA=2"};
        QTest::newRow("sold 1 settled 3") << "" << "301" << QStringList{"REMESSA=5", "ENCALHE=5", "VENDA=0"};
        QTest::newRow("negative figures give 0") << "" << "302" << QStringList{"REMESSA=0", "ENCALHE=0", "VENDA=0"};
        // 302 stores no recall kind, and the kind left by 300 is not kept: the row ends with T.
        QTest::newRow("negative after another edition") << "300" << "302"
            << QStringList{"REMESSA=0", "ENCALHE=0", "VENDA=0", "EDICAO_ID=302", "TIPO_RECOLHIMENTO=T"};
        // The partial kind and quantities of 301 replace everything 302 left behind.
        QTest::newRow("second lookup replaces the first") << "302" << "301"
            << QStringList{"REMESSA=5", "ENCALHE=5", "VENDA=0", "EDICAO_ID=301", "TIPO_RECOLHIMENTO=P"};
    }

    // The quantities come from the edition's running figures, never from the one before.
    void prefill()
    {
        QFETCH(QString, antes);
        QFETCH(QString, edicao);
        QFETCH(QStringList, esperado);

        // Calls TdmA's EDICAO_CODIGO handler directly with the field, rather than through
        // setEditText.
        abrir();
        itens().append();
        if (!antes.isEmpty())
            m_dm->cdsCEItemEDICAO_CODIGOSetText(campo("EDICAO_CODIGO"), antes);
        m_dm->cdsCEItemEDICAO_CODIGOSetText(campo("EDICAO_CODIGO"), edicao);
        QCOMPARE(valores(itens(), esperado), esperado);
    }

    void importacaoComoABusca_data()
    {
        // Own numbers (CODIGOF) of fixture rows; each pair is one edition, and together the rows
        // cover barcode, no barcode, negative prefill and an empty cover number.
        QTest::addColumn<int>("produto");   // the product's own number
        QTest::addColumn<int>("edicao");    // the edition's own number
        QTest::newRow("total recall with barcode") << 5000 << 3000;
        QTest::newRow("partial recall without barcode") << 5000 << 3010;
        QTest::newRow("figures below 0") << 5100 << 3020;
        QTest::newRow("no cover number") << 5100 << 3030;
    }

    // An import reads the batches of many lines a statement and fills each item exactly as
    // the edition lookup of the batch's code fills it: every field of the row alike.
    void importacaoComoABusca()
    {
        QFETCH(int, produto);
        QFETCH(int, edicao);
        abrir();
        // Bound to the TdmA so that it fills the current row of its item set.
        const ImportedEditions importadas(*m_dm);
        // The batches are read inside one snapshot transaction, committed as soon as the read
        // returns.
        fb::Transaction leitura(m_dm->sqlcPrincipal, fb::Transaction::Access::Snapshot);
        // the line, one of another supplier's code, the line again
        const auto lotes = importadas.read(leitura, {{7, produto, edicao}, {8, produto, edicao}, {7, produto, edicao}});
        leitura.commit();
        // One result list per batch, in the order given; a repeated batch yields the same edition
        // again.
        QCOMPARE(lotes.size(), std::size_t(3));
        QCOMPARE(lotes[0].size(), std::size_t(1));
        QVERIFY(lotes[1].empty());
        QCOMPARE(lotes[2].size(), std::size_t(1));
        QCOMPARE(lotes[2][0].id, lotes[0][0].id);

        // Captures every field of the current row as "NAME=value", then cancels the row so the
        // next `append` starts from the same state.
        const auto linha = [this] {
            QStringList v;
            for (int i = 0; i < itens().fieldCount(); ++i)
                v << itens().field(i).name() + QLatin1Char('=') + valor(itens().field(i));
            itens().cancel();
            return v;
        };
        itens().append();
        // The lookup is fed the edition code the import found, so both paths target the same
        // edition.
        m_dm->cdsCEItemEDICAO_CODIGOSetText(campo("EDICAO_CODIGO"), QString::number(lotes[0][0].code));
        const QStringList pelaBusca = linha();
        itens().append();
        importadas.fill(lotes[0][0]);
        // The comparison covers every field, ITEM and the header fields included, not only the
        // edition columns.
        QCOMPARE(linha(), pelaBusca);
    }

    void validadores_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("remessa");
        QTest::addColumn<int>("encalhe");
        QTest::addColumn<int>("venda");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("erro");
        // ENCALHE/VENDA as they stand after the typing; when the entry is refused they keep the
        // values set up by the row.
        QTest::addColumn<QString>("depois");   // ENCALHE/VENDA

        const QString parcial = QStringLiteral("Recolhimento parcial não aceita encalhe. Pressione Shift para aceitar");
        const QString soma = QStringLiteral("Encalhe + venda maior que remessa");
        // Total recall: returns fix sales as delivered minus returns (10 - 3 = 7), and sales fix
        // returns the same way (10 - 10 = 0).
        QTest::newRow("total: returns set sales") << "T" << 10 << 0 << 0 << false << "ENCALHE" << "3" << "" << "3/7";
        QTest::newRow("total: sales set returns") << "T" << 10 << 3 << 7 << false << "VENDA" << "10" << "" << "0/10";
        QTest::newRow("total: returns above delivered") << "T" << 10 << 2 << 8 << false << "ENCALHE" << "11"
            << "Encalhe maior que remessa" << "2/8";
        QTest::newRow("total: negative returns") << "T" << 10 << 2 << 8 << false << "ENCALHE" << "-1"
            << "Encalhe menor que zero" << "2/8";
        QTest::newRow("total: negative sales") << "T" << 10 << 2 << 8 << false << "VENDA" << "-1"
            << "Venda menor que zero" << "2/8";
        QTest::newRow("total: sales above delivered") << "T" << 10 << 2 << 8 << false << "VENDA" << "11"
            << "Venda maior que remessa" << "2/8";
        QTest::newRow("total: returns need no Shift") << "T" << 10 << 0 << 10 << false << "ENCALHE" << "10" << ""
            << "10/0";
        // Partial recall refuses nonzero returns without Shift; zero passes.
        QTest::newRow("partial: returns without Shift") << "P" << 10 << 0 << 7 << false << "ENCALHE" << "1" << parcial
            << "0/7";
        QTest::newRow("partial: zero returns without Shift") << "P" << 10 << 3 << 7 << false << "ENCALHE" << "0" << ""
            << "0/7";
        QTest::newRow("partial: returns with Shift") << "P" << 10 << 0 << 7 << true << "ENCALHE" << "3" << ""
            << "3/7";
        // With Shift, returns are held to delivered minus sales: 10 - 7 = 3 passes, 4 gets the sum
        // message and the old 0 stays.
        QTest::newRow("partial: returns with Shift above the rest") << "P" << 10 << 0 << 7 << true << "ENCALHE" << "4"
            << soma << "0/7";
        // The delivered check comes before the sum check: 11 against delivered 10 reports "maior
        // que remessa".
        QTest::newRow("partial: returns with Shift above delivered") << "P" << 10 << 0 << 0 << true << "ENCALHE"
            << "11" << "Encalhe maior que remessa" << "0/0";
        // The sign check comes before the Shift check.
        QTest::newRow("partial: negative returns before Shift") << "P" << 10 << 0 << 7 << false << "ENCALHE" << "-1"
            << "Encalhe menor que zero" << "0/7";
        // In partial recall sales leave returns alone and are held to delivered minus returns: 10
        // - 3 = 7 passes, 8 is refused.
        QTest::newRow("partial: sales within the rest") << "P" << 10 << 3 << 0 << false << "VENDA" << "7" << ""
            << "3/7";
        QTest::newRow("partial: sales above the rest") << "P" << 10 << 3 << 0 << false << "VENDA" << "8" << soma
            << "3/0";
        QTest::newRow("partial: negative sales") << "P" << 10 << 3 << 0 << false << "VENDA" << "-1"
            << "Venda menor que zero" << "3/0";
        QTest::newRow("partial: sales above delivered") << "P" << 10 << 0 << 0 << false << "VENDA" << "11"
            << "Venda maior que remessa" << "0/0";
        // delivered lowered below what is entered: the next change is held to the new figure
        QTest::newRow("partial: after delivered lowered") << "P" << 5 << 3 << 7 << false << "VENDA" << "3" << soma
            << "3/7";
    }

    void validadores()
    {
        QFETCH(QString, tipo);
        QFETCH(int, remessa);
        QFETCH(int, encalhe);
        QFETCH(int, venda);
        QFETCH(bool, shift);
        QFETCH(QString, campo);
        QFETCH(QString, digitado);
        QFETCH(QString, erro);
        QFETCH(QString, depois);

        abrir();
        itens().append();
        {
            // The figures are stored unchecked inside this block; the guard ends at the closing
            // brace, so only the typed value below is validated.
            const TdmA::UncheckedQuantities livre(*m_dm);
            this->campo("TIPO_RECOLHIMENTO").setValue(tipo);
            this->campo("REMESSA").setValue(remessa);
            this->campo("ENCALHE").setValue(encalhe);
            this->campo("VENDA").setValue(venda);
        }
        // Set after the row is prepared, so only the validation of the typed value sees Shift.
        m_teclas = shift ? Qt::ShiftModifier : Qt::NoModifier;
        // A valid entry throws nothing, so erroDe returns an empty string, which matches the empty
        // `erro` of those rows.
        QCOMPARE(erroDe([&] { itens().fieldByName(campo).setEditText(digitado); }), erro);
        QCOMPARE(this->campo("ENCALHE").asString() + '/' + this->campo("VENDA").asString(), depois);
    }

    // Shift counts as it is when the value is given, not as it was when the row began.
    void shiftLidoNoMomento()
    {
        abrir();
        itens().append();
        // Edition 301 brings recall kind P, which is what makes returns need Shift here.
        m_dm->cdsCEItemEDICAO_CODIGOSetText(campo("EDICAO_CODIGO"), QStringLiteral("301"));
        QCOMPARE(campo("TIPO_RECOLHIMENTO").asString(), QStringLiteral("P"));
        QCOMPARE(erroDe([&] { campo("ENCALHE").setEditText(QStringLiteral("4")); }),
                 QStringLiteral("Recolhimento parcial não aceita encalhe. Pressione Shift para aceitar"));
        m_teclas = Qt::ShiftModifier;
        // The same value now passes because Shift is down when it is given.
        campo("ENCALHE").setEditText(QStringLiteral("4"));
        QCOMPARE(campo("ENCALHE").asInteger(), 4);
        m_teclas = Qt::NoModifier;
        // Shift released again: a later change is refused and the accepted 4 stays.
        QVERIFY(!erroDe([&] { campo("ENCALHE").setEditText(QStringLiteral("3")); }).isEmpty());
        QCOMPARE(campo("ENCALHE").asInteger(), 4);
    }

    // The import switches the checks off while it stores a file's figures; they come back
    // also when something fails meanwhile.
    void validadoresDesligados()
    {
        abrir();
        itens().append();
        // The guard is destroyed while the exception unwinds, so the checks are back on once the
        // catch is reached.
        try {
            const TdmA::UncheckedQuantities livre(*m_dm);
            campo("ENCALHE").setValue(-5);
            campo("VENDA").setValue(99);
            throw DataError(QStringLiteral("falha"));
        } catch (const DataError &) {
        }
        // A value stored while the checks were off stays as it is.
        QCOMPARE(campo("ENCALHE").asInteger(), -5);
        // The checks apply to setValue as well as to typed text.
        QCOMPARE(erroDe([&] { campo("ENCALHE").setValue(-1); }), QStringLiteral("Encalhe menor que zero"));
        QCOMPARE(erroDe([&] { campo("VENDA").setValue(-1); }), QStringLiteral("Venda menor que zero"));
    }

    void codigoCE_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QStringList>("esperado");
        // "041" shows that leading zeros are accepted and that a closed return call is found too.
        QTest::newRow("open") << "40" << QStringList{"CE_CODIGO=40", "CE_ID=400", "CE_CODIGOF=4000"};
        QTest::newRow("closed is found too") << "041" << QStringList{"CE_CODIGO=41", "CE_ID=401", "CE_CODIGOF=4100"};
        // A miss or empty text clears the return call's key and code but keeps the own number
        // already in the row.
        QTest::newRow("miss keeps the own number") << "99" << QStringList{"CE_CODIGO=null", "CE_ID=null", "CE_CODIGOF=777"};
        QTest::newRow("empty") << "" << QStringList{"CE_CODIGO=null", "CE_ID=null", "CE_CODIGOF=777"};
    }

    void codigoCE()
    {
        QFETCH(QString, digitado);
        QFETCH(QStringList, esperado);
        abrir();
        itens().append();
        // Prefilled header fields, so the result shows what the lookup replaces, clears or keeps.
        campo("CE_ID").setValue(1);
        campo("CE_CODIGO").setValue(1);
        campo("CE_CODIGOF").setValue(777);
        campo("CE_CODIGO").setEditText(digitado);
        QCOMPARE(valores(itens(), esperado), esperado);
    }

    // The first item of a run gets a new return call, written with it; the next row takes
    // its return call, registers and item number; a stored item's edition is not changed by
    // typing; ERRO stays as code wrote it.
    void primeiroItemCriaCabecalho()
    {
        const int ces = contarCE();
        // Taken before the post; the new header must get this MAX + 1 as both code and own number.
        const int codigo = proximoCodigoCE();
        abrir();
        itens().append();
        // A new row with no header has CE_ID 0, not null, and a null code; this is the state in
        // which the post creates a header.
        QCOMPARE(campo("CE_ID").asInteger(), 0);
        QVERIFY(campo("CE_CODIGO").isNull());
        m_dm->cdsCEItemEDICAO_CODIGOSetText(campo("EDICAO_CODIGO"), QStringLiteral("304"));
        // Edition 304 prefills REMESSA 20, so in total recall returns 5 set sales to 15, the 5/15
        // checked in the table below.
        campo("ENCALHE").setEditText(QStringLiteral("5"));
        campo("ERRO").setValue(QStringLiteral("Quantidade diferente do arquivo"));
        itens().post();

        QCOMPARE(contarCE(), ces + 1);
        // A change count of zero means the post also applied the row to the database.
        QCOMPARE(itens().changeCount(), 0);
        const int ceId = int(campo("CE_ID").asInteger());
        QVERIFY(ceId > 0);
        QCOMPARE(campo("CE_CODIGO").asInteger(), codigo);
        QCOMPARE(campo("CE_CODIGOF").asInteger(), codigo);
        QCOMPARE(escalar(QStringLiteral("SELECT CODIGO || '/' || CODIGOF || '/' || FECHADA FROM CE WHERE ID = %1")
                             .arg(ceId)).toString(),
                 QStringLiteral("%1/%1/N").arg(codigo));
        QCOMPARE(escalar(QStringLiteral("SELECT ENCALHE || '/' || VENDA FROM CE_ITEM WHERE ID = %1")
                             .arg(campo("ID").asInteger())).toString(),
                 QStringLiteral("5/15"));
        QCOMPARE(campo("ERRO").asString(), QStringLiteral("Quantidade diferente do arquivo"));
        // Gross return value 5 × 10 = 50; the net sales value 135 matches 15 × 10 less the
        // product's 10 discount.
        QCOMPARE(campo("ENCALHE_BRUTO").asMoney().format(u"0.0000"), QStringLiteral("50,0000"));
        QCOMPARE(campo("VENDA_LIQUIDO").asMoney().format(u"0.0000"), QStringLiteral("135,0000"));

        // a stored item keeps its edition whatever is typed
        itens().edit();
        // Typing into a stored row's edition code does not run the lookup: EDICAO_ID remains 304.
        campo("EDICAO_CODIGO").setEditText(QStringLiteral("300"));
        QCOMPARE(campo("EDICAO_ID").asInteger(), 304);
        itens().cancel();

        // The next new row copies the header, the next item number and the previous row's
        // registers, but no edition, product or quantities, and ERRO starts empty.
        itens().append();
        const QStringList esperado{QStringLiteral("CE_ID=%1").arg(ceId), QStringLiteral("CE_CODIGO=%1").arg(codigo),
                                   QStringLiteral("CE_CODIGOF=%1").arg(codigo), "ITEM=2", "FORNECEDOR_ID=200",
                                   "FORNECEDOR_CODIGOF=700", "EDITORA_NOME=Editora Sete", "GRUPO_CODIGO=7",
                                   "DESCONTO=10,0000", "EDICAO_ID=null", "PRODUTO_ID=null", "REMESSA=0",
                                   "TIPO_RECOLHIMENTO=T", "ERRO=null"};
        QCOMPARE(valores(itens(), esperado), esperado);

        // the second item goes to the same return call: no new header
        m_dm->cdsCEItemEDICAO_CODIGOSetText(campo("EDICAO_CODIGO"), QStringLiteral("300"));
        // Posting the second item into the header copied from the first creates no new CE row.
        itens().post();
        QCOMPARE(contarCE(), ces + 1);
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM CE_ITEM WHERE CE_ID = %1").arg(ceId)).toInt(), 2);
    }

    void recusadoNaoDeixaCabecalho_data()
    {
        QTest::addColumn<QString>("edicao");
        QTest::addColumn<QString>("erro");
        // "" marks a row the database refuses and "-" a row that is cancelled; any other text is
        // the expected message of the required-field check.
        QTest::newRow("no edition found") << "999" << "O campo 'Remessa' deve ter um valor";
        QTest::newRow("edition without cover number") << "303" << "O campo 'Edição Capa' deve ter um valor";
        QTest::newRow("refused by the database") << "304" << "";
        QTest::newRow("cancelled") << "304" << "-";
    }

    // A row refused by the required check or by the database, or cancelled, leaves no empty
    // return call behind.
    void recusadoNaoDeixaCabecalho()
    {
        QFETCH(QString, edicao);
        QFETCH(QString, erro);
        const int ces = contarCE();
        // Item count taken before the row, to show that nothing is left in CE_ITEM either.
        const int itensAntes = escalar(QStringLiteral("SELECT COUNT(*) FROM CE_ITEM")).toInt();
        abrir();
        itens().append();
        // Edition 999 does not exist, so the lookup leaves REMESSA and the other edition columns
        // empty.
        m_dm->cdsCEItemEDICAO_CODIGOSetText(campo("EDICAO_CODIGO"), edicao);
        if (erro == QLatin1String("-")) {
            itens().cancel();
        } else if (erro.isEmpty()) {
            // an edition that is gone: the item's foreign key refuses it at the save
            campo("EDICAO_ID").setValue(99999);
            QVERIFY(!erroDe([&] { itens().post(); }).isEmpty());
            // The refused row stays pending and already holds a header key, yet the CE count below
            // shows no header row was left in the database.
            QCOMPARE(itens().changeCount(), 1);
            QVERIFY(campo("CE_ID").asInteger() > 0);
        } else {
            QCOMPARE(erroDe([&] { itens().post(); }), erro);
            // A required-field refusal keeps the row in insert state, so it can still be
            // corrected.
            QCOMPARE(itens().state(), DataSetState::Insert);
        }
        // Whichever way the row failed, the CE and CE_ITEM counts are unchanged.
        QCOMPARE(contarCE(), ces);
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM CE_ITEM")).toInt(), itensAntes);
    }

    // A row's header code taken meanwhile by another workstation: the header gets the next
    // free code, and so does the row; its own number follows the code it copied.
    void codigoTomadoOutraVez()
    {
        abrir();
        itens().append();
        m_dm->cdsCEItemEDICAO_CODIGOSetText(campo("EDICAO_CODIGO"), QStringLiteral("304"));
        campo("CE_CODIGO").setValue(40);   // as the post would have computed it before CE 400 came
        // The next free code is read after forcing 40, which CE 400 already uses; the saved header
        // must get this one.
        const int codigo = proximoCodigoCE();
        itens().post();
        const int ceId = int(campo("CE_ID").asInteger());
        // The header is not attached to the existing CE 400 that holds code 40.
        QVERIFY(ceId != 400);
        QCOMPARE(escalar(QStringLiteral("SELECT CODIGO || '/' || CODIGOF FROM CE WHERE ID = %1").arg(ceId)).toString(),
                 QStringLiteral("%1/%1").arg(codigo));
        QCOMPARE(campo("CE_CODIGO").asInteger(), codigo);
        QCOMPARE(campo("CE_CODIGOF").asInteger(), codigo);
        // the next item follows the header as saved
        itens().append();
        // The following new row copies the code as saved, not the 40 the row was given.
        QCOMPARE(campo("CE_CODIGO").asInteger(), codigo);
    }

    void escolherCE_data()
    {
        QTest::addColumn<QString>("ce");
        // False opens stored items of other return calls and edits one, which relies on items
        // posted by earlier test functions.
        QTest::addColumn<bool>("inserindo");
        QTest::addColumn<bool>("copiado");
        QTest::newRow("open, new item") << "400" << true << true;
        QTest::newRow("closed") << "401" << true << false;
        QTest::newRow("open, stored item") << "400" << false << false;
        QTest::newRow("no return call") << "0" << true << false;
    }

    // The return call picked in the register goes into a new item only when it is open.
    void escolherCE()
    {
        QFETCH(QString, ce);
        QFETCH(bool, inserindo);
        QFETCH(bool, copiado);
        // Opens the register on a single CE; ID 0 matches none, giving the "no return call" row.
        m_dm->provedor(m_dm->cdsCE).setSql(m_dm->sqldsCE.selecao + QStringLiteral("WHERE ID = ") + ce);
        m_dm->Abrir(m_dm->cdsCE);
        abrir(inserindo ? QStringLiteral("WHERE I.ID = 0") : QStringLiteral("WHERE I.CE_ID <> 400"));
        if (inserindo) {
            itens().append();
        } else {
            QVERIFY(!itens().isEmpty());
            itens().edit();
        }
        // Snapshot of the header fields, used as the expected values when nothing is copied.
        const QStringList antes = valores(itens(), {"CE_ID=", "CE_CODIGO=", "CE_CODIGOF="});
        // The result says whether the header was copied into the item.
        QCOMPARE(m_dm->EscolherCE(), copiado);
        const QStringList esperado = copiado ? QStringList{"CE_ID=400", "CE_CODIGO=40", "CE_CODIGOF=4000"} : antes;
        QCOMPARE(valores(itens(), esperado), esperado);
        // The row is discarded so no test data is written.
        itens().cancel();
    }

    // The database moves the edition's returned and settled copies by the saved items.
    void quantidadesDaEdicao()
    {
        const auto figuras = [this] {
            return escalar(QStringLiteral("SELECT REMESSA || '/' || ENCALHE || '/' || VENDA || '/' || PAGO "
                                          "FROM EDICAO WHERE ID = 305")).toString();
        };
        // Edition 305 starts with only its 20 delivered, which holds as long as no earlier test
        // function posts an item for it.
        QCOMPARE(figuras(), QStringLiteral("20/0/0/0"));
        abrir();
        itens().append();
        // Typing code 40 attaches the row to the open CE 400 before the edition is looked up.
        campo("CE_CODIGO").setEditText(QStringLiteral("40"));
        m_dm->cdsCEItemEDICAO_CODIGOSetText(campo("EDICAO_CODIGO"), QStringLiteral("305"));
        QCOMPARE(campo("REMESSA").asInteger(), 20);
        // Total recall: returns 6 set sales to 14.
        campo("ENCALHE").setEditText(QStringLiteral("6"));
        itens().post();
        // After the post the edition holds the 6 returned in ENCALHE and the 14 sold in PAGO,
        // while its VENDA stays 0.
        QCOMPARE(figuras(), QStringLiteral("20/6/0/14"));
        // The edition is linked to the return call its item was saved into.
        QCOMPARE(escalar(QStringLiteral("SELECT CE_ID FROM EDICAO WHERE ID = 305")).toInt(), 400);

        itens().edit();
        // Sales 18 set returns to 20 - 18 = 2, and the post replaces the item's earlier figures in
        // the edition instead of adding to them.
        campo("VENDA").setEditText(QStringLiteral("18"));
        QCOMPARE(campo("ENCALHE").asInteger(), 2);
        itens().post();
        QCOMPARE(figuras(), QStringLiteral("20/2/0/18"));

        // a new item of the same edition now starts from what is left
        itens().append();
        // 20 delivered, 2 returned and 18 settled leave nothing, so a new item of the same edition
        // prefills zeros.
        m_dm->cdsCEItemEDICAO_CODIGOSetText(campo("EDICAO_CODIGO"), QStringLiteral("305"));
        QCOMPARE(valores(itens(), {"REMESSA=", "ENCALHE=", "VENDA="}),
                 (QStringList{"REMESSA=0", "ENCALHE=0", "VENDA=0"}));
        itens().cancel();
    }
};

// QTEST_GUILESS_MAIN runs the test cases under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestTdmACEItem)
#include "tst_tdma_ce_item.moc"
