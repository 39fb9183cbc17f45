#pragma once

#include <QStringList>

#include <chrono>
#include <functional>

namespace velto::fb {

class Connection;
class Transaction;

// How long a unit of work keeps trying when other workstations write the same rows.
struct RetryPolicy
{
    std::chrono::milliseconds budget{5000};      // no new attempt starts after this
    std::chrono::milliseconds firstPause{5};     // the pauses grow from here...
    std::chrono::milliseconds longestPause{40};  // ...up to this, each a random part of it

    // A single attempt, for a command that must not run twice; a conflict still comes back in
    // Portuguese. Say at the call why it must not.
    static RetryPolicy once() { return RetryPolicy{std::chrono::milliseconds(0)}; }
};

// Tables a unit of work reserves for protected write: while each attempt's transaction lives,
// other attachments read them and their writes wait (for their lock time-out, after which their
// own unit of work runs again). Taking the reservation waits likewise for the writes under way.
// For work the server must not do beside other writers of the table (see its use).
struct ReservedTables
{
    QStringList names;   // as the catalogue has them
};

// The one door for writes: the program opens a transaction that may write only here (see
// Transaction), so no write can go around the retry and the Portuguese conflict text.
//
// Runs work in one transaction: committed when it returns, rolled back when it throws. When the
// server answers with an update conflict or a lock time-out the whole work is rolled back and
// run again after a short random pause, for as long as the policy's budget lasts; then the
// failure goes to the caller as an Error that says in Portuguese what happened, the server's
// text after it. The work must therefore be safe to run again: it reads what it works from
// inside the transaction it is given, and leaves nothing of an attempt in memory for the next
// one (nor for the caller, when the last one fails).
void runUnitOfWork(Connection &connection, const std::function<void(Transaction &)> &work,
                   const RetryPolicy &policy = {}, const ReservedTables &reserved = {});

// Whether `transaction` is the one a unit of work is running its work in, on this thread: a
// conflict met in it is the unit's to run again whole, not a step's to report.
bool isUnitOfWork(const Transaction &transaction);

} // namespace velto::fb
