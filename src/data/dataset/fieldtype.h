#pragma once

#include <QString>

namespace velto {

enum class FieldType {
    String,     // text of at most size characters
    FixedChar,  // text of exactly size characters (flags)
    Memo,       // long text
    Integer,    // 32-bit
    LargeInt,   // 64-bit
    Boolean,
    Float,
    Money,      // velto::Money, four decimals
    Date,
    Time,
    DateTime,
};

// Data fields come from the update table and are written back; joined fields come from the
// query but are never written; calculated fields exist only on the client.
enum class FieldKind { Data, Joined, Calculated };

// A date-time is kept, in memory and in data packets, as milliseconds from the start of
// Julian day 0.
inline constexpr qint64 kMsPerDay = 86400000;

// asked of every value a row takes: inline
constexpr bool isTextType(FieldType type)
{
    return type == FieldType::String || type == FieldType::FixedChar || type == FieldType::Memo;
}
bool isNumericType(FieldType type);
QString fieldTypeName(FieldType type);               // stable names used in data-packet files
bool fieldTypeFromName(const QString &name, FieldType *type);

} // namespace velto
