#pragma once

#include "data/firebird/column.h"

#include <QList>
#include <QVariant>

#include <span>

namespace velto::fb {

// Receives the rows of a query. The layer writes each fetched row's values straight into the
// storage addRow() hands out (one QVariant per column), so rows are never copied on the way.
class RowSink
{
public:
    virtual ~RowSink() = default;
    virtual void begin(const QList<Column> &columns) { Q_UNUSED(columns) }
    virtual std::span<QVariant> addRow() = 0;
    virtual void end() {}
};

// The whole result in memory, for the small queries of the program.
struct QueryResult : RowSink
{
    QList<Column> columns;
    QList<QList<QVariant>> rows;

    void begin(const QList<Column> &cols) override { columns = cols; rows.clear(); }
    std::span<QVariant> addRow() override
    {
        rows.append(QList<QVariant>(columns.size()));
        return {rows.last().data(), size_t(columns.size())};
    }

    bool isEmpty() const { return rows.isEmpty(); }
    int columnIndex(const QString &alias) const;
    // The first row's value of a column (by alias), null when there is no row.
    QVariant value(const QString &alias) const;
};

} // namespace velto::fb
