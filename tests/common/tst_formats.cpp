/*
 * Covers the shared formatting helpers: the process-wide locale, integer patterns, date and time
 * text, strict date and time parsing, and the masks used both to format stored values and as
 * QLineEdit input masks. Data-driven slots pair each input with its expected text, and
 * processLocale must call applyProcessFormats before reading a default QLocale. inputMask types
 * into a real widget, which is why the test runs with a full application.
 */
#include "common/formats.h"
#include "common/masks.h"

#include <QLineEdit>
#include <QLocale>
#include <QTest>

namespace masks = velto::masks;

class TestFormats : public QObject
{
    Q_OBJECT

private slots:
    void processLocale();
    void integers_data();
    void integers();
    void datesAndTimes();
    void parseDate_data();
    void parseDate();
    void parseTime();
    void applyMask_data();
    void applyMask();
    void documentAndPhone_data();
    void documentAndPhone();
    void inputMask_data();
    void inputMask();
};

void TestFormats::processLocale()
{
    // Must run first: the default-constructed QLocale below is expected to reflect it.
    velto::applyProcessFormats();
    const QLocale locale;
    QCOMPARE(locale.groupSeparator(), QStringLiteral("."));
    QCOMPARE(locale.decimalPoint(), QStringLiteral(","));
    QCOMPARE(locale.toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));
    QCOMPARE(locale.toString(QDate(2024, 3, 7), QLocale::ShortFormat), QStringLiteral("07/03/2024"));
    // Only the first eight characters are compared, as the long format may append more, such as a
    // time zone.
    QCOMPARE(locale.toString(QTime(8, 4, 9), QLocale::LongFormat).left(8), QStringLiteral("08:04:09"));
}

void TestFormats::integers_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    // Grouping comma and three zeros: 12 pads to "012" and 1234 groups to "1.234" with the dot
    // separator.
    QTest::newRow("page 12") << Q_INT64_C(12) << "#,000" << "012";
    QTest::newRow("page 1234") << Q_INT64_C(1234) << "#,000" << "1.234";
    QTest::newRow("grouped") << Q_INT64_C(-1234567) << ",0" << "-1.234.567";
    QTest::newRow("plain") << Q_INT64_C(1234567) << "0" << "1234567";
}

void TestFormats::integers()
{
    QFETCH(qint64, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(velto::formatInteger(value, pattern), expected);
}

void TestFormats::datesAndTimes()
{
    const QDate date(2024, 3, 7);
    QCOMPARE(velto::formatDate(date), QStringLiteral("07/03/2024"));
    // SQL date text uses dots instead of slashes.
    QCOMPARE(velto::sqlDateText(date), QStringLiteral("07.03.2024"));
    // A null date formats as empty text.
    QCOMPARE(velto::formatDate(QDate()), QString());
    QCOMPARE(velto::formatTime(QTime(15, 4, 9)), QStringLiteral("15:04:09"));
    QCOMPARE(velto::formatShortTime(QTime(8, 4, 9)), QStringLiteral("08:04"));
}

void TestFormats::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    // Day and month may have one or two digits and the year exactly four; outer whitespace, tab
    // and no-break space included, is trimmed, but blanks inside, signs, empty pieces or a fourth
    // piece make the date null.
    QTest::newRow("masked") << "07/03/2024" << QDate(2024, 3, 7);
    QTest::newRow("short day and month") << " 7/3/2024 " << QDate(2024, 3, 7);
    QTest::newRow("leap day") << "29/02/2024" << QDate(2024, 2, 29);
    // Impossible calendar dates give a null QDate rather than rolling over.
    QTest::newRow("not a leap year") << "29/02/2023" << QDate();
    QTest::newRow("month 13") << "01/13/2024" << QDate();
    QTest::newRow("empty mask") << "  /  /    " << QDate();
    QTest::newRow("two-digit year") << "07/03/24" << QDate();
    QTest::newRow("sql text") << "07.03.2024" << QDate();
    QTest::newRow("tab and no-break space around") << "\t07/03/2024\u00a0" << QDate(2024, 3, 7);
    QTest::newRow("short pieces, two-digit year") << "1/2/33" << QDate();
    QTest::newRow("five-digit year") << "07/03/20244" << QDate();
    QTest::newRow("fourth piece") << "07/03/2024/" << QDate();
    QTest::newRow("empty day") << "/03/2024" << QDate();
    QTest::newRow("empty month") << "07//2024" << QDate();
    QTest::newRow("sign") << "+7/03/2024" << QDate();
    QTest::newRow("blank inside") << "07/03/ 2024" << QDate();
}

