#include "data/firebird/connection.h"
#include "testdatabase.h"

#include <QtTest>

using velto::test::TestDatabase;

// The fixture every database suite stands on: a fresh database on the local server that
// keeps WIN1252 text and exact NUMERIC(18,4) values, and is gone afterwards.
class TestTestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void roundTripsAccentsAndExactNumeric()
    {
        TestDatabase db(TestDatabase::Schema::Empty);
        db.isql(QStringLiteral("CREATE TABLE T (NOME VARCHAR(40), VALOR NUMERIC(18,4));\n"
                               "INSERT INTO T VALUES ('Convênio', 1234.5678);\nCOMMIT;\n"));
        const QString out = db.isql(QStringLiteral("SET LIST ON;\nSELECT NOME, VALOR FROM T;\n"));
        QVERIFY2(out.contains(QStringLiteral("Convênio")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("1234.5678")), qPrintable(out));
    }

    void createdWithPageSize8192AndWin1252()
    {
        TestDatabase db(TestDatabase::Schema::Empty);
        velto::fb::Connection c(db.params());
        const auto r = c.query(QStringLiteral(
            "SELECT M.MON$PAGE_SIZE AS PAGE_SIZE, TRIM(D.RDB$CHARACTER_SET_NAME) AS CHARSET "
            "FROM MON$DATABASE M CROSS JOIN RDB$DATABASE D"));
        QCOMPARE(r.value(QStringLiteral("page_size")).toInt(), 8192);
        QCOMPARE(r.value(QStringLiteral("CHARSET")).toString(), QStringLiteral("WIN1252"));
        QVERIFY(r.value(QStringLiteral("NO_SUCH_COLUMN")).isNull());
    }

    void twoDatabasesAreDistinctAndDroppedAfterwards()
    {
        QString first;
        {
            TestDatabase a(TestDatabase::Schema::Empty);
            TestDatabase b(TestDatabase::Schema::Empty);
            QVERIFY(a.path() != b.path());
            first = a.connectionString();
        }
        // Attaching to a dropped database fails with the server's "no such file" text.
        TestDatabase probe(TestDatabase::Schema::Empty);
        try {
            probe.isql(QStringLiteral("CONNECT '%1';\n").arg(first));
            QFAIL("a dropped database could still be attached");
        } catch (const std::runtime_error &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("Error while trying to open file")), e.what());
        }
    }

    void wholeSchemaApplies()
    {
        TestDatabase db;   // the program's schema scripts, whatever they hold today
        QVERIFY(!db.isql(QStringLiteral("SELECT 1 FROM RDB$DATABASE;\n")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTestDatabase)
#include "tst_testdatabase.moc"
