/*
 * Runs scripts as server users holding chosen SQL grants, and checks which of them the database
 * accepts, refuses or lets stand. initTestCase builds one database with the trade fixture and
 * m_trusted, a user with every right on six tables. init resets the fixture before each test
 * function, and tests that need narrower rights create their own ServerUser. Refusals arrive as
 * exceptions from isql and are matched by message text. state() then reads edition 100's
 * quantities and customer 100's balance through the administrator's session, to show what a script
 * did or did not change.
 */
#include "isqlclient.h"
#include "schemafixture.h"
#include "testdatabase.h"

#include <QtTest>

#include <memory>
#include <stdexcept>

using velto::test::IsqlRow;
using velto::test::selectRow;
using velto::test::ServerUser;
using velto::test::TestDatabase;

// What the database lets an ordinary server user do with the SQL rights the permissions
// window gives: work through the triggers, never set quantities or balances by hand.
class TestSchemaRights : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Holds every SQL right on the trade's tables, as the permissions window's "Todos" gives.
    std::unique_ptr<ServerUser> m_trusted;

    // Always reads through m_db's session, whoever ran the script being checked.
    IsqlRow state()
    {
        return selectRow(*m_db, "SELECT (" + quantitiesQuery(100) + ") E100,"
                                " (SELECT SALDO FROM CLIENTE WHERE ID = 100) SALDO100 FROM RDB$DATABASE");
    }

