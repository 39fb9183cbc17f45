/*
 * Tests the product and edition datasets of TdmA against a real database that is seeded once. The
 * tests cover references typed into lookup columns, the refusal of an inactive supplier, edition
 * barcodes built from the product's barcode and the cover number, the calculated figures of stored
 * editions, and the Shift check on deletes. initTestCase creates the database and loads the
 * fixture, while init builds and connects a fresh TdmA before every test and cleanup destroys it,
 * so dataset state never carries between tests but database rows do. Results are compared as
 * "NAME=value" strings, where decimals carry a comma and four places.
 */
#include "data/dataset/dataerror.h"
#include "data/tdma/tdma.h"
#include "datasetvalues.h"
#include "testdatabase.h"

#include <QtTest>

using namespace velto;
using velto::test::TestDatabase;
using velto::test::erroDe;
using velto::test::valor;
using velto::test::valores;

namespace {

// Registers to look up: an active and an inactive supplier, a supplier whose flag is blank,
// publishers, a subject with a 30-character name, and three products (a periodical with an
// EAN-13 "977" barcode, a book stored without own number, one without barcode); editions
// whose figures the calculated columns read, and products and editions nothing points to.
QString fixture()
{
    // Product 203 owns editions 304 and 305, while products 204 and 205 have none, so only the
    // latter two and those two editions can be deleted. Supplier 201 is the only one with ATIVO
    // 'N'. The script ends with COMMIT so that the inserts are committed before the module's own
    // connection reads them.
    return QStringLiteral(
        "INSERT INTO FORNECEDOR (ID, CODIGO, CODIGOF, NOME, DESCONTO, ATIVO)"
        " VALUES (200, 7, 700, 'Distribuidora Central', 30, 'S');\n"
        "INSERT INTO FORNECEDOR (ID, CODIGO, CODIGOF, NOME, DESCONTO, ATIVO)"
        " VALUES (201, 8, 800, 'Fornecedor Antigo', 40, 'N');\n"
        "INSERT INTO FORNECEDOR (ID, CODIGO, CODIGOF, NOME, DESCONTO, ATIVO)"
        " VALUES (202, 9, 900, 'Banca Parceira', 15, ' ');\n"
        "INSERT INTO EDITORA (ID, CODIGO, NOME) VALUES (200, 7, 'Editora Sete');\n"
        "INSERT INTO AUTOR (ID, CODIGO, NOME) VALUES (200, 7, 'Autor Sete');\n"
        "INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (200, 7, 'Assunto Historia Contemporanea');\n"
        "INSERT INTO GRUPO (ID, CODIGO, NOME) VALUES (200, 7, 'Grupo Sete');\n"
        "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID,"
        " GRUPO_ID, CODIGO_BARRAS, ISBN, PRECO, DESCONTO)"
        " VALUES (200, 50, 5000, 'Revista Semanal', 200, 1, 1, 1, 1, '9771234567003', '8500000000', 4.9, 25);\n"
        "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID,"
        " GRUPO_ID, CODIGO_BARRAS, ISBN, PRECO, DESCONTO)"
        " VALUES (201, 51, NULL, 'Livro Sem Numero', 200, 1, 1, 1, 1, '7891234567895', NULL, 0.99, 12.5);\n"
        "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID,"
        " GRUPO_ID, CODIGO_BARRAS, ISBN, PRECO, DESCONTO)"
        " VALUES (202, 52, 5200, 'Gibi Sem Barras', 200, 1, 1, 1, 1, NULL, '', 2, 0);\n"
        "INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
        " VALUES (203, 53, 'Avulso', 200, 1, 1, 1, 1);\n"
        "INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
        " VALUES (204, 54, 'Avulso 2', 200, 1, 1, 1, 1);\n"
        "INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
        " VALUES (205, 55, 'Avulso 3', 200, 1, 1, 1, 1);\n"
        "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA, PRECO, REMESSA, ENCALHE, VENDA, PAGO)"
        " VALUES (300, 300, 200, '10', 4.9, 10, 0, 0, 0);\n"
        "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA, PRECO, REMESSA, ENCALHE, VENDA, PAGO)"
        " VALUES (301, 301, 201, '11', 0.99, 100, 0, 100, 0);\n"
        "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA, PRECO, REMESSA, ENCALHE, VENDA, PAGO)"
        " VALUES (302, 302, 202, '12', 2, 20, 5, 8, 10);\n"
        "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA, PRECO, REMESSA, ENCALHE, VENDA, PAGO)"
        " VALUES (303, 303, 202, '13', 1, 20, 0, 10, 8);\n"
        "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA, PRECO) VALUES (304, 304, 203, '1', 1);\n"
        "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA, PRECO) VALUES (305, 305, 203, '2', 1);\n"
        "COMMIT;\n");
}

// Captures every field in index order, so two captures compare equal only when no field's value
// changed; the tests use this to prove that a refused or failed edit left the row untouched.
QStringList todosValores(const DataSet &ds)
{
    // Each entry reads like "FORNECEDOR_NOME=Distribuidora Central", in the same format the
    // expected lists use.
    QStringList lidos;
    for (int i = 0; i < ds.fieldCount(); ++i)
        lidos << ds.field(i).name() + QLatin1Char('=') + valor(ds.field(i));
    return lidos;
}

} // namespace

