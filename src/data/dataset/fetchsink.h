#pragma once

#include "data/dataset/dataset.h"
#include "data/firebird/rowsink.h"

#include <optional>
#include <vector>

namespace velto {

// Takes a query's rows straight into a dataset's columns: the client layer writes each row
// into one reused buffer, which goes into the columns when the next row is asked for.
class FetchSink : public fb::RowSink
{
public:
    FetchSink(DataSet &dataSet, const QString &updateTable);

    void begin(const QList<fb::Column> &columns) override;
    std::span<QVariant> addRow() override;
    void end() override;
    void abandon() { m_loader.reset(); }   // after a failed fetch

private:
    void store();

    DataSet &m_dataSet;
    QString m_updateTable;
    std::optional<DataSet::Loader> m_loader;
    std::vector<int> m_target;       // field of each column, -1 when none
    std::vector<QVariant> m_buffer;
    bool m_pending = false;
};

FieldDef fieldDefFromColumn(const fb::Column &column, const QString &updateTable);

} // namespace velto
