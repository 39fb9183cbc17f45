#pragma once

#include "data/dataset/dataset.h"
#include "data/firebird/rowsink.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace velto {

// Takes a query's rows straight into a dataset's columns: each fetched row is read from the
// client's buffer into the columns in their own form (UTF-8 text, day and millisecond counts).
// The first rows replace what the dataset held; a read in slices appends each later slice.
class FetchSink : public fb::RowSink
{
public:
    FetchSink(DataSet &dataSet, const QString &updateTable);
    // Writes the rows over rows already there, not logged (an apply's rows as the server
    // stored them): the k-th row goes into rows[k], its column i into field fields[i].
    FetchSink(DataSet &dataSet, std::vector<RowId> rows, std::vector<int> fields);

    void begin(const QList<fb::Column> &columns) override;
    std::span<QVariant> addRow() override;
    bool wantsRawRows() const override { return true; }
    void addRawRow(const fb::RawRow &row) override;
    void end() override;
    void abandon() { finishSlice(); }   // after a failed fetch
    // A read in slices: the rows so far go to the dataset's views; the next slice appends.
    void finishSlice();
    void startSlice();

private:
    void store();
    // how a column's value goes into its field without a QVariant; Generic when the types differ
    enum class Copy : std::uint8_t { Skip, Generic, Integer, Money, Real, Boolean, Text, Date, Time, Timestamp };
    void chooseCopies(const fb::RawRow &row);
    void copyValue(Copy copy, Column &column, RowId row, const fb::RawRow &raw, int c);
    void refreshRow(const fb::RawRow &raw);

    DataSet &m_dataSet;
    QString m_updateTable;
    std::optional<DataSet::Loader> m_loader;
    std::optional<DataSet::Appender> m_appender;
    std::optional<DataSet::Refresher> m_refresher;   // writing over rows already there
    DataSet::RowWriter *m_writer = nullptr;
    std::vector<int> m_target;       // field of each column, -1 when none
    std::vector<int> m_sourceOf;     // column of each field, -1 when none
    std::vector<fb::ColumnType> m_columnTypes;
    std::vector<Copy> m_copies;      // chosen at the first row
    std::vector<QVariant> m_buffer;
    bool m_pending = false;
    std::vector<RowId> m_rows;   // refreshing: the rows written over, in order
    std::size_t m_next = 0;
};

FieldDef fieldDefFromColumn(const fb::Column &column, const QString &updateTable);

} // namespace velto
