#pragma once

#include <QMetaType>
#include <QString>

namespace velto::fb {

enum class ColumnType {
    SmallInt, Integer, BigInt,
    Numeric,                 // NUMERIC/DECIMAL of any scale: velto::Money
    Float, Double,
    Char, VarChar,
    Date, Time, Timestamp,
    Boolean,
    TextBlob, Blob,
    Null,
};

// One column of a result, as the server describes it.
struct Column
{
    QString name;            // the column's own name (empty for an expression)
    QString alias;           // the name the query gives it
    QString relation;        // table or view it comes from
    ColumnType type = ColumnType::Null;
    int size = 0;            // characters for text, bytes otherwise
    int scale = 0;           // decimals of a NUMERIC/DECIMAL
    bool nullable = true;

    // The type of the values this column yields (QMetaType of velto::Money for Numeric).
    QMetaType metaType() const;
};

} // namespace velto::fb
