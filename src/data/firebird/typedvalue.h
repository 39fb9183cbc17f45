#pragma once

#include <QByteArray>

namespace velto::fb {

// A parameter value set in its own type (Statement::setInteger and the others), held as it
// travels: no QVariant built, converted and destroyed for every value of thousands of rows.
struct TypedValue
{
    enum class Kind : quint8 {
        None,      // the statement's QVariant of the parameter holds the value
        Null,
        Integer,   // `integer`
        Money,     // `integer` ten-thousandths
        Double,    // `real`
        Date,      // `integer` is its Julian day
        Text,      // `text`
    };
    Kind kind = Kind::None;
    qint64 integer = 0;
    double real = 0;
    QByteArray text;   // well-formed UTF-8; its room is kept for the next text
};

} // namespace velto::fb
