#include "common/abort.h"
#include "data/dataset/dataerror.h"
#include "data/firebird/connection.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/tdma/invoiceitemrows.h"
#include "data/tdma/tdma.h"
#include "datasetvalues.h"
#include "scriptedmessages.h"
#include "testdatabase.h"
#include "anotherworkstation.h"

#include <QtTest>

#include <chrono>
#include <limits>
#include <thread>

using namespace velto;
using velto::test::ScriptedMessages;
using velto::test::TestDatabase;
using velto::test::erroDe;
using velto::test::valor;
using velto::test::valores;

namespace {

// An active and an inactive supplier, one of each other register, a closed invoice, a
// periodical (barcode "977...") and a product whose supplier is inactive.
QString fixture()
{
    return QStringLiteral(
        "INSERT INTO FORNECEDOR (ID, CODIGO, CODIGOF, NOME, DESCONTO, ATIVO)"
        " VALUES (200, 7, 700, 'Distribuidora Central', 30, 'S');\n"
        "INSERT INTO FORNECEDOR (ID, CODIGO, CODIGOF, NOME, DESCONTO, ATIVO)"
        " VALUES (201, 8, 800, 'Fornecedor Antigo', 40, 'N');\n"
        "INSERT INTO EDITORA (ID, CODIGO, NOME) VALUES (200, 7, 'Editora Sete');\n"
        "INSERT INTO AUTOR (ID, CODIGO, NOME) VALUES (200, 7, 'Autor Sete');\n"
        "INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (200, 7, 'Assunto Sete');\n"
        "INSERT INTO GRUPO (ID, CODIGO, NOME) VALUES (200, 7, 'Grupo Sete');\n"
        "INSERT INTO NOTA (ID, CODIGO, CODIGOF, EMISSAO, FECHADA) VALUES (400, 40, 4000, '2026-01-05', 'S');\n"
        "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID,"
        " GRUPO_ID, CODIGO_BARRAS, ISBN, PRECO, DESCONTO, MINIMO)"
        " VALUES (200, 50, 5000, 'Revista Semanal', 200, 200, 200, 200, 200, '9771234567003', '8500000000', 4.9, 25, 3);\n"
        "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID,"
        " GRUPO_ID, CODIGO_BARRAS, PRECO, DESCONTO)"
        " VALUES (201, 51, 5100, 'Livro Antigo', 201, 200, 200, 200, 200, '7891234567895', 9.5, 10);\n"
        "COMMIT;\n");
}

// Every column a lookup may fill or clear, as a new row holds them before the typing.
const QStringList kAnteriores{
    "NOTA_ID=1", "NOTA_CODIGO=1", "NOTA_CODIGOF=1", "PRODUTO_ID=1", "PRODUTO_CODIGO=1", "PRODUTO_CODIGOF=1",
    "PRODUTO_NOME=Anterior", "FORNECEDOR_ID=1", "FORNECEDOR_CODIGO=1", "FORNECEDOR_CODIGOF=1",
    "FORNECEDOR_NOME=Anterior", "EDITORA_ID=1", "EDITORA_CODIGO=1", "EDITORA_NOME=Anterior", "AUTOR_ID=1",
    "AUTOR_CODIGO=1", "AUTOR_NOME=Anterior", "ASSUNTO_ID=1", "ASSUNTO_CODIGO=1", "ASSUNTO_NOME=Anterior",
    "GRUPO_ID=1", "GRUPO_CODIGO=1", "GRUPO_NOME=Anterior", "ISBN=anterior", "PRECO=1,0000", "DESCONTO=99,0000",
    "MINIMO=1", "CODIGO_BARRAS=null", "EDICAO_CAPA=null"};

// The previous values with the given ones put over them.
QStringList depois(const QStringList &mudados)
{
    QStringList r = kAnteriores;
    for (const QString &m : mudados) {
        const QString nome = m.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
        for (QString &a : r)
            if (a.startsWith(nome))
                a = m;
    }
    return r;
}

const QStringList kRevista{"PRODUTO_ID=200", "PRODUTO_CODIGO=50", "PRODUTO_CODIGOF=5000",
                           "PRODUTO_NOME=Revista Semanal", "ISBN=8500000000", "PRECO=4,9000",
                           "FORNECEDOR_ID=200", "FORNECEDOR_CODIGO=7", "FORNECEDOR_CODIGOF=700",
                           "FORNECEDOR_NOME=Distribuidora Central", "EDITORA_ID=200", "EDITORA_CODIGO=7",
                           "EDITORA_NOME=Editora Sete", "AUTOR_ID=200", "AUTOR_CODIGO=7", "AUTOR_NOME=Autor Sete",
                           "ASSUNTO_ID=200", "ASSUNTO_CODIGO=7", "ASSUNTO_NOME=Assunto Sete", "GRUPO_ID=200",
                           "GRUPO_CODIGO=7", "GRUPO_NOME=Grupo Sete", "DESCONTO=25,0000"};

} // namespace

