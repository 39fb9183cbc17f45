#include "data/firebird/transaction.h"

#include "data/firebird/client.h"
#include "data/firebird/connection.h"
#include "data/firebird/error.h"

namespace velto::fb {

Transaction::Transaction(Connection &connection)
    : m_connection(connection)
{
    try {
        start();
    } catch (const Error &e) {
        // Nothing has run yet: a connection found dead here is attached again, once, unless
        // another transaction still lives on it.
        if (!e.isConnectionLost() || m_connection.openTransactions() > 0)
            throw;
        m_connection.reconnect();
        start();
    }
    m_connection.transactionOpened();
}

Transaction::~Transaction()
{
    if (m_handle) {
        client::Status st;
        m_handle->rollback(&st);
        if (st.failed())
            m_handle->release();
        m_handle = nullptr;
        m_connection.transactionClosed();
    }
}

void Transaction::start()
{
    m_connection.attach();
    client::Xpb tpb(Firebird::IXpbBuilder::TPB);
    tpb.tag(isc_tpb_write)
        .tag(isc_tpb_read_committed)
        .tag(isc_tpb_rec_version)
        .tag(isc_tpb_wait)
        .integer(isc_tpb_lock_timeout, m_connection.params().lockTimeoutSeconds);
    client::Status st;
    m_handle = m_connection.handle()->startTransaction(&st, tpb.length(), tpb.buffer());
    st.check();
}

void Transaction::commit()
{
    finish(true);
}

void Transaction::rollback()
{
    finish(false);
}

void Transaction::finish(bool commit)
{
    if (!m_handle)
        return;
    client::Status st;
    if (commit)
        m_handle->commit(&st);
    else
        m_handle->rollback(&st);
    if (!st.failed()) {               // success released the interface
        m_handle = nullptr;
        m_connection.transactionClosed();
        return;
    }
    try {
        st.check();
    } catch (const Error &e) {
        if (e.isConnectionLost()) {
            m_handle->release();
            m_handle = nullptr;
            m_connection.transactionClosed();
            throw e.inTransaction();
        }
        throw;   // still active: the caller may roll back
    }
}

} // namespace velto::fb
