/*
 * Checks, on one database loaded once with the trade fixture, what a new schema must hold: seed
 * rows, generators, object names, values filled on insert and the constraint names in server
 * messages. Data-driven cases pair a `_data` slot that adds named rows with a slot that fetches
 * them and compares. Every case shares the database, so a case that writes must use rows no other
 * case reads, and one insert case depends on a row an earlier case added. Queries go through
 * selectRows/selectRow, which return IsqlRow values read by column name. A failing statement
 * surfaces as a std::runtime_error whose text is searched for the constraint name.
 */
#include "data/firebird/connection.h"
#include "data/schema/programdatabase.h"
#include "data/sessao/guardobjects.h"
#include "isqlclient.h"
#include "schemafixture.h"
#include "testdatabase.h"

#include <QtTest>

#include <memory>
#include <stdexcept>

using velto::test::IsqlRow;
using velto::test::selectRow;
using velto::test::selectRows;
using velto::test::TestDatabase;

// The rows, keys, defaults and object names the program relies on in a new database.
class TestSchemaStructure : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

    // Runs a statement that must fail and returns the server's text.
    QString failure(const QString &script)
    {
        // Any std::runtime_error from isql becomes its message. A statement that does not fail
        // yields an empty string, so the caller's contains check fails instead of passing
        // unnoticed.
        try {
            m_db->isql(script);
        } catch (const std::runtime_error &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    // The maintenance window finds tables by generator and indexes and audit triggers by
    // prefix; the nineteen tables and their generators are all there is, beside the quantity
    // guard's marker, which the rights never list.
    void checkObjectNames()
    {
        // Each user relation goes into the guard list when isGuardObject accepts its name and into
        // the table list otherwise. ORDER BY 1 keeps both lists sorted so they can be compared
        // with literal lists.
        QStringList tables, guard;
        for (const IsqlRow &r : selectRows(*m_db, "SELECT TRIM(RDB$RELATION_NAME) N FROM RDB$RELATIONS"
                                                  " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"))
            (velto::isGuardObject(r.value("N")) ? guard : tables) << r.value("N");
        // Exactly one user relation may be classed as a guard object, and it must have this name.
        QCOMPARE(guard, QStringList{"AJUSTAR_EM_CURSO"});
        QStringList procedures;
        // Procedures are read without a system-flag filter, yet the comparison demands exactly
        // these three and nothing more.
        for (const IsqlRow &r : selectRows(*m_db, "SELECT TRIM(RDB$PROCEDURE_NAME) N FROM RDB$PROCEDURES ORDER BY 1"))
            procedures << r.value("N");
        QCOMPARE(procedures, (QStringList{"AJUSTAR_EDICAO", "AJUSTAR_SALDO", "TRAVAR_CLIENTE"}));
        // The same guard test must also accept this procedure name, not only the marker relation.
        QVERIFY(velto::isGuardObject(QStringLiteral("AJUSTAR_EDICAO")));
        // Sorted, because the query above orders by name. There are nineteen entries, one of them
        // CONFIGURAR.
        QCOMPARE(tables, (QStringList{"ASSUNTO", "AUTOR", "CE", "CE_ITEM", "CLIENTE", "CONFIGURAR", "EDICAO",
                                      "EDITORA", "ENCOMENDA", "FORNECEDOR", "GRUPO", "HISTORICO", "MOVIMENTO",
                                      "NOTA", "NOTA_ITEM", "PERMISSAO", "PESQUISA", "PRODUTO", "VENDEDOR"}));

        QStringList generators;
        for (const IsqlRow &r : selectRows(*m_db, "SELECT TRIM(RDB$GENERATOR_NAME) N FROM RDB$GENERATORS"
                                                  " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"))
            generators << r.value("N");
        // Every table except CONFIGURAR needs SEQ_<table>, plus SEQ_POSICAO. Nineteen tables give
        // 18 + 1 = 19 generators; for example, ASSUNTO gives SEQ_ASSUNTO. Sorting after the append
        // puts SEQ_POSICAO in its place so the list can be compared with the ORDER BY 1 result.
        QStringList expected{"SEQ_POSICAO"};
        for (const QString &t : tables)
            if (t != QLatin1String("CONFIGURAR"))
                expected << "SEQ_" + t;
        expected.sort();
        QCOMPARE(generators, expected);

        // Collects any user index whose name starts with none of the four prefixes IN_, UK_, PK_,
        // FK_. On failure, the first such name is printed.
        const auto badIndexes = selectRows(*m_db, "SELECT RDB$INDEX_NAME N FROM RDB$INDICES"
                                                  " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
                                                  " AND RDB$INDEX_NAME NOT STARTING WITH 'IN_'"
                                                  " AND RDB$INDEX_NAME NOT STARTING WITH 'UK_'"
                                                  " AND RDB$INDEX_NAME NOT STARTING WITH 'PK_'"
                                                  " AND RDB$INDEX_NAME NOT STARTING WITH 'FK_'");
        QVERIFY2(badIndexes.isEmpty(), qPrintable(badIndexes.value(0).value("N")));
        // A new database must carry no trigger with the TR_AUDIT_ prefix.
        QVERIFY(selectRows(*m_db, "SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS"
                                  " WHERE RDB$TRIGGER_NAME STARTING WITH 'TR_AUDIT_'").isEmpty());
    }

private slots:
    // One database for the suite: each case below either only reads or fails and is rolled
    // back, or writes rows no other case looks at.
    void initTestCase()
    {
        // Later cases rely on fixture rows such as supplier, product, edition, invoice and return
        // call with ID 100. The fixture must therefore be loaded before any case runs.
        VELTO_NO_THROW(m_db = std::make_unique<TestDatabase>(); m_db->isql(tradeFixture()));
    }

    void cleanupTestCase()
    {
        // Destroying the TestDatabase at the end of the suite ends its use by every case.
        m_db.reset();
    }

    void seedRows_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QStringList>("expected");   // one row per entry, "COLUMN=value" joined by "|"

        // CONFIGURAR must hold a single settings row, with ID 1 and the database version starting
        // at 1.
        QTest::newRow("settings row")
            << "SELECT ID, FECHAR_NOTA, FECHAR_CE, DICAS, EXPURGO, ETIQUETA_FONTE, VERSAO_BANCO_DADOS"
               " FROM CONFIGURAR"
            << QStringList{"ID=1|FECHAR_NOTA=N|FECHAR_CE=N|DICAS=S|EXPURGO=N|ETIQUETA_FONTE=0|VERSAO_BANCO_DADOS=1"};
        // The ID <= 8 filter limits the check to the eight seeded kinds, so rows added by the
        // fixture don't count. Only Fiado, ID 8, is a debit.
        QTest::newRow("movement kinds")
            << "SELECT ID, CODIGO, NOME, CREDITO_DEBITO FROM HISTORICO WHERE ID <= 8 ORDER BY ID"
            << QStringList{"ID=1|CODIGO=1|NOME=Dinheiro|CREDITO_DEBITO=C",
                           "ID=2|CODIGO=2|NOME=Cheque|CREDITO_DEBITO=C",
                           "ID=3|CODIGO=3|NOME=Visa|CREDITO_DEBITO=C",
                           "ID=4|CODIGO=4|NOME=Mastercard|CREDITO_DEBITO=C",
                           "ID=5|CODIGO=5|NOME=Convênio 1|CREDITO_DEBITO=C",
                           "ID=6|CODIGO=6|NOME=Convênio 2|CREDITO_DEBITO=C",
                           "ID=7|CODIGO=7|NOME=Convênio 3|CREDITO_DEBITO=C",
                           "ID=8|CODIGO=8|NOME=Fiado|CREDITO_DEBITO=D"};
        // The server's text for a zero balance has four decimals, so SALDO must read 0.0000.
        QTest::newRow("anonymous consumer")
            << "SELECT ID, CODIGO, NOME, SALDO FROM CLIENTE WHERE ID = 1"
            << QStringList{"ID=1|CODIGO=1|NOME=Consumidor|SALDO=0.0000"};
        QTest::newRow("administrator's seller")
            << "SELECT ID, CODIGO, NOME FROM VENDEDOR"
            << QStringList{"ID=1|CODIGO=1|NOME=SYSDBA"};
        // Each of the four registers must have a row with ID 1 and CODIGO 1. T names the table of
        // each row, and the expected list follows the branch order of the UNION ALL.
        QTest::newRow("registers with code 1 for imported products")
            << "SELECT 'EDITORA' T, ID, CODIGO FROM EDITORA UNION ALL SELECT 'AUTOR', ID, CODIGO FROM AUTOR"
               " UNION ALL SELECT 'GRUPO', ID, CODIGO FROM GRUPO UNION ALL SELECT 'ASSUNTO', ID, CODIGO FROM ASSUNTO"
            << QStringList{"T=EDITORA|ID=1|CODIGO=1", "T=AUTOR|ID=1|CODIGO=1", "T=GRUPO|ID=1|CODIGO=1",
                           "T=ASSUNTO|ID=1|CODIGO=1"};
    }

    // Each expected line is split at '|' into pairs, and each pair at its first '=' only, so a
    // value may itself hold '='. For example, "NOME=Convênio 1" gives the key NOME and the value
    // "Convênio 1". The whole list is then compared with selectRows, so row count, row order and
    // every column must match.
    void seedRows()
    {
        QFETCH(QString, select);
        QFETCH(QStringList, expected);
        QList<IsqlRow> want;
        for (const QString &line : expected) {
            IsqlRow row;
            for (const QString &pair : line.split(QLatin1Char('|')))
                row.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
            want << row;
        }
        VELTO_NO_THROW(QCOMPARE(selectRows(*m_db, select), want));
    }

    // A key drawn from a generator never collides with a seed row (on a database of its own:
    // the suite's fixture rows carry keys of their own choosing).
    void generatorsStartAboveTheSeedRows()
    {
        // For each of the 18 tables with a generator, one branch yields the table name only when
        // the generator's next value is not above the table's highest ID, taken as 0 for an empty
        // table. Seeds with IDs up to 8 in HISTORICO, for example, need a next value of 9 or more.
        // NEXT VALUE advances every generator, which the separate database below absorbs.
        QStringList parts;
        for (const char *t : {"ASSUNTO", "AUTOR", "CE", "CE_ITEM", "CLIENTE", "EDICAO", "EDITORA", "ENCOMENDA",
                              "FORNECEDOR", "GRUPO", "HISTORICO", "MOVIMENTO", "NOTA", "NOTA_ITEM", "PERMISSAO",
                              "PESQUISA", "PRODUTO", "VENDEDOR"})
            parts << QStringLiteral("SELECT '%1' T FROM RDB$DATABASE WHERE NEXT VALUE FOR SEQ_%1"
                                    " <= (SELECT COALESCE(MAX(ID), 0) FROM %1)").arg(QLatin1String(t));
        // fresh is a TestDatabase of its own, never given the trade fixture, so only seed rows are
        // weighed against the generators. It goes away when the block ends.
        VELTO_NO_THROW(TestDatabase fresh; const auto clashes = selectRows(fresh, parts.join(" UNION ALL "));
                       QVERIFY2(clashes.isEmpty(), qPrintable(clashes.value(0).value("T"))));
    }

    void objectNamesFollowTheConventions()
    {
        VELTO_NO_THROW(checkObjectNames());
    }

    // The description a restored database is checked against is what the scripts make, both
    // ways: nothing described that they do not make, nothing they make left undescribed.
    void programDatabaseIsWhatTheScriptsMake()
    {
        using namespace velto::schema;
        // A direct connection reads what the scripts made. missingObjects is run in both
        // directions, and each direction fails listing the names found on one side only.
        velto::fb::Connection c(m_db->params());
        const DatabaseObjects made = readObjects(c);
        const QStringList notMade = missingObjects(made, programDatabase());
        QVERIFY2(notMade.isEmpty(), qPrintable(QStringLiteral("described, not made: ") + notMade.join(u',')));
        const QStringList undescribed = missingObjects(programDatabase(), made);
        QVERIFY2(undescribed.isEmpty(), qPrintable(QStringLiteral("made, not described: ") + undescribed.join(u',')));
        // The EDICAO entry of the objects read must list a PRECO column.
        QVERIFY(made.tables.value(QStringLiteral("EDICAO")).contains(QStringLiteral("PRECO")));
    }

    // Inserts that leave columns empty, as the client and the imports send them.
    void insertFillsKeysCodesAndDefaults_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("expected");   // the select's single column T

        // The seed row already holds ID 1 and CODIGO 1, so explicit NULLs for both come back as 2
        // and 2.
        QTest::newRow("code after the seed row")
            << "INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (NULL, NULL, 'Esportes');"
            << "SELECT ID || ' ' || CODIGO T FROM ASSUNTO WHERE NOME = 'Esportes'" << "2 2";
        // Typing CODIGO 40 first makes the next empty code 41, one above the highest code stored.
        QTest::newRow("code after the highest typed one")
            << "INSERT INTO GRUPO (CODIGO, NOME) VALUES (40, 'A'); INSERT INTO GRUPO (CODIGO, NOME) VALUES (NULL, 'B');"
            << "SELECT CODIGO T FROM GRUPO WHERE NOME = 'B'" << "41";
        // A code given in the insert is never replaced.
        QTest::newRow("typed code kept")
            << "INSERT INTO CLIENTE (CODIGO, NOME) VALUES (77, 'Joao');"
            << "SELECT CODIGO T FROM CLIENTE WHERE NOME = 'Joao'" << "77";
        // Expected "2 3 hoje N SYSDBA" reads as follows: CODIGO filled as 2, the given emission
        // date of three days ago kept, ALTERACAO set to today, the given FECHADA kept and USUARIO
        // filled with SYSDBA.
        QTest::newRow("invoice header from the import's insert")
            << "INSERT INTO NOTA (CODIGOF, EMISSAO, FECHADA) VALUES (5, CURRENT_DATE - 3, 'N');"
            << "SELECT CODIGO || ' ' || (CURRENT_DATE - EMISSAO) || ' ' || IIF(ALTERACAO = CURRENT_DATE, 'hoje', 'erro')"
               " || ' ' || FECHADA || ' ' || USUARIO T FROM NOTA WHERE CODIGOF = 5"
            << "2 3 hoje N SYSDBA";
        // With only CODIGOF given, the emission, change and due dates all become today, FECHADA
        // becomes N and USUARIO becomes SYSDBA. CODIGO comes out as 3.
        QTest::newRow("return-call header with only its codes")
            << "INSERT INTO CE (ID, CODIGO, CODIGOF) VALUES (NULL, NULL, 9);"
            << "SELECT CODIGO || ' ' || IIF(EMISSAO = CURRENT_DATE, 'hoje', 'erro') || ' ' || IIF(ALTERACAO = CURRENT_DATE, 'hoje', 'erro')"
               " || ' ' || IIF(VENCIMENTO = CURRENT_DATE, 'hoje', 'erro') || ' ' || FECHADA || ' ' || USUARIO T FROM CE WHERE CODIGOF = 9"
            << "3 hoje hoje hoje N SYSDBA";
        // An empty string counts as missing: '' in FECHADA becomes N, and '' in USUARIO becomes
        // SYSDBA.
        QTest::newRow("empty user and flag filled")
            << "INSERT INTO NOTA (CODIGO, CODIGOF, FECHADA, USUARIO) VALUES (NULL, 6, '', '');"
            << "SELECT FECHADA || ' ' || USUARIO T FROM NOTA WHERE CODIGOF = 6" << "N SYSDBA";
        // NULL date and time are filled with today's date and a time, USUARIO becomes SYSDBA,
        // QUANTIDADE defaults to 1 and VALOR to 0.0000.
        QTest::newRow("movement date, time and user")
            << "INSERT INTO MOVIMENTO (ID, VENDEDOR_ID, HISTORICO_ID, COMPLEMENTO, DATA, HORA, USUARIO)"
               " VALUES (NULL, 1, 1, 'm1', NULL, NULL, '');"
            << "SELECT IIF(DATA = CURRENT_DATE, 'hoje', 'erro') || ' ' || IIF(HORA IS NOT NULL, 'hora', 'nula') || ' ' || USUARIO || ' '"
               " || QUANTIDADE || ' ' || VALOR T FROM MOVIMENTO WHERE COMPLEMENTO = 'm1'"
            << "hoje hora SYSDBA 1 0.0000";
        QTest::newRow("movement's given date and user kept")
            << "INSERT INTO MOVIMENTO (VENDEDOR_ID, HISTORICO_ID, COMPLEMENTO, DATA, USUARIO)"
               " VALUES (1, 1, 'm2', DATE '2020-05-01', 'CAIXA2');"
            << "SELECT DATA || ' ' || USUARIO T FROM MOVIMENTO WHERE COMPLEMENTO = 'm2'" << "2020-05-01 CAIXA2";
        // The four NULL quantities become 0 each, so their concatenation reads 0000. Both dates
        // become today, TIPO_RECOLHIMENTO becomes T and CODIGO comes out as 3.
        QTest::newRow("edition without quantities or return call")
            << "INSERT INTO EDICAO (ID, PRODUTO_ID, EDICAO_CAPA, REMESSA, ENCALHE, VENDA, PAGO,"
                     " LANCAMENTO, RECOLHIMENTO) VALUES (NULL, 100, '3', NULL, NULL, NULL, NULL, NULL, NULL);"
            << "SELECT REMESSA || ENCALHE || VENDA || PAGO || ' ' || IIF(LANCAMENTO = CURRENT_DATE, 'hoje', 'erro') || ' '"
               " || IIF(RECOLHIMENTO = CURRENT_DATE, 'hoje', 'erro') || ' ' || TIPO_RECOLHIMENTO || ' ' || CODIGO T"
               " FROM EDICAO WHERE EDICAO_CAPA = '3'"
            << "0000 hoje hoje T 3";
        // NULL dates become today and a NULL balance 0.0000. UF defaults to SP, ATIVO to S and IE
        // to ISENTO.
        QTest::newRow("person dates and balance")
            << "INSERT INTO CLIENTE (NOME, NASCIMENTO, CADASTRO, PAGAMENTO, SALDO) VALUES ('Ana', NULL, NULL, NULL, NULL);"
            << "SELECT IIF(NASCIMENTO = CURRENT_DATE, 'hoje', 'erro') || ' ' || IIF(CADASTRO = CURRENT_DATE, 'hoje', 'erro') || ' '"
               " || IIF(PAGAMENTO = CURRENT_DATE, 'hoje', 'erro') || ' ' || SALDO || ' ' || UF || ' ' || ATIVO || ' ' || IE T"
               " FROM CLIENTE WHERE NOME = 'Ana'"
            << "hoje hoje hoje 0.0000 SP S ISENTO";
        // The select has no WHERE, so this must be the only ENCOMENDA row at that point. CODIGO
        // starts at 1, and the four flags read N, N, N and S.
        QTest::newRow("order")
            << "INSERT INTO ENCOMENDA (ID, CODIGO, PRODUTO_ID, CLIENTE_ID, VENDEDOR_ID, CADASTRO)"
               " VALUES (NULL, NULL, 100, 100, 1, NULL);"
            << "SELECT CODIGO || ' ' || IIF(CADASTRO = CURRENT_DATE, 'hoje', 'erro') || ' ' || PEDIDO || ESTOQUE || ENTREGA || EMAIL T"
               " FROM ENCOMENDA" << "1 hoje NNNS";
        // a product or edition without its supplier's own number takes its code there
        const QString same = QStringLiteral("IIF(CODIGOF = CODIGO, 'S', 'N')");
        // With CODIGOF left NULL, the same-number check must read S after the insert.
        QTest::newRow("product without own number")
            << "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
               " VALUES (NULL, NULL, NULL, 'Sem numero', 100, 1, 1, 1, 1);"
            << "SELECT " + same + " T FROM PRODUTO WHERE NOME = 'Sem numero'" << "S";
        QTest::newRow("product's own number kept")
            << "INSERT INTO PRODUTO (CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
               " VALUES (555, 'Com numero', 100, 1, 1, 1, 1);"
            << "SELECT CODIGOF T FROM PRODUTO WHERE NOME = 'Com numero'" << "555";
        QTest::newRow("edition without own number")
            << "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA) VALUES (NULL, NULL, NULL, 100, 'sem');"
            << "SELECT " + same + " T FROM EDICAO WHERE EDICAO_CAPA = 'sem'" << "S";
        // This case depends on earlier rows in the shared database: the product 'Com numero'
        // inserted two cases before and fixture edition 100. Setting CODIGOF back to NULL by an
        // update must refill it from CODIGO, as an insert does.
        QTest::newRow("own numbers emptied later")
            << "UPDATE PRODUTO SET CODIGOF = NULL WHERE NOME = 'Com numero'; UPDATE EDICAO SET CODIGOF = NULL WHERE ID = 100;"
            << "SELECT (SELECT " + same + " FROM PRODUTO WHERE NOME = 'Com numero') || ' ' || (SELECT " + same
                   + " FROM EDICAO WHERE ID = 100) T FROM RDB$DATABASE"
            << "S S";
    }

    void insertFillsKeysCodesAndDefaults()
    {
        QFETCH(QString, script);
        QFETCH(QString, select);
        QFETCH(QString, expected);
        // Each script gets its own COMMIT before the select reads its result.
        VELTO_NO_THROW(m_db->isql(script + QStringLiteral("\nCOMMIT;\n")));
        VELTO_NO_THROW(QCOMPARE(selectRow(*m_db, select).value("T"), expected));
    }

    // The client turns the server's message into Portuguese by these names.
    void constraintNamesInServerMessages_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("constraint");

        // Supplier code 1 already exists, so a second supplier with it breaks the unique key on
        // CODIGO.
        QTest::newRow("duplicate code") << "INSERT INTO FORNECEDOR (CODIGO, NOME) VALUES (1, 'Outra');"
                                        << "UK_FORNECEDOR_CODIGO";
        // ID 8 is the Fiado seed row, so the insert collides on the primary key.
        QTest::newRow("duplicate key") << "INSERT INTO HISTORICO (ID, NOME) VALUES (8, 'Outro');" << "PK_HISTORICO";
        // Supplier 100 is referenced by a product, so the delete is refused with the product's
        // foreign key.
        QTest::newRow("referenced supplier deleted") << "DELETE FROM FORNECEDOR WHERE ID = 100;"
                                                     << "FK_PRODUTO_FORNECEDOR";
        QTest::newRow("missing supplier")
            << "INSERT INTO PRODUTO (NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
               " VALUES ('Outra', 999, 1, 1, 1, 1);"
            << "FK_PRODUTO_FORNECEDOR";
        // An item is inserted first so that deleting its header has a child to refuse it.
        QTest::newRow("invoice with items deleted")
            << "INSERT INTO NOTA_ITEM (NOTA_ID, EDICAO_ID, REMESSA) VALUES (100, 100, 1); DELETE FROM NOTA WHERE ID = 100;"
            << "FK_NOTA_ITEM_NOTA";
        QTest::newRow("return call with items deleted")
            << "INSERT INTO CE_ITEM (CE_ID, EDICAO_ID) VALUES (100, 100); DELETE FROM CE WHERE ID = 100;"
            << "FK_CE_ITEM_CE";
        QTest::newRow("sold edition deleted")
            << "INSERT INTO MOVIMENTO (VENDEDOR_ID, EDICAO_ID, HISTORICO_ID) VALUES (1, 100, 1); DELETE FROM EDICAO WHERE ID = 100;"
            << "FK_MOVIMENTO_EDICAO";
        QTest::newRow("movement of a missing customer")
            << "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, HISTORICO_ID) VALUES (1, 999, 1);"
            << "FK_MOVIMENTO_CLIENTE";
        // The second rights row for the same user breaks the unique key on USUARIO.
        QTest::newRow("second rights row of a user")
            << "INSERT INTO PERMISSAO (USUARIO, PERMITE) VALUES ('ANA', 'S');"
               " INSERT INTO PERMISSAO (USUARIO, PERMITE) VALUES ('ANA', 'N');"
            << "UK_PERMISSAO_USUARIO";
        QTest::newRow("order of a missing product")
            << "INSERT INTO ENCOMENDA (PRODUTO_ID, CLIENTE_ID, VENDEDOR_ID) VALUES (999, 1, 1);"
            << "FK_ENCOMENDA_PRODUTO";
    }

    void constraintNamesInServerMessages()
    {
        QFETCH(QString, statement);
        QFETCH(QString, constraint);
        // COMMIT is appended so the statements run as a full script before the message is taken.
        const QString message = failure(statement + QStringLiteral("\nCOMMIT;\n"));
        // The name is matched with its surrounding double quotes, so a constraint whose name
        // merely begins with another's, such as FK_PRODUTO_FORNECEDOR against a longer
        // FK_PRODUTO_FORNECEDOR_X, cannot pass by accident.
        QVERIFY2(message.contains(QLatin1Char('"') + constraint + QLatin1Char('"')), qPrintable(message));
    }

    // An edition outlives the invoice and the return call it points to.
    void deletedHeadersLeaveEditionsUnlinked()
    {
        IsqlRow row;
        // Edition 101 is linked to new headers with ID 200, and both headers are then deleted in
        // the same script.
        VELTO_NO_THROW(m_db->isql("INSERT INTO NOTA (ID) VALUES (200);\nINSERT INTO CE (ID) VALUES (200);\n"
                                  "UPDATE EDICAO SET NOTA_ID = 200, CE_ID = 200 WHERE ID = 101;\n"
                                  "DELETE FROM NOTA WHERE ID = 200;\nDELETE FROM CE WHERE ID = 200;\nCOMMIT;\n");
                       row = selectRow(*m_db, "SELECT NOTA_ID, CE_ID FROM EDICAO WHERE ID = 101"));
        // isql prints <null> for an empty column. Both links must read that way, so the row
        // survives with its links cleared instead of being deleted with its headers or blocking
        // the delete.
        QCOMPARE(row.value("NOTA_ID"), QStringLiteral("<null>"));
        QCOMPARE(row.value("CE_ID"), QStringLiteral("<null>"));
    }
};

// Runs the suite without a GUI application, since no widgets are involved.
QTEST_GUILESS_MAIN(TestSchemaStructure)
#include "tst_schema_structure.moc"