private slots:
    void initTestCase()
    {
        try {
            m_db = std::make_unique<TestDatabase>();
            m_db->isql(tradeFixture());
            m_trusted = std::make_unique<ServerUser>(*m_db);
            QString grants;
            // One GRANT ALL per table, committed together. NOTA_ITEM and CE_ITEM are left out here
            // and granted only inside purgeModeSparesOnlySysdbasDeletes.
            for (const char *table : {"EDICAO", "CLIENTE", "MOVIMENTO", "PRODUTO", "HISTORICO", "CONFIGURAR"})
                grants += QStringLiteral("GRANT ALL ON %1 TO USER %2;\n").arg(QLatin1String(table), m_trusted->name());
            m_db->isql(grants + "COMMIT;\n");
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    void init()
    {
        VELTO_NO_THROW(m_db->isql(resetTradeFixture()));
    }

    void cleanupTestCase()
    {
        // m_trusted was created against *m_db, so it is released before the database.
        m_trusted.reset();
        m_db.reset();
    }

    // The rights of the sale window's preset: reading the registers, inserting movements. The
    // movement records who posted it, whatever user the client sends.
    void sellerCanPostASale()
    {
        try {
            ServerUser seller(*m_db);
            // Read rights plus INSERT on MOVIMENTO only. Reading the next SEQ_MOVIMENTO value
            // below must work with just these grants.
            m_db->isql(QStringLiteral("GRANT SELECT ON CLIENTE TO USER %1;\nGRANT SELECT ON EDICAO TO USER %1;\n"
                                      "GRANT SELECT ON PRODUTO TO USER %1;\nGRANT SELECT ON VENDEDOR TO USER %1;\n"
                                      "GRANT SELECT ON CONFIGURAR TO USER %1;\nGRANT INSERT ON MOVIMENTO TO USER %1;\n"
                                      "COMMIT;\n").arg(seller.name()));
            // The first insert claims USUARIO = 'SYSDBA'. The count below still expects both rows
            // under the seller's own name.
            seller.isql("SELECT NEXT VALUE FOR SEQ_MOVIMENTO FROM RDB$DATABASE;\n"
                        "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR,"
                        " USUARIO) VALUES (1, 100, 100, 8, 2, 10, 'SYSDBA');\n"
                        "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, HISTORICO_ID, QUANTIDADE, VALOR)"
                        " VALUES (1, 100, 1, 1, 5);\nCOMMIT;\n");
            const IsqlRow after = state();
            QCOMPARE(after.value("E100"), QStringLiteral("0/0/2/0"));
            // A credit sale of 2 x 10 = -20 plus a payment of 1 x 5 = +5 gives -15.0000. VENDA
            // counts only the sale's 2 copies.
            QCOMPARE(after.value("SALDO100"), QStringLiteral("-15.0000"));
            QCOMPARE(selectRow(*m_db, "SELECT COUNT(*) N FROM MOVIMENTO WHERE USUARIO = '" + seller.name() + "'")
                         .value("N"),
                     QStringLiteral("2"));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // A credit sale locks its customer through a procedure anyone may call: only whoever may
    // post a movement gets the lock (and the limit and balance with it).
    void customerLockOnlyForWhoPostsMovements()
    {
        try {
            ServerUser seller(*m_db), reader(*m_db);
            m_db->isql(QStringLiteral("GRANT INSERT ON MOVIMENTO TO USER %1;\nGRANT SELECT ON CLIENTE TO USER %2;\n"
                                      "COMMIT;\n").arg(seller.name(), reader.name()));
            // Succeeds with INSERT on MOVIMENTO alone, without any right on CLIENTE.
            seller.isql("EXECUTE PROCEDURE TRAVAR_CLIENTE(100);\nCOMMIT;\n");
            try {
                // The reader may select CLIENTE but not insert movements, so the call must fail
                // naming EX_TRAVAR_CLIENTE. QFAIL returns rather than throws, so the catch below
                // does not swallow it.
                reader.isql("EXECUTE PROCEDURE TRAVAR_CLIENTE(100);\nCOMMIT;\n");
                QFAIL("a user who cannot post movements locked the customer");
            } catch (const std::exception &e) {
                QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("EX_TRAVAR_CLIENTE")), e.what());
            }
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    void onlySysdbaSetsQuantitiesAndBalances_data()
    {
        // Each row is run by m_trusted, which holds every right on EDICAO, CLIENTE, MOVIMENTO and
        // the other granted tables. Each must still fail with a message that contains refusal.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("refusal");

        const QString edicao = "Somente SYSDBA pode alterar as quantidades da edição.";
        const QString saldo = "Somente SYSDBA pode alterar o saldo do cliente.";
        const QString sale = "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR)"
                             " VALUES (1, 100, 100, 8, 1, 10);";
        QTest::newRow("sold copies") << "UPDATE EDICAO SET VENDA = 0 WHERE ID = 100;" << edicao;
        QTest::newRow("delivered copies, relative") << "UPDATE EDICAO SET REMESSA = REMESSA + 1;" << edicao;
        QTest::newRow("returned copies beside other columns")
            << "UPDATE EDICAO SET TITULO_CAPA = 'Nova', ENCALHE = 3 WHERE ID = 100;" << edicao;
        QTest::newRow("paid copies") << "UPDATE EDICAO SET PAGO = -1 WHERE ID = 100;" << edicao;
        QTest::newRow("balance") << "UPDATE CLIENTE SET SALDO = 0 WHERE ID = 100;" << saldo;
        QTest::newRow("new edition with quantities")
            << "INSERT INTO EDICAO (PRODUTO_ID, EDICAO_CAPA, PAGO) VALUES (100, '9', 4);" << edicao;
        QTest::newRow("new customer with a balance") << "INSERT INTO CLIENTE (NOME, SALDO) VALUES ('X', 50);" << saldo;
        // The sale runs first, so the triggers have just adjusted edition 100 in this same
        // transaction. The direct update after it must still be refused.
        QTest::newRow("after a sale in the same transaction")
            << sale + "\nUPDATE EDICAO SET VENDA = 99 WHERE ID = 100;" << edicao;
        QTest::newRow("in the statement that posts a sale")
            << "SET TERM ^;\nEXECUTE BLOCK AS BEGIN " + sale
                   + " UPDATE CLIENTE SET SALDO = 1000 WHERE ID = 100; END^\nSET TERM ;^"
            << saldo;
        // Refused by SQL rights before any trigger gets to run.
        QTest::newRow("the delta procedure called directly")
            << "EXECUTE PROCEDURE AJUSTAR_EDICAO(100, 1, 0, 0, 0);"
            << "no permission for EXECUTE access to PROCEDURE AJUSTAR_EDICAO";
        // The marker the delta procedures hold around their own update.
        QTest::newRow("direct update in the block, after a delta ran")
            << "SET TERM ^;\nEXECUTE BLOCK AS BEGIN " + sale
                   + " UPDATE EDICAO SET VENDA = 99 WHERE ID = 100; END^\nSET TERM ;^"
            << edicao;
        // WHEN ANY swallows the overflow, so only the guard on the later update can make this
        // script fail. A refusal shows that the marker did not outlive the failed call.
        QTest::newRow("direct update after a failure inside the procedure was caught")
            // the sale's copies overflow VENDA inside AJUSTAR_EDICAO, after its marker was set
            << "SET TERM ^;\nEXECUTE BLOCK AS BEGIN\n"
               "  BEGIN\n"
               "    INSERT INTO MOVIMENTO (VENDEDOR_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR)"
               " VALUES (1, 100, 1, 2147483647, 0);\n"
               "    WHEN ANY DO BEGIN END\n"
               "  END\n"
               "  UPDATE EDICAO SET VENDA = 99 WHERE ID = 100;\n"
               "END^\nSET TERM ;^"
            << edicao;
        // The handler swallows the failure and writes SALDO itself. A refusal shows the balance
        // guard still holds while that failure is being handled.
        QTest::newRow("balance set in the handler of a failure inside the procedure")
            // the second payment overflows SALDO inside AJUSTAR_SALDO, after its marker was set
            << "SET TERM ^;\nEXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
               "  WHILE (I < 2) DO BEGIN\n"
               "    I = I + 1;\n"
               "    INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, HISTORICO_ID, QUANTIDADE, VALOR)"
               " VALUES (1, 100, 10, 1, 900000000000000);\n"
               "    WHEN ANY DO UPDATE CLIENTE SET SALDO = 1000 WHERE ID = 100;\n"
               "  END\n"
               "END^\nSET TERM ;^"
            << saldo;
        // m_trusted has no right on the marker table at all, either to write it or to read it.
        QTest::newRow("a marker of one's own")
            << "INSERT INTO AJUSTAR_EM_CURSO (TABELA, ID) VALUES ('EDICAO', 100);\n"
               "UPDATE EDICAO SET VENDA = 99 WHERE ID = 100;"
            << "no permission for INSERT access to TABLE AJUSTAR_EM_CURSO";
        QTest::newRow("the marker read")
            << "SELECT COUNT(*) FROM AJUSTAR_EM_CURSO;"
            << "no permission for SELECT access to TABLE AJUSTAR_EM_CURSO";
        // Purge mode is SYSDBA's alone.
        QTest::newRow("purge mode switched on")
            << "UPDATE CONFIGURAR SET EXPURGO = 'S' WHERE ID = 1;"
            << "Somente SYSDBA pode ligar ou desligar o expurgo.";
        QTest::newRow("settings row put back with purge mode on")
            << "DELETE FROM CONFIGURAR;\nINSERT INTO CONFIGURAR (ID, EXPURGO) VALUES (1, 'S');"
            << "Somente SYSDBA pode ligar ou desligar o expurgo.";
    }

    // Even with every SQL right on the tables.
    void onlySysdbaSetsQuantitiesAndBalances()
    {
        QFETCH(QString, script);
        QFETCH(QString, refusal);
        try {
            // Committed as the administrator before the refused script: one copy sold at 10. After
            // any refusal the state must therefore still be 0/0/1/0 and -10.0000.
            m_db->isql("INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR)"
                       " VALUES (1, 100, 100, 8, 1, 10);\nCOMMIT;\n");
            QString message;
            try {
                // The script and its COMMIT go in one isql call. A refusal anywhere in it throws
                // and sets message. If nothing throws, message stays empty and the check below
                // fails.
                m_trusted->isql(script + "\nCOMMIT;\n");
            } catch (const std::runtime_error &e) {
                message = QString::fromUtf8(e.what());
            }
            QVERIFY2(message.contains(refusal), qPrintable(message));
            // The client picks its Portuguese text by these prefixes; a refusal is none of them.
            for (const char *prefix : {"PK_", "UK_", "FK_"})
                QVERIFY2(!message.contains(QLatin1String(prefix)), qPrintable(message));

            const IsqlRow after = state();
            QCOMPARE(after.value("E100"), QStringLiteral("0/0/1/0"));
            QCOMPARE(after.value("SALDO100"), QStringLiteral("-10.0000"));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // The guards stop quantities only: the edition register and the invoice hook still
    // write everything else, and writing a quantity back unchanged is no change.
    void ordinaryUserWritesTheOtherColumns()
    {
        try {
            ServerUser user(*m_db);
            m_db->isql(QStringLiteral("GRANT SELECT, INSERT, UPDATE ON EDICAO TO USER %1;\n"
                                      "GRANT SELECT, INSERT, UPDATE ON CLIENTE TO USER %1;\nCOMMIT;\n")
                           .arg(user.name()));
            // Sets the other columns on edition 100, writes edition 101's quantities as the zeros
            // they hold after the reset, and inserts rows with zero or NULL quantities and
            // balance. All of this must pass the guards.
            user.isql("UPDATE EDICAO SET CODIGOF = 7, TITULO_CAPA = 'Capa', EDICAO_CAPA = '12', CODIGO_BARRAS = '789',"
                      " ISBN = NULL, PRECO = 12.5, LANCAMENTO = CURRENT_DATE, RECOLHIMENTO = CURRENT_DATE + 30,"
                      " TIPO_RECOLHIMENTO = 'P', NOTA_ID = 100, CAPA = 'c12', OBSERVACAO = 'ok' WHERE ID = 100;\n"
                      "UPDATE EDICAO SET REMESSA = 0, ENCALHE = 0, VENDA = 0, PAGO = 0, CE_ID = 100 WHERE ID = 101;\n"
                      "INSERT INTO EDICAO (PRODUTO_ID, EDICAO_CAPA, REMESSA, ENCALHE, VENDA, PAGO)"
                      " VALUES (100, '13', 0, 0, 0, NULL);\n"
                      "UPDATE CLIENTE SET NOME = 'Maria Silva', LIMITE = 800, SALDO = 0 WHERE ID = 100;\n"
                      "INSERT INTO CLIENTE (NOME, SALDO) VALUES ('Novo', NULL);\nCOMMIT;\n");
            // PRECO reads with four decimals, as 12.5000.
            QCOMPARE(selectRow(*m_db, "SELECT TITULO_CAPA || ' ' || PRECO || ' ' || NOTA_ID T FROM EDICAO WHERE ID = 100")
                         .value("T"),
                     QStringLiteral("Capa 12.5000 100"));
            QCOMPARE(selectRow(*m_db, "SELECT COUNT(*) N FROM CLIENTE WHERE NOME IN ('Maria Silva', 'Novo')").value("N"),
                     QStringLiteral("2"));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // A delete leaves stock and balances as they are only when SYSDBA deletes in purge mode;
    // anybody else's delete undoes what the insert did, purge mode or not.
    void purgeModeSparesOnlySysdbasDeletes()
    {
        try {
            // Two credit sales of 2 and 3 copies at 10, an invoice item of 7, and a return-call
            // item with 1 returned and 1 sold. They are committed with purge mode on, giving
            // 7/1/5/1 and a balance of -50.
            m_db->isql("INSERT INTO MOVIMENTO (ID, VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR)"
                       " VALUES (1, 1, 100, 100, 8, 2, 10);\n"
                       "INSERT INTO MOVIMENTO (ID, VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR)"
                       " VALUES (2, 1, 100, 100, 8, 3, 10);\n"
                       "INSERT INTO NOTA_ITEM (ID, NOTA_ID, EDICAO_ID, REMESSA) VALUES (1, 100, 100, 7);\n"
                       "INSERT INTO CE_ITEM (ID, CE_ID, EDICAO_ID, ENCALHE, VENDA) VALUES (1, 100, 100, 1, 1);\n"
                       "UPDATE CONFIGURAR SET EXPURGO = 'S';\nCOMMIT;\n");
            QCOMPARE(state().value("E100"), QStringLiteral("7/1/5/1"));
            // m_trusted is not SYSDBA, so the delete undoes movement 1 despite purge mode: VENDA 5
            // - 2 = 3, balance -50 + 20 = -30.
            m_trusted->isql("DELETE FROM MOVIMENTO WHERE ID = 1;\nCOMMIT;\n");
            m_db->isql(QStringLiteral("GRANT ALL ON NOTA_ITEM TO USER %1;\nGRANT ALL ON CE_ITEM TO USER %1;\nCOMMIT;\n")
                           .arg(m_trusted->name()));
            // These deletes likewise undo REMESSA 7, ENCALHE 1 and PAGO 1.
            m_trusted->isql("DELETE FROM NOTA_ITEM;\nDELETE FROM CE_ITEM;\nCOMMIT;\n");
            IsqlRow after = state();
            QCOMPARE(after.value("E100"), QStringLiteral("0/0/3/0"));
            QCOMPARE(after.value("SALDO100"), QStringLiteral("-30.0000"));

            // SYSDBA deleting in purge mode: movement 2's 3 copies and its -30 stay.
            m_db->isql("DELETE FROM MOVIMENTO WHERE ID = 2;\nCOMMIT;\n");
            after = state();
            QCOMPARE(after.value("E100"), QStringLiteral("0/0/3/0"));
            QCOMPARE(after.value("SALDO100"), QStringLiteral("-30.0000"));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // A kind's credit/debit flag is what a movement's delete undoes by: once a movement uses
    // the kind, nobody changes it, SYSDBA neither. Its other columns stay free.
    void kindInUseKeepsItsFlag()
    {
        try {
            // Puts one movement on kind 10, so its credit/debit flag is in use.
            m_db->isql("INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, HISTORICO_ID, QUANTIDADE, VALOR)"
                       " VALUES (1, 100, 10, 1, 5);\nCOMMIT;\n");
            for (const bool administrator : {false, true}) {
                QString message;
                try {
                    const QString flip = "UPDATE HISTORICO SET CREDITO_DEBITO = 'D' WHERE ID = 10;\nCOMMIT;\n";
                    // Tried first as m_trusted, then as the administrator. Both attempts must fail
                    // with the same message.
                    administrator ? m_db->isql(flip) : m_trusted->isql(flip);
                } catch (const std::runtime_error &e) {
                    message = QString::fromUtf8(e.what());
                }
                QVERIFY2(message.contains(QStringLiteral(
                             "Crédito/débito do histórico não pode ser alterado: há movimentos com este histórico.")),
                         qPrintable(message));
            }
            // Kind 10's flag is written back as the 'C' it already has, alongside a new name, and
            // this passes. Kind 9 has no movement after the reset, so its flag may change.
            m_trusted->isql("UPDATE HISTORICO SET NOME = 'Bônus', CREDITO_DEBITO = 'C' WHERE ID = 10;\n"
                            "UPDATE HISTORICO SET CREDITO_DEBITO = 'C' WHERE ID = 9;\nCOMMIT;\n");
            QCOMPARE(selectRow(*m_db, "SELECT CREDITO_DEBITO T FROM HISTORICO WHERE ID = 9").value("T"), QStringLiteral("C"));
            // Renames kind 10 again and sets kind 9's flag to 'D', again without a refusal.
            m_trusted->isql("UPDATE HISTORICO SET NOME = 'Bonus' WHERE ID = 10;\n"
                            "UPDATE HISTORICO SET CREDITO_DEBITO = 'D' WHERE ID = 9;\nCOMMIT;\n");
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // Nobody but the guard's own triggers and procedures holds a privilege on the guard's
    // objects (the owner's own grants aside).
    void guardObjectsAreGrantedToNobody()
    {
        // Leaving out SYSDBA as a user (type 8) drops the owner's grants. The list must not be
        // empty, which shows the query does match the guard objects' grants.
        VELTO_NO_THROW(
            const auto grants = selectRows(*m_db, "SELECT TRIM(RDB$USER) U, RDB$USER_TYPE T, TRIM(RDB$RELATION_NAME) O"
                                                  " FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME STARTING WITH 'AJUSTAR_'"
                                                  " AND NOT (RDB$USER = 'SYSDBA' AND RDB$USER_TYPE = 8)");
            QVERIFY(!grants.isEmpty());
            for (const IsqlRow &g : grants) {
                // 2 trigger, 5 procedure
                QVERIFY2(g.value("T") == "2" || g.value("T") == "5",
                         qPrintable(g.value("U") + " on " + g.value("O")));
                // Each grantee must also be named TR_ or AJUSTAR_, not just be of trigger or
                // procedure type.
                QVERIFY2(g.value("U").startsWith("TR_") || g.value("U").startsWith("AJUSTAR_"), qPrintable(g.value("U")));
            });
    }

    // A user holding only the right the window's statement needs: the triggers bring the rest.
    void narrowRightsSuffice_data()
    {
        QTest::addColumn<QString>("grants");   // %1 is the user
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("check");    // run as the administrator afterwards, column T
        QTest::addColumn<QString>("expected");

        // 'next' means the trigger gave the highest CODIGO. 'user' means USUARIO holds someone
        // other than the administrator who runs the check.
        QTest::newRow("invoice header from the import")
            << "GRANT INSERT ON NOTA TO USER %1;"
            << "INSERT INTO NOTA (CODIGOF, EMISSAO, FECHADA) VALUES (7, CURRENT_DATE, 'N');"
            << "SELECT IIF(CODIGO = (SELECT MAX(CODIGO) FROM NOTA), 'next', 'fail') || ' '"
               " || IIF(USUARIO = CURRENT_USER, 'admn', 'user') T FROM NOTA WHERE CODIGOF = 7"
            << "next user";
        // CODIGO is filled in even though the user holds only INSERT on ASSUNTO.
        QTest::newRow("register code")
            << "GRANT INSERT ON ASSUNTO TO USER %1;" << "INSERT INTO ASSUNTO (NOME) VALUES ('Esportes');"
            << "SELECT CODIGO T FROM ASSUNTO WHERE NOME = 'Esportes'" << "2";
        // With INSERT on CE_ITEM only, edition 100 gets ENCALHE 3 and PAGO 4 and links to return
        // call 101.
        QTest::newRow("return-call item")
            << "GRANT INSERT ON CE_ITEM TO USER %1;"
            << "INSERT INTO CE_ITEM (CE_ID, EDICAO_ID, ENCALHE, VENDA) VALUES (101, 100, 3, 4);"
            << "SELECT REMESSA || '/' || ENCALHE || '/' || VENDA || '/' || PAGO || ' ' || CE_ID T FROM EDICAO WHERE ID = 100"
            << "0/3/0/4 101";
        // Moving the item takes its REMESSA off edition 100, back to 0, and gives edition 101 the
        // new 4.
        QTest::newRow("invoice item changed and moved")
            << "GRANT SELECT, INSERT, UPDATE ON NOTA_ITEM TO USER %1;"
            << "INSERT INTO NOTA_ITEM (ID, NOTA_ID, EDICAO_ID, REMESSA) VALUES (1, 100, 100, 10);\n"
               "UPDATE NOTA_ITEM SET EDICAO_ID = 101, REMESSA = 4 WHERE ID = 1;"
            << "SELECT (SELECT REMESSA FROM EDICAO WHERE ID = 100) || ' ' || (SELECT REMESSA FROM EDICAO WHERE ID = 101) T"
               " FROM RDB$DATABASE" << "0 4";
        // The insert is committed first. The delete, made with no right on EDICAO or CLIENTE,
        // still takes back the 2 copies and the 2 x 3 = -6 balance.
        QTest::newRow("movement deleted")
            << "GRANT SELECT, INSERT, DELETE ON MOVIMENTO TO USER %1;"
            << "INSERT INTO MOVIMENTO (ID, VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR)"
               " VALUES (1, 1, 100, 100, 8, 2, 3);\nCOMMIT;\nDELETE FROM MOVIMENTO WHERE ID = 1;"
            << "SELECT VENDA || ' ' || (SELECT SALDO FROM CLIENTE WHERE ID = 100) T FROM EDICAO WHERE ID = 100"
            << "0 0.0000";
        // Deleting invoice 200 clears NOTA_ID on edition 101, which the setup pointed at it.
        QTest::newRow("invoice an edition points to deleted")
            << "GRANT SELECT, DELETE ON NOTA TO USER %1;" << "DELETE FROM NOTA WHERE ID = 200;"
            << "SELECT COALESCE(NOTA_ID, 0) || ' ' || (SELECT COUNT(*) FROM NOTA WHERE ID = 200) T FROM EDICAO WHERE ID = 101"
            << "0 0";
        // No grant at all. GEN_ID adds minus the current value, e.g. 5 + (0 - 5) = 0, and the
        // setup's bump of 5 ensures there is something to set back.
        QTest::newRow("row counter of saved queries set back")
            << "" << "SELECT GEN_ID(SEQ_POSICAO, 0 - GEN_ID(SEQ_POSICAO, 0)) FROM RDB$DATABASE;"
            << "SELECT GEN_ID(SEQ_POSICAO, 0) T FROM RDB$DATABASE" << "0";
    }

    void narrowRightsSuffice()
    {
        QFETCH(QString, grants);
        QFETCH(QString, script);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        try {
            // Invoice 200 is deleted before being inserted again, so the insert cannot collide.
            // Edition 101 is pointed at it, and SEQ_POSICAO is raised by 5.
            m_db->isql("DELETE FROM NOTA WHERE ID = 200;\nINSERT INTO NOTA (ID) VALUES (200);\n"
                       "UPDATE EDICAO SET NOTA_ID = 200 WHERE ID = 101;\n"
                       "SELECT GEN_ID(SEQ_POSICAO, 5) FROM RDB$DATABASE;\nCOMMIT;\n");
            ServerUser user(*m_db);
            // An empty grants string gives the new user no right from this test.
            if (!grants.isEmpty())
                m_db->isql(grants.arg(user.name()) + "\nCOMMIT;\n");
            // The user's script runs first. The check then runs in the administrator's session,
            // which can read what the user could not.
            user.isql(script + "\nCOMMIT;\n");
            QCOMPARE(selectRow(*m_db, check).value("T"), expected);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }
};

QTEST_GUILESS_MAIN(TestSchemaRights)
#include "tst_schema_rights.moc"
