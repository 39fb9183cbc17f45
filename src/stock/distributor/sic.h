#pragma once

#include "stock/distributor/distributorfile.h"

// "SIC": "|"-separated lines, every one a record; no record type and no point number.
namespace velto::distributor {

InvoiceRead readSicInvoices(const QByteArray &file, const ReadOptions &options);
ReturnCallRead readSicReturnCalls(const QByteArray &file, const ReadOptions &options);

} // namespace velto::distributor