// The invoice-item rules over a real database: the typed lookups and the barcode, the net
// value, the post that writes invoice, product, edition and item in one transaction, a
// refused write that leaves everything pending, and two workstations opening invoices at once.
class TestTdmANotaItem : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TdmA> m_dm;

    DataSet &itens() { return m_dm->cdsNotaItem; }

    void conectar(fb::Connection &c)
    {
        c.setParams(m_dm->parametrosConexao());
        c.attach();
    }

    QVariant escalar(const QString &sql)
    {
        const fb::QueryResult r = m_dm->sqlcPrincipal.query(sql);
        return r.rows.isEmpty() ? QVariant() : r.rows.first().first();
    }

    // Posts the current row while another workstation writes `inserts`, each with its code:
    // uncommitted when this one computes its codes, committed while this one writes.
    void postWhileAnotherWrites(const QList<std::pair<const char *, int>> &inserts)
    {
        fb::Connection outra;
        conectar(outra);
        auto transacao = velto::test::writingTransaction(outra);
        for (const auto &[sql, codigo] : inserts) {
            fb::Statement st(outra, QLatin1String(sql));
            st.setValue(0, codigo);
            st.execute(*transacao);
        }
        std::thread confirma([&transacao] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            transacao->commit();
        });
        try {
            itens().post();
        } catch (...) {
            confirma.join();
            throw;
        }
        confirma.join();
    }

    // A new row with every looked-up column filled, so a lookup shows what it fills and clears.
    DataSet &linhaPreenchida(const QString &capa = QString())
    {
        DataSet &ds = itens();
        ds.append();
        for (const QString &a : kAnteriores) {
            const QString nome = a.section(QLatin1Char('='), 0, 0);
            const QString v = a.section(QLatin1Char('='), 1);
            if (v != QLatin1String("null"))
                ds.fieldByName(nome).setDefaultText(v);
        }
        if (!capa.isEmpty())
            ds.fieldByName(QStringLiteral("EDICAO_CAPA")).setValue(capa);
        return ds;
    }

    // A complete new line of a new invoice and a new product, registers typed by code.
    void novaLinha(int notaCodigof, const QString &produto, int remessa, const QString &barras = QString())
    {
        DataSet &ds = itens();
        ds.append();
        ds.fieldByName(QStringLiteral("NOTA_CODIGOF")).setValue(notaCodigof);
        for (const char *c : {"FORNECEDOR_CODIGO", "EDITORA_CODIGO", "AUTOR_CODIGO", "ASSUNTO_CODIGO", "GRUPO_CODIGO"})
            ds.fieldByName(QLatin1String(c)).setEditText(QStringLiteral("7"));
        ds.fieldByName(QStringLiteral("PRODUTO_NOME")).setEditText(produto);
        if (!barras.isEmpty())
            ds.fieldByName(QStringLiteral("CODIGO_BARRAS")).setEditText(barras);
        ds.fieldByName(QStringLiteral("PRECO")).setEditText(QStringLiteral("5,50"));
        ds.fieldByName(QStringLiteral("REMESSA")).setValue(remessa);
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        m_db->isql(fixture());
    }

    void cleanupTestCase() { m_db.reset(); }

    void init()
    {
        m_dm = std::make_unique<TdmA>();
        m_db->fillLogin(*m_dm);
        m_dm->Conectar();
        m_dm->Abrir(itens());
    }

    void cleanup() { m_dm.reset(); }

    // The rows an import fills take a key the database gave in any whole form, held as their
    // integer fields hold it, and refuse one past an integer as the field would.
    void filledRowsTakeKeysAsTheirFieldsDo_data()
    {
        QTest::addColumn<qlonglong>("given");
        QTest::addColumn<bool>("refused");
        QTest::newRow("key") << qlonglong(400) << false;
        QTest::newRow("negative") << qlonglong(-5) << false;
        QTest::newRow("largest integer") << qlonglong(std::numeric_limits<int>::max()) << false;
        QTest::newRow("past an integer") << (qlonglong(1) << 40) << true;
    }

    void filledRowsTakeKeysAsTheirFieldsDo()
    {
        QFETCH(qlonglong, given);
        QFETCH(bool, refused);
        InvoiceItemRows rows(*m_dm);
        rows.begin();
        const Field &key = rows.fields().NOTA_ID, &code = rows.fields().NOTA_CODIGO;
        if (refused) {
            QVERIFY_THROWS_EXCEPTION(DataError, rows.set(key, given));
            QVERIFY_THROWS_EXCEPTION(DataError, rows.setWhole(code, given));
            return;
        }
        rows.set(key, given);
        rows.setWhole(code, given);
        for (const Field *f : {&key, &code}) {
            QCOMPARE(rows.value(*f).typeId(), int(QMetaType::Int));
            QCOMPARE(rows.value(*f).toLongLong(), given);
        }
    }

    void lookups_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<QStringList>("esperado");

        const QStringList semNota = depois({"NOTA_ID=null", "NOTA_CODIGO=null"});
        QTest::newRow("closed invoice found") << "NOTA_CODIGO" << "40" << ""
            << depois({"NOTA_ID=400", "NOTA_CODIGO=40", "NOTA_CODIGOF=4000"});
        QTest::newRow("invoice miss keeps its number") << "NOTA_CODIGO" << "99" << "" << semNota;
        QTest::newRow("invoice empty") << "NOTA_CODIGO" << "" << "" << semNota;

        const QStringList central = depois({"FORNECEDOR_ID=200", "FORNECEDOR_CODIGO=7", "FORNECEDOR_CODIGOF=700",
                                            "FORNECEDOR_NOME=Distribuidora Central", "DESCONTO=30,0000"});
        const QStringList semFornecedor = depois({"FORNECEDOR_ID=null", "FORNECEDOR_CODIGO=null",
                                                  "FORNECEDOR_CODIGOF=null", "FORNECEDOR_NOME=null"});
        QTest::newRow("supplier code") << "FORNECEDOR_CODIGO" << "7" << "" << central;
        QTest::newRow("supplier own number") << "FORNECEDOR_CODIGOF" << "700" << "" << central;
        QTest::newRow("supplier name") << "FORNECEDOR_NOME" << "Central" << "" << central;
        QTest::newRow("supplier miss") << "FORNECEDOR_CODIGO" << "99" << "" << semFornecedor;
        QTest::newRow("supplier own number miss") << "FORNECEDOR_CODIGOF" << "123" << "" << semFornecedor;
        QTest::newRow("supplier empty") << "FORNECEDOR_NOME" << "" << "" << semFornecedor;
        QTest::newRow("supplier inactive") << "FORNECEDOR_CODIGO" << "8" << "Fornecedor desativado" << kAnteriores;

        QTest::newRow("publisher name") << "EDITORA_NOME" << "Sete" << ""
            << depois({"EDITORA_ID=200", "EDITORA_CODIGO=7", "EDITORA_NOME=Editora Sete"});
        QTest::newRow("group code miss") << "GRUPO_CODIGO" << "8" << ""
            << depois({"GRUPO_ID=null", "GRUPO_CODIGO=null", "GRUPO_NOME=null"});

        // found: its registers, then its own discount over the supplier's, and its minimum
        QTest::newRow("product code") << "PRODUTO_CODIGO" << "50" << ""
            << depois(kRevista + QStringList{"CODIGO_BARRAS=9771234567003", "MINIMO=3"});
        QTest::newRow("product own number") << "PRODUTO_CODIGOF" << "5000" << ""
            << depois(kRevista + QStringList{"CODIGO_BARRAS=9771234567003", "MINIMO=3"});
        QTest::newRow("product name") << "PRODUTO_NOME" << "Semanal" << ""
            << depois(kRevista + QStringList{"CODIGO_BARRAS=9771234567003", "MINIMO=3"});
        QTest::newRow("product code miss") << "PRODUTO_CODIGO" << "99" << ""
            << depois({"PRODUTO_ID=null", "PRODUTO_CODIGO=null"});
        QTest::newRow("product empty") << "PRODUTO_CODIGO" << "" << ""
            << depois({"PRODUTO_ID=null", "PRODUTO_CODIGO=null"});
        QTest::newRow("product own number miss keeps it") << "PRODUTO_CODIGOF" << "123" << ""
            << depois({"PRODUTO_ID=null", "PRODUTO_CODIGO=null", "PRODUTO_CODIGOF=123"});
        QTest::newRow("product own number empty") << "PRODUTO_CODIGOF" << "" << ""
            << depois({"PRODUTO_ID=null", "PRODUTO_CODIGO=null", "PRODUTO_CODIGOF=null"});
        QTest::newRow("product name miss keeps it") << "PRODUTO_NOME" << "Novidade" << ""
            << depois({"PRODUTO_ID=null", "PRODUTO_CODIGO=null", "PRODUTO_NOME=Novidade"});
        // the product's columns are written, then its inactive supplier stops the rest
        QTest::newRow("product of inactive supplier") << "PRODUTO_CODIGO" << "51" << "Fornecedor desativado"
            << depois({"PRODUTO_ID=201", "PRODUTO_CODIGO=51", "PRODUTO_CODIGOF=5100", "PRODUTO_NOME=Livro Antigo",
                       "CODIGO_BARRAS=7891234567895", "ISBN=null", "PRECO=9,5000"});
    }

    void lookups()
    {
        QFETCH(QString, campo);
        QFETCH(QString, digitado);
        QFETCH(QString, erro);
        QFETCH(QStringList, esperado);

        DataSet &ds = linhaPreenchida();
        QCOMPARE(erroDe([&] { ds.fieldByName(campo).setEditText(digitado); }), erro.isEmpty() ? QStringLiteral("(no error)") : erro);
        QCOMPARE(valores(ds, esperado), esperado);
    }

    void barcode_data()
    {
        QTest::addColumn<QString>("capa");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QStringList>("esperado");

        // searched by its first 13 characters; the add-on becomes the cover number, zeros kept
        QTest::newRow("18 characters") << "" << "CODIGO_BARRAS" << "977123456700300012"
            << depois(kRevista + QStringList{"CODIGO_BARRAS=977123456700300012", "EDICAO_CAPA=00012"});
        QTest::newRow("18 characters, cover typed") << "7" << "CODIGO_BARRAS" << "977123456700300012"
            << depois(kRevista + QStringList{"CODIGO_BARRAS=977123456700300012", "EDICAO_CAPA=7"});
        QTest::newRow("13 characters") << "" << "CODIGO_BARRAS" << "9771234567003"
            << depois(kRevista + QStringList{"CODIGO_BARRAS=9771234567003"});
        QTest::newRow("miss") << "" << "CODIGO_BARRAS" << "7890000000000"
            << depois({"PRODUTO_ID=null", "PRODUTO_CODIGO=null", "CODIGO_BARRAS=7890000000000"});
        QTest::newRow("empty") << "" << "CODIGO_BARRAS" << ""
            << depois({"PRODUTO_ID=null", "PRODUTO_CODIGO=null", "CODIGO_BARRAS="});
        // the product's periodical barcode completed with the cover number typed before
        QTest::newRow("product completes it") << "12" << "PRODUTO_CODIGO" << "50"
            << depois(kRevista + QStringList{"CODIGO_BARRAS=977123456700300012", "EDICAO_CAPA=12", "MINIMO=3"});
    }

    void barcode()
    {
        QFETCH(QString, capa);
        QFETCH(QString, campo);
        QFETCH(QString, digitado);
        QFETCH(QStringList, esperado);

        DataSet &ds = linhaPreenchida(capa);
        ds.fieldByName(campo).setEditText(digitado);
        QCOMPARE(valores(ds, esperado), esperado);
    }

    // The net unit price is rounded to four places, half to even, before the quantity.
    void netValue()
    {
        DataSet &ds = itens();
        ds.append();
        ds.fieldByName(QStringLiteral("PRECO")).setEditText(QStringLiteral("3,33"));
        ds.fieldByName(QStringLiteral("DESCONTO")).setEditText(QStringLiteral("33,33"));
        ds.fieldByName(QStringLiteral("REMESSA")).setValue(3);
        QCOMPARE(valor(ds.fieldByName(QStringLiteral("REMESSA_BRUTO"))), QStringLiteral("9,9900"));
        QCOMPARE(valor(ds.fieldByName(QStringLiteral("REMESSA_LIQUIDO"))), QStringLiteral("6,6603"));
        // 0,125 × 50 / 100 = 0,0625 exactly: no rounding; 0,00125 × 50 / 100 is a half
        ds.fieldByName(QStringLiteral("PRECO")).setEditText(QStringLiteral("0,0005"));
        ds.fieldByName(QStringLiteral("DESCONTO")).setEditText(QStringLiteral("50"));
        ds.fieldByName(QStringLiteral("REMESSA")).setValue(10000);
        QCOMPARE(valor(ds.fieldByName(QStringLiteral("REMESSA_LIQUIDO"))), QStringLiteral("2,0000"));
        ds.cancel();
    }

    // The first row after start, and the required-field stop after keys and codes are given.
    void firstRow()
    {
        DataSet &ds = itens();
        ds.append();
        QCOMPARE(valores(ds, {"ITEM=1", "NOTA_ID=0", "NOTA_CODIGO=null", "FORNECEDOR_ID=0", "FORNECEDOR_CODIGO=null",
                              "GRUPO_ID=0", "DESCONTO=0,0000"}),
                 QStringList({"ITEM=1", "NOTA_ID=0", "NOTA_CODIGO=null", "FORNECEDOR_ID=0", "FORNECEDOR_CODIGO=null",
                              "GRUPO_ID=0", "DESCONTO=0,0000"}));
        QCOMPARE(ds.fieldByName(QStringLiteral("LANCAMENTO")).asDate(), QDate::currentDate());
        QCOMPARE(erroDe([&] { ds.post(); }), QStringLiteral("O campo 'Produto Nome' deve ter um valor"));
        QVERIFY(ds.fieldByName(QStringLiteral("ID")).asInteger() > 0);
        QVERIFY(ds.fieldByName(QStringLiteral("NOTA_ID")).asInteger() > 0);
        QCOMPARE(ds.fieldByName(QStringLiteral("EDICAO_CAPA")).asString(),
                 ds.fieldByName(QStringLiteral("EDICAO_CODIGOF")).asString());
        ds.cancel();
    }

    // One post writes the new invoice, product, edition and item; the trigger moves the
    // delivered copies; the next row continues the invoice and the registers.
    void newLineWritesEverything()
    {
        ScriptedMessages caixas;
        DataSet &ds = itens();
        novaLinha(9100, QStringLiteral("Produto Novo"), 12, QStringLiteral("977999999999900003"));
        ds.post();
        QCOMPARE(ds.changeCount(), 0);
        QVERIFY(caixas.shown.isEmpty());

        const QString notaId = ds.fieldByName(QStringLiteral("NOTA_ID")).asString();
        const QString produtoId = ds.fieldByName(QStringLiteral("PRODUTO_ID")).asString();
        const QString edicaoId = ds.fieldByName(QStringLiteral("EDICAO_ID")).asString();
        QCOMPARE(escalar("SELECT CODIGOF || '/' || FECHADA FROM NOTA WHERE ID = " + notaId).toString(),
                 QStringLiteral("9100/N"));
        QCOMPARE(escalar("SELECT NOME || '/' || CODIGO_BARRAS || '/' || FORNECEDOR_ID || '/' || PRECO || '/' || DESCONTO"
                         " FROM PRODUTO WHERE ID = " + produtoId).toString(),
                 QStringLiteral("Produto Novo/9779999999999/200/5.5000/30.0000"));
        QCOMPARE(escalar("SELECT CODIGO_BARRAS || '/' || EDICAO_CAPA || '/' || REMESSA || '/' || NOTA_ID || '/' || PRODUTO_ID"
                         " FROM EDICAO WHERE ID = " + edicaoId).toString(),
                 QStringLiteral("977999999999900003/00003/12/%1/%2").arg(notaId, produtoId));
        QCOMPARE(escalar("SELECT COUNT(*) FROM NOTA_ITEM WHERE NOTA_ID = " + notaId + " AND EDICAO_ID = " + edicaoId).toInt(), 1);

        // the next line of the same invoice finds its header; the product by its code
        ds.append();
        QCOMPARE(valores(ds, {"ITEM", "NOTA_ID", "FORNECEDOR_ID", "GRUPO_NOME"}),
                 QStringList({"ITEM=2", "NOTA_ID=" + notaId, "FORNECEDOR_ID=200", "GRUPO_NOME=Grupo Sete"}));
        ds.fieldByName(QStringLiteral("PRODUTO_CODIGO")).setEditText(
            escalar("SELECT CODIGO FROM PRODUTO WHERE ID = " + produtoId).toString());
        QCOMPARE(ds.fieldByName(QStringLiteral("PRODUTO_ID")).asString(), produtoId);
        ds.fieldByName(QStringLiteral("EDICAO_CAPA")).setValue(QStringLiteral("4"));
        ds.fieldByName(QStringLiteral("REMESSA")).setValue(5);
        ds.post();
        QCOMPARE(ds.changeCount(), 0);
        QCOMPARE(escalar("SELECT COUNT(*) FROM NOTA WHERE CODIGOF = 9100").toInt(), 1);
        QCOMPARE(escalar("SELECT COUNT(*) FROM EDICAO WHERE PRODUTO_ID = " + produtoId).toInt(), 2);

        // a saved item edited: only its quantity moves
        ds.edit();
        ds.fieldByName(QStringLiteral("REMESSA")).setValue(8);
        ds.post();
        QCOMPARE(escalar("SELECT REMESSA FROM EDICAO WHERE ID = " + ds.fieldByName(QStringLiteral("EDICAO_ID")).asString()).toInt(), 8);

        // a saved item looks no product up: its code is kept, its barcode and number stored
        ds.edit();
        ds.fieldByName(QStringLiteral("PRODUTO_CODIGO")).setEditText(QStringLiteral("50"));
        ds.fieldByName(QStringLiteral("CODIGO_BARRAS")).setEditText(QStringLiteral("9771234567003"));
        ds.fieldByName(QStringLiteral("PRODUTO_CODIGOF")).setEditText(QStringLiteral("77"));
        QCOMPARE(erroDe([&] { ds.fieldByName(QStringLiteral("PRODUTO_CODIGOF")).setEditText(QString()); }),
                 QStringLiteral("'' não é um valor inteiro válido"));
        QCOMPARE(valores(ds, {"PRODUTO_ID", "PRODUTO_NOME", "CODIGO_BARRAS", "PRODUTO_CODIGOF"}),
                 QStringList({"PRODUTO_ID=" + produtoId, "PRODUTO_NOME=Produto Novo", "CODIGO_BARRAS=9771234567003",
                              "PRODUTO_CODIGOF=77"}));
        ds.cancel();
    }

    // A refused write leaves its row pending; the next post sends both and fails again, with
    // nothing written. Corrected, one apply writes each row with its own values.
    void failedApplyKeepsEveryRowPending()
    {
        ScriptedMessages caixas;
        DataSet &ds = itens();
        const int produtosAntes = escalar("SELECT COUNT(*) FROM PRODUTO").toInt();

        novaLinha(9200, QStringLiteral("Produto A"), 1);
        ds.fieldByName(QStringLiteral("FORNECEDOR_ID")).setValue(9999);   // no such supplier
        QVERIFY_THROWS_EXCEPTION(Abort, ds.post());
        QCOMPARE(ds.changeCount(), 1);
        QCOMPARE(caixas.shown.size(), 1);
        QVERIFY(caixas.shown.first().text.startsWith(QStringLiteral("Registro referênciado não esta cadastrado.")));
        const QVariant idA = ds.fieldByName(QStringLiteral("ID")).value();

        novaLinha(9200, QStringLiteral("Produto B"), 2);
        QVERIFY_THROWS_EXCEPTION(Abort, ds.post());
        QCOMPARE(ds.changeCount(), 2);
        QCOMPARE(escalar("SELECT COUNT(*) FROM NOTA WHERE CODIGOF = 9200").toInt(), 0);
        QCOMPARE(escalar("SELECT COUNT(*) FROM PRODUTO").toInt(), produtosAntes);

        // the current row is B; A is corrected and the apply writes both
        QVERIFY(ds.locate(QStringLiteral("ID"), {idA}));
        ds.edit();
        ds.fieldByName(QStringLiteral("FORNECEDOR_ID")).setValue(200);
        ds.post();
        QCOMPARE(ds.changeCount(), 0);
        QCOMPARE(escalar("SELECT LIST(NOME || ':' || REMESSA, ',') FROM (SELECT P.NOME, E.REMESSA FROM EDICAO E"
                         " JOIN PRODUTO P ON P.ID = E.PRODUTO_ID WHERE P.NOME IN ('Produto A', 'Produto B')"
                         " ORDER BY P.NOME)").toString(),
                 QStringLiteral("Produto A:1,Produto B:2"));
    }

    // Another workstation stores the invoice code this one computed while this one writes:
    // the write waits for it, then takes the next code instead of failing.
    void codeTakenMeanwhileIsTakenAgain()
    {
        ScriptedMessages caixas;
        DataSet &ds = itens();
        const int codigo = escalar("SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM NOTA").toInt();

        novaLinha(9300, QStringLiteral("Produto Concorrente"), 1);
        postWhileAnotherWrites({{"INSERT INTO NOTA (CODIGO, CODIGOF) VALUES (:C, 9300)", codigo}});

        QCOMPARE(ds.changeCount(), 0);
        QVERIFY(caixas.shown.isEmpty());
        QCOMPARE(ds.fieldByName(QStringLiteral("NOTA_CODIGO")).asInteger(), codigo + 1);
        QCOMPARE(escalar("SELECT LIST(CODIGO, ',') FROM (SELECT CODIGO FROM NOTA WHERE CODIGOF = 9300 ORDER BY CODIGO)").toString(),
                 QStringLiteral("%1,%2").arg(codigo).arg(codigo + 1));
        // the next line of the invoice continues under its real code
        ds.append();
        QCOMPARE(ds.fieldByName(QStringLiteral("NOTA_CODIGO")).asInteger(), codigo + 1);
        ds.cancel();
    }

    // The invoice, product and edition codes taken meanwhile by another workstation: each is
    // stored under the next free code, and the own numbers and the cover number left to copy
    // them follow the code stored, so no two rows share an own number.
    void ownNumbersFollowTheCodeTakenAgain()
    {
        ScriptedMessages caixas;
        DataSet &ds = itens();
        const auto proximo = [this](const char *tabela) {
            return escalar(QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM %1").arg(QLatin1String(tabela))).toInt();
        };
        const int nota = proximo("NOTA"), produto = proximo("PRODUTO"), edicao = proximo("EDICAO");

        // a new invoice, product and edition, none with an own number or a cover number
        novaLinha(0, QStringLiteral("Produto Sem Numero"), 1);
        for (const char *numero : {"NOTA_ID", "NOTA_CODIGO", "NOTA_CODIGOF", "PRODUTO_CODIGOF", "EDICAO_CODIGOF", "EDICAO_CAPA"})
            ds.fieldByName(QLatin1String(numero)).clear();
        // the other workstation writes the same three codes
        postWhileAnotherWrites({{"INSERT INTO NOTA (CODIGO, CODIGOF) VALUES (:C, 9501)", nota},
                                {"INSERT INTO PRODUTO (CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, "
                                 "ASSUNTO_ID, GRUPO_ID) VALUES (:C, 9502, 'Outro', 200, 200, 200, 200, 200)",
                                 produto},
                                {"INSERT INTO EDICAO (CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA) VALUES (:C, 9503, 200, '9503')",
                                 edicao}});
        QVERIFY(caixas.shown.isEmpty());
        QCOMPARE(ds.changeCount(), 0);

        const QString id = ds.fieldByName(QStringLiteral("ID")).asString();
        QCOMPARE(escalar("SELECT N.CODIGO || '/' || N.CODIGOF || ' ' || P.CODIGO || '/' || P.CODIGOF || ' ' || E.CODIGO"
                         " || '/' || E.CODIGOF || '/' || E.EDICAO_CAPA FROM NOTA_ITEM I JOIN NOTA N ON N.ID = I.NOTA_ID"
                         " JOIN EDICAO E ON E.ID = I.EDICAO_ID JOIN PRODUTO P ON P.ID = E.PRODUTO_ID WHERE I.ID = " + id)
                     .toString(),
                 QStringLiteral("%1/%1 %2/%2 %3/%3/%3").arg(nota + 1).arg(produto + 1).arg(edicao + 1));
        QCOMPARE(valores(ds, {"NOTA_CODIGO", "NOTA_CODIGOF", "PRODUTO_CODIGOF", "EDICAO_CODIGOF", "EDICAO_CAPA"}),
                 (QStringList{QStringLiteral("NOTA_CODIGO=%1").arg(nota + 1), QStringLiteral("NOTA_CODIGOF=%1").arg(nota + 1),
                              QStringLiteral("PRODUTO_CODIGOF=%1").arg(produto + 1),
                              QStringLiteral("EDICAO_CODIGOF=%1").arg(edicao + 1),
                              QStringLiteral("EDICAO_CAPA=%1").arg(edicao + 1)}));

        // the next line of the invoice continues under its header's numbers as stored
        ds.append();
        QCOMPARE(valores(ds, {"NOTA_CODIGO", "NOTA_CODIGOF"}),
                 (QStringList{QStringLiteral("NOTA_CODIGO=%1").arg(nota + 1), QStringLiteral("NOTA_CODIGOF=%1").arg(nota + 1)}));
        ds.cancel();
    }
};

QTEST_GUILESS_MAIN(TestTdmANotaItem)
#include "tst_tdma_nota_item.moc"
