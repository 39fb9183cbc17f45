#pragma once

#include "stock/distributor/distributorfile.h"

// "Morvinta": ";"-separated records of at least 27 fields whose first field begins with the
// record type 1, 2 or 3; every other line (blank, comment, the export's header) is skipped.
namespace velto::distributor {

InvoiceRead readMorvintaInvoices(const QByteArray &file, const ReadOptions &options);
ReturnCallRead readMorvintaReturnCalls(const QByteArray &file, const ReadOptions &options);

} // namespace velto::distributor
