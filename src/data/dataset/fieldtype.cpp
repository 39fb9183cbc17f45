/*
 * Maps each FieldType to the stable name used in data-packet files and back through one table, and
 * tells numeric types apart.
 */
#include "data/dataset/fieldtype.h"

#include <array>
#include <utility>

namespace velto {

namespace {
// One entry per enumerator; both look-ups scan it in order, so the order is not significant.
constexpr std::array<std::pair<FieldType, const char *>, 11> kNames{{
    {FieldType::String, "string"},     {FieldType::FixedChar, "fixedchar"},
    {FieldType::Memo, "memo"},         {FieldType::Integer, "integer"},
    {FieldType::LargeInt, "largeint"}, {FieldType::Boolean, "boolean"},
    {FieldType::Float, "float"},       {FieldType::Money, "money"},
    {FieldType::Date, "date"},         {FieldType::Time, "time"},
    {FieldType::DateTime, "datetime"},
}};
} // namespace

bool isNumericType(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::LargeInt || type == FieldType::Float
        || type == FieldType::Money;
}

QString fieldTypeName(FieldType type)
{
    for (const auto &[t, name] : kNames)
        if (t == type)
            return QString::fromLatin1(name);
    // A value missing from the table gives an empty name.
    return {};
}

bool fieldTypeFromName(const QString &name, FieldType *type)
{
    for (const auto &[t, n] : kNames) {
        // The match is exact and case-sensitive; on a miss *type is left untouched.
        if (name == QLatin1String(n)) {
            *type = t;
            return true;
        }
    }
    return false;
}

} // namespace velto
