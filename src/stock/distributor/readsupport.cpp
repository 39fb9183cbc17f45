/*
 * Implements the helpers the readers share. These cover turning file bytes into lines, splitting
 * lines into fields, and strict conversions that throw LineError. They also cover numbers and
 * names derived from the day or codes, and discount and division arithmetic on Money's raw units.
 * stageLines catches every LineError and prefixes the current line number. handPoint throws
 * Reading::Stopped when the import refuses the point.
 */
#include "stock/distributor/readsupport.h"

#include "common/cp1252.h"
#include "common/formats.h"
#include "common/routines_text.h"

#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto::distributor::detail {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

// The byte-order mark is sliced off before decoding. A whole-file decode error is thrown while
// Reading's line is still 0, so its message carries no "Linha" prefix and errorLine stays 0.
QStringList decodeUnicode(const QByteArray &file, QStringConverter::Encoding encoding, qsizetype bom)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(file).sliced(bom));
    if (decoder.hasError())
        throw LineError{QStringLiteral("Arquivo com texto Unicode inválido")};
    return splitLines(text);
}

// E.g. "'x1' não é um número inteiro válido (campo 4, NOTA_CODIGOF)"; the label's text is built
// only here, on failure.
LineError conversionError(QStringView text, const Label &what, const char *kind)
{
    return LineError{QStringLiteral("'%1' não é %2 (%3)").arg(text, QString::fromUtf8(kind), what.text())};
}

// Money from a double already scaled to ten-thousandths, with the round-half-even of the
// floating-point unit; a value the type cannot hold is a LineError.
Money fromScaled(double scaled)
{
    // Just below the qint64 maximum of about 9.223e18, so the cast after rounding cannot overflow.
    constexpr double limit = 9.2e18;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= limit)
        throw LineError{QStringLiteral("Desconto fora do intervalo")};
    return Money::fromRaw(qint64(std::nearbyint(scaled)));
}

// (price - net) / price as the quotient of the exact values in double precision.
std::optional<double> discountQuotient(Money price, Money net)
{
    // A zero price would divide by zero; both callers turn nullopt into a discount of 0.
    if (price.isZero())
        return std::nullopt;
    qint64 difference = 0;
    // The difference is taken exactly in raw units, and only then converted to double.
    if (__builtin_sub_overflow(price.raw(), net.raw(), &difference))
        throw LineError{QStringLiteral("Desconto fora do intervalo")};
    // E.g. price 10 and net 7.5 give 0.25.
    return double(difference) / double(price.raw());
}

} // namespace

// The byte-order marks are tried before the fallback, so a marked file is never read as
// Windows-1252.
QStringList textLines(const QByteArray &file)
{
    if (file.startsWith("\xEF\xBB\xBF"))
        return decodeUnicode(file, QStringConverter::Utf8, 3);
    if (file.startsWith("\xFF\xFE"))
        return decodeUnicode(file, QStringConverter::Utf16LE, 2);
    if (file.startsWith("\xFE\xFF"))
        return decodeUnicode(file, QStringConverter::Utf16BE, 2);
    // Split before decoding (no byte but CR and LF decodes to a break): each line is decoded
    // straight into its own string.
    QStringList lines;
    forEachLine(QByteArrayView(file), [&lines](QByteArrayView line) { lines << cp1252::decode(line); });
    return lines;
}

// The NUL bytes are dropped from a copy before splitting, so none can reach a field.
QStringList latin1LinesWithoutNul(const QByteArray &file)
{
    QByteArray bytes = file;
    bytes.removeIf([](char b) { return b == 0; });
    QStringList lines;
    forEachLine(QByteArrayView(bytes), [&lines](QByteArrayView line) { lines << QString::fromLatin1(line); });
    return lines;
}

// Field count is separators plus one: "a;b;" gives starts 0, 2, 4, and the third field is empty.
// m_line is a reference, so the string must outlive the Fields and every view taken from it.
Fields::Fields(const QString &line, QChar separator) : m_line(line)
{
    if (line.isEmpty())
        return;
    m_starts.append(0);
    const QChar *chars = line.constData();
    for (qsizetype at = 0, size = line.size(); at < size; ++at) {
        if (chars[at] == separator)
            m_starts.append(at + 1);
    }
}

LineError Fields::missing(int n) const
{
    if (m_line.isEmpty())
        return LineError{QStringLiteral("linha em branco")};
    return LineError{QStringLiteral("linha com menos de %1 campos").arg(n)};
}

// first and last are 1-based and inclusive: columns(line, 5, 8) needs at least 8 characters and
// returns the 4 from index 4.
QString columns(const QString &line, int first, int last)
{
    if (line.isEmpty())
        throw LineError{QStringLiteral("linha em branco")};
    if (line.size() < last)
        throw LineError{QStringLiteral("linha com %1 caracteres, menos que os %2 lidos")
                            .arg(line.size())
                            .arg(last)};
    return line.mid(first - 1, last - first + 1);
}

// With no field name the free text is used as is; SIC's lenient net amount passes an empty one.
QString Label::text() const
{
    if (!m_field)
        return m_text;
    if (m_last == 0)
        return QStringLiteral("campo %1, %2").arg(m_first).arg(QString::fromLatin1(m_field));
    return QStringLiteral("colunas %1 a %2, %3").arg(m_first).arg(m_last).arg(QString::fromLatin1(m_field));
}

