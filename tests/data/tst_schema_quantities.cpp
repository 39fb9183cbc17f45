/*
 * Checks the triggers that keep EDICAO's four quantities, CLIENTE.SALDO and EDICAO.CE_ID in step
 * with NOTA_ITEM, CE_ITEM and MOVIMENTO rows. initTestCase builds one TestDatabase with the trade
 * fixture, and init resets it before each test function. Steps inside one function therefore build
 * on each other, while separate functions start fresh. Every check sends a script through state(),
 * which commits it and reads the quantities and balances back as one row. runSteps walks a list of
 * such scripts and compares both editions after each one.
 */
#include "isqlclient.h"
#include "schemafixture.h"
#include "testdatabase.h"

#include <QtTest>

#include <memory>
#include <stdexcept>

using velto::test::IsqlRow;
using velto::test::selectRow;
using velto::test::TestDatabase;

// Edition quantities and customer balances kept by the database from invoice items,
// return-call items and movements, on a fresh database with the trade fixture.
class TestSchemaQuantities : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

    // One script of a sequence, with the quantities expected afterwards for editions 100 and 101
    // in the slash-separated form that quantitiesQuery returns.
    struct Step
    {
        const char *script;
        const char *edicao100;   // "REMESSA/ENCALHE/VENDA/PAGO"
        const char *edicao101;
    };

    // The whole state these cases look at, read in the session that ran the script.
    IsqlRow state(const QString &script = {})
    {
        // An empty script adds no COMMIT, so state() with no argument only reads. Otherwise COMMIT
        // is appended, so the triggers' work is committed before the same session selects the
        // totals.
        return selectRow(*m_db,
                         "SELECT (" + quantitiesQuery(100) + ") E100, (" + quantitiesQuery(101) + ") E101,"
                         " (SELECT SALDO FROM CLIENTE WHERE ID = 100) SALDO100,"
                         " (SELECT SALDO FROM CLIENTE WHERE ID = 1) SALDO1,"
                         " (SELECT CE_ID FROM EDICAO WHERE ID = 100) CE100,"
                         " (SELECT CE_ID FROM EDICAO WHERE ID = 101) CE101 FROM RDB$DATABASE",
                         script.isEmpty() ? QString() : script + QStringLiteral("\nCOMMIT;\n"));
    }

    void runSteps(std::initializer_list<Step> steps)
    {
        // Steps are cumulative: each script runs on what the earlier ones left. The script text
        // serves as the failure message, which shows which step broke.
        for (const Step &step : steps) {
            const IsqlRow after = state(QString::fromUtf8(step.script));
            QVERIFY2(after.value("E100") == QLatin1String(step.edicao100), step.script);
            QVERIFY2(after.value("E101") == QLatin1String(step.edicao101), step.script);
        }
    }

    QString insertMovement(int historico, int edicao, int cliente, int quantidade, const QString &valor)
    {
        // A 0 for customer or edition means there is none and is written as NULL.
        auto idOrNull = [](int id) { return id ? QString::number(id) : QStringLiteral("NULL"); };
        // The ID is always 500, so a test posts one movement this way and deletes it by that ID. A
        // second insert through here in the same test would repeat the ID. VALOR goes in unquoted
        // as a numeric literal; for example insertMovement(8, 100, 100, 3, "2.50") posts a credit
        // sale of 3 copies at 2.50.
        return QStringLiteral("INSERT INTO MOVIMENTO (ID, VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID,"
                              " QUANTIDADE, VALOR) VALUES (500, 1, %1, %2, %3, %4, %5);\n")
            .arg(idOrNull(cliente), idOrNull(edicao))
            .arg(historico)
            .arg(quantidade)
            .arg(valor);
    }

    static QString setPurge(bool on)
    {
        // 'S' switches purge mode on and 'N' switches it off, on the settings row with ID 1.
        return QStringLiteral("UPDATE CONFIGURAR SET EXPURGO = '%1' WHERE ID = 1;\n").arg(on ? 'S' : 'N');
    }

