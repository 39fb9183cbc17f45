#pragma once

#include "data/firebird/connectionparams.h"
#include "data/firebird/rowsink.h"
#include "data/firebird/preparedstatementcache.h"
#include "data/firebird/unitofwork.h"

#include <QVariant>

#include <mutex>

namespace Firebird { class IAttachment; }

namespace velto::fb {

// One attachment to the database. Single statements run in their own short transaction;
// several statements that write together run through runUnitOfWork(), several that only read
// in a read-only Transaction. When the attachment turns out to be lost as a transaction starts and no
// other transaction of this connection that may write is open (a read going on has nothing to
// lose), it is attached again once and the work goes on; a loss inside a transaction is an
// error that says so. A lost attachment is abandoned
// without a word to the server (which may never answer): its transactions and statements are
// let go at once, and the next transaction attaches again.
class Connection
{
public:
    explicit Connection(ConnectionParams params = {});
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    const ConnectionParams &params() const { return m_params; }
    void setParams(ConnectionParams params) { m_params = std::move(params); }

    void attach();                   // throws Error with the server's text
    void detach();                   // never throws; a dead attachment is simply let go
    void reconnect();
    bool isAttached() const { return m_attachment != nullptr; }
    // The attachment is gone: close our end of it now, so nothing waits on it any more.
    void markLost();
    bool isLost() const { return m_lost; }
    // From any thread: closes this end of the attachment at once, without a word to the
    // server (which may not be answering). Whatever runs on it, or runs next, fails as a lost
    // connection; the owner lets the attachment go as for any loss.
    void abandonFromAnotherThread();
    // From any thread: the call under way on the attachment, if any, fails as cancelled; the
    // attachment stays usable.
    void interruptFromAnotherThread();

    // A write in a unit of work of its own (see runUnitOfWork), committed at once.
    qint64 execute(const QString &sql, const QVariantList &values = {}, const RetryPolicy &policy = {});
    // A read in a read-only transaction of its own.
    QueryResult query(const QString &sql, const QVariantList &values = {});
    void query(const QString &sql, const QVariantList &values, RowSink &sink);

    // The statement of `sql` prepared once for this attachment and cached (lookups, searches, the
    // writes of an apply): see PreparedStatementCache.
    PreparedStatement prepared(const QString &sql) { return m_statements.take(sql); }
    // Lets the cached statements go: before a change of the schema, which a prepared statement
    // would hold up, and after new index statistics, so the next prepare plans with them.
    void dropPreparedStatements() { m_statements.clear(); }
    qsizetype preparedStatementCount() const { return m_statements.size(); }

    // The server's id of this attachment (CURRENT_CONNECTION).
    qint64 attachmentId();

    // For the layer's own classes.
    Firebird::IAttachment *handle() const { return m_attachment; }
    quint64 generation() const { return m_generation; }
    // Transactions that may write: a loss takes their work, so it is not attached again under them.
    int openTransactions() const { return m_openTransactions; }
    void transactionOpened() { ++m_openTransactions; }
    void transactionClosed() { --m_openTransactions; }

private:
    void cancelFromAnotherThread(int option);   // fb_cancel_abort or fb_cancel_raise

    ConnectionParams m_params;
    Firebird::IAttachment *m_attachment = nullptr;
    Firebird::IAttachment *m_detaching = nullptr;   // while detach() waits for the server
    quint64 m_generation = 0;
    int m_openTransactions = 0;
    bool m_lost = false;
    std::mutex m_handleGuard;   // the ...FromAnotherThread() calls come from another thread
    PreparedStatementCache m_statements{*this};
};

} // namespace velto::fb
