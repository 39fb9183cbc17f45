/*
 * Maps each column type to the Qt metatype of the values it yields; ColumnType::Null has no
 * metatype.
 */
#include "data/firebird/column.h"

#include "common/money.h"

#include <QByteArray>
#include <QDateTime>

namespace velto::fb {

QMetaType Column::metaType() const
{
    switch (type) {
    // SMALLINT and INTEGER both give int; only BIGINT needs qlonglong.
    case ColumnType::SmallInt: case ColumnType::Integer: return QMetaType::fromType<int>();
    case ColumnType::BigInt: return QMetaType::fromType<qlonglong>();
    case ColumnType::Numeric: return QMetaType::fromType<Money>();
    case ColumnType::Float: case ColumnType::Double: return QMetaType::fromType<double>();
    case ColumnType::Char: case ColumnType::VarChar: case ColumnType::TextBlob: return QMetaType::fromType<QString>();
    case ColumnType::Date: return QMetaType::fromType<QDate>();
    case ColumnType::Time: return QMetaType::fromType<QTime>();
    case ColumnType::Timestamp: return QMetaType::fromType<QDateTime>();
    case ColumnType::Boolean: return QMetaType::fromType<bool>();
    case ColumnType::Blob: return QMetaType::fromType<QByteArray>();
    // Null breaks out to the invalid QMetaType below, as would any type without a case of its own.
    case ColumnType::Null: break;
    }
    return QMetaType();
}

} // namespace velto::fb
