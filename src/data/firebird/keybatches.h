#pragma once

#include "data/firebird/connection.h"
#include "data/firebird/statement.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <utility>
#include <vector>

namespace velto::fb {

// Rows for many keys read through prepared statements "… IN (<marks>)", at most `most` keys a
// statement. A batch has one of a few sizes, the last one filled up by repeating its last key,
// so a query is prepared and cached in a few texts only, however many keys come.

// The marks of a batch of `size` keys: ":K0,:K1,…".
inline QString keyMarks(int size)
{
    QStringList marks;
    marks.reserve(size);
    for (int i = 0; i < size; ++i)
        marks << QStringLiteral(":K%1").arg(i);
    return marks.join(QLatin1Char(','));
}

// The size of the batch that reads `left` keys still to read: `most`, or the least of
// 1, 4, 16, 64, … that holds them.
inline int keyBatchSize(qsizetype left, int most)
{
    if (left >= most)
        return most;
    int size = 1;
    while (size < left)
        size *= 4;
    return std::min(size, most);
}

// Calls run(statement, first) for each batch, `first` being the index of its first key in
// `keys`. The statement is the one of text(marks, size) for the batch's size, cached by the
// connection, its values set: `fixed`, then the batch's keys. Each text is written once a call.
template <typename Key, typename Text, typename Run>
void forEachKeyBatch(Connection &connection, const QList<Key> &keys, int most, const QVariantList &fixed, Text text,
                     Run run)
{
    std::vector<std::pair<int, QString>> texts;
    for (qsizetype first = 0; first < keys.size();) {
        const int size = keyBatchSize(keys.size() - first, most);
        auto made = std::find_if(texts.begin(), texts.end(), [size](const auto &t) { return t.first == size; });
        if (made == texts.end())
            made = texts.insert(texts.end(), {size, text(keyMarks(size), size)});
        QVariantList values = fixed;
        values.reserve(fixed.size() + size);
        for (qsizetype i = 0; i < size; ++i)
            values << QVariant(keys.at(std::min(first + i, keys.size() - 1)));
        const PreparedStatement statement = connection.prepared(made->second);
        statement->setValues(std::move(values));
        run(*statement, first);
        first += size;
    }
}

} // namespace velto::fb
