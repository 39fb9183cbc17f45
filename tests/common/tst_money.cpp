/*
 * Data-driven QtTest cases for velto::Money, a fixed-point amount whose raw value counts
 * ten-thousandths of a unit, as the rows show ("1234,5678" parses to raw 12345678). Each *_data
 * slot fills a table of rows, and its paired slot fetches one row at a time, calls Money and
 * compares raw values or formatted text. Parsing reads comma decimals and dot thousands and rounds
 * digits past the fourth decimal half to even, while formatting with a pattern rounds half away
 * from zero. percent and percentage give four decimals, and the last slot checks that grouped
 * four-decimal text parses back to the same raw value.
 */
#include "common/money.h"

#include <QTest>

using velto::Money;

// Registers std::optional<Money> with Qt's meta-type system; without it the "expected" column of
// parse_data could be neither added nor fetched.
Q_DECLARE_METATYPE(std::optional<Money>)

class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void format_data();
    void format();
    void percentRoundsHalfToEven_data();
    void percentRoundsHalfToEven();
    void percentage_data();
    void percentage();
    void parseAndFormatRoundTrip();
};

void TestMoney::parse_data()
{
    QTest::addColumn<QString>("text");
    // An empty optional in this column means the text must be refused.
    QTest::addColumn<std::optional<Money>>("expected");

    // Whole numbers match fromUnits, so "12" equals raw 120000 and "- 1,0" below equals raw
    // -10000.
    QTest::newRow("integer") << "12" << std::optional(Money::fromUnits(12));
    QTest::newRow("decimals") << "1234,5678" << std::optional(Money::fromRaw(12345678));
    // Dots group thousands: "1.234.567,89" is 1234567.89, raw 12345678900.
    QTest::newRow("grouped") << "1.234.567,89" << std::optional(Money::fromRaw(12345678900));
    QTest::newRow("negative, blanks") << " -0,5 " << std::optional(Money::fromRaw(-5000));
    QTest::newRow("only decimals") << ",25" << std::optional(Money::fromRaw(2500));
    // Digits past the fourth decimal round half to even: 0,00025 is 2.5 ten-thousandths and goes
    // down to raw 2, while 0,00035 is 3.5 and goes up to 4.
    QTest::newRow("fifth decimal half to even, down") << "0,00025" << std::optional(Money::fromRaw(2));
    QTest::newRow("fifth decimal half to even, up") << "0,00035" << std::optional(Money::fromRaw(4));
    // Any nonzero digit after the half breaks the tie, so 2.51 ten-thousandths becomes 3.
    QTest::newRow("past half rounds up") << "0,000251" << std::optional(Money::fromRaw(3));
    // Negatives round on their magnitude: 1.5 becomes 2, giving raw -2.
    QTest::newRow("negative half to even") << "-0,00015" << std::optional(Money::fromRaw(-2));
    // The qint64 maximum is the largest amount accepted; one raw step more must be refused rather
    // than wrap around.
    QTest::newRow("largest") << "922337203685477,5807" << std::optional(Money::fromRaw(Q_INT64_C(9223372036854775807)));
    QTest::newRow("overflow") << "922337203685477,5808" << std::optional<Money>();
    QTest::newRow("empty") << "  " << std::optional<Money>();
    // A dot never acts as the decimal mark, so "1.5" is refused rather than read as one and a
    // half.
    QTest::newRow("point is not decimal") << "1.5" << std::optional<Money>();
    // Each group after a dot must hold three digits, and "12.34" has two.
    QTest::newRow("bad grouping") << "12.34,00" << std::optional<Money>();
    QTest::newRow("two commas") << "1,2,3" << std::optional<Money>();
    QTest::newRow("letters") << "12a" << std::optional<Money>();
    QTest::newRow("sign only") << "-" << std::optional<Money>();
    // A leading plus is accepted and a trailing comma adds nothing, but a comma with no digit on
    // either side is refused.
    QTest::newRow("plus sign") << "+7" << std::optional(Money::fromUnits(7));
    QTest::newRow("ends in comma") << "12," << std::optional(Money::fromUnits(12));
    QTest::newRow("signed decimals") << "-,5" << std::optional(Money::fromRaw(-5000));
    // A blank between the sign and the digits is allowed, although a blank between digits is not.
    QTest::newRow("sign, blank, amount") << "- 1,0" << std::optional(Money::fromRaw(-10000));
    QTest::newRow("fourteen whole digits") << "99999999999999,9999" << std::optional(Money::fromRaw(Q_INT64_C(999999999999999999)));
    QTest::newRow("fifteen whole digits") << "100000000000000" << std::optional(Money::fromRaw(Q_INT64_C(1000000000000000000)));
    QTest::newRow("comma only") << "," << std::optional<Money>();
    QTest::newRow("sign and comma") << "+," << std::optional<Money>();
    QTest::newRow("blank inside") << "1 0" << std::optional<Money>();
    QTest::newRow("arabic-indic digit") << QString::fromUtf8("\u0661") << std::optional<Money>();

    // Files bring amounts of any length: past what an amount can hold they are refused,
    // never read by a sum that overflowed on the way.
    QTest::newRow("19 digits") << "2522222222222222222" << std::optional<Money>();
    QTest::newRow("19 digits, negative") << "-2522222222222222222" << std::optional<Money>();
    QTest::newRow("20 digits, plus, decimals") << "+25222222222222222222,5" << std::optional<Money>();
    QTest::newRow("40 digits") << "1234567890123456789012345678901234567890" << std::optional<Money>();
    // Grouping dots do not get a long number past the size check.
    QTest::newRow("40 digits, grouped") << "1.234.567.890.123.456.789.012.345.678.901.234.567.890"
                                        << std::optional<Money>();
    // Decimals beyond the fourth are rounded however many there are: 1,9999 followed by more nines
    // rounds up and carries into the units, giving exactly 2.
    QTest::newRow("24 decimals") << "1,999999999999999999999999" << std::optional(Money::fromUnits(2));
    QTest::newRow("30 decimals, negative") << "-0,000099999999999999999999999999"
                                           << std::optional(Money::fromRaw(-1));
    // Leading zeros do not count toward overflow; the value is 12.5, raw 125000.
    QTest::newRow("36 digits, leading zeros") << "000000000000000000000000000000000012,5"
                                              << std::optional(Money::fromRaw(125000));
    // The rounding carry reaches the whole part: 99999999999999,9999 plus more nines becomes
    // 100000000000000 units, raw 10^18, which still fits in qint64.
    QTest::newRow("14 whole, 20 decimals") << "99999999999999,99999999999999999999"
                                           << std::optional(Money::fromUnits(Q_INT64_C(100000000000000)));
}