void TestFormats::parseDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    QCOMPARE(velto::parseDate(text), expected);
}

void TestFormats::parseTime()
{
    QCOMPARE(velto::parseTime(u"15:04:09"), QTime(15, 4, 9));
    // Seconds are optional and hours run 0 to 23, so 24:00:00 is invalid.
    QCOMPARE(velto::parseTime(u"8:05"), QTime(8, 5));
    QVERIFY(!velto::parseTime(u"24:00:00").isValid());
    QVERIFY(!velto::parseTime(u"ab:cd").isValid());
}

void TestFormats::applyMask_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cpf") << masks::Cpf.toString() << "52998224725" << "529.982.247-25";
    QTest::newRow("cnpj with letters") << masks::Cnpj.toString() << "12ABC34501DE35" << "12.ABC.345/01DE-35";
    QTest::newRow("cep") << masks::Cep.toString() << "01001000" << "01001-000";
    // Mask slots with no value character left are filled with blanks.
    QTest::newRow("short value leaves blanks") << masks::Cep.toString() << "0100" << "0100 -   ";
    QTest::newRow("empty value") << masks::Cpf.toString() << "" << "   .   .   -  ";
    // Value characters beyond the mask's slots are appended after the formatted part.
    QTest::newRow("extra characters follow") << masks::PhonePrint.toString() << "11987654321" << "11 9876 54321";
    QTest::newRow("kept literals") << masks::Date.toString() << "07/03/2024" << "07/03/2024";
    // The leading > upper-cases the letters; in the next row the backslash makes A a literal
    // instead of a slot.
    QTest::newRow("upper case") << ">LL;0;_" << "sp" << "SP";
    QTest::newRow("escaped literal") << "\\A99;0;_" << "12" << "A12";
}

void TestFormats::applyMask()
{
    QFETCH(QString, mask);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(masks::apply(mask, value), expected);
}

void TestFormats::documentAndPhone_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("phone");
    // Only the length decides: 10 characters format as a landline phone, 11 as a CPF-style
    // document and a mobile phone, 14 as a CNPJ; each formatter leaves any length it does not
    // handle unchanged.
    QTest::newRow("10 characters") << "1133334444" << "1133334444" << "(11) 3333-4444";
    QTest::newRow("11 characters") << "11987654321" << "119.876.543-21" << "(11) 98765-4321";
    QTest::newRow("14 characters") << "11222333000181" << "11.222.333/0001-81" << "11222333000181";
    QTest::newRow("other length") << "123" << "123" << "123";
    QTest::newRow("empty") << "" << "" << "";
}

void TestFormats::documentAndPhone()
{
    QFETCH(QString, value);
    QFETCH(QString, document);
    QFETCH(QString, phone);
    QCOMPARE(masks::formatDocument(value), document);
    QCOMPARE(masks::formatPhone(value), phone);
}

void TestFormats::inputMask_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("cep") << masks::Cep.toString() << "01001000" << "01001-000";
    // The > prefix makes typed lowercase letters show in upper case.
    QTest::newRow("cnpj upper letters") << ">" + masks::Cnpj.toString() << "12abc34501de35" << "12.ABC.345/01DE-35";
    QTest::newRow("phone") << masks::Phone11.toString() << "11987654321" << "(11) 98765-4321";
    QTest::newRow("date") << masks::Date.toString() << "07032024" << "07/03/2024";
}

void TestFormats::inputMask()
{
    QFETCH(QString, mask);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QLineEdit edit;
    edit.setInputMask(masks::toInputMask(mask));
    // The widget is shown, focused and its cursor put at the start so the simulated keys land from
    // the first slot.
    edit.show();
    edit.setFocus();
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.displayText(), shown);
}

// QTEST_MAIN rather than the GUI-less variant because inputMask creates a QLineEdit.
QTEST_MAIN(TestFormats)
#include "tst_formats.moc"
