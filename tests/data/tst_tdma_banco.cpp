/*
 * Runs the TdmA data module against a live database loaded with the trade fixture. It checks
 * design queries against the schema, Pesquisar and Contar, saved searches, ForEach, generator
 * keys, refusals turned into Portuguese, joined queries, checks on hand-corrected kept columns,
 * the working sets and server users. The database is built once per suite. init builds a fresh
 * TdmA for each case, sends its wait-cursor calls into m_cursores, connects it, and creates a
 * ScriptedMessages whose shown list records the message boxes. Cases that change fixture rows call
 * resetTradeFixture at the end. erroDe turns a thrown Error into its message, so failures can be
 * compared as text.
 */
#include "data/dataset/dataerror.h"
#include "data/firebird/connection.h"
#include "data/firebird/error.h"
#include "data/firebird/generators.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/firebird/unitofwork.h"
#include "data/tdma/tdma.h"
#include "schemafixture.h"
#include "scriptedmessages.h"
#include "testdatabase.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace velto;
using velto::test::TestDatabase;

namespace {

// Returns the message of an Error thrown by f, or the fixed text "(no error)" when f returns
// normally. Exceptions of other types are not caught here and reach the test framework.
QString erroDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Error &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

} // namespace

// The data module against a real database with the program's schema.
class TestTdmABanco : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    // Rebuilt in init and destroyed in cleanup, so no dataset, provider SQL or parameter carries
    // over between cases.
    std::unique_ptr<TdmA> m_dm;
    // Reset in cleanup together with the module. contar reads its shown list to check caption,
    // icon, buttons and text.
    std::unique_ptr<velto::test::ScriptedMessages> m_caixas;
    QList<bool> m_cursores;   // the wait cursor shown and hidden, in order

    // Runs sql on the module's own connection and returns the first column of the first row. An
    // empty result gives an invalid QVariant.
    QVariant escalar(const QString &sql)
    {
        const fb::QueryResult r = m_dm->sqlcPrincipal.query(sql);
        return r.rows.isEmpty() ? QVariant() : r.rows.first().first();
    }

    // The eighteen design tables compared column by column with the schema.
    QList<const dm::Tabela *> tabelas() const
    {
        return {&m_dm->sqldsPermissao, &m_dm->sqldsPesquisa, &m_dm->sqldsAssunto, &m_dm->sqldsAutor,
                &m_dm->sqldsEditora, &m_dm->sqldsGrupo, &m_dm->sqldsHistorico, &m_dm->sqldsFornecedor,
                &m_dm->sqldsCliente, &m_dm->sqldsVendedor, &m_dm->sqldsProduto, &m_dm->sqldsEdicao,
                &m_dm->sqldsNota, &m_dm->sqldsCE, &m_dm->sqldsNotaItem, &m_dm->sqldsCEItem,
                &m_dm->sqldsMovimento, &m_dm->sqldsEncomenda};
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        m_db->isql(tradeFixture());
    }

    void cleanupTestCase() { m_db.reset(); }

    // The cursor callback is set before Conectar, and m_cursores is cleared after it, so each case
    // sees only the show and hide calls it causes itself.
    void init()
    {
        m_dm = std::make_unique<TdmA>();
        m_db->fillLogin(*m_dm);
        m_dm->cursorEspera = [this](bool ativo) { m_cursores << ativo; };
        m_dm->Conectar();
        m_caixas = std::make_unique<velto::test::ScriptedMessages>();
        m_cursores.clear();
    }

    void cleanup()
    {
        m_dm.reset();
        m_caixas.reset();
    }

    // Each design query runs against the schema, and every field has the type and size of
    // the column it reads.
    void designQueriesAgreeWithTheSchema()
    {
        for (const dm::Tabela *t : tabelas()) {
            // columns() reports each result column of the design SQL with its type, size, scale
            // and source relation, keyed here by alias.
            fb::Statement st(m_dm->sqlcPrincipal, t->sql());
            QHash<QString, fb::Column> colunas;
            for (const fb::Column &c : st.columns())
                colunas.insert(c.alias, c);
            for (const dm::Campo &c : t->campos) {
                const QString onde = t->nome + QLatin1Char('.') + c.def.name;
                // A calculated field must not be a column of the query at all.
                if (c.def.kind == FieldKind::Calculated) {
                    QVERIFY2(!colunas.contains(c.def.name), qPrintable(onde));
                    continue;
                }
                QVERIFY2(colunas.contains(c.def.name), qPrintable(onde));
                const fb::Column &col = colunas[c.def.name];
                // The mappings are String to VarChar and FixedChar to Char, each with the field's
                // size. Integer maps to Integer, Money to Numeric with scale 4, Date to Date and
                // Time to Time. Any other field type fails the case.
                switch (c.def.type) {
                case FieldType::String:
                    QVERIFY2(col.type == fb::ColumnType::VarChar, qPrintable(onde));
                    QCOMPARE(col.size, c.def.size);
                    break;
                case FieldType::FixedChar:
                    QVERIFY2(col.type == fb::ColumnType::Char, qPrintable(onde));
                    QCOMPARE(col.size, c.def.size);
                    break;
                case FieldType::Integer:
                    QVERIFY2(col.type == fb::ColumnType::Integer, qPrintable(onde));
                    break;
                case FieldType::Money:
                    QVERIFY2(col.type == fb::ColumnType::Numeric && col.scale == 4, qPrintable(onde));
                    break;
                case FieldType::Date:
                    QVERIFY2(col.type == fb::ColumnType::Date, qPrintable(onde));
                    break;
                case FieldType::Time:
                    QVERIFY2(col.type == fb::ColumnType::Time, qPrintable(onde));
                    break;
                default:
                    QFAIL(qPrintable(onde + QStringLiteral(": unexpected type")));
                }
                // a column the table itself holds is written back; a joined one never
                const bool propria = col.relation == t->nome;
                QVERIFY2(propria == (c.def.kind == FieldKind::Data), qPrintable(onde));
            }
            // and no column of the table is left without its field
            for (const QString &coluna : colunas.keys()) {
                // Every query column must also be declared as a field, so a column added to a
                // design SQL without its field is caught.
                const bool temCampo = std::any_of(t->campos.cbegin(), t->campos.cend(),
                                                  [&](const dm::Campo &c) { return c.def.name == coluna; });
                QVERIFY2(temCampo, qPrintable(t->nome + QLatin1Char('.') + coluna));
            }
        }
        // and the datasets open on them
        for (DataSet *cds : {&m_dm->cdsNota, &m_dm->cdsEdicao, &m_dm->cdsNotaItem, &m_dm->cdsCEItem,
                             &m_dm->cdsMovimento, &m_dm->cdsEncomenda, &m_dm->cdsProduto, &m_dm->cdsCliente}) {
            m_dm->Abrir(*cds);
            QVERIFY(cds->isActive());
            QCOMPARE(cds->recordCount(), 0);
        }
    }

    void pesquisar()
    {
        // Values bind to :ID. With ID <= 3 the rows are Dinheiro, Cheque and Visa, so the last row
        // is Visa.
        auto tres = m_dm->Pesquisar(QStringLiteral("SELECT ID, NOME FROM HISTORICO WHERE ID <= :ID ORDER BY ID"), {3});
        QCOMPARE(tres->recordCount(), 3);
        tres->last();
        QCOMPARE(tres->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Visa"));

        // a name used twice is one value
        auto dois = m_dm->Pesquisar(
            QStringLiteral("SELECT ID FROM HISTORICO WHERE ID = :ID OR CODIGO = :ID OR NOME = :NOME ORDER BY ID"),
            {2, QStringLiteral("Visa")});
        QCOMPARE(dois->recordCount(), 2);
        QCOMPARE(dois->fieldByName(QStringLiteral("ID")).asInteger(), 2);

        // An empty result still gives an open dataset with both fields.
        auto vazio = m_dm->Pesquisar(QStringLiteral("SELECT ID, NOME FROM HISTORICO WHERE ID < 0"));
        QVERIFY(vazio->isActive());
        QVERIFY(vazio->isEmpty());
        QCOMPARE(vazio->fieldCount(), 2);

        // The query's NEXT VALUE must be one above the current value read just before, so
        // Pesquisar runs the select exactly once.
        const qint64 antes = fb::currentValue(m_dm->sqlcPrincipal, QStringLiteral("SEQ_GRUPO"));
        auto gerador = m_dm->Pesquisar(QStringLiteral("SELECT NEXT VALUE FOR SEQ_GRUPO FROM RDB$DATABASE"));
        QCOMPARE(gerador->field(0).asInteger(), antes + 1);

        // Two values for one distinct parameter name are refused with this exact text.
        QCOMPARE(erroDe([&] { m_dm->Pesquisar(QStringLiteral("SELECT ID FROM HISTORICO WHERE ID = :ID"), {1, 2}); }),
                 QStringLiteral("O comando tem 1 parâmetros e recebeu 2 valores."));
        // An unknown column's server error reaches the caller with the column name in it.
        QVERIFY(erroDe([&] { m_dm->Pesquisar(QStringLiteral("SELECT NADA FROM HISTORICO")); }).contains(QLatin1String("NADA")));
    }

    void contar()
    {
        // The GROUP BY ... HAVING query returns no rows, since IDs are unique, and that count is
        // shown as 0. The first query counts the eight seeds.
        m_dm->Contar(QStringLiteral("SELECT COUNT(*) FROM HISTORICO WHERE ID <= 8"));
        m_dm->Contar(QStringLiteral("SELECT COUNT(*) FROM HISTORICO GROUP BY ID HAVING COUNT(*) > 1"));
        QCOMPARE(m_caixas->shown.size(), 2);
        for (const auto &caixa : std::as_const(m_caixas->shown)) {
            QCOMPARE(caixa.caption, QStringLiteral("Total Registro"));
            QCOMPARE(caixa.icon, Messages::Icon::Information);
            QCOMPARE(caixa.buttons, Messages::Buttons(Messages::Ok));
        }
        QCOMPARE(m_caixas->shown[0].text, QStringLiteral("8"));
        QCOMPARE(m_caixas->shown[1].text, QStringLiteral("0"));
    }

    void pesquisaListsTheSavedSearchesOfAWindow()
    {
        // Three saved searches, two of them for window Assunto. Pesquisa must replace the old
        // 'antiga' entry with only Assunto's rows, sorted by name (Alfa 502 before Zeta 501), and
        // show and hide the cursor once.
        m_dm->sqlcPrincipal.execute(QStringLiteral(
            "INSERT INTO PESQUISA (ID, NOME, JANELA, SQL) VALUES (501, 'Zeta', 'Assunto', 'WHERE 1 = 1')"));
        m_dm->sqlcPrincipal.execute(QStringLiteral(
            "INSERT INTO PESQUISA (ID, NOME, JANELA, SQL) VALUES (502, 'Alfa', 'Assunto', 'WHERE 1 = 1')"));
        m_dm->sqlcPrincipal.execute(QStringLiteral(
            "INSERT INTO PESQUISA (ID, NOME, JANELA, SQL) VALUES (503, 'Beta', 'Grupo', 'WHERE 1 = 1')"));
        QList<PesquisaSalva> lista{{QStringLiteral("antiga"), 1}};
        m_dm->Pesquisa(QStringLiteral("Assunto"), lista);
        QCOMPARE(lista.size(), 2);
        QCOMPARE(lista[0].nome, QStringLiteral("Alfa"));
        QCOMPARE(lista[0].id, 502);
        QCOMPARE(lista[1].nome, QStringLiteral("Zeta"));
        QCOMPARE(lista[1].id, 501);
        QCOMPARE(m_cursores, (QList<bool>{true, false}));

        // once a window's last search is deleted, its list offers none
        m_dm->sqlcPrincipal.execute(QStringLiteral("DELETE FROM PESQUISA WHERE ID > 500"));
        m_dm->Pesquisa(QStringLiteral("Assunto"), lista);
        QVERIFY(lista.isEmpty());
        // Two entries are put in so it can be seen that a failed call leaves the list untouched.
        lista = {{QStringLiteral("antiga"), 1}, {QStringLiteral("outra"), 2}};

        // a failure still takes the wait cursor away
        m_cursores.clear();
        // After detaching with a wrong password set, the next call must attach again and fail. The
        // cursor must still go true then false, and the two-entry list must stay as it was.
        m_dm->sqlcPrincipal.detach();
        fb::ConnectionParams errado = m_dm->parametrosConexao();
        errado.password += QStringLiteral("x");
        m_dm->sqlcPrincipal.setParams(errado);
        QVERIFY(erroDe([&] { m_dm->Pesquisa(QStringLiteral("Assunto"), lista); }) != QLatin1String("(no error)"));
        QCOMPARE(m_cursores, (QList<bool>{true, false}));
        QCOMPARE(lista.size(), 2);
    }

    void forEachRunsInNaturalOrderAndRestores()
    {
        // In ID order the rows are 601 Cadernos, 602 Álbuns, 603 Brinquedos. In NOME order they
        // are 602, 603, 601. The walk is thus distinguishable from the index in use.
        m_dm->sqlcPrincipal.execute(QStringLiteral("INSERT INTO GRUPO (ID, NOME) VALUES (601, 'Cadernos')"));
        m_dm->sqlcPrincipal.execute(QStringLiteral("INSERT INTO GRUPO (ID, NOME) VALUES (602, 'Álbuns')"));
        m_dm->sqlcPrincipal.execute(QStringLiteral("INSERT INTO GRUPO (ID, NOME) VALUES (603, 'Brinquedos')"));
        DataSet &cds = m_dm->cdsGrupo;
        m_dm->dspGrupo.setSql(QStringLiteral("SELECT * FROM GRUPO WHERE ID > 600 ORDER BY ID"));
        m_dm->Abrir(cds);
        cds.setIndexFieldNames(QStringLiteral("NOME"));
        QVERIFY(cds.locate(QStringLiteral("ID"), {603}));

        QList<qint64> vistos;
        // With the NOME index on and the current row at 603, ForEach still visits 601, 602, 603.
        // It then restores the NOME index, the current row 603, enabled controls and one cursor
        // show and hide.
        m_dm->ForEach(cds, [&] { vistos << cds.fieldByName(QStringLiteral("ID")).asInteger(); });
        QCOMPARE(vistos, (QList<qint64>{601, 602, 603}));
        QCOMPARE(cds.indexFieldNames(), QStringLiteral("NOME"));
        QCOMPARE(cds.fieldByName(QStringLiteral("ID")).asInteger(), 603);
        QVERIFY(!cds.controlsDisabled());
        QCOMPARE(m_cursores, (QList<bool>{true, false}));

        // a failing step: the failure reaches the caller on the row that failed, with the
        // order, the views and the cursor given back
        vistos.clear();
        m_cursores.clear();
        // Throwing on the second row stops the walk. The exception passes out unchanged, and the
        // current row stays at 602, the row that failed.
        const QString erro = erroDe([&] {
            m_dm->ForEach(cds, [&] {
                vistos << cds.fieldByName(QStringLiteral("ID")).asInteger();
                if (vistos.size() == 2)
                    throw DataError(QStringLiteral("falhou"));
            });
        });
        QCOMPARE(erro, QStringLiteral("falhou"));
        QCOMPARE(vistos, (QList<qint64>{601, 602}));
        QCOMPARE(cds.indexFieldNames(), QStringLiteral("NOME"));
        QCOMPARE(cds.fieldByName(QStringLiteral("ID")).asInteger(), 602);
        QVERIFY(!cds.controlsDisabled());
        QCOMPARE(m_cursores, (QList<bool>{true, false}));

        // a row that cannot be posted: its edit is given up while the failure goes on, and
        // putting the order back does not post it again (which would end the program)
        vistos.clear();
        // The first row visited, 601, gets an empty NOME, which its required field refuses on
        // post. The walk stops there, the edit is cancelled back to Browse with no pending change
        // and NOME still Cadernos.
        const QString recusado = erroDe([&] {
            m_dm->ForEach(cds, [&] {
                vistos << cds.fieldByName(QStringLiteral("ID")).asInteger();
                cds.edit();
                cds.fieldByName(QStringLiteral("NOME")).setValue(QString());
                cds.post();
            });
        });
        QVERIFY2(recusado.contains(QStringLiteral("deve ter um valor")), qPrintable(recusado));
        QCOMPARE(vistos, (QList<qint64>{601}));
        QCOMPARE(cds.state(), DataSetState::Browse);
        QCOMPARE(cds.changeCount(), 0);
        QCOMPARE(cds.indexFieldNames(), QStringLiteral("NOME"));
        QVERIFY(cds.locate(QStringLiteral("ID"), {601}));
        QCOMPARE(cds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Cadernos"));
        QVERIFY(!cds.controlsDisabled());

        // nothing to walk
        m_dm->dspGrupo.setSql(QStringLiteral("SELECT * FROM GRUPO WHERE ID < 0"));
        // A query with no rows: the step must never be called, and the index name set earlier
        // stays.
        m_dm->Abrir(cds);
        bool chamou = false;
        m_dm->ForEach(cds, [&] { chamou = true; });
        QVERIFY(!chamou);
        QVERIFY(cds.isEmpty());
        QCOMPARE(cds.indexFieldNames(), QStringLiteral("NOME"));
    }

    void conexaoAtivaCountsUserAttachments()
    {
        // At least the module's own attachment is counted. A second Connection opened by the test
        // must raise the count by exactly one while it is alive.
        const int antes = m_dm->ConexaoAtiva();
        QVERIFY(antes >= 1);
        fb::Connection outra(m_db->params());
        outra.attach();
        QCOMPARE(m_dm->ConexaoAtiva(), antes + 1);
    }

    // A new row takes its key from the table's generator on post; the database fills CODIGO.
    void newKeysComeFromTheGenerator()
    {
        DataSet &cds = m_dm->cdsAssunto;
        m_dm->Abrir(cds);
        // The generator's current value is read before append, so the ID drawn on post is expected
        // to be that value plus one.
        const qint64 antes = fb::currentValue(m_dm->sqlcPrincipal, QStringLiteral("SEQ_ASSUNTO"));
        cds.append();
        cds.fieldByName(QStringLiteral("NOME")).setEditText(QStringLiteral("Quadrinhos"));
        cds.post();
        QCOMPARE(cds.fieldByName(QStringLiteral("ID")).asInteger(), antes + 1);
        QVERIFY(cds.fieldByName(QStringLiteral("CODIGO")).isNull());
        // Aplicar writes the row and brings the database-filled CODIGO back into the dataset,
        // leaving no pending change.
        m_dm->Aplicar(cds);
        QCOMPARE(cds.changeCount(), 0);
        QVERIFY(cds.fieldByName(QStringLiteral("CODIGO")).asInteger() > 0);
        QCOMPARE(escalar(QStringLiteral("SELECT NOME FROM ASSUNTO WHERE ID = %1").arg(antes + 1)).toString(),
                 QStringLiteral("Quadrinhos"));

        // an edited row keeps its key
        cds.edit();
        cds.fieldByName(QStringLiteral("NOME")).setEditText(QStringLiteral("HQ"));
        cds.post();
        QCOMPARE(cds.fieldByName(QStringLiteral("ID")).asInteger(), antes + 1);
        m_dm->Aplicar(cds);
    }

    void requiredFieldLeftEmptyKeepsTheRowInInsert()
    {
        DataSet &cds = m_dm->cdsHistorico;
        m_dm->Abrir(cds);
        cds.append();
        QCOMPARE(erroDe([&] { cds.post(); }), QStringLiteral("O campo 'Nome' deve ter um valor"));
        QCOMPARE(cds.state(), DataSetState::Insert);
        const qint64 primeiro = cds.fieldByName(QStringLiteral("ID")).asInteger();
        cds.fieldByName(QStringLiteral("NOME")).setEditText(QStringLiteral("Troca"));
        cds.post();
        QCOMPARE(cds.state(), DataSetState::Browse);
        QVERIFY(cds.fieldByName(QStringLiteral("ID")).asInteger() > primeiro);   // a new value on each try
        // The row posted in the second try is never applied. cancelUpdates drops it so nothing
        // reaches the table.
        cds.cancelUpdates();
    }

    void refusedRowsGiveThePortugueseMessageWithTheServers_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("restricao");
        // Each expected message starts with the Portuguese text and two newlines, followed by the
        // server's own text, which holds the constraint name.
        QTest::newRow("duplicate code") << "codigo" << "Registro com este código já existe.\n\n" << "UK_ASSUNTO_CODIGO";
        QTest::newRow("referenced delete") << "referenciado" << "Existe outra tabela fazendo referência a este registro.\n\n"
                                           << "FK_PRODUTO_FORNECEDOR";
        QTest::newRow("missing reference") << "referencia" << "Registro referênciado não esta cadastrado.\n\n"
                                           << "FK_PRODUTO_FORNECEDOR";
        QTest::newRow("customer with movements") << "cliente" << "Existe outra tabela fazendo referência a este registro.\n\n"
                                                 << "FK_MOVIMENTO_CLIENTE";
    }

    // Each case leaves one pending change that Aplicar refuses. The cases are a duplicate CODIGO 1
    // in ASSUNTO, the delete of supplier 100 used by products, a product pointing at missing
    // supplier 9999, and the delete of customer 100 after a movement is made to point at it.
    void refusedRowsGiveThePortugueseMessageWithTheServers()
    {
        QFETCH(QString, caso);
        QFETCH(QString, inicio);
        QFETCH(QString, restricao);
        DataSet *cds = nullptr;
        if (caso == QLatin1String("codigo")) {
            cds = &m_dm->cdsAssunto;
            m_dm->Abrir(*cds);
            cds->append();
            cds->fieldByName(QStringLiteral("CODIGO")).setValue(1);   // the seed's subject 1
            cds->fieldByName(QStringLiteral("NOME")).setEditText(QStringLiteral("Repetido"));
            cds->post();
        } else if (caso == QLatin1String("referenciado")) {
            cds = &m_dm->cdsFornecedor;
            m_dm->dspFornecedor.setSql(QStringLiteral("SELECT * FROM FORNECEDOR WHERE ID = 100"));
            m_dm->Abrir(*cds);
            cds->deleteRecord();
        } else if (caso == QLatin1String("referencia")) {
            cds = &m_dm->cdsProduto;
            m_dm->Abrir(*cds);
            cds->append();
            cds->fieldByName(QStringLiteral("NOME")).setEditText(QStringLiteral("Sem fornecedor"));
            cds->fieldByName(QStringLiteral("FORNECEDOR_ID")).setValue(9999);
            for (const QString &id : {QStringLiteral("EDITORA_ID"), QStringLiteral("AUTOR_ID"),
                                      QStringLiteral("ASSUNTO_ID"), QStringLiteral("GRUPO_ID")})
                cds->fieldByName(id).setValue(1);
            cds->post();
        } else {
            // The movement is written directly on the connection, outside the dataset, so only the
            // customer delete is pending.
            m_dm->sqlcPrincipal.execute(QStringLiteral(
                "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, HISTORICO_ID, VALOR) VALUES (1, 100, 1, 5)"));
            cds = &m_dm->cdsCliente;
            m_dm->dspCliente.setSql(QStringLiteral("SELECT * FROM CLIENTE WHERE ID = 100"));
            m_dm->Abrir(*cds);
            cds->deleteRecord();
        }
        const QString erro = erroDe([&] { m_dm->Aplicar(*cds); });
        QVERIFY2(erro.startsWith(inicio), qPrintable(erro));
        QVERIFY2(erro.contains(restricao), qPrintable(erro));
        QVERIFY(erro.size() > inicio.size() + restricao.size());   // the server's whole text follows
        QCOMPARE(cds->changeCount(), 1);                          // still pending
        cds->cancelUpdates();
        // The fixture is reset after every case, including the one that inserted a movement for
        // customer 100.
        m_db->isql(resetTradeFixture());
    }

    // Editions and movements missing their optional links are still listed; the items read
    // their edition, product and registers.
    void joinedQueries()
    {
        // The movement has no customer and no edition, and the invoice item delivers 12 of edition
        // 100. The item for the return call points at edition 101.
        m_dm->sqlcPrincipal.execute(QStringLiteral(
            "INSERT INTO MOVIMENTO (ID, VENDEDOR_ID, HISTORICO_ID, VALOR) VALUES (700, 1, 1, 5)"));
        m_dm->sqlcPrincipal.execute(QStringLiteral(
            "INSERT INTO NOTA_ITEM (ID, NOTA_ID, EDICAO_ID, REMESSA) VALUES (700, 100, 100, 12)"));
        m_dm->sqlcPrincipal.execute(QStringLiteral(
            "INSERT INTO CE_ITEM (ID, CE_ID, EDICAO_ID, REMESSA, ENCALHE, VENDA) VALUES (700, 100, 101, 0, 0, 0)"));

        m_dm->dspEdicao.setSql(m_dm->sqldsEdicao.selecao + QStringLiteral("WHERE E.ID = 100"));
        m_dm->Abrir(m_dm->cdsEdicao);
        // After the item is inserted the edition reads REMESSA 12, ESTOQUE 12 and REMESSA_BRUTO
        // 120 units. It has no return call, so CE_CODIGO is null while the row is still listed.
        QCOMPARE(m_dm->cdsEdicao.recordCount(), 1);
        QVERIFY(m_dm->cdsEdicao.fieldByName(QStringLiteral("CE_CODIGO")).isNull());
        QCOMPARE(m_dm->cdsEdicao.fieldByName(QStringLiteral("PRODUTO_NOME")).asString(), QStringLiteral("Revista"));
        QCOMPARE(m_dm->cdsEdicao.fieldByName(QStringLiteral("REMESSA")).asInteger(), 12);
        QCOMPARE(m_dm->cdsEdicao.fieldByName(QStringLiteral("ESTOQUE")).asInteger(), 12);
        QCOMPARE(m_dm->cdsEdicao.fieldByName(QStringLiteral("REMESSA_BRUTO")).asMoney(), Money::fromUnits(120));

        m_dm->dspMovimento.setSql(m_dm->sqldsMovimento.selecao + QStringLiteral("WHERE M.ID = 700"));
        m_dm->Abrir(m_dm->cdsMovimento);
        QCOMPARE(m_dm->cdsMovimento.recordCount(), 1);
        // Customer and product names are null for a movement without those links, yet the row is
        // listed and its seller name and TOTAL are read.
        QVERIFY(m_dm->cdsMovimento.fieldByName(QStringLiteral("CLIENTE_NOME")).isNull());
        QVERIFY(m_dm->cdsMovimento.fieldByName(QStringLiteral("PRODUTO_NOME")).isNull());
        QCOMPARE(m_dm->cdsMovimento.fieldByName(QStringLiteral("VENDEDOR_NOME")).asString(), QStringLiteral("SYSDBA"));
        QCOMPARE(m_dm->cdsMovimento.fieldByName(QStringLiteral("TOTAL")).asMoney(), Money::fromUnits(5));

        m_dm->dspNotaItem.setSql(m_dm->sqldsNotaItem.selecao + QStringLiteral("WHERE I.ID = 700"));
        m_dm->Abrir(m_dm->cdsNotaItem);
        QCOMPARE(m_dm->cdsNotaItem.fieldByName(QStringLiteral("FORNECEDOR_NOME")).asString(), QStringLiteral("Distribuidora"));
        QCOMPARE(m_dm->cdsNotaItem.fieldByName(QStringLiteral("EDICAO_CAPA")).asString(), QStringLiteral("1"));
        QCOMPARE(m_dm->cdsNotaItem.fieldByName(QStringLiteral("REMESSA_BRUTO")).asMoney(), Money::fromUnits(120));

        m_dm->dspCEItem.setSql(m_dm->sqldsCEItem.selecao + QStringLiteral("WHERE I.ID = 700"));
        m_dm->Abrir(m_dm->cdsCEItem);
        QCOMPARE(m_dm->cdsCEItem.fieldByName(QStringLiteral("EDICAO_CAPA")).asString(), QStringLiteral("2"));
        QCOMPARE(m_dm->cdsCEItem.fieldByName(QStringLiteral("GRUPO_CODIGO")).asInteger(), 1);

        // The datasets close before their rows are deleted, and the fixture is reset so later
        // cases start from its values.
        m_dm->cdsEdicao.close();
        m_dm->cdsMovimento.close();
        m_dm->cdsNotaItem.close();
        m_dm->cdsCEItem.close();
        m_dm->sqlcPrincipal.execute(QStringLiteral("DELETE FROM CE_ITEM WHERE ID = 700"));
        m_dm->sqlcPrincipal.execute(QStringLiteral("DELETE FROM NOTA_ITEM WHERE ID = 700"));
        m_dm->sqlcPrincipal.execute(QStringLiteral("DELETE FROM MOVIMENTO WHERE ID = 700"));
        m_db->isql(resetTradeFixture());
    }

    // SYSDBA's hand correction of an edition's quantity or a customer's balance, made over a
    // value another workstation's items or movements changed since it was read: refused in
    // Portuguese, nothing written, the row showing the stored value; typed again over that
    // value, it is written. A change of another column at the same moment goes by key.
    void keptColumnsCorrectedOnlyOverTheValueRead_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("label");
        // Each statement below, committed by the other attachment, changes the kept column of row
        // 100 while the module holds its earlier read.
        QTest::addColumn<QString>("other");    // what the other workstation stores meanwhile
        QTest::addColumn<QString>("plain");    // a column of the same row written by key
        QTest::newRow("delivered") << "EDICAO" << "REMESSA" << "Remessa"
                                   << "INSERT INTO NOTA_ITEM (NOTA_ID, EDICAO_ID, REMESSA) VALUES (100, 100, 12)"
                                   << "OBSERVACAO";
        QTest::newRow("returned") << "EDICAO" << "ENCALHE" << "Encalhe"
                                  << "INSERT INTO CE_ITEM (CE_ID, EDICAO_ID, REMESSA, ENCALHE, VENDA) VALUES (100, 100, 0, 3, 0)"
                                  << "OBSERVACAO";
        QTest::newRow("sold") << "EDICAO" << "VENDA" << "Venda"
                              << "INSERT INTO MOVIMENTO (VENDEDOR_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR)"
                                 " VALUES (1, 100, 1, 2, 2.5)"
                              << "OBSERVACAO";
        QTest::newRow("paid") << "EDICAO" << "PAGO" << "Pago"
                              << "INSERT INTO CE_ITEM (CE_ID, EDICAO_ID, REMESSA, ENCALHE, VENDA) VALUES (100, 100, 0, 0, 4)"
                              << "OBSERVACAO";
        QTest::newRow("balance") << "CLIENTE" << "SALDO" << "Saldo"
                                 << "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, HISTORICO_ID, QUANTIDADE, VALOR)"
                                    " VALUES (1, 100, 10, 1, 5)"
                                 << "OBSERVACAO";
    }

    void keptColumnsCorrectedOnlyOverTheValueRead()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, label);
        QFETCH(QString, other);
        QFETCH(QString, plain);
        const bool edicao = table == QLatin1String("EDICAO");
        // Edition cases read through the design SQL, restricted to ID 100. The customer case reads
        // CLIENTE row 100 directly.
        DataSet &cds = edicao ? m_dm->cdsEdicao : m_dm->cdsCliente;
        Provider &dsp = edicao ? m_dm->dspEdicao : m_dm->dspCliente;
        dsp.setSql(edicao ? m_dm->sqldsEdicao.selecao + QStringLiteral("WHERE E.ID = 100")
                          : QStringLiteral("SELECT * FROM CLIENTE WHERE ID = 100"));
        m_dm->Abrir(cds);
        Field &field = cds.fieldByName(column);
        const auto stored = [&](const QString &c) {
            return escalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID = 100").arg(c, table));
        };
        const auto correct = [&](Field &f, const QString &text) {
            cds.edit();
            f.setEditText(text);
            cds.post();
        };
        // A separate attachment stands for the other workstation. Its statement runs in a unit of
        // work of its own, so the module's next write meets the changed value.
        fb::Connection workstation(m_db->params());
        workstation.attach();
        const auto otherStores = [&] {
            fb::runUnitOfWork(workstation, [&](fb::Transaction &tr) { fb::Statement(workstation, other).execute(tr); });
        };

        // The sequence: read the shown value, type 7, let the other workstation write, then
        // Aplicar. Aplicar must refuse with the label, the value read and the value now stored,
        // drop the change, and show the stored value again.
        const QString read = field.displayText();
        correct(field, QStringLiteral("7"));
        otherStores();
        const QString said = erroDe([&] { m_dm->Aplicar(cds); });
        const QString now = field.displayText();
        QVERIFY(now != read);
        QCOMPARE(said, QStringLiteral("Outra estação alterou este registro depois que ele foi lido:\n%1: era %2, agora é "
                                      "%3.\nNada foi gravado. O registro foi lido de novo: confira e digite a correção "
                                      "outra vez.")
                           .arg(label, read, now));
        QCOMPARE(cds.changeCount(), 0);
        QCOMPARE(field.value(), stored(column));
        // typed again over the value shown, it goes
        correct(field, QStringLiteral("7"));
        m_dm->Aplicar(cds);
        // The customer balance is a money field, so 7 is shown with two decimals as 7,00. Edition
        // quantities show as plain integers.
        QCOMPARE(field.displayText(), edicao ? QStringLiteral("7") : QStringLiteral("7,00"));
        QCOMPARE(stored(column), field.value());
        // the other column of the row, changed over a read the others moved on since
        otherStores();
        correct(cds.fieldByName(plain), QStringLiteral("conferido"));
        m_dm->Aplicar(cds);
        QCOMPARE(stored(plain).toString(), QStringLiteral("conferido"));
        QVERIFY(field.displayText() != QStringLiteral("7"));   // read back as the other stored it
        QCOMPARE(field.value(), stored(column));
        cds.close();
        // OBSERVACAO was written outside the fixture's rows being reset here, so it is cleared
        // explicitly before resetTradeFixture.
        m_dm->sqlcPrincipal.execute(QStringLiteral("UPDATE %1 SET OBSERVACAO = NULL").arg(table));
        m_db->isql(resetTradeFixture());
    }

    void aStoredMovementIsDeletedButNeverChanged()
    {
        m_dm->sqlcPrincipal.execute(QStringLiteral(
            "INSERT INTO MOVIMENTO (ID, VENDEDOR_ID, HISTORICO_ID, VALOR) VALUES (710, 1, 1, 5)"));
        DataSet &cds = m_dm->cdsMovimento;
        m_dm->dspMovimento.setSql(m_dm->sqldsMovimento.selecao + QStringLiteral("WHERE M.ID = 710"));
        m_dm->Abrir(cds);
        // A stored movement refuses edit with an error and stays in Browse. Its deletion through
        // the same dataset, applied with Aplicar, must remove row 710.
        QVERIFY(erroDe([&] { cds.edit(); }) != QLatin1String("(no error)"));
        QCOMPARE(cds.state(), DataSetState::Browse);
        cds.deleteRecord();
        m_dm->Aplicar(cds);
        QVERIFY(escalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO WHERE ID = 710")).toInt() == 0);
    }

    void workingSets()
    {
        // the report set takes each query's own columns and is never written
        m_dm->dspRelatorio.setSql(QStringLiteral("SELECT NOME FROM HISTORICO WHERE ID = :ID"));
        // ID 8 is the Fiado seed. clearParams runs before the next SQL, which has no parameters,
        // and the refused edit shows the report set is read-only.
        m_dm->dspRelatorio.setParam(QStringLiteral("ID"), 8);
        m_dm->Abrir(m_dm->cdsRelatorio);
        QCOMPARE(m_dm->cdsRelatorio.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Fiado"));
        m_dm->dspRelatorio.clearParams();
        m_dm->dspRelatorio.setSql(QStringLiteral("SELECT ID, CODIGO FROM GRUPO ORDER BY ID"));
        m_dm->Abrir(m_dm->cdsRelatorio);
        QCOMPARE(m_dm->cdsRelatorio.fieldCount(), 2);
        QVERIFY(erroDe([&] { m_dm->cdsRelatorio.edit(); }) != QLatin1String("(no error)"));

        // a free query writes back to its first table, rows found by their values
        m_dm->dspGenerico.setSql(QStringLiteral("SELECT NOME, CREDITO_DEBITO FROM HISTORICO WHERE ID = 9"));
        // HISTORICO row 9 must exist for the free query to find it. The edit is written back to
        // that first table and checked by ID.
        m_dm->Abrir(m_dm->cdsGenerico);
        m_dm->cdsGenerico.edit();
        m_dm->cdsGenerico.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Estorno de venda"));
        m_dm->cdsGenerico.post();
        m_dm->Aplicar(m_dm->cdsGenerico);
        QCOMPARE(escalar(QStringLiteral("SELECT NOME FROM HISTORICO WHERE ID = 9")).toString(), QStringLiteral("Estorno de venda"));

        // the import staging set holds rows with fields of the import's own
        DataSet &importar = m_dm->cdsImportar;
        // The staging set is given its fields by hand and createDataSet before rows can be
        // appended. Aplicar on it must fail, and HISTORICO must still hold 10 rows.
        importar.addField(FieldDef(QStringLiteral("CODIGO"), FieldType::Integer));
        importar.addField(FieldDef(QStringLiteral("ERRO"), FieldType::String, 100));
        importar.createDataSet();
        importar.append();
        importar.fieldByName(QStringLiteral("CODIGO")).setValue(1);
        importar.post();
        QVERIFY(erroDe([&] { m_dm->Aplicar(importar); }) != QLatin1String("(no error)"));
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM HISTORICO")).toInt(), 10);
    }

    void serverUsers()
    {
        // A random suffix makes a clash with a user already on the server unlikely.
        const QString nome = QStringLiteral("VELTO_T%1").arg(QRandomGenerator::global()->bounded(1000000));
        // Reports whether the test user can attach with the given password. A refused attach, an
        // fb::Error, counts as false.
        auto entrar = [&](const QString &senha) {
            fb::ConnectionParams p = m_db->params();
            p.user = nome;
            p.password = senha;
            fb::Connection c(p);
            try {
                c.attach();
                return true;
            } catch (const fb::Error &) {
                return false;
            }
        };
        m_dm->UsuarioInserir(nome, QStringLiteral("primeira"));
        // If the case fails midway, the guard deletes the user, swallowing any error. It is
        // dismissed once the case has deleted the user itself.
        auto limpar = qScopeGuard([&] {
            try {
                m_dm->UsuarioDeletar(nome);
            } catch (...) {
            }
        });
        QStringList lista{QStringLiteral("antigo")};
        // PesquisarUsuario replaces the list's contents, so the 'antigo' entry must be gone.
        m_dm->PesquisarUsuario(lista);
        QVERIFY2(lista.contains(nome), qPrintable(lista.join(',') + " / " + nome));
        QVERIFY(!lista.contains(QStringLiteral("antigo")));
        QVERIFY(entrar(QStringLiteral("primeira")));

        m_dm->UsuarioAlterarSenha(nome, QStringLiteral("segunda"));
        // After the change only the new password may attach.
        QVERIFY(!entrar(QStringLiteral("primeira")));
        QVERIFY(entrar(QStringLiteral("segunda")));

        // the server's own refusal, with its text
        QVERIFY(erroDe([&] { m_dm->UsuarioInserir(nome, QStringLiteral("outra")); }) != QLatin1String("(no error)"));

        m_dm->UsuarioDeletar(nome);
        limpar.dismiss();
        // The deleted user leaves the list. A second delete of the same name must fail with the
        // server's error.
        m_dm->PesquisarUsuario(lista);
        QVERIFY(!lista.contains(nome));
        QVERIFY(erroDe([&] { m_dm->UsuarioDeletar(nome); }) != QLatin1String("(no error)"));
    }
};

// Runs the suite without a GUI application. The module's cursor and message calls go to the
// callbacks and recorder set up in init.
QTEST_GUILESS_MAIN(TestTdmABanco)
#include "tst_tdma_banco.moc"