void TestMoney::parse()
{
    QFETCH(QString, text);
    QFETCH(std::optional<Money>, expected);
    const auto parsed = Money::parse(text);
    // Presence is compared first so that parsed is never dereferenced for a refused text; raw
    // values are compared only for rows that expect an amount.
    QCOMPARE(parsed.has_value(), expected.has_value());
    if (expected)
        QCOMPARE(parsed->raw(), expected->raw());
}

void TestMoney::format_data()
{
    QTest::addColumn<qint64>("raw");
    // In the pattern a comma marks grouping and a dot marks the decimals, while the output uses a
    // dot for thousands and a comma for decimals.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    QTest::newRow("shown") << Q_INT64_C(12345678900) << ",##0.00" << "1.234.567,89";
    QTest::newRow("edited") << Q_INT64_C(12345678900) << "0.00" << "1234567,89";
    QTest::newRow("four decimals") << Q_INT64_C(12345678) << ",##0.0000" << "1.234,5678";
    QTest::newRow("zero") << Q_INT64_C(0) << ",##0.00" << "0,00";
    // Formatting rounds half away from zero, unlike parse: raw 50 is 0,005 and shows as 0,01,
    // while 49 shows as 0,00.
    QTest::newRow("half rounds away, up") << Q_INT64_C(50) << "0.00" << "0,01";
    QTest::newRow("below half rounds down") << Q_INT64_C(49) << "0.00" << "0,00";
    // Negatives also round away from zero: -1,235 becomes -1,24.
    QTest::newRow("negative half away") << Q_INT64_C(-12350) << ",##0.00" << "-1,24";
    // A negative that rounds to zero loses its sign, so -0,004 shows as 0,00.
    QTest::newRow("negative rounding to zero has no sign") << Q_INT64_C(-40) << "0.00" << "0,00";
    QTest::newRow("negative grouped") << Q_INT64_C(-10000000000) << ",##0.00" << "-1.000.000,00";
    // 2,9925 is 3,99 less 25% (see the percent rows) and shows as 2,99 at two decimals.
    QTest::newRow("sale grid") << Q_INT64_C(29925) << ",#0.00" << "2,99";
    // Decimals written as '#' are optional and trailing zeros are dropped, so 1,5000 shows as 1,5.
    QTest::newRow("optional decimals") << Q_INT64_C(15000) << "0.##" << "1,5";
    // 9999,9999 rounds to 10000,00, and the carry adds a digit that then gets grouped.
    QTest::newRow("carry into integer") << Q_INT64_C(99999999) << ",##0.00" << "10.000,00";
}

