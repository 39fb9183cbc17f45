#pragma once

#include <functional>

namespace velto::fb {

class Connection;
class Transaction;

// Runs work in one transaction: committed when it returns, rolled back when it throws. When the
// server answers with an update conflict or a lock time-out the whole work is rolled back and
// run again, up to maxAttempts times in all; then the server's error goes to the caller.
// The work must therefore be safe to run again (it starts from what the database holds).
void runUnitOfWork(Connection &connection, const std::function<void(Transaction &)> &work, int maxAttempts = 5);

} // namespace velto::fb
