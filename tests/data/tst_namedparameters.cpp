/*
 * Checks the named-parameter parser in two ways. First against a table of statements: lexer feeds
 * each row's text to fb::NamedParameters::parse and compares the rewritten text, the distinct
 * names and the marker-to-slot list. Then against a live server: each server test builds its own
 * empty TestDatabase and binds values by name or by position through fb::Connection and
 * fb::Statement. No state passes from one test function to the next.
 */
#include "data/firebird/connection.h"
#include "data/firebird/error.h"
#include "data/firebird/namedparameters.h"
#include "data/firebird/statement.h"
#include "testdatabase.h"

#include <QtTest>

using namespace velto;
using velto::test::TestDatabase;

// Named parameters: found outside strings, quoted names and comments, one value per distinct
// name, PSQL left alone; and the server agrees with the mapping.
class TestNamedParameters : public QObject
{
    Q_OBJECT

private slots:
    void lexer_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QStringList>("names");
        // For each ? of the rewritten text, in order, slots holds the index into names that the
        // marker takes its value from.
        QTest::addColumn<QList<int>>("slots");

        // Names fold to upper case, so :b is listed as B.
        QTest::newRow("plain") << "SELECT * FROM T WHERE A = :A AND B = :b"
                               << "SELECT * FROM T WHERE A = ? AND B = ?" << QStringList{"A", "B"} << QList<int>{0, 1};
        // :CODIGO, :Nome and :codigo give names {CODIGO, NOME} and slots {0, 1, 0}: a repeated
        // name reuses its first slot.
        QTest::newRow("repeated, case folded")
            << "UPDATE T SET X = :CODIGO WHERE Y = :Nome OR Z = :codigo"
            << "UPDATE T SET X = ? WHERE Y = ? OR Z = ?" << QStringList{"CODIGO", "NOME"} << QList<int>{0, 1, 0};
        // A doubled quote inside a literal stays part of it, so :Y after it's is still text and
        // only :Z becomes a marker.
        QTest::newRow("string literal") << "SELECT ':X', 'it''s :Y' FROM T WHERE A = :Z"
                                        << "SELECT ':X', 'it''s :Y' FROM T WHERE A = ?" << QStringList{"Z"} << QList<int>{0};
        QTest::newRow("quoted name") << "SELECT \"a:B\" FROM T WHERE \"C\"\":D\" = :E"
                                     << "SELECT \"a:B\" FROM T WHERE \"C\"\":D\" = ?" << QStringList{"E"} << QList<int>{0};
        QTest::newRow("comments") << "SELECT 1 -- :A\nFROM T /* :B\n:C */ WHERE D = :D"
                                  << "SELECT 1 -- :A\nFROM T /* :B\n:C */ WHERE D = ?" << QStringList{"D"} << QList<int>{0};
        // The q'{...}' form lets a lone quote sit inside the literal without ending it, so :A
        // stays text.
        QTest::newRow("q-string") << "SELECT q'{it's :A}' FROM T WHERE B = :B"
                                  << "SELECT q'{it's :A}' FROM T WHERE B = ?" << QStringList{"B"} << QList<int>{0};
        QTest::newRow("names with digits, $ and _") << "SELECT :A1_$X, :_B FROM RDB$DATABASE"
                                                    << "SELECT ?, ? FROM RDB$DATABASE" << QStringList{"A1_$X", "_B"} << QList<int>{0, 1};
        // An unterminated literal takes the rest of the text: nothing is replaced, no name is
        // collected, and the text goes out unchanged.
        QTest::newRow("unterminated string keeps the rest") << "SELECT 'abc :X" << "SELECT 'abc :X" << QStringList{} << QList<int>{};
        // PSQL bodies use :NAME for their own variables, so the whole text is left as it is and no
        // parameter is found.
        QTest::newRow("execute block untouched")
            << "execute block returns (N integer) as begin N = :N + 1; suspend; end"
            << "execute block returns (N integer) as begin N = :N + 1; suspend; end" << QStringList{} << QList<int>{};
        // The procedure is recognised even after a leading comment.
        QTest::newRow("procedure after a comment untouched")
            << "/* new */ CREATE OR ALTER PROCEDURE P (A INT) AS DECLARE X INT; BEGIN X = :A; END"
            << "/* new */ CREATE OR ALTER PROCEDURE P (A INT) AS DECLARE X INT; BEGIN X = :A; END" << QStringList{} << QList<int>{};
        // RECREATE TRIGGER counts as PSQL too, so NEW.A = :B keeps its colon.
        QTest::newRow("recreate trigger untouched") << "RECREATE TRIGGER TG FOR T BEFORE INSERT AS BEGIN NEW.A = :B; END"
                                                    << "RECREATE TRIGGER TG FOR T BEFORE INSERT AS BEGIN NEW.A = :B; END"
                                                    << QStringList{} << QList<int>{};
    }

    void lexer()
    {
        QFETCH(QString, sql);
        // parse needs no connection. Each QTEST compares one member of the result with the
        // matching column of the current row.
        const auto parsed = fb::NamedParameters::parse(sql);
        QTEST(parsed.sql, "sent");
        QTEST(parsed.names, "names");
        QTEST(parsed.slotOfMarker, "slots");
    }

    void serverBindsEveryOccurrenceAndPositionalValuesInOrder()
    {
        TestDatabase db(TestDatabase::Schema::Empty);
        fb::Connection c(db.params());
        c.execute(QStringLiteral("CREATE TABLE T (A INTEGER, B VARCHAR(20), C INTEGER)"));

        // :A twice, :B once: two values, in order of first appearance.
        QCOMPARE(c.execute(QStringLiteral("INSERT INTO T (A, B, C) VALUES (:A, :B, :A * 10)"), {7, QStringLiteral("x")}), 1);
        // Names match case-insensitively, so :a and :A share one slot. Setting "a" to 7 fills
        // both, and C = 7 * 10 = 70 finds the row inserted above.
        fb::Statement s(c, QStringLiteral("SELECT A, B, C FROM T WHERE B = :B AND A = :A AND C = :a * 10"));
        s.setValue(QStringLiteral("a"), 7);
        s.setValue(QStringLiteral("B"), QStringLiteral("x"));
        fb::QueryResult r;
        s.fetch(r);
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.rows[0][2].toInt(), 70);

        // A colon inside a literal stays text for the server.
        const auto lit = c.query(QStringLiteral("SELECT ':A' || CAST(:A AS VARCHAR(5)) FROM RDB$DATABASE"), {QStringLiteral("!")});
        // The literal ':A' reaches the server as text and the single value fills the CAST, giving
        // ':A' followed by '!'.
        QCOMPARE(lit.rows[0][0].toString(), QStringLiteral(":A!"));
    }

    void executeBlockVariablesReachTheServerUntouched()
    {
        TestDatabase db(TestDatabase::Schema::Empty);
        fb::Connection c(db.params());
        const auto r = c.query(QStringLiteral(
            "EXECUTE BLOCK RETURNS (N INTEGER) AS DECLARE I INTEGER = 0; BEGIN N = 0; "
            "WHILE (:I < 3) DO BEGIN I = :I + 1; N = :N + :I; END SUSPEND; END"));
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.rows[0][0].toInt(), 6);
    }

    void wrongNumberOfValuesOrUnknownNameIsRefused()
    {
        TestDatabase db(TestDatabase::Schema::Empty);
        fb::Connection c(db.params());
        fb::Statement s(c, QStringLiteral("SELECT :A, :B, :A FROM RDB$DATABASE"));
        // Three markers but two distinct names, so A and B are each listed once, in order of first
        // appearance.
        QCOMPARE(s.parameterNames(), (QStringList{"A", "B"}));
        // setValues wants exactly one value per distinct name, so one or three values for two
        // names throw fb::Error. A name the statement does not hold throws too.
        QVERIFY_THROWS_EXCEPTION(fb::Error, s.setValues({1}));
        QVERIFY_THROWS_EXCEPTION(fb::Error, s.setValues({1, 2, 3}));
        QVERIFY_THROWS_EXCEPTION(fb::Error, s.setValue(QStringLiteral("C"), 1));
    }
};

QTEST_GUILESS_MAIN(TestNamedParameters)
#include "tst_namedparameters.moc"