// Trailing characters, an empty string or a lone sign fail allDigits.
qint32 toInteger(QStringView text, const Label &what)
{
    // Leading blanks, an optional sign and decimal digits, as the platform's conversion reads
    // them; nothing else, and nothing beyond 32 bits.
    QStringView s = text;
    while (!s.isEmpty() && s.front() == u' ')
        s = s.sliced(1);
    bool negative = false;
    if (!s.isEmpty() && (s.front() == u'-' || s.front() == u'+')) {
        negative = s.front() == u'-';
        s = s.sliced(1);
    }
    if (!allDigits(s))
        throw conversionError(text, what, "um número inteiro válido");
    qint64 value = 0;
    for (QChar c : s) {
        value = value * 10 + (c.unicode() - u'0');
        // The loop stops once the value passes 2147483648, so the qint64 never overflows. That
        // bound lets -2147483648 through, while +2147483648 is rejected below.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            throw conversionError(text, what, "um número inteiro válido");
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max())
        throw conversionError(text, what, "um número inteiro válido");
    return qint32(value);
}

// E.g. "1.234" is rejected outright, whatever Money::parse would make of it.
Money toMoney(QStringView text, const Label &what)
{
    // Distributors write no thousands separator: a "." is a fault, never a group.
    const bool point = std::find(text.begin(), text.end(), u'.') != text.end();
    const std::optional<Money> value = point ? std::nullopt : Money::parse(text);
    if (!value)
        throw conversionError(text, what, "um valor válido");
    return *value;
}

QDate toDate(QStringView text, const Label &what)
{
    const QDate date = parseDate(text);
    if (!date.isValid())
        throw conversionError(text, what, "uma data válida");
    return date;
}

// YearMonthDay reads "20261212" and DayMonthYear reads "12122026". A well-formed but impossible
// day such as "20260230" fails like non-digits.
QDate toDigitDate(QStringView eightDigits, DigitOrder order, const Label &what)
{
    if (eightDigits.size() == 8 && allDigits(eightDigits)) {
        const QDate date = order == DigitOrder::YearMonthDay
                               ? QDate(eightDigits.mid(0, 4).toInt(), eightDigits.mid(4, 2).toInt(),
                                       eightDigits.mid(6, 2).toInt())
                               : QDate(eightDigits.mid(4, 4).toInt(), eightDigits.mid(2, 2).toInt(),
                                       eightDigits.mid(0, 2).toInt());
        if (date.isValid())
            return date;
    }
    throw conversionError(eightDigits, what, "uma data válida");
}

// The leading zero is lost: 05/03/2026 gives "050326", read as 50326. Only an invalid date, whose
// text does not parse, gives 1.
qint32 dayNumber(const QDate &today)
{
    bool ok = false;
    const qint32 number = today.toString(QStringLiteral("ddMMyy")).toInt(&ok);
    return ok ? number : 1;
}

// Product 123 and edition 45 give "000001230045"; a longer number is written whole, not cut.
QString coverName(qint32 produtoCodigoF, qint32 edicaoCodigoF)
{
    return QStringLiteral("%1%2").arg(produtoCodigoF, 8, 10, QChar(u'0')).arg(edicaoCodigoF, 4, 10, QChar(u'0'));
}

QString coverName(qint32 edicaoCodigoF)
{
    return QStringLiteral("%1").arg(edicaoCodigoF, 6, 10, QChar(u'0'));
}

// Scaled before rounding: price 3 and net 2 give 33.3333... percent, stored as 33.3333.
Money roundedDiscount(Money price, Money net)
{
    const std::optional<double> q = discountQuotient(price, net);
    return q ? fromScaled(*q * 100.0 * double(Money::Scale)) : Money();
}

// Cut toward zero before scaling: 33.33 becomes 33, and a negative -12.7 (net above price) becomes
// -12.
Money wholeDiscount(Money price, Money net)
{
    const std::optional<double> q = discountQuotient(price, net);
    return q ? fromScaled(std::trunc(*q * 100.0) * double(Money::Scale)) : Money();
}

// count must not be 0. The integer division truncates toward zero, and the remainder decides the
// rounding. Raw 7 / 2 gives q 3, r 1, an exact half with q odd, so 4. Raw 5 / 2 stays 2, and raw
// -7 / 2 gives -4.
Money dividedBy(Money amount, qint32 count)
{
    const qint64 a = amount.raw();
    qint64 q = a / count;
    const qint64 r = a % count;
    const qint64 twice = 2 * (r < 0 ? -r : r);
    const qint64 whole = count < 0 ? -qint64(count) : qint64(count);
    if (twice > whole || (twice == whole && q % 2 != 0))
        q += (a < 0) != (count < 0) ? -1 : 1;
    return Money::fromRaw(q);
}

QString withoutSemicolons(QString text)
{
    return text.replace(u';', u' ');
}

// Everything up to the last "/" or "\" is dropped; "..\capas\x.jpg" gives "x.jpg", and "." or ".."
// give an empty name.
QString plainFileName(QStringView name)
{
    qsizetype start = name.size();
    while (start > 0 && name[start - 1] != u'/' && name[start - 1] != u'\\')
        --start;
    const QStringView plain = name.sliced(start);
    return plain == u"." || plain == u".." ? QString() : plain.toString();
}

// The flag is set before asking, so the import is asked at most once even when it refuses. With no
// acceptPoint set, every point is accepted.
void Reading::handPoint(const FilePoint &point)
{
    if (m_pointHanded)
        return;
    m_pointHanded = true;
    if (m_options.acceptPoint && !m_options.acceptPoint(point))
        throw Stopped{};
}

QString lineMessage(int line, const QString &message)
{
    return line > 0 ? QStringLiteral("Linha %1: %2").arg(line).arg(message) : message;
}

LineError requiredFieldError(const QString &field)
{
    return LineError{QStringLiteral("O campo '%1' deve ter um valor").arg(field)};
}

} // namespace velto::distributor::detail
