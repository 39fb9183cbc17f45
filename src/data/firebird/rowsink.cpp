/*
 * Keeps fetched rows as raw copies of their message bytes and replays them into another sink
 * later. The rows of one statement share one layout, so the span copied per row is found once.
 * QueryResult is the simple in-memory sink, looked up by alias.
 */
#include "data/firebird/rowsink.h"

#include "data/firebird/message.h"

#include <algorithm>

namespace velto::fb {

bool KeptRows::canKeep(const QList<Column> &columns)
{
    return std::none_of(columns.cbegin(), columns.cend(), [](const Column &c) {
        return c.type == ColumnType::Blob || c.type == ColumnType::TextBlob;
    });
}

void KeptRows::addRawRow(const RawRow &row)
{
    // rows of one statement share their layout: its length is worked out once
    if (&row.m_fields != m_lastFields) {
        m_lastFields = &row.m_fields;
        m_lastLength = 0;
        // The span ends at the furthest byte any field or null flag reaches; a VARYING adds its
        // 2-byte length, so offset 8, length 10 gives 20.
        for (const message::Field &f : row.m_fields)
            m_lastLength = std::max({m_lastLength, std::size_t(f.nullOffset) + sizeof(short),
                                     std::size_t(f.offset) + f.length + (f.type == SQL_VARYING ? sizeof(short) : 0)});
    }
    const std::size_t at = m_bytes.size();
    m_bytes.insert(m_bytes.end(), row.m_buffer, row.m_buffer + m_lastLength);
    m_rows.push_back({&row.m_fields, at});
}

void KeptRows::handTo(RowSink &sink) const
{
    // No blob context is needed because canKeep admits no blob columns.
    static const message::BlobContext noBlobs{nullptr, nullptr};
    sink.begin(m_columns);
    for (const Kept &k : m_rows)
        sink.addRawRow(RawRow(*k.fields, m_bytes.data() + k.at, noBlobs));
    sink.end();
}

int QueryResult::columnIndex(const QString &alias) const
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].alias.compare(alias, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QVariant QueryResult::value(const QString &alias) const
{
    const int i = columnIndex(alias);
    // Null also when no column has that alias.
    return rows.isEmpty() || i < 0 ? QVariant() : rows.first().at(i);
}

} // namespace velto::fb
