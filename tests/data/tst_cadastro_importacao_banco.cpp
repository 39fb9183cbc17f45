/*
 * Runs the register import end to end against a real test database. Each test opens a register of
 * the data module with its own SQL text, writes it to a file, stages the file into cdsImportar
 * with imp::preparar and then imp::ler, copies the staged rows into the register with imp::gravar,
 * and sends them to the server with Aplicar. initTestCase creates one TestDatabase and loads the
 * trade fixture into it for the whole run, while init and cleanup build and drop a connected TdmA
 * around each test. Rows a test writes stay in the shared database, so each test filters or counts
 * only the rows it is concerned with.
 */
#include "data/cadastro/exportacao.h"
#include "data/cadastro/importacao.h"
#include "data/dataset/dataerror.h"
#include "data/firebird/connection.h"
#include "data/tdma/tdma.h"
#include "schemafixture.h"
#include "scriptedmessages.h"
#include "testdatabase.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velto;
namespace imp = velto::importacao;
using velto::test::TestDatabase;

// Export and import through the data module's own registers on a real database: what goes
// into the file comes back, the database's own columns are never taken from it, and a
// refused apply leaves the database as it was.
class TestCadastroImportacaoBanco : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Rebuilt in init and dropped in cleanup, so no open dataset, pending change or staged row is
    // carried from one test into the next.
    std::unique_ptr<TdmA> m_dm;
    std::unique_ptr<velto::test::ScriptedMessages> m_caixas;
    // One directory for the whole run; reimportar names each file after its dataset, so a second
    // export of the same register overwrites the first file.
    QTemporaryDir m_dir;

    // Reads a single value straight from the main connection, bypassing the datasets: the first
    // column of the first row, or an invalid QVariant when the query returns no rows.
    QVariant escalar(const QString &sql)
    {
        const fb::QueryResult r = m_dm->sqlcPrincipal.query(sql);
        return r.rows.isEmpty() ? QVariant() : r.rows.first().first();
    }

    // The provider's SQL is replaced before each open, so one register can be reopened within a
    // test with another filter.
    void abrir(DataSet &cds, const QString &sql)
    {
        m_dm->provedor(cds).setSql(sql);
        m_dm->Abrir(cds);
    }

    // export as a file, read it into the staging set, append the rows to the register
    int reimportar(DataSet &cds)
    {
        // The same register always gives the same path, which is how the second reimportar call in
        // a test replaces the file of the first.
        const QString arquivo = m_dir.filePath(cds.name() + ".csv");
        exportarCadastro(cds, arquivo, FormatoCadastro::CadastroCsv);
        // preparar is called before ler on every read, with the register the file was exported
        // from.
        imp::preparar(cds, m_dm->cdsImportar);
        imp::ler(arquivo, cds, m_dm->cdsImportar);
        // The result is what the tests compare against: 0 when every line was read cleanly,
        // otherwise one per refused line.
        return imp::linhasComErro(m_dm->cdsImportar);
    }

