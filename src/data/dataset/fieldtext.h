#pragma once

#include "data/dataset/fieldtype.h"

#include <QString>
#include <QVariant>

namespace velto {

// The default text of a value in the program's formats (thousands ".", decimals ",", dates
// "dd/mm/yyyy", times "hh:mm:ss"); format is a display or edit format such as ",##0.00".
QString formatFieldValue(const QVariant &value, FieldType type, const QString &format);

// Reads text typed for a field of this type; empty text (or a blank date mask) is null.
// Throws DataError with the Portuguese text when it does not convert.
QVariant parseFieldText(const QString &text, FieldType type);

// Throws the Portuguese "not a valid value" text for this type.
[[noreturn]] void refuseFieldText(const QString &text, FieldType type);

} // namespace velto
