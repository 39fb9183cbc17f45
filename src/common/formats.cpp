#include "common/formats.h"

#include <ctime>

#include <QLocale>
#include <QStringList>

namespace velto {

void applyProcessFormats()
{
    QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    QLocale::setDefault(locale);
    // Without TZ the C library reads /etc/localtime again for every date-time it converts,
    // which doubles the cost of fetching timestamps.
    if (qEnvironmentVariableIsEmpty("TZ")) {
        qputenv("TZ", ":/etc/localtime");
        tzset();
    }
}

namespace {

struct NumberPattern
{
    bool grouping = false;
    int minIntegerDigits = 0;
    int requiredDecimals = 0;
    int optionalDecimals = 0;
};

NumberPattern readPattern(QStringView pattern)
{
    NumberPattern p;
    bool inDecimals = false;
    for (QChar c : pattern) {
        if (c == u'.') {
            inDecimals = true;
        } else if (!inDecimals) {
            if (c == u',')
                p.grouping = true;
            else if (c == u'0')
                ++p.minIntegerDigits;
        } else if (c == u'0') {
            ++p.requiredDecimals;
        } else if (c == u'#') {
            ++p.optionalDecimals;
        }
    }
    return p;
}

quint64 powerOf10(int n)
{
    quint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

} // namespace

QString formatFixed(qint64 value, int scaleDigits, QStringView pattern)
{
    const NumberPattern p = readPattern(pattern);
    const int decimals = p.requiredDecimals + p.optionalDecimals;

    const bool negative = value < 0;
    quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);

    // Bring the value to the shown number of decimals, a half rounding away from zero.
    if (decimals < scaleDigits) {
        const quint64 divisor = powerOf10(scaleDigits - decimals);
        const quint64 rest = magnitude % divisor;
        magnitude /= divisor;
        if (rest * 2 >= divisor)
            ++magnitude;
    } else {
        magnitude *= powerOf10(decimals - scaleDigits);
    }

    const quint64 unit = powerOf10(decimals);
    QString integer = QString::number(magnitude / unit);
    QString fraction = decimals > 0
        ? QString::number(magnitude % unit).rightJustified(decimals, u'0')
        : QString();
    while (fraction.size() > p.requiredDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);

    if (integer == u"0" && p.minIntegerDigits == 0)
        integer.clear();
    if (integer.size() < p.minIntegerDigits)
        integer = integer.rightJustified(p.minIntegerDigits, u'0');
    if (p.grouping) {
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
            integer.insert(at, ThousandSeparator);
    }

    QString text = integer;
    if (!fraction.isEmpty())
        text += DecimalSeparator + fraction;
    if (negative && magnitude != 0)
        text.prepend(u'-');
    return text;
}

QString formatDate(QDate date)
{
    return date.isValid() ? date.toString(u"dd/MM/yyyy") : QString();
}

QString formatTime(QTime time)
{
    return time.isValid() ? time.toString(u"HH:mm:ss") : QString();
}

QString formatShortTime(QTime time)
{
    return time.isValid() ? time.toString(u"HH:mm") : QString();
}

QString sqlDateText(QDate date)
{
    return date.isValid() ? date.toString(u"dd.MM.yyyy") : QString();
}

namespace {

// Reads "a/b/c", already trimmed, as numbers; false when a piece is empty, too long or not
// digits, or the pieces are not `count`. Walks the text once, with no list of pieces.
bool readNumbers(QStringView text, QChar separator, int count, int *numbers, int maxDigits)
{
    int piece = 0;
    int digits = 0;
    int n = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            if (digits == 0 || piece == count)
                return false;
            numbers[piece++] = n;
            digits = 0;
            n = 0;
            continue;
        }
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9' || ++digits > maxDigits)
            return false;
        n = n * 10 + (c - u'0');
    }
    return piece == count;
}

// The text without white space at its ends; a text that ends in plain characters is as it is.
QStringView trimmedOfSpace(QStringView text)
{
    const auto plain = [](QChar c) { return c.unicode() > u' ' && c.unicode() < 0x7F; };
    return !text.isEmpty() && plain(text.front()) && plain(text.back()) ? text : text.trimmed();
}

} // namespace

QDate parseDate(QStringView text)
{
    const QStringView trimmed = trimmedOfSpace(text);
    int n[3];
    if (!readNumbers(trimmed, u'/', 3, n, 4))
        return {};
    // the year in four digits: the pieces are digits now, and none longer than four
    for (qsizetype i = trimmed.size() - 4; i < trimmed.size(); ++i) {
        if (i < 0 || trimmed[i] == u'/')
            return {};
    }
    return QDate(n[2], n[1], n[0]);
}

QTime parseTime(QStringView text)
{
    text = text.trimmed();
    int n[3] = {0, 0, 0};
    if (!readNumbers(text, u':', 3, n, 2) && !readNumbers(text, u':', 2, n, 2))
        return {};
    return QTime(n[0], n[1], n[2]);
}

} // namespace velto
