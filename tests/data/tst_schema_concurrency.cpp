#include "data/firebird/connection.h"
#include "isqlclient.h"
#include "schemafixture.h"
#include "testdatabase.h"
#include "tills.h"

#include <QtTest>

#include <future>
#include <memory>

using velto::test::IsqlRow;
using velto::test::selectRow;
using velto::test::ServerUser;
using velto::test::TestDatabase;

// Two tills selling the same edition to the same customer at the same moment: the deltas
// must add up exactly, whichever transaction waits for the other.
class TestSchemaConcurrency : public QObject
{
    Q_OBJECT

    // One movement per transaction. A writer that waited for the other till's transaction
    // gets an update conflict and runs its insert again, as the client's unit of work does.
    static QString postMovements(int count, const QString &insert)
    {
        QString script;
        for (int i = 0; i < count; ++i) {
            script += QStringLiteral(
                "SET TRANSACTION READ COMMITTED RECORD_VERSION WAIT;\n"
                "SET TERM ^;\n"
                "EXECUTE BLOCK AS\n"
                "  DECLARE TENTATIVAS INTEGER = 0;\n"
                "BEGIN\n"
                "  WHILE (TRUE) DO\n"
                "  BEGIN\n"
                "    BEGIN\n"
                "      %1;\n"
                "      LEAVE;\n"
                "      WHEN GDSCODE deadlock, GDSCODE update_conflict, GDSCODE lock_conflict DO\n"
                "      BEGIN\n"
                "        TENTATIVAS = TENTATIVAS + 1;\n"
                "        IF (TENTATIVAS > 1000) THEN EXCEPTION;\n"
                "      END\n"
                "    END\n"
                "  END\n"
                "END^\n"
                "SET TERM ;^\n"
                "COMMIT;\n").arg(insert);
        }
        return script;
    }

    static QString movement(int historico, const char *edicao, int quantidade, const char *valor)
    {
        return QStringLiteral("INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE,"
                              " VALOR) VALUES (1, 100, %1, %2, %3, %4)")
            .arg(QLatin1String(edicao))
            .arg(historico)
            .arg(quantidade)
            .arg(QLatin1String(valor));
    }

private slots:
    void twoTillsAddUpExactly()
    {
        try {
            TestDatabase db;
            db.isql(tradeFixture());
            ServerUser seller(db);
            db.isql(QStringLiteral("GRANT INSERT ON MOVIMENTO TO USER %1;\nCOMMIT;\n").arg(seller.name()));

            const int count = 150;
            // Till A: credit sales of one copy at 2,50. Till B: credit sales of two copies at
            // 0,75 and, between them, payments on account of 1,10.
            const QString tillA = postMovements(count, movement(8, "100", 1, "2.50"));
            QString tillB;
            for (int i = 0; i < count; ++i) {
                tillB += postMovements(1, movement(8, "100", 2, "0.75"));
                if (i % 3 == 0)
                    tillB += postMovements(1, movement(2, "NULL", 1, "1.10"));
            }

            auto a = std::async(std::launch::async, [&] { return seller.isql(tillA); });
            auto b = std::async(std::launch::async, [&] { return seller.isql(tillB); });
            a.get();
            b.get();

            const IsqlRow totals = selectRow(db, "SELECT E.VENDA, L.SALDO, (SELECT COUNT(*) FROM MOVIMENTO) N"
                                                 " FROM EDICAO E CROSS JOIN CLIENTE L WHERE E.ID = 100 AND L.ID = 100");
            QCOMPARE(totals.value("N"), QString::number(count + count + count / 3));
            QCOMPARE(totals.value("VENDA"), QString::number(count * 1 + count * 2));
            // -150 x 2,50 - 150 x 2 x 0,75 + 50 x 1,10
            QCOMPARE(totals.value("SALDO"), QStringLiteral("-545.0000"));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // Tills posting through the sale's own posting as an ordinary seller: conflicts are run
    // again inside the unit of work, none reaches a till, and the totals are exact. (The
    // full thousand sales per till run in bench_tills.)
    void tillsPostingAtOnceThroughTheClient_data()
    {
        QTest::addColumn<int>("tills");
        QTest::addColumn<int>("salesEach");
        QTest::newRow("2 tills") << 2 << 150;
        QTest::newRow("8 tills") << 8 << 60;
    }

    void tillsPostingAtOnceThroughTheClient()
    {
        QFETCH(int, tills);
        QFETCH(int, salesEach);
        try {
            TestDatabase db;
            db.isql(tradeFixture());
            // room on the customer's credit for every sale
            db.isql(QStringLiteral("UPDATE CLIENTE SET LIMITE = 100000 WHERE ID = 100;\nCOMMIT;\n"));
            ServerUser seller(db);
            db.isql(QStringLiteral("GRANT INSERT ON MOVIMENTO TO USER %1;\nCOMMIT;\n").arg(seller.name()));
            velto::fb::ConnectionParams login = db.params();
            login.user = seller.name();
            login.password = seller.password();

            const velto::test::TillsRun run = velto::test::postSalesFromTills(login, tills, salesEach);
            QVERIFY2(run.failures.isEmpty(), qPrintable(run.failures.value(0)));
            QCOMPARE(run.sales, tills * salesEach);
            const IsqlRow totals = selectRow(db, "SELECT E.VENDA, L.SALDO, (SELECT COUNT(*) FROM MOVIMENTO) N"
                                                 " FROM EDICAO E CROSS JOIN CLIENTE L WHERE E.ID = 100 AND L.ID = 100");
            QCOMPARE(totals.value("N"), QString::number(run.sales));
            QCOMPARE(totals.value("VENDA"), QString::number(run.sales));
            // 2,50 each, an even number of sales
            QCOMPARE(totals.value("SALDO"), QString::number(-run.sales * 5 / 2) + QStringLiteral(".0000"));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }
};

QTEST_GUILESS_MAIN(TestSchemaConcurrency)
#include "tst_schema_concurrency.moc"
