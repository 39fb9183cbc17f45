#pragma once

#include "data/firebird/transaction.h"

#include <memory>

namespace velto::test {

// A transaction that writes, opened outside the unit of work: another workstation in the middle
// of its work, holding what it wrote until the test commits or rolls it back, or a benchmark's
// bare client. The program itself can open one only through fb::runUnitOfWork.
struct AnotherWorkstation
{
    static std::unique_ptr<fb::Transaction> writing(fb::Connection &connection)
    {
        return std::unique_ptr<fb::Transaction>(new fb::Transaction(connection, fb::Transaction::Mode::Write));
    }
};

inline std::unique_ptr<fb::Transaction> writingTransaction(fb::Connection &connection)
{
    return AnotherWorkstation::writing(connection);
}

} // namespace velto::test
