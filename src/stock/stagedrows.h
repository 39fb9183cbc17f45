#pragma once

#include "stock/distributor/staging.h"

#include <QList>
#include <QString>

#include <span>

namespace velto {

class DataSet;

// The staging set of a distributor-file import (TdmA.cdsImportar), as the invoice and the
// return-call imports both fill and check it.
namespace stagedrows {

// Rebuilds `importar` in the given layout, empty and open.
void prepare(DataSet &importar, std::span<const distributor::StagingField> layout);

// Appends the rows read from the file, in file order.
void append(DataSet &importar, const QList<distributor::InvoiceStagingRow> &rows);
void append(DataSet &importar, const QList<distributor::ReturnCallStagingRow> &rows);

// What the current staged row holds that must not be written: negative copies or price, a
// character the database cannot store in one of the texts written. Empty when nothing.
QString valueProblems(const DataSet &importar);

// The size of the staged ERRO text.
constexpr int ErrorSize = 50;

} // namespace stagedrows
} // namespace velto
