#pragma once

namespace Firebird { class ITransaction; }

namespace velto::fb {

class Connection;

// READ COMMITTED, record version, waiting at most the connection's lock time-out for a locked
// row. Rolled back when it dies uncommitted.
class Transaction
{
public:
    explicit Transaction(Connection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();
    bool isActive() const { return m_handle != nullptr; }

    Connection &connection() const { return m_connection; }
    Firebird::ITransaction *handle() const { return m_handle; }

private:
    void start();
    void finish(bool commit);

    Connection &m_connection;
    Firebird::ITransaction *m_handle = nullptr;
};

} // namespace velto::fb