private slots:
    void initTestCase()
    {
        VELTO_NO_THROW(m_db = std::make_unique<TestDatabase>(); m_db->isql(tradeFixture()));
    }

    // Every case starts from the fixture as created: no items, no movements, all at zero.
    void init()
    {
        VELTO_NO_THROW(m_db->isql(resetTradeFixture()));
    }

    void cleanupTestCase()
    {
        m_db.reset();
    }

    void invoiceItemsKeepRemessa()
    {
        // Edition 100 tracks REMESSA: 10, then 7 after the edit. Changing ITEM alone moves
        // nothing. A second item of 3 makes 10. Moving item 1 to edition 101 with 5 takes its 7
        // off 100 and gives 101 the 5.
        VELTO_NO_THROW(runSteps({
            {"INSERT INTO NOTA_ITEM (ID, NOTA_ID, EDICAO_ID, REMESSA) VALUES (1, 100, 100, 10);", "10/0/0/0", "0/0/0/0"},
            {"UPDATE NOTA_ITEM SET REMESSA = 7 WHERE ID = 1;", "7/0/0/0", "0/0/0/0"},
            {"UPDATE NOTA_ITEM SET ITEM = 2 WHERE ID = 1;", "7/0/0/0", "0/0/0/0"},
            {"INSERT INTO NOTA_ITEM (ID, NOTA_ID, EDICAO_ID, REMESSA) VALUES (2, 100, 100, 3);", "10/0/0/0", "0/0/0/0"},
            {"UPDATE NOTA_ITEM SET EDICAO_ID = 101, REMESSA = 5 WHERE ID = 1;", "3/0/0/0", "5/0/0/0"},
            {"DELETE FROM NOTA_ITEM WHERE ID = 1;", "3/0/0/0", "0/0/0/0"},
            {"DELETE FROM NOTA_ITEM;", "0/0/0/0", "0/0/0/0"},
        }));
    }

    // Returned copies go to ENCALHE, copies settled as sold to PAGO; the item's own
    // REMESSA is a copy of the invoice's and moves nothing.
    void returnCallItemsKeepEncalheAndPago()
    {
        // Item ENCALHE lands in ENCALHE and item VENDA in PAGO, so 3 returned and 4 sold read
        // 0/3/0/4. Moving the item to edition 101 carries both totals across.
        VELTO_NO_THROW(runSteps({
            {"INSERT INTO CE_ITEM (ID, CE_ID, EDICAO_ID, REMESSA, ENCALHE, VENDA) VALUES (1, 100, 100, 10, 3, 4);",
             "0/3/0/4", "0/0/0/0"},
            {"UPDATE CE_ITEM SET ENCALHE = 2, VENDA = 6, REMESSA = 8 WHERE ID = 1;", "0/2/0/6", "0/0/0/0"},
            {"UPDATE CE_ITEM SET EDICAO_ID = 101 WHERE ID = 1;", "0/0/0/0", "0/2/0/6"},
            {"UPDATE CE_ITEM SET EDICAO_ID = 100, ENCALHE = 1, VENDA = 1 WHERE ID = 1;", "0/1/0/1", "0/0/0/0"},
            {"DELETE FROM CE_ITEM WHERE ID = 1;", "0/0/0/0", "0/0/0/0"},
        }));
    }

    void movementsCountSoldCopiesAndBalance_data()
    {
        QTest::addColumn<int>("historico");
        QTest::addColumn<int>("edicao");    // 0: none
        QTest::addColumn<int>("cliente");   // 0: none
        QTest::addColumn<int>("quantidade");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<int>("venda");
        QTest::addColumn<QString>("saldo");   // of customer 100

        // VENDA follows QUANTIDADE whenever an edition is given, negative quantities included, and
        // stays 0 without one. The balance moves by QUANTIDADE x VALOR with the kind's sign, e.g.
        // kind 8 gives 3 x 2.50 = -7.5000 and kind 7 gives 2 x 12.5 = 25.0000. Kinds 1 and 3 with
        // an edition leave it at 0.
        QTest::newRow("cash sale") << 1 << 100 << 100 << 2 << "5.00" << 2 << "0.0000";
        QTest::newRow("card sale to no customer") << 3 << 100 << 0 << 1 << "5.00" << 1 << "0.0000";
        QTest::newRow("payment on account") << 1 << 0 << 100 << 1 << "30.00" << 0 << "30.0000";
        QTest::newRow("agreement payment on account") << 7 << 0 << 100 << 2 << "12.5" << 0 << "25.0000";
        QTest::newRow("credit sale") << 8 << 100 << 100 << 3 << "2.50" << 3 << "-7.5000";
        QTest::newRow("credit sale to no customer") << 8 << 100 << 0 << 3 << "2.50" << 3 << "0.0000";
        QTest::newRow("debit kind above 7") << 9 << 100 << 100 << 1 << "4.1234" << 1 << "-4.1234";
        QTest::newRow("credit kind above 7") << 10 << 100 << 100 << 2 << "1.25" << 2 << "2.5000";
        QTest::newRow("debit kind without edition") << 9 << 0 << 100 << 1 << "10" << 0 << "-10.0000";
        QTest::newRow("returned copies as a negative quantity") << 1 << 100 << 100 << -1 << "5" << -1 << "0.0000";
    }

    void movementsCountSoldCopiesAndBalance()
    {
        QFETCH(int, historico);
        QFETCH(int, edicao);
        QFETCH(int, cliente);
        QFETCH(int, quantidade);
        QFETCH(QString, valor);
        QFETCH(int, venda);
        QFETCH(QString, saldo);

        IsqlRow after;
        VELTO_NO_THROW(after = state(insertMovement(historico, edicao, cliente, quantidade, valor)));
        QCOMPARE(after.value("E100"), QStringLiteral("0/0/%1/0").arg(venda));
        QCOMPARE(after.value("SALDO100"), saldo);
        // Customer 1 is never named in any row, so its balance must stay at zero.
        QCOMPARE(after.value("SALDO1"), QStringLiteral("0.0000"));

        // Deleting the movement takes back exactly what it gave.
        VELTO_NO_THROW(after = state("DELETE FROM MOVIMENTO WHERE ID = 500;"));
        // Deleting the movement takes back exactly what the insert gave.
        QCOMPARE(after.value("E100"), QStringLiteral("0/0/0/0"));
        QCOMPARE(after.value("SALDO100"), QStringLiteral("0.0000"));
    }

    void purgeModeKeepsQuantitiesOnDelete_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("remove");
        QTest::addColumn<bool>("purge");
        QTest::addColumn<QString>("quantitiesAfter");
        QTest::addColumn<QString>("saldoAfter");

        // fiado is a credit sale of 2 copies at 5, so under purge its -10.0000 balance stays after
        // the delete.
        const QString notaItem = "INSERT INTO NOTA_ITEM (NOTA_ID, EDICAO_ID, REMESSA) VALUES (100, 100, 10);";
        const QString ceItem = "INSERT INTO CE_ITEM (CE_ID, EDICAO_ID, ENCALHE, VENDA) VALUES (100, 100, 3, 4);";
        const QString fiado = insertMovement(8, 100, 100, 2, "5");
        QTest::newRow("invoice item, purge") << notaItem << "DELETE FROM NOTA_ITEM;" << true << "10/0/0/0" << "0.0000";
        QTest::newRow("invoice item, normal") << notaItem << "DELETE FROM NOTA_ITEM;" << false << "0/0/0/0" << "0.0000";
        QTest::newRow("return-call item, purge") << ceItem << "DELETE FROM CE_ITEM;" << true << "0/3/0/4" << "0.0000";
        QTest::newRow("return-call item, normal") << ceItem << "DELETE FROM CE_ITEM;" << false << "0/0/0/0" << "0.0000";
        QTest::newRow("movement, purge") << fiado << "DELETE FROM MOVIMENTO;" << true << "0/0/2/0" << "-10.0000";
        QTest::newRow("movement, normal") << fiado << "DELETE FROM MOVIMENTO;" << false << "0/0/0/0" << "0.0000";
    }

    void purgeModeKeepsQuantitiesOnDelete()
    {
        QFETCH(QString, insert);
        QFETCH(QString, remove);
        QFETCH(bool, purge);
        QFETCH(QString, quantitiesAfter);
        QFETCH(QString, saldoAfter);

        IsqlRow after;
        // The insert is committed in normal mode before purge mode is set, so only the delete runs
        // under the chosen mode. state() then commits the delete.
        VELTO_NO_THROW(after = state(insert + "\nCOMMIT;\n" + setPurge(purge) + "COMMIT;\n" + remove));
        QCOMPARE(after.value("E100"), quantitiesAfter);
        QCOMPARE(after.value("SALDO100"), saldoAfter);
    }

    // Purge mode is about deletes only: new rows still count.
    void purgeModeStillCountsNewRows()
    {
        IsqlRow after;
        VELTO_NO_THROW(after = state(setPurge(true)
                                     + "INSERT INTO NOTA_ITEM (NOTA_ID, EDICAO_ID, REMESSA) VALUES (100, 100, 10);\n"
                                     + insertMovement(8, 100, 100, 1, "3")));
        // 10 delivered by the invoice item, 1 copy sold, and 1 x 3 taken off the balance.
        QCOMPARE(after.value("E100"), QStringLiteral("10/0/1/0"));
        QCOMPARE(after.value("SALDO100"), QStringLiteral("-3.0000"));
    }

    // The edition points to the return call of its newest item, or to none.
    void returnCallLinkFollowsNewestItem()
    {
        struct LinkStep
        {
            const char *script;
            const char *link100;
            const char *link101;
        };
        // Steps are cumulative, and '<null>' is how a missing CE_ID reads. Deleting item 2, on
        // return call 101, sends edition 100 back to item 1's return call 100.
        const LinkStep steps[] = {
            {"INSERT INTO CE_ITEM (ID, CE_ID, EDICAO_ID) VALUES (1, 100, 100);", "100", "<null>"},
            {"INSERT INTO CE_ITEM (ID, CE_ID, EDICAO_ID) VALUES (2, 101, 100);", "101", "<null>"},
            {"DELETE FROM CE_ITEM WHERE ID = 2;", "100", "<null>"},
            {"UPDATE CE_ITEM SET EDICAO_ID = 101 WHERE ID = 1;", "<null>", "100"},
            {"UPDATE CE_ITEM SET CE_ID = 101 WHERE ID = 1;", "<null>", "101"},
            {"DELETE FROM CE_ITEM WHERE ID = 1;", "<null>", "<null>"},
        };
        for (const LinkStep &step : steps) {
            IsqlRow after;
            VELTO_NO_THROW(after = state(QString::fromUtf8(step.script)));
            QVERIFY2(after.value("CE100") == QLatin1String(step.link100), step.script);
            QVERIFY2(after.value("CE101") == QLatin1String(step.link101), step.script);
        }
    }

    // By anyone, the administrator included: a movement is deleted and entered again.
    void storedMovementsCannotBeChanged()
    {
        // Committed as the administrator, so the refusal below does not come from missing rights.
        VELTO_NO_THROW(m_db->isql(insertMovement(8, 100, 100, 1, "5") + "COMMIT;\n"));
        QString message;
        // If the update does not throw, message stays empty and the check below fails.
        try {
            m_db->isql("UPDATE MOVIMENTO SET QUANTIDADE = 5;\nCOMMIT;\n");
        } catch (const std::runtime_error &e) {
            message = QString::fromUtf8(e.what());
        }
        QVERIFY2(message.contains(QStringLiteral("Movimento gravado não pode ser alterado.")), qPrintable(message));
        // The client picks its Portuguese text by these prefixes; this refusal is none of them.
        for (const char *prefix : {"PK_", "UK_", "FK_"})
            QVERIFY2(!message.contains(QLatin1String(prefix)), qPrintable(message));
        // The refused update changed nothing: the committed sale of one copy still counts.
        VELTO_NO_THROW(QCOMPARE(state().value("E100"), QStringLiteral("0/0/1/0")));
        VELTO_NO_THROW(QCOMPARE(state("DELETE FROM MOVIMENTO;").value("E100"), QStringLiteral("0/0/0/0")));
    }

    // Deltas, not recomputed sums: SYSDBA's hand correction stays the base of later changes.
    void administratorCorrectionSurvivesNextDelta()
    {
        // Committed first. The administrator then overwrites the triggered totals by hand: REMESSA
        // 50 instead of 10, VENDA 10, PAGO 1 and SALDO 100.
        VELTO_NO_THROW(m_db->isql("INSERT INTO NOTA_ITEM (NOTA_ID, EDICAO_ID, REMESSA) VALUES (100, 100, 10);\n"
                                  "UPDATE EDICAO SET REMESSA = 50, VENDA = 10, PAGO = 1 WHERE ID = 100;\n"
                                  "UPDATE CLIENTE SET SALDO = 100 WHERE ID = 100;\nCOMMIT;\n"));
        IsqlRow after;
        VELTO_NO_THROW(after = state("INSERT INTO NOTA_ITEM (NOTA_ID, EDICAO_ID, REMESSA) VALUES (100, 100, 5);\n"
                                     + insertMovement(8, 100, 100, 2, "10")));
        // 50 + 5 = 55 delivered, 10 + 2 = 12 sold, PAGO kept at 1, and a balance of 100 - 2 x 10 =
        // 80.
        QCOMPARE(after.value("E100"), QStringLiteral("55/0/12/1"));
        QCOMPARE(after.value("SALDO100"), QStringLiteral("80.0000"));
    }
};

QTEST_GUILESS_MAIN(TestSchemaQuantities)
#include "tst_schema_quantities.moc"
