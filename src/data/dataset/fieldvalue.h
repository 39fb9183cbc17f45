#pragma once

#include "data/dataset/fieldtype.h"

#include <QVariant>

namespace velto {

// Turns a value given by code into the one representation a field of this type keeps
// (QString, int, qlonglong, bool, double, Money, QDate, QTime, QDateTime; null stays null).
// Throws DataError with a Portuguese text when it does not convert.
QVariant normalizeValue(const QVariant &value, FieldType type, const QString &fieldName);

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
