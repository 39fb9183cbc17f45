/*
 * Checks that values bound to Firebird statements come back from a one-row-at-a-time table exactly
 * as sent, and that refused values raise readable errors. One database and one connection, made in
 * initTestCase and dropped in cleanupTestCase, serve every test, and the table V created there
 * holds a column for each type under test. Most tests are data-driven: each _data slot lists rows
 * of input and expected output, and its test slot runs once per row. Each row empties V before
 * inserting, so reads can assume V holds only the rows that row wrote. The later tests reuse one
 * prepared fb::Statement across changing values and types, checking that each run stores what it
 * was given.
 */
#include "common/money.h"
#include "common/utf8.h"
#include "data/firebird/connection.h"
#include "data/firebird/error.h"
#include "data/firebird/statement.h"
#include "testdatabase.h"

#include <QtTest>

using namespace velto;
using velto::test::TestDatabase;

// Values travel as QVariant and come back exactly: money to the last ten-thousandth, WIN1252
// text through the UTF8 connection, dates and times, text blobs, NULL.
class TestFirebirdValues : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Shared by every test and alive from initTestCase to cleanupTestCase, so a test that leaves
    // it unusable breaks every test after it.
    std::unique_ptr<fb::Connection> m_c;

    // Stores one value in the named column and reads it back, so the result shows what the driver
    // sent and how it converts the server's answer.
    QVariant roundTrip(const QString &column, const QVariant &value)
    {
        // Emptying V first makes the inserted row the only one, so the read below takes row 0,
        // column 0 without a WHERE.
        m_c->execute(QStringLiteral("DELETE FROM V"));
        // The column name is spliced in with arg because identifiers cannot be parameters; only
        // the value travels bound, as the sole entry of the list for :X.
        m_c->execute(QStringLiteral("INSERT INTO V (%1) VALUES (:X)").arg(column), {value});
        return m_c->query(QStringLiteral("SELECT %1 FROM V").arg(column)).rows.at(0).at(0);
    }

