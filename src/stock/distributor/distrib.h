#pragma once

#include "stock/distributor/distributorfile.h"

// "Distrib": bytes taken as Latin-1 with every byte 0 dropped, ";"-separated fields; the point
// number is field 2 of the first line and only lines whose field 1 is "2" are items.
namespace velto::distributor {

InvoiceRead readDistribInvoices(const QByteArray &file, const ReadOptions &options);
ReturnCallRead readDistribReturnCalls(const QByteArray &file, const ReadOptions &options);

} // namespace velto::distributor
