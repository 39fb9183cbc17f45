#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace velto::fb {

// Rows for many keys read through one prepared statement with "IN (<marks>)": the marks of
// one batch of keys, and each batch's parameter values after the fixed ones, the last batch
// filled up by repeating its last key, so every batch runs the same statement.
inline QString keyMarks(int batch)
{
    QStringList marks;
    for (int i = 0; i < batch; ++i)
        marks << QStringLiteral(":K%1").arg(i);
    return marks.join(QLatin1Char(','));
}

// Calls run(values, first) for each batch, `first` being the index of its first key in `keys`.
template <typename Key, typename Run>
void forEachKeyBatch(const QList<Key> &keys, int batch, const QVariantList &fixed, Run run)
{
    for (qsizetype first = 0; first < keys.size(); first += batch) {
        QVariantList values = fixed;
        for (qsizetype i = 0; i < batch; ++i)
            values << QVariant(keys.at(std::min(first + i, keys.size() - 1)));
        run(values, first);
    }
}

} // namespace velto::fb
