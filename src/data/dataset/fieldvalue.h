#pragma once

#include "common/money.h"
#include "data/dataset/fieldtype.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>

#include <type_traits>

namespace velto {

// The type id of what a value holds, QMetaType::UnknownType for a null or invalid one. Read
// from the variant's header in place: QVariant::isNull and metaType are calls into Qt, and
// this runs for every cell a dataset writes.
inline int heldTypeId(const QVariant &value)
{
    const QVariant::Private &d = value.data_ptr();
    return d.is_null ? QMetaType::UnknownType : d.type().id();
}

inline int moneyTypeId()
{
    static const int id = QMetaType::fromType<Money>().id();
    return id;
}

// Whether a value sits in the variant itself with nothing to share or destroy (null, numbers,
// dates, money), so that a copy of its bits is a copy of it.
inline bool holdsPlainValue(const QVariant::Private &d)
{
    static_assert(std::is_trivially_copyable_v<Money> && std::is_trivially_copyable_v<QDate>
                  && std::is_trivially_copyable_v<QTime>);
    if (d.is_shared)
        return false;
    const QtPrivate::QMetaTypeInterface *iface = d.typeInterface();
    if (!iface)
        return true;
    switch (const int id = iface->typeId.loadRelaxed()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QDate:
    case QMetaType::QTime: return true;
    case QMetaType::UnknownType:
    case QMetaType::QString: return false;
    default: return id == moneyTypeId();
    }
}

// `to` = `from`, with the least of Qt's machinery: plain values copied bit for bit, texts as
// texts, in place. The rows an import fills take tens of cells each.
inline void assignValue(QVariant &to, const QVariant &from)
{
    QVariant::Private &t = to.data_ptr();
    const QVariant::Private &f = from.data_ptr();
    const bool toPlain = holdsPlainValue(t), fromPlain = holdsPlainValue(f);
    if (toPlain && fromPlain) {
        t = f;
        return;
    }
    const auto isText = [](const QVariant::Private &d) {
        return !d.is_shared && !d.is_null && d.typeInterface() == QMetaType::fromType<QString>().iface();
    };
    const bool toText = !toPlain && isText(t), fromText = !fromPlain && isText(f);
    if (!(toText || toPlain) || !(fromText || fromPlain)) {
        to = from;
        return;
    }
    QString *toString = reinterpret_cast<QString *>(t.data.data);
    const QString *fromString = reinterpret_cast<const QString *>(f.data.data);
    if (toText && fromText) {
        *toString = *fromString;
        return;
    }
    if (toText)
        toString->~QString();
    t = f;
    if (fromText)
        new (toString) QString(*fromString);
}

// True when the value already is what a field of this type keeps, so normalizeValue would
// give it back as it is.
inline bool isNormalized(const QVariant &value, FieldType type)
{
    const int id = heldTypeId(value);
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo: return id == QMetaType::QString;
    case FieldType::Integer: return id == QMetaType::Int;
    case FieldType::LargeInt: return id == QMetaType::LongLong;
    case FieldType::Boolean: return id == QMetaType::Bool;
    case FieldType::Float: return id == QMetaType::Double;
    case FieldType::Money: return id == moneyTypeId();
    case FieldType::Date: return id == QMetaType::QDate && static_cast<const QDate *>(value.constData())->isValid();
    case FieldType::Time: return id == QMetaType::QTime && static_cast<const QTime *>(value.constData())->isValid();
    case FieldType::DateTime:
        return id == QMetaType::QDateTime && static_cast<const QDateTime *>(value.constData())->isValid();
    }
    return false;
}

// Turns a value given by code into the one representation a field of this type keeps
// (QString, int, qlonglong, bool, double, Money, QDate, QTime, QDateTime; null stays null).
// Throws DataError with a Portuguese text when it does not convert.
QVariant normalizeValue(const QVariant &value, FieldType type, const QString &fieldName);

// The same without a copy: the value itself when it already is in the field's form, else
// the converted one, kept in `converted`.
inline const QVariant &normalizedValue(const QVariant &value, FieldType type, QVariant &converted)
{
    if (isNormalized(value, type))
        return value;
    converted = normalizeValue(value, type, QString());
    return converted;
}

// A whole number as a value holds it: read straight from an int or a qlonglong (the forms
// integer fields keep), converted otherwise.
inline qlonglong wholeNumber(const QVariant &value, bool *ok = nullptr)
{
    switch (value.typeId()) {
    case QMetaType::Int:
        if (ok)
            *ok = true;
        return *static_cast<const int *>(value.constData());
    case QMetaType::LongLong:
        if (ok)
            *ok = true;
        return *static_cast<const qlonglong *>(value.constData());
    default:
        return value.toLongLong(ok);
    }
}

// Null-aware equality of two normalized values.
bool sameValue(const QVariant &a, const QVariant &b);

} // namespace velto