private slots:
    void initTestCase()
    {
        // Created once for all tests; the fixture script runs a single time, so later tests see
        // what earlier ones wrote.
        m_db = std::make_unique<TestDatabase>();
        m_db->isql(tradeFixture());
        m_caixas = std::make_unique<velto::test::ScriptedMessages>();
    }

    // The database is released only after the run, once cleanup has already dropped the last data
    // module.
    void cleanupTestCase() { m_db.reset(); }

    void init()
    {
        // Each test gets a fresh data module, logged in with the test database's credentials and
        // connected before its body runs.
        m_dm = std::make_unique<TdmA>();
        m_db->fillLogin(*m_dm);
        m_dm->Conectar();
    }

    void cleanup() { m_dm.reset(); }

    void clientesVoltamIguaisComChavesCodigosESaldoNovos()
    {
        DataSet &cds = m_dm->cdsCliente;
        // ID 0 is expected to match no row, so the register opens with its fields and nothing in
        // it, ready for two appended clients.
        abrir(cds, "SELECT * FROM CLIENTE WHERE ID = 0");
        cds.append();
        // The semicolon inside NOME is what makes the first export unreadable below; the accents
        // check that the text survives the file as written.
        cds.fieldByName("NOME").setEditText("José Ação; Cia");
        cds.fieldByName("CIDADE").setEditText("São Paulo");
        cds.fieldByName("FONE1").setEditText("(11) 98765-4321");
        // Amounts are in ten-thousandths, so 12345678 is 1234.5678, all four decimals in use; the
        // second client gets the smallest nonzero amount, 0.0001.
        cds.fieldByName("LIMITE").setValue(QVariant::fromValue(Money::fromRaw(12345678)));
        // A leap day, checking that a date that exists only in some years goes through the file
        // intact.
        cds.fieldByName("NASCIMENTO").setValue(QDate(1980, 2, 29));
        cds.fieldByName("EMAIL").setEditText("jose@exemplo.com.br");
        cds.post();
        cds.append();
        cds.fieldByName("NOME").setEditText("Zé");
        cds.fieldByName("ATIVO").setEditText("N");
        cds.fieldByName("LIMITE").setValue(QVariant::fromValue(Money::fromRaw(1)));
        cds.post();
        m_dm->Aplicar(cds);
        // SALDO is changed in the database, outside the dataset, so the check further down can
        // tell whether the imported copy of this client starts at zero or carries the 50 over.
        m_db->isql("UPDATE CLIENTE SET SALDO = 50 WHERE NOME STARTING 'Z';\nCOMMIT;\n");
        // Reopening reads both rows back with the ID and CODIGO the database gave them.
        abrir(cds, "SELECT * FROM CLIENTE WHERE ID NOT IN (1, 100) ORDER BY ID");
        QCOMPARE(cds.recordCount(), 2);

        // a ";" inside a value shifts the columns: that line is shown, never half-read
        QCOMPARE(reimportar(cds), 1);
        m_dm->cdsImportar.first();
        // The register has 23 fields; the semicolon inside NOME splits one value in two, giving
        // 24, and the expected text is the importer's message word for word.
        QCOMPARE(m_dm->cdsImportar.fieldByName("ERRO").asString(), QString("A linha tem 24 campos; o cadastro tem 23"));
        cds.first();
        cds.edit();
        // A comma in place of the semicolon lets the second export read cleanly, and this edit is
        // applied before exporting again.
        cds.fieldByName("NOME").setEditText("José Ação, Cia");
        cds.post();
        m_dm->Aplicar(cds);

        QCOMPARE(reimportar(cds), 0);
        // gravar returns the number of rows it appended: one per staged line, two here.
        QCOMPARE(imp::gravar(m_dm->cdsImportar, cds), 2);
        m_dm->Aplicar(cds);
        // After Aplicar nothing is left pending, so all four clients are now in the database.
        QCOMPARE(cds.changeCount(), 0);

        // Four rows in ID order: the two originals first, then their two imported copies.
        const auto todos = m_dm->Pesquisar("SELECT * FROM CLIENTE WHERE ID NOT IN (1, 100) ORDER BY ID");
        QCOMPARE(todos->recordCount(), 4);
        QList<QVariantList> valores;
        QList<int> chaves;
        for (todos->first(); !todos->eof(); todos->next()) {
            QVariantList v;
            for (int i = 0; i < todos->fieldCount(); ++i) {
                const QString nome = todos->field(i).name();
                // These are the columns the database fills itself, so the copies are expected to
                // differ there and the comparison leaves them out.
                if (nome == "ID" || nome == "CODIGO" || nome == "SALDO")
                    continue;
                QVariant valor = todos->field(i).value();
                // an empty cell comes back as its type's fallback: an empty text, today, zero
                if (valores.size() < 2 && valor.isNull()) {
                    // Only rows 0 and 1, the originals, are changed here, so that rows 2 and 3,
                    // the copies, are compared with what the originals should become after a trip
                    // through the file.
                    switch (todos->field(i).type()) {
                    case FieldType::String:
                    case FieldType::FixedChar: valor = QString(""); break;
                    case FieldType::Date: valor = QDate::currentDate(); break;
                    case FieldType::Money: valor = QVariant::fromValue(Money()); break;
                    default: break;
                    }
                }
                v << valor;
            }
            valores << v;
            // Codes are gathered from all four rows; four distinct values show that each copy got
            // a new code rather than its original's.
            chaves << int(todos->fieldByName("CODIGO").asInteger());
            // Rows 2 and 3 are the copies: SALDO must be zero, even for the copy of the client
            // whose SALDO was set to 50.
            if (valores.size() > 2)
                QVERIFY(todos->fieldByName("SALDO").asMoney().isZero());
        }
        // Each copy is compared with its own original: row 2 with row 0, row 3 with row 1.
        QCOMPARE(valores[2], valores[0]);
        QCOMPARE(valores[3], valores[1]);
        QCOMPARE(QSet<int>(chaves.begin(), chaves.end()).size(), 4);
        todos->first();
        QCOMPARE(todos->fieldByName("NOME").asString(), QString("José Ação, Cia"));
        QCOMPARE(todos->fieldByName("LIMITE").asMoney(), Money::fromRaw(12345678));
        QCOMPARE(todos->fieldByName("NASCIMENTO").asDate(), QDate(1980, 2, 29));
        todos->next();
        // The original second client never had CIDADE or EMAIL set, so they are still null in the
        // database, while its copy holds the fallbacks.
        QVERIFY(todos->fieldByName("CIDADE").isNull());
        QVERIFY(todos->fieldByName("EMAIL").isNull());
    }

    void edicaoImportadaComecaComQuantidadesZero()
    {
        // The product and edition are changed in the database first, so the exported line carries
        // REMESSA 5 and VENDA 2 for the import to deal with.
        m_db->isql("UPDATE PRODUTO SET CODIGOF = 77 WHERE ID = 100;\n"
                   "UPDATE EDICAO SET REMESSA = 5, VENDA = 2 WHERE ID = 100;\nCOMMIT;\n");
        DataSet &cds = m_dm->cdsEdicao;
        // The WHERE clause is appended to selecao with no separator, so the base query text must
        // end where a WHERE can follow.
        abrir(cds, m_dm->sqldsEdicao.selecao + "WHERE E.ID = 100");
        QCOMPARE(reimportar(cds), 0);
        m_dm->cdsImportar.first();
        QCOMPARE(m_dm->cdsImportar.fieldByName("REMESSA").asInteger(), 5);   // shown, not taken
        QCOMPARE(imp::gravar(m_dm->cdsImportar, cds), 1);
        // The register was opened on one edition, so the last row is the appended copy and the
        // first is the original read from the database.
        cds.last();
        QCOMPARE(cds.fieldByName("REMESSA").asInteger(), 0);
        QCOMPARE(cds.fieldByName("VENDA").asInteger(), 0);
        // The copy's TIPO_RECOLHIMENTO and EDICAO_CAPA are checked before the apply; the count
        // query below then checks the EDICAO_CAPA value reached the database.
        QCOMPARE(cds.fieldByName("TIPO_RECOLHIMENTO").value().toString(), QString("T"));
        QCOMPARE(cds.fieldByName("EDICAO_CAPA").asString(), QString("1"));
        m_dm->Aplicar(cds);
        // One row matches: the original edition has REMESSA 5, so the row with REMESSA 0 can only
        // be the imported copy.
        QCOMPARE(escalar("SELECT COUNT(*) FROM EDICAO WHERE PRODUTO_ID = 100 AND REMESSA = 0 AND EDICAO_CAPA = '1'").toInt(), 1);
    }

    // The server refuses one row: nothing of the import is written, everything stays pending.
    void aplicarRecusadoNaoMudaOBanco()
    {
        DataSet &cds = m_dm->cdsProduto;
        abrir(cds, m_dm->sqldsProduto.selecao + "WHERE P.ID = 100");
        const QString arquivo = m_dir.filePath("produto.csv");
        // linhasCadastro gives the register's lines as text; repeating the last one makes the file
        // hold two copies of the single product row.
        QStringList linhas = linhasCadastro(cds, ';');
        linhas << linhas.last();
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is written by hand, lines joined with CRLF and encoded as Latin-1, so the test
        // controls its bytes instead of going through exportarCadastro.
        f.write(linhas.join("\r\n").toLatin1());
        f.close();

        imp::preparar(cds, m_dm->cdsImportar);
        imp::ler(arquivo, cds, m_dm->cdsImportar);
        // the user corrects a value in the preview, wrongly
        m_dm->cdsImportar.last();
        m_dm->cdsImportar.edit();
        // The test expects no supplier with ID 999, so applying this row breaks a reference and
        // the server refuses it.
        m_dm->cdsImportar.fieldByName("FORNECEDOR_ID").setValue(999);
        m_dm->cdsImportar.post();
        // Both staged rows are appended to the register: the valid copy and the one with the bad
        // supplier.
        QCOMPARE(imp::gravar(m_dm->cdsImportar, cds), 2);

        const int antes = escalar("SELECT COUNT(*) FROM PRODUTO").toInt();
        QString mensagem;
        // A DataError from Aplicar is expected; its message is captured so the check below can
        // name it if it differs.
        try {
            m_dm->Aplicar(cds);
        } catch (const DataError &e) {
            mensagem = e.message();
        }
        QVERIFY2(mensagem.startsWith("Registro referênciado não esta cadastrado"), qPrintable(mensagem));
        // The product count is unchanged, so the valid first row was not written either.
        QCOMPARE(escalar("SELECT COUNT(*) FROM PRODUTO").toInt(), antes);
        // Both appended rows are still pending in the register after the refusal.
        QCOMPARE(cds.changeCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestCadastroImportacaoBanco)
#include "tst_cadastro_importacao_banco.moc"
