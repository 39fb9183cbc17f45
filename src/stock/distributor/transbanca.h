#pragma once

#include "stock/distributor/distributorfile.h"

// "Transbanca": fixed columns, every line a record; the point number is in columns 23-27 of
// the first line.
namespace velto::distributor {

InvoiceRead readTransbancaInvoices(const QByteArray &file, const ReadOptions &options);
ReturnCallRead readTransbancaReturnCalls(const QByteArray &file, const ReadOptions &options);

} // namespace velto::distributor
