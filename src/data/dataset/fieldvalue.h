#pragma once

#include "data/dataset/fieldtype.h"

#include <QVariant>

namespace velto {

// Turns a value given by code into the one representation a field of this type keeps
// (QString, int, qlonglong, bool, double, Money, QDate, QTime, QDateTime; null stays null).
// Throws DataError with a Portuguese text when it does not convert.
QVariant normalizeValue(const QVariant &value, FieldType type, const QString &fieldName);

// Null-aware equality of two normalized values.
bool sameValue(const QVariant &a, const QVariant &b);

} // namespace velto
