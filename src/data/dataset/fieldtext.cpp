/*
 * Converts between field values and the program's texts in both directions. formatFieldValue picks
 * a text by field type: it uses the format helpers when a format is given, and fixed defaults when
 * it is not. parseFieldText trims the typed text and reads empty text, or a blank date mask, as
 * null. It then converts the text by type and calls refuseFieldText when that fails.
 * refuseFieldText throws a DataError whose message depends on the type. formatFloat and blankMask
 * are local helpers.
 */
#include "data/dataset/fieldtext.h"

#include "common/formats.h"
#include "common/money.h"
#include "data/dataset/dataerror.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

namespace velto {

namespace {
// With format ",##0.00" the dot is at index 4 of 7 characters, so there are 2 decimals; 3.14159 is
// scaled to 314.159, rounded to 314 and passed to formatFixed with 2 decimals.
QString formatFloat(double d, const QString &format)
{
    // Without a format the value gets up to 15 significant digits, with the decimal point swapped
    // for DecimalSeparator.
    if (format.isEmpty())
        return QString::number(d, 'g', 15).replace(QLatin1Char('.'), DecimalSeparator);
    // the value as a fixed-point number with as many decimals as the format can show
    const qsizetype dot = format.indexOf(QLatin1Char('.'));
    const int decimals = dot < 0 ? 0 : int(format.size() - dot - 1);
    const double scaled = d * std::pow(10.0, decimals);
    // NaN, infinities and values too large for llround's 64-bit result fall back to the plain text
    // instead of rounding.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e18)
        return QString::number(d, 'g', 15).replace(QLatin1Char('.'), DecimalSeparator);
    return formatFixed(std::llround(scaled), decimals, format);
}

// a date edit mask left blank reads "  /  /    "
bool blankMask(const QString &text)
{
    // Any character other than whitespace, '/', ':' or '_' counts as typed, so "1 /  /" is not
    // blank but "  /  /    " is.
    for (QChar c : text)
        if (!c.isSpace() && c != QLatin1Char('/') && c != QLatin1Char(':') && c != QLatin1Char('_'))
            return false;
    return true;
}
} // namespace

void refuseFieldText(const QString &text, FieldType type)
{
    // Every branch throws, as the [[noreturn]] declaration requires; Float, Money and any other
    // type get the numeric message.
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        throw DataError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    case FieldType::Date:
    case FieldType::DateTime:
        throw DataError(QStringLiteral("'%1' não é uma data válida").arg(text));
    case FieldType::Time:
        throw DataError(QStringLiteral("'%1' não é uma hora válida").arg(text));
    case FieldType::Boolean:
        throw DataError(QStringLiteral("'%1' não é um valor lógico válido").arg(text));
    default:
        throw DataError(QStringLiteral("'%1' não é um valor numérico válido").arg(text));
    }
}

QString formatFieldValue(const QVariant &value, FieldType type, const QString &format)
{
    // A null gives empty text for every type.
    if (value.isNull())
        return {};
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        return value.toString();
    case FieldType::Integer:
    case FieldType::LargeInt:
        // Without a format an integer gets plain digits with no thousands separator.
        return format.isEmpty() ? QString::number(value.toLongLong()) : formatInteger(value.toLongLong(), format);
    case FieldType::Boolean:
        // Booleans show as "S" or "N", which parseFieldText accepts back.
        return value.toBool() ? QStringLiteral("S") : QStringLiteral("N");
    case FieldType::Float:
        return formatFloat(value.toDouble(), format);
    case FieldType::Money:
        // Money without a format shows two decimals.
        return value.value<Money>().format(format.isEmpty() ? QStringLiteral("0.00") : format);
    case FieldType::Date:
        return format.isEmpty() ? formatDate(value.toDate()) : value.toDate().toString(format);
    case FieldType::Time:
        return format.isEmpty() ? formatTime(value.toTime()) : value.toTime().toString(format);
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        // Without a format the date and the time are joined by one space.
        return format.isEmpty() ? formatDate(dt.date()) + QLatin1Char(' ') + formatTime(dt.time()) : dt.toString(format);
    }
    }
    // Reached only by a type value outside the listed enumerators.
    return value.toString();
}

QVariant parseFieldText(const QString &text, FieldType type)
{
    // Text types keep the text as given, untrimmed, so leading and trailing spaces are stored.
    if (isTextType(type))
        return text;
    const QString t = text.trimmed();
    // A blank mask counts as empty only for date and time types; for others an underscore or slash
    // is refused as invalid.
    if (t.isEmpty() || ((type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime) && blankMask(t)))
        return {};
    bool ok = false;
    switch (type) {
    case FieldType::Integer: {
        // toInt fails both on non-digits and on values beyond 32 bits; the message quotes the
        // untrimmed original text.
        const int v = t.toInt(&ok);
        if (!ok)
            refuseFieldText(text, type);
        return v;
    }
    case FieldType::LargeInt: {
        const qlonglong v = t.toLongLong(&ok);
        if (!ok)
            refuseFieldText(text, type);
        return v;
    }
    case FieldType::Boolean: {
        const QString u = t.toUpper();
        // The comparison is case-insensitive through toUpper, so "sim", "s" and "True" all read as
        // true.
        if (u == QLatin1String("S") || u == QLatin1String("SIM") || u == QLatin1String("TRUE"))
            return true;
        if (u == QLatin1String("N") || u == QLatin1String("NÃO") || u == QLatin1String("NAO") || u == QLatin1String("FALSE"))
            return false;
        // refuseFieldText never returns, so control does not fall into the Float case.
        refuseFieldText(text, type);
    }
    case FieldType::Float: {
        QString n = t;
        // Dots are taken as thousands separators and the comma as the decimal point: "1.234,56"
        // becomes "1234.56", which reads as 1234.56.
        n.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
        const double v = n.toDouble(&ok);
        if (!ok)
            refuseFieldText(text, type);
        return v;
    }
    case FieldType::Money: {
        // A Money::parse result of nothing is refused.
        const std::optional<Money> m = Money::parse(t);
        if (!m)
            refuseFieldText(text, type);
        return QVariant::fromValue(*m);
    }
    case FieldType::Date: {
        const QDate d = parseDate(t);
        if (!d.isValid())
            refuseFieldText(text, type);
        return d;
    }
    case FieldType::Time: {
        const QTime tm = parseTime(t);
        if (!tm.isValid())
            refuseFieldText(text, type);
        return tm;
    }
    case FieldType::DateTime: {
        // The text is split at its first space; with no space the date stands alone and the time
        // is midnight.
        const qsizetype blank = t.indexOf(QLatin1Char(' '));
        const QDate d = parseDate(blank < 0 ? t : t.left(blank));
        const QTime tm = blank < 0 ? QTime(0, 0) : parseTime(t.mid(blank + 1).trimmed());
        if (!d.isValid() || !tm.isValid())
            refuseFieldText(text, type);
        return QDateTime(d, tm);
    }
    default:
        break;
    }
    // Reached only for a type that no case handles; the trimmed text is returned.
    return t;
}

} // namespace velto
