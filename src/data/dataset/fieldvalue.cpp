/*
 * normalizeValue brings any QVariant to the single form a field type holds: int, qlonglong, bool,
 * double, Money, QDate, QTime, QDateTime or QString. Values that do not fit are refused with the
 * same DataError as typed text. Text given to a non-text field goes through parseFieldText, so
 * values and typed text obey one set of rules. sameValue compares two values, reading the common
 * types in place before it falls back to QVariant comparison.
 */
#include "data/dataset/fieldvalue.h"

#include "common/money.h"
#include "data/dataset/dataerror.h"
#include "data/dataset/fieldtext.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtNumeric>

#include <cmath>

namespace velto {

namespace {
[[noreturn]] void refuse(const QVariant &value, FieldType type)
{
    refuseFieldText(value.toString(), type);
}

bool isText(const QVariant &v)
{
    return v.metaType().id() == QMetaType::QString;
}
} // namespace

QVariant normalizeValue(const QVariant &value, FieldType type, const QString &)
{
    // A value already in its final form is returned at once, before any conversion work.
    if (isNormalized(value, type))
        return value;
    // Null and invalid values both become the null QVariant.
    if (value.isNull() || !value.isValid())
        return {};
    // text given to a non-text field goes through the field's text rules
    if (isText(value) && !isTextType(type))
        return parseFieldText(value.toString(), type);
    bool ok = true;
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        if (isText(value))
            return value;
        if (value.metaType() == QMetaType::fromType<Money>())
            return formatFieldValue(value, type, QString());
        return value.toString();
    case FieldType::Integer: {
        if (value.typeId() == QMetaType::Int)
            return value;
        const qlonglong v = wholeNumber(value, &ok);
        // The range check refuses wider values: 3000000000 is above INT_MAX (2147483647) and is
        // refused, not truncated.
        if (!ok || v < INT_MIN || v > INT_MAX)
            refuse(value, type);
        return QVariant(int(v));
    }
    case FieldType::LargeInt: {
        if (value.typeId() == QMetaType::LongLong)
            return value;
        const qlonglong v = wholeNumber(value, &ok);
        if (!ok)
            refuse(value, type);
        return QVariant(v);
    }
    case FieldType::Boolean:
        // A value that cannot convert is refused rather than read as false.
        if (!value.canConvert<bool>())
            refuse(value, type);
        return QVariant(value.toBool());
    case FieldType::Float: {
        // Money becomes its raw count divided by the scale, so raw 50000 becomes 5.0.
        if (value.metaType() == QMetaType::fromType<Money>())
            return QVariant(double(value.value<Money>().raw()) / Money::Scale);
        const double v = value.toDouble(&ok);
        if (!ok)
            refuse(value, type);
        return QVariant(v);
    }
    case FieldType::Money: {
        if (value.metaType() == QMetaType::fromType<Money>())
            return value;
        const int id = value.metaType().id();
        if (id == QMetaType::Double || id == QMetaType::Float) {
            // beyond the 64-bit ten-thousandths the rounding would wrap to another amount
            const double scaled = value.toDouble() * Money::Scale;
            if (!std::isfinite(scaled) || std::abs(scaled) >= 9.2e18)
                refuse(value, type);
            return QVariant::fromValue(Money::fromRaw(std::llround(scaled)));
        }
        const qlonglong v = wholeNumber(value, &ok);
        qint64 raw = 0;
        // Whole numbers count as units: 5 becomes raw 50000; an overflowing multiplication is
        // refused.
        if (!ok || qMulOverflow(qint64(v), Money::Scale, &raw))
            refuse(value, type);
        return QVariant::fromValue(Money::fromRaw(raw));
    }
    case FieldType::Date:
        // A date-time keeps only its date here, and only its time in the Time case below.
        if (value.metaType().id() == QMetaType::QDateTime)
            return value.toDateTime().date();
        if (!value.toDate().isValid())
            refuse(value, type);
        return value.toDate();
    case FieldType::Time:
        if (value.metaType().id() == QMetaType::QDateTime)
            return value.toDateTime().time();
        if (!value.toTime().isValid())
            refuse(value, type);
        return value.toTime();
    case FieldType::DateTime:
        // A date becomes a date-time at midnight.
        if (value.metaType().id() == QMetaType::QDate)
            return QDateTime(value.toDate(), QTime(0, 0));
        if (!value.toDateTime().isValid())
            refuse(value, type);
        return value.toDateTime();
    }
    // Reached only for a type value outside the listed enumerators.
    return value;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    // two values of one of the usual types compared in place, without the calls into Qt
    const int type = heldTypeId(a);
    // When both values hold the same type, Int, LongLong, QString and Money are compared directly
    // on their stored data.
    if (type == heldTypeId(b)) {
        switch (type) {
        case QMetaType::Int: return *static_cast<const int *>(a.constData()) == *static_cast<const int *>(b.constData());
        case QMetaType::LongLong:
            return *static_cast<const qlonglong *>(a.constData()) == *static_cast<const qlonglong *>(b.constData());
        case QMetaType::QString:
            return *static_cast<const QString *>(a.constData()) == *static_cast<const QString *>(b.constData());
        default:
            if (type == moneyTypeId())
                return *static_cast<const Money *>(a.constData()) == *static_cast<const Money *>(b.constData());
        }
    }
    // Exactly one null means different, and two nulls are equal.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.metaType() == QMetaType::fromType<Money>() && b.metaType() == QMetaType::fromType<Money>())
        return a.value<Money>() == b.value<Money>();
    // Mixed types fall to QVariant's own equality.
    return a == b;
}

} // namespace velto
