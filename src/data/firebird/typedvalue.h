#pragma once

#include <QtGlobal>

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
    };
    Kind kind = Kind::None;
    qint64 integer = 0;
    double real = 0;
};

} // namespace velto::fb
