#pragma once

#include "data/firebird/rowsink.h"
#include "data/firebird/preparedstatementcache.h"
#include "data/firebird/transaction.h"

#include <QDeadlineTimer>

#include <memory>

namespace Firebird { class IResultSet; }

namespace velto::fb {

class Statement;

// A query's rows read a slice at a time, so a long result can be read between other work of
// the program. The query runs in a read-only READ COMMITTED transaction of the cursor's own,
// which lives until the last row is read or the cursor is closed.
class Cursor
{
public:
    // Opens the statement's query (its values already set) and gives the sink its columns.
    Cursor(PreparedStatement statement, RowSink &sink);
    // The same in a read-only transaction the caller started (and may have read in already).
    Cursor(PreparedStatement statement, RowSink &sink, std::unique_ptr<Transaction> transaction);
    ~Cursor();   // closes what is still open
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    // Hands the sink up to maxRows further rows, fewer when the deadline passes first. After
    // the last row the result set and the transaction are closed.
    int fetch(RowSink &sink, int maxRows, QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    bool atEnd() const { return m_atEnd; }
    bool isOpen() const { return m_resultSet != nullptr; }
    // Stops early: the result set and the transaction are closed, nothing more is read.
    void close();

private:
    void finish(bool commit);

    PreparedStatement m_statement;
    std::unique_ptr<Transaction> m_transaction;
    Firebird::IResultSet *m_resultSet = nullptr;
    bool m_atEnd = false;
};

} // namespace velto::fb
