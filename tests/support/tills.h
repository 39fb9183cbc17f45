#pragma once

#include "data/firebird/connectionparams.h"

#include <QStringList>

namespace velto::test {

// What several tills posting at once went through.
struct TillsRun
{
    int sales = 0;            // committed
    int attempts = 0;         // transactions started, the retried ones included
    QStringList failures;     // what reached the caller of a sale
    double seconds = 0;
    double slowestSaleSeconds = 0;
};

// Each till is a connection of its own, on a thread of its own, posting `salesEach` credit
// sales of one copy of edition 100 at 2,50 to customer 100, one sale per unit of work, as
// the sale window does.
TillsRun postSalesFromTills(const fb::ConnectionParams &login, int tills, int salesEach);

} // namespace velto::test
