#pragma once

#include "data/firebird/connectionparams.h"
#include "sales/saleposting.h"

#include <QList>
#include <QStringList>

namespace velto::test {

// One till's sale, posted again and again: who sells to whom, how, and the lines.
struct TillSale
{
    sales::SaleHeader header;
    QList<sales::SoldLine> lines;
};

// What several tills posting at once went through.
struct TillsRun
{
    int sales = 0;            // committed
    // Writes that found their row changed by a till that committed while they waited, as the
    // server counts them: it takes the row again itself, or the unit of work runs the sale again.
    int conflicts = 0;
    QStringList failures;     // what reached the caller of a sale
    double seconds = 0;
    double slowestSaleSeconds = 0;
};

// Each till is a connection of its own, on a thread of its own, logged in with `login`; all
// attach first and then start at the same moment, each posting its sale `salesEach` times
// through the sale window's own posting, one unit of work per sale.
TillsRun postSalesFromTills(const fb::ConnectionParams &login, const QList<TillSale> &tills, int salesEach);

// `tills` tills each posting `salesEach` credit sales of one copy of edition 100 at 2,50 to
// customer 100.
TillsRun postSalesFromTills(const fb::ConnectionParams &login, int tills, int salesEach);

} // namespace velto::test