private slots:
    // VAR_ (40) and FIXED (6) give the widths the length errors cite. CK_V_POSITIVO is the CHECK
    // rule the refused-values test breaks. Only VAR_UTF8 and MEMO_UTF8 declare UTF8; the other
    // text columns take the database's default character set.
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::Schema::Empty);
        m_c = std::make_unique<fb::Connection>(m_db->params());
        m_c->execute(QStringLiteral(
            "CREATE TABLE V (MONEY NUMERIC(18,4), PRICE NUMERIC(9,2), SMALL SMALLINT, INT_ INTEGER, BIG BIGINT, "
            "DBL DOUBLE PRECISION, FIXED CHAR(6), VAR_ VARCHAR(40), D DATE, T TIME, TS TIMESTAMP, B BOOLEAN, "
            "MEMO BLOB SUB_TYPE TEXT, RAW BLOB SUB_TYPE BINARY, VAR_UTF8 VARCHAR(40) CHARACTER SET UTF8, "
            "MEMO_UTF8 BLOB SUB_TYPE TEXT CHARACTER SET UTF8, POSITIVO INTEGER CONSTRAINT CK_V_POSITIVO CHECK (POSITIVO > 0))"));
    }

    void cleanupTestCase()
    {
        m_c.reset();   // detached before the database is dropped
        m_db.reset();
    }

    // Each row gives the column, the value sent and the value expected back, type included. Money
    // values are counts of ten-thousandths: money(12345678) is 1234.5678.
    void roundTrips_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");

        auto money = [](qint64 raw) { return QVariant::fromValue(Money::fromRaw(raw)); };
        QTest::newRow("money") << "MONEY" << money(12345678) << money(12345678);
        QTest::newRow("money, smallest negative") << "MONEY" << money(-1) << money(-1);
        // This is the largest 18-digit count, 99999999999999.9999, the top of NUMERIC(18,4).
        QTest::newRow("money, largest NUMERIC(18,4)") << "MONEY" << money(999999999999999999LL) << money(999999999999999999LL);
        // 12345600 is 1234.5600: no digits beyond the second decimal, so PRICE loses nothing and
        // the same count returns.
        QTest::newRow("money into NUMERIC(9,2)") << "PRICE" << money(12345600) << money(12345600);
        // The text goes as text and the server converts it; read back as Money it is 10.5 × 10000
        // = 105000.
        QTest::newRow("text into NUMERIC, server converts") << "MONEY" << QVariant(QStringLiteral("10.5")) << money(105000);
        QTest::newRow("smallint") << "SMALL" << QVariant(-32768) << QVariant(-32768);
        QTest::newRow("integer") << "INT_" << QVariant(2147483647) << QVariant(2147483647);
        QTest::newRow("bigint") << "BIG" << QVariant(qlonglong(-9223372036854775807LL)) << QVariant(qlonglong(-9223372036854775807LL));
        QTest::newRow("double") << "DBL" << QVariant(0.1) << QVariant(0.1);
        // CHAR(6) pads to its width: "ab" returns with four spaces.
        QTest::newRow("char keeps padding") << "FIXED" << QVariant(QStringLiteral("ab")) << QVariant(QStringLiteral("ab    "));
        // The width is counted in characters: "ção" is three, so three spaces follow, though its
        // UTF-8 takes five bytes.
        QTest::newRow("char with accents keeps its width") << "FIXED" << QVariant(QStringLiteral("ção")) << QVariant(QStringLiteral("ção   "));
        QTest::newRow("accents") << "VAR_" << QVariant(QStringLiteral("Convênio")) << QVariant(QStringLiteral("Convênio"));
        QTest::newRow("WIN1252 extras") << "VAR_" << QVariant(QStringLiteral("€ “aspas” – ŠŽ")) << QVariant(QStringLiteral("€ “aspas” – ŠŽ"));
        // An empty QString must come back as an empty QString, not as the invalid QVariant that
        // means NULL.
        QTest::newRow("empty text is not NULL") << "VAR_" << QVariant(QString(u""_qs)) << QVariant(QString(u""_qs));
        QTest::newRow("date") << "D" << QVariant(QDate(2024, 1, 31)) << QVariant(QDate(2024, 1, 31));
        // The day before 1858-11-17, which a later row names the client's day zero, so this date
        // sits below it.
        QTest::newRow("old date") << "D" << QVariant(QDate(1858, 11, 16)) << QVariant(QDate(1858, 11, 16));
        // Day, month and year separated by dots, parsed by the server into 31 January.
        QTest::newRow("text into DATE, server converts") << "D" << QVariant(QStringLiteral("31.01.2024")) << QVariant(QDate(2024, 1, 31));
        QTest::newRow("time with milliseconds") << "T" << QVariant(QTime(17, 45, 12, 345)) << QVariant(QTime(17, 45, 12, 345));
        QTest::newRow("timestamp") << "TS" << QVariant(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 999)))
                                   << QVariant(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 999)));
        QTest::newRow("boolean") << "B" << QVariant(true) << QVariant(true);
        // Eleven characters repeated 9000 times: 99000 characters of text.
        const QString longText = QString(u"Convênio € "_qs).repeated(9000);   // beyond one segment
        QTest::newRow("text blob") << "MEMO" << QVariant(longText) << QVariant(longText);
        // The length is given explicitly so the zero byte stays inside the three bytes sent.
        QTest::newRow("binary blob") << "RAW" << QVariant(QByteArray("\x00\x01\xff", 3)) << QVariant(QByteArray("\x00\x01\xff", 3));
        // U+FEFF first is a character of the text, not a byte-order mark to drop
        const QString marked = QChar(0xFEFF) + QStringLiteral("Convênio");
        QTest::newRow("leading U+FEFF in text") << "VAR_UTF8" << QVariant(marked) << QVariant(marked);
        QTest::newRow("two leading U+FEFF") << "VAR_UTF8" << QVariant(QChar(0xFEFF) + marked) << QVariant(QChar(0xFEFF) + marked);
        QTest::newRow("leading U+FEFF in text blob") << "MEMO_UTF8" << QVariant(marked) << QVariant(marked);
        // An invalid QVariant is sent as NULL and NULL is read back as an invalid QVariant.
        QTest::newRow("null money") << "MONEY" << QVariant() << QVariant();
        QTest::newRow("null text blob") << "MEMO" << QVariant() << QVariant();
    }

    // The type is compared first, so a value returned as the right number in the wrong type still
    // fails; Money is then compared by raw count.
    void roundTrips()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        const QVariant got = roundTrip(column, value);
        QCOMPARE(got.metaType(), expected.metaType());
        if (expected.metaType() == QMetaType::fromType<Money>())
            QCOMPARE(got.value<Money>().raw(), expected.value<Money>().raw());
        else
            QCOMPARE(got, expected);
    }

    // A scaled NUMERIC result is read as Money at four decimals, and digits beyond the fourth are
    // rounded half to even. For 1.00025000 the cut falls exactly at half after 1.0002, whose last
    // digit is even, so 10002 stays; 1.00035000 sits after the odd 1.0003 and goes up to 10004;
    // 1.00024999 is below half and stays at 10002; -0.00005001 is above half in size and becomes
    // -1.
    void scaledResultsBecomeMoneyRoundedHalfToEven_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<qint64>("raw");
        // A NUMERIC of scale 0 still reads as Money: 12 becomes 12 × 10000 = 120000.
        QTest::newRow("integer NUMERIC") << "CAST(12 AS NUMERIC(18,0))" << qint64(120000);
        QTest::newRow("two decimals") << "CAST(-1.25 AS NUMERIC(9,2))" << qint64(-12500);
        QTest::newRow("eight decimals, half to even down") << "CAST(1.00025000 AS NUMERIC(18,8))" << qint64(10002);
        QTest::newRow("eight decimals, half to even up") << "CAST(1.00035000 AS NUMERIC(18,8))" << qint64(10004);
        QTest::newRow("eight decimals, below half") << "CAST(1.00024999 AS NUMERIC(18,8))" << qint64(10002);
        QTest::newRow("negative, above half") << "CAST(-0.00005001 AS NUMERIC(18,8))" << qint64(-1);
        // 2.5 × 1.0001 = 2.50025, a result with eight decimals; exactly half after 2.5002, whose
        // last digit is even, so it rounds to 25002.
        QTest::newRow("product of two NUMERIC(18,4)") << "CAST(2.5 AS NUMERIC(18,4)) * CAST(1.0001 AS NUMERIC(18,4))" << qint64(25002);
    }

    void scaledResultsBecomeMoneyRoundedHalfToEven()
    {
        QFETCH(QString, expression);
        // RDB$DATABASE has exactly one row, so the expression is evaluated once and row 0 exists.
        const QVariant v = m_c->query(QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(expression)).rows[0][0];
        QCOMPARE(v.metaType(), QMetaType::fromType<Money>());
        // QTEST compares against the "raw" column of the current data row.
        QTEST(v.value<Money>().raw(), "raw");
    }

    // What the server refuses of the values sent says so in Portuguese first, the server's own
    // text below: a character outside WIN1252 (stored or searched for, the text named), a
    // value against a CHECK rule, a text longer than its column (stored or searched for, the
    // text named) and bytes that are no text.
    void refusedValuesSayWhyInPortuguese_data()
    {
        // firstLine is the Portuguese line the message must start with, followed by a blank line;
        // serverSays is a fragment the server's part of the message must contain, compared without
        // regard to case.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<QString>("serverSays");

        // The message quotes the whole text, then the refused characters: 日 occurs twice in the
        // text but once in the list.
        QTest::newRow("text stored") << "INSERT INTO V (VAR_) VALUES (:X)" << QVariant(QStringLiteral("Preço 日本 日"))
                                     << "O texto \"Preço 日本 日\" tem caracteres que o banco de dados não aceita: 日本"
                                     << "transliterat";
        // The same refusal applies to a search parameter; the % wildcards are quoted as part of
        // the text.
        QTest::newRow("search filter") << "SELECT COUNT(*) FROM V WHERE VAR_ LIKE :X" << QVariant(QStringLiteral("%Ação ✓%"))
                                       << "O texto \"%Ação ✓%\" tem caracteres que o banco de dados não aceita: ✓"
                                       << "transliterat";
        QTest::newRow("CHECK rule") << "INSERT INTO V (POSITIVO) VALUES (:X)" << QVariant(-1)
                                    << "O banco de dados recusou um valor: ele não atende a uma regra da tabela."
                                    << "CK_V_POSITIVO";
        // The text has 42 characters, two more than VAR_ holds, and the message states the width
        // of 40.
        QTest::newRow("text longer than its column")
            << "INSERT INTO V (VAR_) VALUES (:X)" << QVariant(QStringLiteral("Revista de Palavras Cruzadas e Passatempos"))
            << "O texto \"Revista de Palavras Cruzadas e Passatempos\" é longo demais para o seu campo no banco "
               "de dados: cabem 40 caracteres."
            << "string right truncation";
        // "Edição 1" is 8 characters against CHAR(6); the message counts characters, not bytes.
        QTest::newRow("accents counted as characters")
            << "INSERT INTO V (FIXED) VALUES (:X)" << QVariant(QStringLiteral("Edição 1"))
            << "O texto \"Edição 1\" é longo demais para o seu campo no banco de dados: cabem 6 caracteres."
            << "string right truncation";
        // The 70 nines are quoted as their first 60 followed by an ellipsis.
        QTest::newRow("searched for, longer than its column")
            << "SELECT COUNT(*) FROM V WHERE FIXED = :X" << QVariant(QString(70, u'9'))
            << QStringLiteral("O texto \"%1…\" é longo demais para o seu campo no banco de dados: cabem 6 caracteres.")
                   .arg(QString(60, u'9'))
            << "string right truncation";
        // A QByteArray goes as bytes rather than as a QString, and the server's own text here is a
        // malformed-string refusal.
        QTest::newRow("bytes that are no text") << "INSERT INTO V (VAR_) VALUES (:X)" << QVariant(QByteArray("Pre\x81o"))
                                                << "O banco de dados recusou um texto: ele tem bytes que não formam "
                                                   "caracteres válidos."
                                                << "Malformed string";
        QTest::newRow("bytes into a text blob") << "INSERT INTO V (MEMO) VALUES (:X)" << QVariant(QByteArray("\xff\xfe"))
                                                << "O banco de dados recusou um texto: ele tem bytes que não formam "
                                                   "caracteres válidos."
                                                << "Malformed string";
    }

    // INSERT statements go through execute and the searches through query; either way the message
    // is split at its first blank line into the Portuguese line and the server's text, and both
    // SQL and GDS codes must be set.
    void refusedValuesSayWhyInPortuguese()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, value);
        QFETCH(QString, firstLine);
        QFETCH(QString, serverSays);
        // roundTrip also empties V, so each data row starts from this single row.
        roundTrip(QStringLiteral("VAR_"), QStringLiteral("Ação"));   // a row for the search to compare
        try {
            if (sql.startsWith(QLatin1String("INSERT")))
                m_c->execute(sql, {value});
            else
                m_c->query(sql, {value});
            QFAIL("the server took the value");
        } catch (const fb::Error &e) {
            QVERIFY2(e.message().startsWith(firstLine + QStringLiteral("\n\n")), e.what());
            QVERIFY2(e.message().section(QStringLiteral("\n\n"), 1).contains(serverSays, Qt::CaseInsensitive), e.what());
            QVERIFY(e.sqlCode() != 0);
            QVERIFY(e.gdsCode() != 0);
        }
        // The connection is still usable.
        QCOMPARE(roundTrip(QStringLiteral("VAR_"), QStringLiteral("ok")).toString(), QStringLiteral("ok"));
    }

    // A value given in its type (setInteger, setMoney, setDouble, setDate, setText, setNull) is stored
    // as its QVariant is: `value` stands for it, and picks the setter. One statement runs it
    // after a QVariant of another type and back, so the message is laid out again each way,
    // then once more over the layout it left; the row's order key goes as an integer too.
    void typedValuesTravelAsTheirVariants_data()
    {
        // Each row gives a column, a value set with its typed setter, a value of another type run
        // before and between, and what the typed value must come back as.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("other");      // of another type, run before and between
        QTest::addColumn<QVariant>("expected");

        auto money = [](qint64 raw) { return QVariant::fromValue(Money::fromRaw(raw)); };
        // The largest qlonglong, sent through setInteger into BIGINT.
        const QVariant big(qlonglong(9223372036854775807LL));
        QTest::newRow("integer into BIGINT, largest") << "BIG" << big << QVariant(QStringLiteral("7")) << big;
        QTest::newRow("integer into BIGINT, negative") << "BIG" << QVariant(qlonglong(-9223372036854775807LL))
                                                       << QVariant(1.0) << QVariant(qlonglong(-9223372036854775807LL));
        // An INTEGER column reads back as int, not qlonglong, so the expected value is built as
        // int.
        QTest::newRow("integer into INTEGER") << "INT_" << QVariant(qlonglong(-2147483648LL)) << money(10000)
                                              << QVariant(int(-2147483647 - 1));
        // The integer 12 stored in NUMERIC(18,4) comes back as Money 12 × 10000 = 120000.
        QTest::newRow("integer into NUMERIC(18,4)") << "MONEY" << QVariant(qlonglong(12)) << QVariant(QStringLiteral("1"))
                                                    << money(120000);
        QTest::newRow("integer into VARCHAR") << "VAR_" << QVariant(qlonglong(12345)) << QVariant(QStringLiteral("texto"))
                                              << QVariant(QStringLiteral("12345"));
        QTest::newRow("money") << "MONEY" << money(12345678) << QVariant(3) << money(12345678);
        QTest::newRow("negative money") << "MONEY" << money(-1) << QVariant(QStringLiteral("2")) << money(-1);
        QTest::newRow("money, largest NUMERIC(18,4)") << "MONEY" << money(999999999999999999LL) << QVariant(2.5)
                                                      << money(999999999999999999LL);
        QTest::newRow("money into NUMERIC(9,2)") << "PRICE" << money(-12345600) << QVariant(7) << money(-12345600);
        // -30000 is -3.0000, so BIGINT keeps -3 with nothing cut off.
        QTest::newRow("money into BIGINT") << "BIG" << money(-30000) << QVariant(qlonglong(5)) << QVariant(qlonglong(-3));
        // 25000 is 2.5000, read back from DOUBLE PRECISION as 2.5.
        QTest::newRow("money into DOUBLE") << "DBL" << money(25000) << QVariant(0.5) << QVariant(2.5);
        QTest::newRow("double") << "DBL" << QVariant(0.1) << money(10000) << QVariant(0.1);
        // -2.25 as Money is -2.25 × 10000 = -22500.
        QTest::newRow("double into NUMERIC(18,4)") << "MONEY" << QVariant(-2.25) << money(1) << money(-22500);
        QTest::newRow("date") << "D" << QVariant(QDate(2024, 1, 31)) << QVariant(QStringLiteral("01.02.2024"))
                              << QVariant(QDate(2024, 1, 31));
        // Here the other value is NULL, so the typed date runs between NULL rows.
        QTest::newRow("date, the client's day zero") << "D" << QVariant(QDate(1858, 11, 17)) << QVariant()
                                                      << QVariant(QDate(1858, 11, 17));
        QTest::newRow("date before the client's day zero") << "D" << QVariant(QDate(1858, 11, 16))
                                                            << QVariant(QStringLiteral("01.02.2024"))
                                                            << QVariant(QDate(1858, 11, 16));
        // A date stored in TIMESTAMP returns as that day at midnight.
        QTest::newRow("date into TIMESTAMP") << "TS" << QVariant(QDate(2024, 2, 29)) << QVariant(QDate(2024, 1, 1).startOfDay())
                                             << QVariant(QDate(2024, 2, 29).startOfDay());
        QTest::newRow("text after a number") << "VAR_" << QVariant(QStringLiteral("Convênio")) << QVariant(12345)
                                             << QVariant(QStringLiteral("Convênio"));
        QTest::newRow("text longer than the one before") << "VAR_" << QVariant(QStringLiteral("Um texto mais longo que o outro"))
                                                         << QVariant(QStringLiteral("curto"))
                                                         << QVariant(QStringLiteral("Um texto mais longo que o outro"));
        // The text "12" is converted by the server and reads back from INTEGER as int 12.
        QTest::newRow("text into INTEGER") << "INT_" << QVariant(QStringLiteral("12")) << money(10000) << QVariant(12);
        QTest::newRow("null money") << "MONEY" << QVariant() << money(10000) << QVariant();
        QTest::newRow("null text") << "VAR_" << QVariant() << QVariant(QStringLiteral("texto")) << QVariant();
        QTest::newRow("null text blob") << "MEMO" << QVariant() << QVariant(QStringLiteral("texto")) << QVariant();
    }

    void typedValuesTravelAsTheirVariants()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QVariant, other);
        QFETCH(QVariant, expected);
        m_c->execute(QStringLiteral("DELETE FROM V"));
        fb::Statement ins(*m_c, QStringLiteral("INSERT INTO V (SMALL, %1) VALUES (:I, :X)").arg(column));
        const auto setTyped = [&] {
            // The QMetaType id picks the setter; Money has no fixed id, so it is matched by its
            // metatype instead.
            const int id = value.metaType().id();
            // Checked before the type ids, since an invalid QVariant stands for NULL and goes
            // through setNull.
            if (!value.isValid())
                ins.setNull(1);
            else if (id == QMetaType::LongLong)
                ins.setInteger(1, value.toLongLong());
            else if (value.metaType() == QMetaType::fromType<Money>())
                ins.setMoney(1, value.value<Money>());
            else if (id == QMetaType::Double)
                ins.setDouble(1, value.toDouble());
            else if (id == QMetaType::QDate)
                ins.setDate(1, value.toDate());
            else if (id == QMetaType::QString)
                ins.setText(1, value.toString().toUtf8());
            else
                QFAIL("no setter for the value's type");
            // Reading the parameter back must give the QVariant that was set, whichever setter was
            // used.
            QCOMPARE(ins.value(1), value);   // as the rest of the program would read it
        };
        // false is a setValue run with the other value, true a typed run; the final two trues put
        // a typed run over its own layout.
        const QList<bool> typedRuns{false, true, false, true, true};
        for (int i = 0; i < typedRuns.size(); ++i) {
            // The key is set first on every run, so each row is ordered by when it was executed.
            ins.setInteger(0, i);
            if (typedRuns[i])
                setTyped();
            else
                ins.setValue(1, other);
            ins.execute();
        }
        // its QVariant stores the same
        ins.setInteger(0, typedRuns.size());
        // Row 5, key 5, sent through setValue, must store the same as the typed runs.
        ins.setValue(1, value);
        ins.execute();

        const auto r = m_c->query(QStringLiteral("SELECT %1 FROM V ORDER BY SMALL").arg(column));
        QCOMPARE(r.rows.size(), typedRuns.size() + 1);
        // Row 0 shows what the other value becomes when stored; row 2, sent the same way after a
        // typed run, must match it.
        const QVariant stored = m_c->query(QStringLiteral("SELECT %1 FROM V WHERE SMALL = 0").arg(column)).rows[0][0];
        for (int i = 0; i < r.rows.size(); ++i) {
            // Rows past the typed list, that is row 5, are held to the typed expectation too.
            const bool typed = i >= typedRuns.size() || typedRuns[i];
            const QVariant &want = typed ? expected : stored;
            const QVariant &got = r.rows[i][0];
            QCOMPARE(got.metaType(), want.metaType());
            if (want.metaType() == QMetaType::fromType<Money>())
                QCOMPARE(got.value<Money>().raw(), want.value<Money>().raw());
            else
                QCOMPARE(got, want);
        }
    }

    // A name used twice takes its typed value in both places; values cleared are null, an
    // invalid date too, and the next typed value goes with them.
    void typedValuesFillEveryUseOfTheirName()
    {
        m_c->execute(QStringLiteral("DELETE FROM V"));
        // :N occurs twice but counts as one parameter, so the indices follow the distinct names: 0
        // is :I, 1 is :N, 2 is :M, 3 is :D.
        fb::Statement ins(*m_c, QStringLiteral("INSERT INTO V (SMALL, INT_, BIG, MONEY, D) VALUES (:I, :N, :N, :M, :D)"));
        ins.setInteger(0, 1);
        // One setInteger fills both uses of :N, INT_ and BIG.
        ins.setInteger(1, 42);
        ins.setMoney(2, Money::fromRaw(-15000));
        ins.setDate(3, QDate(2024, 5, 1));
        ins.execute();
        ins.execute();   // the same values again, over the message they left
        // After clearing, every parameter is NULL until set again; only the key is set before the
        // next run.
        ins.clearValues();
        ins.setInteger(0, 2);
        ins.execute();
        ins.setInteger(1, 7);
        // An invalid QDate is sent as NULL, and :M stays NULL from the clear.
        ins.setDate(3, QDate());
        ins.execute();
        // NULLS FIRST puts the all-null SMALL = 2 row before the one with 7, after the two SMALL =
        // 1 rows.
        const auto r = m_c->query(QStringLiteral("SELECT SMALL, INT_, BIG, MONEY, D FROM V ORDER BY SMALL, INT_ NULLS FIRST"));
        QCOMPARE(r.rows.size(), 4);
        // INT_ reads back as int and BIG as qlonglong, so both forms of 42 and of 7 are listed.
        QCOMPARE(r.rows[0], (QVariantList{1, 42, qlonglong(42), QVariant::fromValue(Money::fromRaw(-15000)), QDate(2024, 5, 1)}));
        // The second run repeats the first row's values; its date stands for the whole row.
        QCOMPARE(r.rows[1][4], QVariant(QDate(2024, 5, 1)));
        QCOMPARE(r.rows[2], (QVariantList{2, QVariant(), QVariant(), QVariant(), QVariant()}));
        QCOMPARE(r.rows[3], (QVariantList{2, 7, qlonglong(7), QVariant(), QVariant()}));
    }

    // A text given as the UTF-8 a dataset keeps goes as its QString would: the same text
    // stored, an empty one not NULL, a CHAR padded, a leading U+FEFF kept, a text blob whole;
    // bytes that are no UTF-8 go as the text they decode to. One statement runs them all, each
    // text over the room of the one before, between texts given as QString.
    void textsGivenAsUtf8_data()
    {
        // Each row gives the column, the UTF-8 bytes sent through setText, and the text expected
        // back.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<QString>("expected");

        QTest::newRow("accents") << "VAR_" << QByteArray("Conv\xc3\xaanio") << QStringLiteral("Convênio");
        QTest::newRow("WIN1252 extras") << "VAR_" << QStringLiteral("€ “aspas” – ŠŽ").toUtf8()
                                        << QStringLiteral("€ “aspas” – ŠŽ");
        // Empty bytes must store an empty text, not NULL.
        QTest::newRow("empty text is not NULL") << "VAR_" << QByteArray() << QString(u""_qs);
        // Three characters in five bytes, padded in CHAR(6) to six characters.
        QTest::newRow("char keeps padding") << "FIXED" << QByteArray("\xc3\xa7\xc3\xa3o") << QStringLiteral("ção   ");
        QTest::newRow("leading U+FEFF") << "VAR_UTF8" << QByteArray("\xef\xbb\xbfPre\xc3\xa7o")
                                        << QString(QChar(0xFEFF) + QStringLiteral("Preço"));
        const QString longText = QString(u"Convênio € "_qs).repeated(9000);
        QTest::newRow("text blob") << "MEMO" << longText.toUtf8() << longText;
        // The expected text is itself built from UTF-8 with QString::fromUtf8, so it states what
        // decoding the sent bytes must yield.
        QTest::newRow("malformed bytes") << "VAR_UTF8" << QByteArray("Pre\x81o \xed\xa0\x80")
                                         << QString::fromUtf8("Pre\xef\xbf\xbdo \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
    }

    // Five inserts through one statement: a long text, the UTF-8 under test, the QString "ab", the
    // UTF-8 again and three bytes from a view. INT_ is the order key at index 1. The UTF-8 text
    // thus follows both a longer and a shorter text.
    void textsGivenAsUtf8()
    {
        QFETCH(QString, column);
        QFETCH(QByteArray, utf8);
        QFETCH(QString, expected);
        m_c->execute(QStringLiteral("DELETE FROM V"));
        fb::Statement insert(*m_c, QStringLiteral("INSERT INTO V (%1, INT_) VALUES (:X, :N)").arg(column));
        // For CHAR(6) the longer text must still fit, so it is six characters wide rather than a
        // long sentence.
        const bool fixed = column == QLatin1String("FIXED");   // CHAR(6)
        const QString longer = fixed ? QStringLiteral("çãoção") : QStringLiteral("Um texto mais longo que os outros");
        const auto run = [&](int n, const auto &set) {
            set();
            insert.setValue(1, n);
            insert.execute();
        };
        run(1, [&] { insert.setText(0, longer.toUtf8()); });
        run(2, [&] { insert.setText(0, utf8); });
        // A text set as UTF-8 reads back as the QString that utf8::decode makes of it.
        QCOMPARE(insert.value(0), QVariant(utf8::decode(utf8)));   // as a text
        run(3, [&] { insert.setValue(0, QStringLiteral("ab")); });
        run(4, [&] { insert.setText(0, utf8); });
        run(5, [&] { insert.setText(0, QByteArrayView("xyz")); });
        const fb::QueryResult r = m_c->query(QStringLiteral("SELECT %1 FROM V ORDER BY INT_").arg(column));
        QCOMPARE(r.rows.size(), 5);
        QCOMPARE(r.rows[0][0].toString(), longer);
        QCOMPARE(r.rows[1][0], QVariant(expected));
        // CHAR pads "ab" and "xyz" to six characters; VARCHAR keeps them as sent.
        QCOMPARE(r.rows[2][0].toString(), fixed ? QStringLiteral("ab    ") : QStringLiteral("ab"));
        QCOMPARE(r.rows[3][0], QVariant(expected));
        QCOMPARE(r.rows[4][0].toString(), fixed ? QStringLiteral("xyz   ") : QStringLiteral("xyz"));
    }

    // A refused text given as UTF-8 is named as a QString would be.
    void refusedUtf8TextIsNamed_data()
    {
        // Each row gives the column, a text the server refuses, and the Portuguese first line its
        // message must begin with.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("outside WIN1252") << "VAR_" << QStringLiteral("Preço 日本")
                                         << "O texto \"Preço 日本\" tem caracteres que o banco de dados não aceita: 日本";
        QTest::newRow("longer than its column") << "FIXED" << QStringLiteral("Edição 1")
                                                << "O texto \"Edição 1\" é longo demais para o seu campo no banco de "
                                                   "dados: cabem 6 caracteres.";
    }

    // The text goes through setText as UTF-8, yet the message quotes it as the decoded QString,
    // just as when a QString is sent.
    void refusedUtf8TextIsNamed()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QString, firstLine);
        fb::Statement insert(*m_c, QStringLiteral("INSERT INTO V (%1) VALUES (:X)").arg(column));
        insert.setText(0, text.toUtf8());
        try {
            insert.execute();
            QFAIL("the server took the text");
        } catch (const fb::Error &e) {
            QVERIFY2(e.message().startsWith(firstLine + QStringLiteral("\n\n")), e.what());
        }
    }

    void columnMetadata()
    {
        // The statement is only prepared, never executed; columns() describes its output. PRICE
        // carries an alias, and the count needs the GROUP BY.
        fb::Statement s(*m_c, QStringLiteral("SELECT MONEY, PRICE AS PRECO, FIXED, VAR_, MEMO, D, COUNT(*) AS N FROM V GROUP BY 1, 2, 3, 4, 5, 6"));
        const QList<fb::Column> &cols = s.columns();
        QCOMPARE(cols.size(), 7);
        QCOMPARE(cols[0].name, QStringLiteral("MONEY"));
        QCOMPARE(cols[0].relation, QStringLiteral("V"));
        QCOMPARE(cols[0].type, fb::ColumnType::Numeric);
        QCOMPARE(cols[0].scale, 4);
        QVERIFY(cols[0].nullable);
        // A scaled NUMERIC column reports Money as its metatype, the type its fetched values take.
        QCOMPARE(cols[0].metaType(), QMetaType::fromType<Money>());
        // name keeps the column's own name while alias holds the name given in the query.
        QCOMPARE(cols[1].name, QStringLiteral("PRICE"));
        QCOMPARE(cols[1].alias, QStringLiteral("PRECO"));
        QCOMPARE(cols[1].scale, 2);
        QCOMPARE(cols[2].type, fb::ColumnType::Char);
        QCOMPARE(cols[2].size, 6);
        QCOMPARE(cols[3].type, fb::ColumnType::VarChar);
        QCOMPARE(cols[3].size, 40);
        QCOMPARE(cols[4].type, fb::ColumnType::TextBlob);
        QCOMPARE(cols[5].type, fb::ColumnType::Date);
        // COUNT(*) is reported as BIGINT and not nullable.
        QCOMPARE(cols[6].type, fb::ColumnType::BigInt);
        QVERIFY(!cols[6].nullable);
    }

    // One statement prepared once takes a run of values into one column, each of a type or a
    // size the one before did not have; every value is stored as given.
    void preparedOnceStoresEveryValueOfARun_data()
    {
        // Each row gives a run of values stored in turn in one column and what each must read back
        // as.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QVariantList>("expected");

        auto money = [](qint64 raw) { return QVariant::fromValue(Money::fromRaw(raw)); };
        const QString s = QStringLiteral("aaaa"), euros = QStringLiteral("€€€€");
        // Both texts have four characters, but each € takes three bytes in UTF-8: 4 bytes against
        // 12.
        QTest::newRow("text of as many characters in more bytes") << "VAR_" << QVariantList{s, euros, s, euros}
                                                                  << QVariantList{s, euros, s, euros};
        // Thirteen € after a NULL: 13 characters, 39 UTF-8 bytes.
        QTest::newRow("text after a null, longer than before it")
            << "VAR_" << QVariantList{QStringLiteral("abc"), QVariant(), QString(13, u'€')}
            << QVariantList{QStringLiteral("abc"), QVariant(), QString(13, u'€')};
        // A QByteArray of plain letters stores the same letters and reads back as text.
        QTest::newRow("bytes, then text, then longer bytes")
            << "VAR_" << QVariantList{QByteArray("abc"), QStringLiteral("déf"), QByteArray("ghijkl")}
            << QVariantList{QStringLiteral("abc"), QStringLiteral("déf"), QStringLiteral("ghijkl")};
        // Numbers bound to VARCHAR come back as their digits in text.
        QTest::newRow("number, then text") << "VAR_" << QVariantList{12345, QStringLiteral("x"), QStringLiteral("longer"), qlonglong(7)}
            << QVariantList{QStringLiteral("12345"), QStringLiteral("x"), QStringLiteral("longer"), QStringLiteral("7")};
        // Integers into NUMERIC(18,4) become whole Money: 3 is 30000; the text "10.5" is 105000
        // and 2.25 is 22500.
        QTest::newRow("money, integers, text, double")
            << "MONEY" << QVariantList{money(12345), 3, qlonglong(4), QStringLiteral("1"), QStringLiteral("10.5"), money(-1), 2.25}
            << QVariantList{money(12345), money(30000), money(40000), money(10000), money(105000), money(-1), money(22500)};
        // "1.2.2024" with single-digit day and month is read as 1 February like "01.02.2024".
        QTest::newRow("date, text, date") << "D" << QVariantList{QDate(2024, 1, 31), QStringLiteral("1.2.2024"), QStringLiteral("01.02.2024"), QDate(2024, 3, 1)}
            << QVariantList{QDate(2024, 1, 31), QDate(2024, 2, 1), QDate(2024, 2, 1), QDate(2024, 3, 1)};
        // Eleven characters repeated 4000 times: 44000 characters.
        const QString longText = QString(u"Convênio € "_qs).repeated(4000);
        QTest::newRow("text blob of text, bytes, longer text")
            << "MEMO" << QVariantList{QStringLiteral("a"), QByteArray("bc"), longText, QVariant(), QStringLiteral("d")}
            << QVariantList{QStringLiteral("a"), QStringLiteral("bc"), longText, QVariant(), QStringLiteral("d")};
    }

    void preparedOnceStoresEveryValueOfARun()
    {
        QFETCH(QString, column);
        QFETCH(QVariantList, values);
        QFETCH(QVariantList, expected);
        m_c->execute(QStringLiteral("DELETE FROM V"));
        fb::Statement ins(*m_c, QStringLiteral("INSERT INTO V (INT_, %1) VALUES (:I, :X)").arg(column));
        for (int i = 0; i < values.size(); ++i) {
            ins.setValues({i, values[i]});
            ins.execute();
        }
        const auto r = m_c->query(QStringLiteral("SELECT %1 FROM V ORDER BY INT_").arg(column));
        QCOMPARE(r.rows.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const QVariant &got = r.rows[i][0];
            QCOMPARE(got.metaType(), expected[i].metaType());
            if (expected[i].metaType() == QMetaType::fromType<Money>())
                QCOMPARE(got.value<Money>().raw(), expected[i].value<Money>().raw());
            else
                QCOMPARE(got, expected[i]);
        }
    }

    // Each run must report one row affected. The last text has 14 characters, but at three UTF-8
    // bytes each it takes 42 bytes against the 40 of the earlier 40-character text.
    void preparedOnceRunsWithChangingValueTypes()
    {
        // The same statement takes a long text after a short one, a NULL, a number, then a
        // text of fewer characters that takes more bytes than the longest before it.
        m_c->execute(QStringLiteral("DELETE FROM V"));
        fb::Statement ins(*m_c, QStringLiteral("INSERT INTO V (INT_, VAR_) VALUES (:I, :T)"));
        const QString wider(14, u'€');
        const QList<QVariantList> rows = {{1, QStringLiteral("a")},
                                          {2, QStringLiteral("a much longer text than before, 40 chars")},
                                          {3, QVariant()},
                                          {4, 12345},
                                          {5, wider}};
        for (const QVariantList &row : rows) {
            ins.setValues(row);
            ins.execute();
            QCOMPARE(ins.rowsAffected(), 1);
        }
        const auto r = m_c->query(QStringLiteral("SELECT VAR_ FROM V ORDER BY INT_"));
        QCOMPARE(r.rows[1][0].toString(), QStringLiteral("a much longer text than before, 40 chars"));
        QVERIFY(r.rows[2][0].isNull());
        QCOMPARE(r.rows[3][0].toString(), QStringLiteral("12345"));
        QCOMPARE(r.rows[4][0].toString(), wider);

        // Too long for the column: the server's truncation error, not a silent cut.
        ins.setValues({6, QString(41, u'x')});
        try {
            ins.execute();
            QFAIL("an over-long text was accepted");
        } catch (const fb::Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("truncation")), e.what());
        }
    }
};

// Builds main around a QCoreApplication, with no GUI, and runs every private slot of the class;
// the moc include supplies the Q_OBJECT code for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestFirebirdValues)
#include "tst_firebirdvalues.moc"
