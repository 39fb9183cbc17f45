#include "data/firebird/transaction.h"

#include "data/firebird/client.h"
#include "data/firebird/connection.h"
#include "data/firebird/error.h"

#include <stdexcept>

namespace velto::fb {

namespace {
Error lostError()
{
    return Error(QStringLiteral("connection lost to database"), -902, {isc_network_error}).inTransaction();
}
} // namespace

Transaction::Transaction(Connection &connection, Access access)
    : Transaction(connection, access == Access::Snapshot ? Mode::Snapshot : Mode::ReadOnly)
{
}

Transaction::Transaction(Connection &connection, Mode mode, const QStringList &reserved)
    : m_connection(connection)
    , m_mode(mode)
    , m_reserved(reserved)
{
    // A lost attachment is attached again only when no transaction that may have written
    // still counts on it.
    if (m_connection.isLost() && m_connection.openTransactions() > 0)
        throw lostError();
    try {
        start();
    } catch (const Error &e) {
        // Nothing has run yet: a connection found dead here is attached again, once, unless
        // another transaction still lives on it, whose work the loss took.
        if (!e.isConnectionLost())
            throw;
        m_connection.markLost();
        if (m_connection.openTransactions() > 0)
            throw e.inTransaction();
        try {
            m_connection.reconnect();
        } catch (const Error &again) {
            throw Error(QStringLiteral("A conexão com o servidor caiu e não foi possível restabelecê-la.\n\n")
                            + again.message(),
                        again.sqlCode(), again.gdsCodes());
        }
        start();
    }
    if (writes())
        m_connection.transactionOpened();
}

Transaction::~Transaction()
{
    if (!m_handle)
        return;
    if (attachmentGone()) {
        abandon();
        return;
    }
    client::Status st;
    m_handle->rollback(&st);
    if (st.failed()) {
        try {
            st.check();
        } catch (const Error &e) {
            if (e.isConnectionLost())
                m_connection.markLost();   // the release below then waits for nothing
        }
        m_handle->release();
    }
    m_handle = nullptr;
    closed();
}

void Transaction::start()
{
    m_connection.attach();
    client::Xpb tpb(Firebird::IXpbBuilder::TPB);
    if (m_mode == Mode::ReadOnly)
        tpb.tag(isc_tpb_read).tag(isc_tpb_read_committed).tag(isc_tpb_rec_version).tag(isc_tpb_nowait);
    else if (m_mode == Mode::Snapshot)
        tpb.tag(isc_tpb_read).tag(isc_tpb_concurrency).tag(isc_tpb_nowait);
    else
        tpb.tag(isc_tpb_write)
            .tag(isc_tpb_read_committed)
            .tag(isc_tpb_rec_version)
            .tag(isc_tpb_wait)
            .integer(isc_tpb_lock_timeout, m_connection.params().lockTimeoutSeconds);
    if (m_mode == Mode::Write)
        for (const QString &table : m_reserved)
            tpb.string(isc_tpb_lock_write, table).tag(isc_tpb_protected);
    client::Status st;
    m_handle = m_connection.handle()->startTransaction(&st, tpb.length(), tpb.buffer());
    st.check();
    m_generation = m_connection.generation();
}

bool Transaction::attachmentGone() const
{
    return m_connection.isLost() || m_connection.generation() != m_generation;
}

void Transaction::abandon()
{
    // The client's end of the attachment is closed (or replaced): releasing the handle sends
    // nothing the server would have to answer. A replacement is the live attachment, not lost.
    if (m_generation == m_connection.generation())
        m_connection.markLost();
    m_handle->release();
    m_handle = nullptr;
    m_state = State::Lost;
    closed();
}

void Transaction::closed()
{
    if (writes())
        m_connection.transactionClosed();
}

void Transaction::ensureAttached() const
{
    if (m_handle && attachmentGone())
        throw lostError();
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
    switch (m_state) {
    case State::Active:
        break;
    case State::Lost:
        if (commit)
            throw lostError();
        return;   // the server dropped it with the attachment
    case State::Committed:
    case State::RolledBack:
        throw std::logic_error(commit ? "Transaction::commit: the transaction has already ended"
                                      : "Transaction::rollback: the transaction has already ended");
    }
    if (attachmentGone()) {
        abandon();
        if (commit)
            throw lostError();
        return;
    }
    client::Status st;
    if (commit)
        m_handle->commit(&st);
    else
        m_handle->rollback(&st);
    if (!st.failed()) {               // success released the interface
        m_handle = nullptr;
        m_state = commit ? State::Committed : State::RolledBack;
        closed();
        return;
    }
    try {
        st.check();
    } catch (const Error &e) {
        if (e.isConnectionLost()) {
            abandon();
            throw e.inTransaction();
        }
        throw;   // still active: the caller may roll back
    }
}

} // namespace velto::fb
