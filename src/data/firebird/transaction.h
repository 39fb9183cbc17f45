#pragma once

#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace Firebird { class ITransaction; }

namespace velto::test { struct AnotherWorkstation; }

namespace velto::fb {

class Connection;
struct RetryPolicy;
struct ReservedTables;

// READ COMMITTED, record version; one that writes waits at most the connection's lock time-out
// for a locked row. Rolled back when it dies uncommitted. On a lost attachment it is let go
// without a word to the server. Only a transaction that may write holds a lost attachment: one
// that only reads has nothing the loss could take, so the next transaction attaches again, and
// the reader learns of the loss when it next runs a statement.
//
// Anyone may open a transaction that reads. One that writes is opened only by runUnitOfWork
// (unitofwork.h), so every write of the program is run again on a conflict with another
// workstation and says so in Portuguese when it gives up; the test support opens its own to
// play another workstation in the middle of its work.
class Transaction
{
public:
    // ReadOnly: a statement can read and nothing else. Snapshot: read-only, and every statement
    // sees the database as it was at the start.
    enum class Access { ReadOnly, Snapshot };

    Transaction(Connection &connection, Access access);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // A second commit or rollback is a programming error (std::logic_error). A commit on a
    // lost attachment throws the loss; a rollback there has nothing left to undo.
    void commit();
    void rollback();
    bool isActive() const { return m_handle != nullptr; }
    // Throws the loss when the attachment it started on is lost or was replaced since: nothing
    // more can run in it. Checked before a statement touches its handle.
    void ensureAttached() const;

    Connection &connection() const { return m_connection; }
    Firebird::ITransaction *handle() const { return m_handle; }

private:
    friend void runUnitOfWork(Connection &, const std::function<void(Transaction &)> &, const RetryPolicy &,
                              const ReservedTables &);
    friend struct velto::test::AnotherWorkstation;
    enum class Mode { Write, ReadOnly, Snapshot };
    enum class State { Active, Committed, RolledBack, Lost };

    // One that writes may reserve tables for protected write (see ReservedTables).
    Transaction(Connection &connection, Mode mode, const QStringList &reserved = {});

    void start();
    void finish(bool commit);
    bool attachmentGone() const;
    void abandon();
    void closed();
    bool writes() const { return m_mode == Mode::Write; }

    Connection &m_connection;
    const Mode m_mode;
    const QStringList m_reserved;
    Firebird::ITransaction *m_handle = nullptr;
    quint64 m_generation = 0;
    State m_state = State::Active;
};

} // namespace velto::fb
