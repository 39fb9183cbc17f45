#pragma once

#include <QtGlobal>

namespace Firebird { class ITransaction; }

namespace velto::fb {

class Connection;

// READ COMMITTED, record version, waiting at most the connection's lock time-out for a locked
// row; or, for searches, read only, so that a statement can read and nothing else. Rolled back
// when it dies uncommitted. On a lost attachment it is let go without a word to the server.
// Only a transaction that may write holds a lost attachment: one that only reads has nothing
// the loss could take, so the next transaction attaches again, and the reader learns of the
// loss when it next runs a statement.
class Transaction
{
public:
    // Snapshot: read-only, and every statement sees the database as it was at the start.
    enum class Access { ReadWrite, ReadOnly, Snapshot };

    explicit Transaction(Connection &connection, Access access = Access::ReadWrite);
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
    enum class State { Active, Committed, RolledBack, Lost };

    void start();
    void finish(bool commit);
    bool attachmentGone() const;
    void abandon();
    void closed();
    bool writes() const { return m_access == Access::ReadWrite; }

    Connection &m_connection;
    const Access m_access;
    Firebird::ITransaction *m_handle = nullptr;
    quint64 m_generation = 0;
    State m_state = State::Active;
};

} // namespace velto::fb
