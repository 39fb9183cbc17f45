#include "data/dataset/fieldtext.h"

#include "common/money.h"
#include "data/dataset/dataerror.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

namespace velto {

namespace {
const QString kDate = QStringLiteral("dd/MM/yyyy");
const QString kTime = QStringLiteral("HH:mm:ss");

// decimals and grouping of a number format such as ",##0.00" or "0.0000"
struct NumberFormat
{
    int decimals = 2;      // digits after the comma at most
    int minDecimals = 2;   // ... and at least ("0.00##")
    bool grouping = true;
};

NumberFormat numberFormat(const QString &format, FieldType type)
{
    NumberFormat f;
    if (format.isEmpty()) {
        f.grouping = false;
        f.decimals = type == FieldType::Money ? 2 : -1;
        f.minDecimals = f.decimals;
        return f;
    }
    f.grouping = format.contains(QLatin1Char(','));
    const qsizetype dot = format.indexOf(QLatin1Char('.'));
    const QString fraction = dot < 0 ? QString() : format.mid(dot + 1);
    f.decimals = int(fraction.size());
    f.minDecimals = int(fraction.count(QLatin1Char('0')));
    return f;
}

QString groupDigits(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char('.');
        out += digits[i];
    }
    return out;
}

QString formatMoney(Money m, const NumberFormat &f)
{
    const int decimals = std::clamp(f.decimals, 0, 4);
    qint64 divisor = 1;
    for (int i = decimals; i < 4; ++i)
        divisor *= 10;
    const bool negative = m.raw() < 0;
    qint64 v = negative ? -m.raw() : m.raw();
    v = (v + divisor / 2) / divisor;   // half away from zero, as the display formats do
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    QString units = QString::number(v / scale);
    if (f.grouping)
        units = groupDigits(units);
    QString text = units;
    QString fraction = decimals > 0 ? QString::number(v % scale).rightJustified(decimals, QLatin1Char('0')) : QString();
    while (fraction.size() > f.minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += QLatin1Char(',') + fraction;
    return (negative && v != 0) ? QLatin1Char('-') + text : text;
}

Money parseMoney(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t = t.mid(1).trimmed();
    }
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    QString units = comma < 0 ? t : t.left(comma);
    const QString fraction = comma < 0 ? QString() : t.mid(comma + 1);
    units.remove(QLatin1Char('.'));
    *ok = !units.isEmpty() || !fraction.isEmpty();
    for (QChar c : units + fraction)
        *ok = *ok && c.isDigit() && c.unicode() < 128;
    if (!*ok || fraction.size() > 4 || units.size() > 14) {
        *ok = false;
        return {};
    }
    const qint64 raw = (units.isEmpty() ? 0 : units.toLongLong()) * Money::Scale
        + fraction.leftJustified(4, QLatin1Char('0')).toLongLong();
    return Money::fromRaw(negative ? -raw : raw);
}

QString formatFloat(double d, const NumberFormat &f)
{
    if (f.decimals < 0)
        return QString::number(d, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    QString text = QString::number(std::fabs(d), 'f', f.decimals);
    QString units = text.section(QLatin1Char('.'), 0, 0);
    const QString fraction = text.section(QLatin1Char('.'), 1);
    if (f.grouping)
        units = groupDigits(units);
    text = fraction.isEmpty() ? units : units + QLatin1Char(',') + fraction;
    return d < 0 && text.contains(QRegularExpression(QStringLiteral("[1-9]"))) ? QLatin1Char('-') + text : text;
}

// a date edit mask left blank reads "  /  /    "
bool blankMask(const QString &text)
{
    for (QChar c : text)
        if (!c.isSpace() && c != QLatin1Char('/') && c != QLatin1Char(':') && c != QLatin1Char('_'))
            return false;
    return true;
}
} // namespace

void refuseFieldText(const QString &text, FieldType type)
{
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
    if (value.isNull())
        return {};
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        return value.toString();
    case FieldType::Integer:
    case FieldType::LargeInt:
        if (format.isEmpty())
            return QString::number(value.toLongLong());
        return formatMoney(Money::fromUnits(value.toLongLong()), numberFormat(format, type));
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("S") : QStringLiteral("N");
    case FieldType::Float:
        return formatFloat(value.toDouble(), numberFormat(format, type));
    case FieldType::Money:
        return formatMoney(value.value<Money>(), numberFormat(format, type));
    case FieldType::Date:
        return value.toDate().toString(format.isEmpty() ? kDate : format);
    case FieldType::Time:
        return value.toTime().toString(format.isEmpty() ? kTime : format);
    case FieldType::DateTime:
        return value.toDateTime().toString(format.isEmpty() ? kDate + QLatin1Char(' ') + kTime : format);
    }
    return value.toString();
}

QVariant parseFieldText(const QString &text, FieldType type)
{
    if (isTextType(type))
        return text;
    const QString t = text.trimmed();
    if (t.isEmpty() || ((type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime) && blankMask(t)))
        return {};
    bool ok = false;
    switch (type) {
    case FieldType::Integer: {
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
        if (u == QLatin1String("S") || u == QLatin1String("SIM") || u == QLatin1String("TRUE"))
            return true;
        if (u == QLatin1String("N") || u == QLatin1String("NÃO") || u == QLatin1String("NAO") || u == QLatin1String("FALSE"))
            return false;
        refuseFieldText(text, type);
    }
    case FieldType::Float: {
        QString n = t;
        n.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
        const double v = n.toDouble(&ok);
        if (!ok)
            refuseFieldText(text, type);
        return v;
    }
    case FieldType::Money: {
        const Money m = parseMoney(t, &ok);
        if (!ok)
            refuseFieldText(text, type);
        return QVariant::fromValue(m);
    }
    case FieldType::Date: {
        QDate d = QDate::fromString(t, kDate);
        if (!d.isValid())
            d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
        if (!d.isValid())
            refuseFieldText(text, type);
        return d;
    }
    case FieldType::Time: {
        QTime tm = QTime::fromString(t, kTime);
        if (!tm.isValid())
            tm = QTime::fromString(t, QStringLiteral("H:mm"));
        if (!tm.isValid())
            refuseFieldText(text, type);
        return tm;
    }
    case FieldType::DateTime: {
        QDateTime dt = QDateTime::fromString(t, kDate + QLatin1Char(' ') + kTime);
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(t, kDate), QTime(0, 0));
        if (!dt.isValid())
            refuseFieldText(text, type);
        return dt;
    }
    default:
        break;
    }
    return t;
}

} // namespace velto
