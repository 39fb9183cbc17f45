#pragma once

#include "data/dataset/dataset.h"
#include "stock/distributor/staging.h"

#include <QList>
#include <QString>

#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace velto {

// The staging set of a distributor-file import (TdmA.cdsImportar), as the invoice and the
// return-call imports both fill and check it.
namespace stagedrows {

// Rebuilds `importar` in the given layout, empty and open.
void prepare(DataSet &importar, std::span<const distributor::StagingField> layout);

// Appends the rows read from the file, in file order.
void append(DataSet &importar, const QList<distributor::InvoiceStagingRow> &rows);
void append(DataSet &importar, const QList<distributor::ReturnCallStagingRow> &rows);

// The staged columns valueProblems reads, found once for a check of many rows.
struct ValueColumns
{
    explicit ValueColumns(const DataSet &importar);
    const Column &remessa, &preco;
    std::vector<std::pair<const char *, const Column *>> texts;   // the texts written, by name
};

// What a staged row holds that must not be written: negative copies or price, a character
// the database cannot store in one of the texts written. Empty when nothing. Read in place.
QString valueProblems(const ValueColumns &columns, RowId row);
// The same of the current row, the set browsing.
QString valueProblems(const DataSet &importar);

// The size of the staged ERRO text.
constexpr int ErrorSize = 50;

// One staged row as a write reads it, in place in the staging set, by fields the write found
// once; the write leaves the staging set as it is.
struct Row
{
    qint32 item = 0;   // ITEM
    const DataSet *staging = nullptr;
    RowId row = NoBookmark;
    QVariant value(const Field &f) const { return staging->storedColumn(f.index()).value(row); }
    bool isNull(const Field &f) const { return staging->storedColumn(f.index()).isNull(row); }
    qint32 integer(const Field &f) const
    {
        // an integer column read in place
        if (f.type() != FieldType::Integer)
            return value(f).toInt();
        const Column &column = staging->storedColumn(f.index());
        return column.isNull(row) ? 0 : qint32(column.intAt(row));
    }
    QString text(const Field &f) const { return value(f).toString(); }
};

// The staged rows `take` accepts when it is current (every row without it), in order of
// ITEM and, among equals, in file order; the first row is current afterwards.
QList<Row> rowsByItem(DataSet &importar, const Field &item, const std::function<bool()> &take = {});

} // namespace stagedrows
} // namespace velto