void TestMoney::format()
{
    QFETCH(qint64, raw);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(Money::fromRaw(raw).format(pattern), expected);
}

void TestMoney::percentRoundsHalfToEven_data()
{
    // percent(rate) gives price × rate / 100, rounded half to even at four decimals.
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("expected");

    // Cases that a double gets wrong or that sit exactly on a half.
    QTest::newRow("10,0003 x 50%") << "10,0003" << "50" << "5,0002";
    QTest::newRow("0,0005 x 50%") << "0,0005" << "50" << "0,0002";
    QTest::newRow("0,0003 x 50%") << "0,0003" << "50" << "0,0002";
    // 0,00005 lies halfway between 0 and 1 ten-thousandth and goes to the even 0.
    QTest::newRow("0,0001 x 50%") << "0,0001" << "50" << "0,0000";
    // A discount is given as the share that remains, so 25% off means rate 75.
    QTest::newRow("3,99 less 25%") << "3,99" << "75" << "2,9925";
    QTest::newRow("1,20 less 20%") << "1,20" << "80" << "0,9600";
    // 1 × 33,3333% is 0,333333, which rounds down to 0,3333.
    QTest::newRow("third") << "1,00" << "33,3333" << "0,3333";
    QTest::newRow("negative half") << "-0,0005" << "50" << "-0,0002";
    QTest::newRow("no discount") << "7,35" << "100" << "7,3500";
}

void TestMoney::percentRoundsHalfToEven()
{
    QFETCH(QString, price);
    QFETCH(QString, rate);
    QFETCH(QString, expected);
    // The parsed optionals are dereferenced without a check, so every row must hold valid amounts.
    const Money net = Money::parse(price)->percent(*Money::parse(rate));
    QCOMPARE(net.format(u"0.0000"), expected);
}

void TestMoney::percentage_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("expected");
    // percentage(part, whole) gives part as a percent of whole to four decimals, or nothing when
    // whole is zero, which the table writes as an empty expected string.
    QTest::newRow("thirty") << "3,00" << "10,00" << "30,0000";
    QTest::newRow("third") << "1,00" << "3,00" << "33,3333";
    // 2/3 is 66,6666…, which rounds up at the fourth decimal to 66,6667.
    QTest::newRow("two thirds") << "2,00" << "3,00" << "66,6667";
    QTest::newRow("zero whole") << "1,00" << "0" << "";
}

void TestMoney::percentage()
{
    QFETCH(QString, part);
    QFETCH(QString, whole);
    QFETCH(QString, expected);
    const auto result = Money::percentage(*Money::parse(part), *Money::parse(whole));
    // An empty result is turned into an empty string, which matches the zero-whole row.
    QCOMPARE(result ? result->format(u"0.0000") : QString(), expected);
    if (result)
        QCOMPARE(result->truncated().format(u"0.####"), expected.left(2));
}

void TestMoney::parseAndFormatRoundTrip()
{
    // Zero, one raw step each way, a value large enough to be grouped, and the qint64 minimum plus
    // one must all survive format and parse unchanged, because four decimals keep every raw digit.
    for (qint64 raw : {Q_INT64_C(0), Q_INT64_C(1), Q_INT64_C(-1), Q_INT64_C(123456789012345),
                       Q_INT64_C(-9223372036854775807)}) {
        const Money m = Money::fromRaw(raw);
        QCOMPARE(Money::parse(m.format(u",##0.0000"))->raw(), raw);
    }
}

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