// The product and edition registers' dataset rules over a real database: the typed lookups of
// their references, the inactive supplier, the edition's product data and barcode, the
// calculated figures of stored editions and the Shift guard of deletes.
class TestTdmACadastros : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TdmA> m_dm;

    // Opens a dataset of the module on the rows of its table with these keys.
    void abrir(DataSet &cds, const QString &ids)
    {
        // Every dataset other than cdsProduto is treated as the edition dataset, so only these two
        // may be passed.
        const QString alias = &cds == &m_dm->cdsProduto ? QStringLiteral("P") : QStringLiteral("E");
        const dm::Tabela &t = &cds == &m_dm->cdsProduto ? m_dm->sqldsProduto : m_dm->sqldsEdicao;
        // The WHERE clause is appended straight after selecao with no separator, so selecao must
        // end in whitespace. The ids text goes into the IN list verbatim, for example "304, 305",
        // and the tests pass "0" to get an open dataset with no fixture row before append.
        m_dm->provedor(cds).setSql(t.selecao + QStringLiteral("WHERE %1.ID IN (%2)").arg(alias, ids));
        m_dm->Abrir(cds);
    }

    // A new row with a reference already filled, so a miss shows what it clears.
    DataSet &novaLinha(const QString &cds)
    {
        // conjunto's result is dereferenced without a check, so the name must be a dataset of the
        // module.
        DataSet &ds = *m_dm->conjunto(cds);
        abrir(ds, QStringLiteral("0"));
        ds.append();
        // Every column a lookup copies is prefilled: name sources get "Anterior" and the rest get
        // 1. A column that reads null afterwards was cleared by a miss, while "Anterior" proves
        // that a lookup left another binding's columns alone.
        for (const LookupBinding &b : m_dm->consultas(ds))
            for (const auto &[coluna, origem] : b.copyPairs())
                ds.fieldByName(coluna).setValue(origem == QLatin1String("NOME") ? QVariant(QStringLiteral("Anterior"))
                                                                                : QVariant(1));
        if (&ds == &m_dm->cdsProduto) {
            // A supplier hit overwrites this 99 with the supplier's discount, whereas a miss or
            // another lookup leaves "99,0000".
            ds.fieldByName(QStringLiteral("DESCONTO")).setEditText(QStringLiteral("99"));
        } else {
            // PRECO 1 and ISBN "anterior" show which columns a product miss keeps; semProduto
            // expects both to survive while the product columns turn null.
            ds.fieldByName(QStringLiteral("PRECO")).setEditText(QStringLiteral("1"));
            ds.fieldByName(QStringLiteral("ISBN")).setValue(QStringLiteral("anterior"));
        }
        return ds;
    }

    // Returns the first column of the first row, or an invalid QVariant when the query returns no
    // rows; it reads through the module's main connection.
    QVariant escalar(const QString &sql)
    {
        const fb::QueryResult r = m_dm->sqlcPrincipal.query(sql);
        return r.rows.isEmpty() ? QVariant() : r.rows.first().first();
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        // Rows written by one test stay for the tests after it, so the tests either cancel their
        // changes or only alter columns that later expectations do not read, such as the
        // OBSERVACAO of edition 300.
        m_db->isql(fixture());
    }

    void cleanupTestCase() { m_db.reset(); }

    void init()
    {
        m_dm = std::make_unique<TdmA>();
        // The login has to be filled in before Conectar, which opens the connection with it.
        m_db->fillLogin(*m_dm);
        m_dm->Conectar();
    }

    void cleanup() { m_dm.reset(); }

    void lookups_data()
    {
        QTest::addColumn<QString>("cds");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("digitado");
        // Only the columns named in esperado are checked, in the order listed.
        QTest::addColumn<QStringList>("esperado");

        const auto fornecedor = [](const QString &id, const QString &codigo, const QString &codigof,
                                   const QString &nome, const QString &desconto) {
            return QStringList{"FORNECEDOR_ID=" + id, "FORNECEDOR_CODIGO=" + codigo, "FORNECEDOR_CODIGOF=" + codigof,
                               "FORNECEDOR_NOME=" + nome, "DESCONTO=" + desconto};
        };
        const QStringList central = fornecedor("200", "7", "700", "Distribuidora Central", "30,0000");
        // A supplier miss clears the four supplier columns but keeps the 99 discount set by
        // novaLinha.
        const QStringList semFornecedor = fornecedor("null", "null", "null", "null", "99,0000");

        QTest::newRow("supplier code") << "cdsProduto" << "FORNECEDOR_CODIGO" << "7" << central;
        // "007" matches code 7, so the typed code is compared as a number and not as text.
        QTest::newRow("supplier code with zeros") << "cdsProduto" << "FORNECEDOR_CODIGO" << "007" << central;
        QTest::newRow("supplier own number") << "cdsProduto" << "FORNECEDOR_CODIGOF" << "700" << central;
        QTest::newRow("supplier name part") << "cdsProduto" << "FORNECEDOR_NOME" << "Central" << central;
        // Supplier 202 has a blank ATIVO flag and is accepted, since only supplier 201's 'N' is
        // refused in anInactiveSupplierIsRefused.
        QTest::newRow("supplier blank flag passes") << "cdsProduto" << "FORNECEDOR_CODIGO" << "9"
            << fornecedor("202", "9", "900", "Banca Parceira", "15,0000");
        QTest::newRow("supplier code miss") << "cdsProduto" << "FORNECEDOR_CODIGO" << "99" << semFornecedor;
        // The value 7 is supplier 200's code but not its own number, so an own-number search does
        // not fall back to codes.
        QTest::newRow("supplier own number miss") << "cdsProduto" << "FORNECEDOR_CODIGOF" << "7" << semFornecedor;
        QTest::newRow("supplier name miss") << "cdsProduto" << "FORNECEDOR_NOME" << "Nenhum" << semFornecedor;
        QTest::newRow("supplier empty") << "cdsProduto" << "FORNECEDOR_CODIGO" << "" << semFornecedor;
        QTest::newRow("supplier name empty") << "cdsProduto" << "FORNECEDOR_NOME" << "" << semFornecedor;

        // A publisher hit leaves DESCONTO at 99, because only the supplier lookup copies a
        // discount.
        QTest::newRow("publisher code") << "cdsProduto" << "EDITORA_CODIGO" << "7"
            << QStringList{"EDITORA_ID=200", "EDITORA_CODIGO=7", "EDITORA_NOME=Editora Sete", "DESCONTO=99,0000"};
        QTest::newRow("author name") << "cdsProduto" << "AUTOR_NOME" << "Sete"
            << QStringList{"AUTOR_ID=200", "AUTOR_CODIGO=7", "AUTOR_NOME=Autor Sete"};
        // The group miss clears only the group columns, and EDITORA_NOME keeps the "Anterior"
        // prefilled by novaLinha.
        QTest::newRow("group code miss") << "cdsProduto" << "GRUPO_CODIGO" << "8"
            << QStringList{"GRUPO_ID=null", "GRUPO_CODIGO=null", "GRUPO_NOME=null", "EDITORA_NOME=Anterior"};
        // searched on its first 28 characters; the field shows the full name found
        QTest::newRow("subject long name") << "cdsProduto" << "ASSUNTO_NOME" << "Assunto Historia Contemporanea XYZ"
            << QStringList{"ASSUNTO_ID=200", "ASSUNTO_CODIGO=7", "ASSUNTO_NOME=Assunto Historia Contemporanea"};
        QTest::newRow("subject name miss") << "cdsProduto" << "ASSUNTO_NOME" << "Geografia"
            << QStringList{"ASSUNTO_ID=null", "ASSUNTO_CODIGO=null", "ASSUNTO_NOME=null"};
        QTest::newRow("subject empty") << "cdsProduto" << "ASSUNTO_CODIGO" << ""
            << QStringList{"ASSUNTO_ID=null", "ASSUNTO_CODIGO=null", "ASSUNTO_NOME=null"};

        // A hit copies the product's price 4,90 over the 1 from novaLinha, together with its ISBN
        // and barcode.
        const QStringList semanal{"PRODUTO_ID=200", "PRODUTO_CODIGO=50", "PRODUTO_CODIGOF=5000",
                                  "PRODUTO_NOME=Revista Semanal", "ISBN=8500000000", "PRECO=4,9000",
                                  "CODIGO_BARRAS=9771234567003", "DESCONTO=0,0000"};
        const QStringList semProduto{"PRODUTO_ID=null", "PRODUTO_CODIGO=null", "PRODUTO_CODIGOF=null",
                                     "PRODUTO_NOME=null", "ISBN=anterior", "PRECO=1,0000", "CODIGO_BARRAS=null"};
        QTest::newRow("product code") << "cdsEdicao" << "PRODUTO_CODIGO" << "50" << semanal;
        QTest::newRow("product own number") << "cdsEdicao" << "PRODUTO_CODIGOF" << "5000" << semanal;
        QTest::newRow("product name") << "cdsEdicao" << "PRODUTO_NOME" << "Semanal" << semanal;
        // The value 5000 is product 200's own number, so searching it as a code misses; the next
        // row tries the opposite mix-up.
        QTest::newRow("product code miss") << "cdsEdicao" << "PRODUTO_CODIGO" << "5000" << semProduto;
        QTest::newRow("product own number miss") << "cdsEdicao" << "PRODUTO_CODIGOF" << "50" << semProduto;
        QTest::newRow("product name miss") << "cdsEdicao" << "PRODUTO_NOME" << "Jornal" << semProduto;
        QTest::newRow("product empty") << "cdsEdicao" << "PRODUTO_NOME" << "" << semProduto;
        // stored without own number, it has its code there
        QTest::newRow("product stored without own number") << "cdsEdicao" << "PRODUTO_CODIGO" << "51"
            << QStringList{"PRODUTO_ID=201", "PRODUTO_CODIGOF=51", "ISBN=null", "PRECO=0,9900"};
    }

    // Typing into a reference column, as an edit or a grid cell writes it.
    void lookups()
    {
        QFETCH(QString, cds);
        QFETCH(QString, campo);
        QFETCH(QString, digitado);
        QFETCH(QStringList, esperado);
        DataSet &ds = novaLinha(cds);
        // Writing the edit text alone runs the lookup, with no post in between.
        ds.fieldByName(campo).setEditText(digitado);
        QCOMPARE(valores(ds, esperado), esperado);
        // The lookup neither posts nor cancels the row, which stays in insert.
        QCOMPARE(ds.state(), DataSetState::Insert);
    }

    void textThatIsNoNumberLeavesTheRowAlone()
    {
        DataSet &ds = novaLinha(QStringLiteral("cdsProduto"));
        const QStringList antes = todosValores(ds);
        // erroDe returns "(no error)" when the call raises nothing, so any other text means "x7"
        // was rejected.
        QVERIFY(erroDe([&] { ds.fieldByName(QStringLiteral("EDITORA_CODIGO")).setEditText(QStringLiteral("x7")); })
                != QLatin1String("(no error)"));
        QCOMPARE(todosValores(ds), antes);
    }

    void anInactiveSupplierIsRefused_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("digitado");
        QTest::newRow("code") << "FORNECEDOR_CODIGO" << "8";
        QTest::newRow("own number") << "FORNECEDOR_CODIGOF" << "800";
        QTest::newRow("name") << "FORNECEDOR_NOME" << "Antigo";
    }

    void anInactiveSupplierIsRefused()
    {
        QFETCH(QString, campo);
        QFETCH(QString, digitado);
        DataSet &ds = novaLinha(QStringLiteral("cdsProduto"));
        // An active supplier is selected first, so the refusal is seen to keep supplier 200's
        // values rather than an empty row.
        ds.fieldByName(QStringLiteral("FORNECEDOR_CODIGO")).setEditText(QStringLiteral("7"));
        const QStringList antes = todosValores(ds);
        QCOMPARE(erroDe([&] { ds.fieldByName(campo).setEditText(digitado); }), QStringLiteral("Fornecedor desativado"));
        QCOMPARE(todosValores(ds), antes);
    }

    void barcodeFromTheCoverNumber_data()
    {
        QTest::addColumn<QString>("capa");
        QTest::addColumn<QString>("barras");     // the edition's before the product is typed
        QTest::addColumn<QString>("produto");
        QTest::addColumn<QString>("esperado");

        // Product 50's barcode 9771234567003 plus the cover padded to five digits, 00012, gives
        // 977123456700300012.
        QTest::newRow("cover 12") << "12" << "" << "50" << "977123456700300012";
        // Only the last five digits of the cover 123456 are used, giving 23456.
        QTest::newRow("six-digit cover keeps its last five") << "123456" << "" << "50" << "977123456700323456";
        QTest::newRow("cover with blanks") << " 7 " << "" << "50" << "977123456700300007";
        // With no cover number, the product's 13-digit barcode is copied as it is.
        QTest::newRow("no cover yet") << "" << "" << "50" << "9771234567003";
        // Product 51's barcode does not start with 977, so it is copied unchanged.
        QTest::newRow("not a periodical") << "12" << "" << "51" << "7891234567895";
        QTest::newRow("edition keeps its own") << "12" << "111" << "50" << "111";
        QTest::newRow("product without barcode") << "12" << "" << "52" << "";
    }

    void barcodeFromTheCoverNumber()
    {
        QFETCH(QString, capa);
        QFETCH(QString, barras);
        QFETCH(QString, produto);
        QFETCH(QString, esperado);
        DataSet &ds = m_dm->cdsEdicao;
        abrir(ds, QStringLiteral("0"));
        ds.append();
        // Cover and edition barcode are typed before the product, so the barcode is built during
        // the product lookup.
        ds.fieldByName(QStringLiteral("EDICAO_CAPA")).setEditText(capa);
        ds.fieldByName(QStringLiteral("CODIGO_BARRAS")).setEditText(barras);
        ds.fieldByName(QStringLiteral("PRODUTO_CODIGO")).setEditText(produto);
        QCOMPARE(valor(ds.fieldByName(QStringLiteral("CODIGO_BARRAS"))), esperado);
    }

    // The product of a stored edition is never changed by typing, nor by the handlers called
    // directly; a new edition of the product stored without own number posts with the
    // product's code as its own number.
    void anExistingEditionKeepsItsProduct()
    {
        DataSet &ds = m_dm->cdsEdicao;
        // Edition 300 belongs to product 200.
        abrir(ds, QStringLiteral("300"));
        ds.edit();
        const QStringList antes = todosValores(ds);
        ds.fieldByName(QStringLiteral("PRODUTO_CODIGO")).setEditText(QStringLiteral("52"));
        ds.fieldByName(QStringLiteral("PRODUTO_CODIGOF")).setEditText(QStringLiteral("5200"));
        ds.fieldByName(QStringLiteral("PRODUTO_NOME")).setEditText(QStringLiteral(""));
        // The handler is called directly as well, to show that the guard for stored rows sits in
        // the handler itself and not only in the typing path.
        m_dm->cdsEdicaoPRODUTO_CODIGOSetText(ds.fieldByName(QStringLiteral("PRODUTO_CODIGO")), QStringLiteral("52"));
        QCOMPARE(todosValores(ds), antes);
        ds.fieldByName(QStringLiteral("OBSERVACAO")).setEditText(QStringLiteral("revista"));
        ds.post();
        // Aplicar writes the posted edit; the query then shows the product still 200 and the note
        // stored, as "200/revista".
        m_dm->Aplicar(ds);
        QCOMPARE(escalar(QStringLiteral("SELECT PRODUTO_ID || '/' || OBSERVACAO FROM EDICAO WHERE ID = 300")).toString(),
                 QStringLiteral("200/revista"));

        ds.append();
        // On a new row the same handler does resolve the product, here 201.
        m_dm->cdsEdicaoPRODUTO_CODIGOSetText(ds.fieldByName(QStringLiteral("PRODUTO_CODIGO")), QStringLiteral("51"));
        QCOMPARE(ds.fieldByName(QStringLiteral("PRODUTO_ID")).asInteger(), 201);
        ds.fieldByName(QStringLiteral("EDICAO_CAPA")).setEditText(QStringLiteral("1"));
        // The code 51 lands in PRODUTO_CODIGOF because the product has no own number.
        QCOMPARE(ds.fieldByName(QStringLiteral("PRODUTO_CODIGOF")).asInteger(), 51);
        QCOMPARE(erroDe([&] { ds.post(); }), QStringLiteral("(no error)"));
        QCOMPARE(ds.state(), DataSetState::Browse);
        // Discards the posted but unapplied insert, so the database keeps only the fixture and the
        // note on edition 300.
        ds.cancelUpdates();
    }

    void editionFigures_data()
    {
        QTest::addColumn<int>("edicao");
        QTest::addColumn<QStringList>("esperado");

        // net unit price 4,90 less 25% = 3,675
        QTest::newRow("quarter off") << 300
            << QStringList{"REMESSA_BRUTO=49,0000", "REMESSA_LIQUIDO=36,7500", "ESTOQUE=10", "PERDIDO=0"};
        // 0,99 less 12,5% is 0,86625, rounded half to even to 0,8662
        QTest::newRow("half to even") << 301
            << QStringList{"VENDA_BRUTO=99,0000", "VENDA_LIQUIDO=86,6200", "REMESSA_LIQUIDO=86,6200", "ESTOQUE=0"};
        // Edition 302: 20 sent, 5 returned and 10 paid of which 8 were sold gives 20 − 5 − 10 = 5
        // in stock and 10 − 8 = 2 lost; the returns are 5 × 2,00 with no discount.
        QTest::newRow("paid beyond sold") << 302
            << QStringList{"ESTOQUE=5", "PERDIDO=2", "ENCALHE_BRUTO=10,0000", "ENCALHE_LIQUIDO=10,0000"};
        // Edition 303: 20 sent with 10 sold and 8 paid leaves 20 − 10 = 10, and nothing is lost
        // because payment did not exceed sales.
        QTest::newRow("sold beyond paid") << 303 << QStringList{"ESTOQUE=10", "PERDIDO=0", "VENDA_BRUTO=10,0000"};
    }

    // Stored editions read with their product's discount.
    void editionFigures()
    {
        QFETCH(int, edicao);
        QFETCH(QStringList, esperado);
        DataSet &ds = m_dm->cdsEdicao;
        abrir(ds, QString::number(edicao));
        // The dataset must hold exactly that one row, which confirms that abrir filtered by the
        // key.
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(valores(ds, esperado), esperado);
        // The display text shows two decimals even though the value keeps four.
        if (edicao == 301)
            QCOMPARE(ds.fieldByName(QStringLiteral("VENDA_LIQUIDO")).displayText(), QStringLiteral("86,62"));
    }

    void figuresFollowAPostedChange()
    {
        DataSet &ds = m_dm->cdsEdicao;
        abrir(ds, QStringLiteral("300"));
        ds.edit();
        // Doubling what was sent to 20 at the net 3,675 gives 73,50, and the stock becomes 20.
        ds.fieldByName(QStringLiteral("REMESSA")).setEditText(QStringLiteral("20"));
        ds.post();
        // The figures are recomputed on post, with no Aplicar needed.
        QCOMPARE(valor(ds.fieldByName(QStringLiteral("REMESSA_LIQUIDO"))), QStringLiteral("73,5000"));
        QCOMPARE(ds.fieldByName(QStringLiteral("ESTOQUE")).asInteger(), 20);
        ds.cancelUpdates();
    }

    void deletesNeedShift_data()
    {
        QTest::addColumn<QString>("cds");
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("ids");   // two rows nothing points to
        // These rows are not referenced by anything, so the database accepts their delete once the
        // guard lets it through.
        QTest::newRow("editions") << "cdsEdicao" << "EDICAO" << "304, 305";
        QTest::newRow("products") << "cdsProduto" << "PRODUTO" << "204, 205";
    }

    // Shift is read at each delete: without it nothing goes; a delete-all that started with
    // Shift held stops at the first row once it is let go.
    void deletesNeedShift()
    {
        QFETCH(QString, cds);
        QFETCH(QString, tabela);
        QFETCH(QString, ids);
        DataSet &ds = *m_dm->conjunto(cds);
        abrir(ds, ids);
        QCOMPARE(ds.recordCount(), 2);

        // Control alone is refused, and the row is not even marked for deletion, which changeCount
        // 0 shows.
        m_dm->teclasModificadoras = [] { return Qt::KeyboardModifiers(Qt::ControlModifier); };
        QCOMPARE(erroDe([&] { ds.deleteRecord(); }), QStringLiteral("Não permite deletar"));
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.changeCount(), 0);

        int leituras = 0;
        // Shift is reported only on the first read, so the first delete passes and the second is
        // refused, leaving one row.
        m_dm->teclasModificadoras = [&leituras] {
            return ++leituras == 1 ? Qt::KeyboardModifiers(Qt::ShiftModifier) : Qt::NoModifier;
        };
        ds.first();
        QCOMPARE(erroDe([&] {
                     while (!ds.isEmpty())
                         ds.deleteRecord();
                 }),
                 QStringLiteral("Não permite deletar"));
        QCOMPARE(ds.recordCount(), 1);

        // Shift together with Control is accepted, so extra modifiers do not block the delete.
        m_dm->teclasModificadoras = [] { return Qt::ShiftModifier | Qt::ControlModifier; };
        ds.deleteRecord();
        QVERIFY(ds.isEmpty());
        // Sends the two deletes to the database, after which no row with those keys remains.
        m_dm->Aplicar(ds);
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID IN (%2)").arg(tabela, ids)).toInt(), 0);
    }
};

// Runs the tests under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestTdmACadastros)
#include "tst_tdma_cadastros.moc"
