#pragma once

#include "common/error.h"
#include "data/dataset/dataset.h"

#include <QStringList>

#include <functional>

namespace velto::test {

// A field's value as the test tables write it: "null", money with four decimals, else text.
inline QString valor(const Field &f)
{
    if (f.isNull())
        return QStringLiteral("null");
    if (f.type() == FieldType::Money)
        return f.asMoney().format(u"0.0000");
    return f.asString();
}

// "NAME=value" for each name of `esperado` (its "NAME=..." entries), to compare with it.
inline QStringList valores(const DataSet &ds, const QStringList &esperado)
{
    QStringList lidos;
    for (const QString &e : esperado) {
        const QString nome = e.section(QLatin1Char('='), 0, 0);
        lidos << nome + QLatin1Char('=') + valor(ds.fieldByName(nome));
    }
    return lidos;
}

// The text of the error `f` raises; "(no error)" when it raises none.
inline QString erroDe(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Error &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

} // namespace velto::test
