#include "data/firebird/connection.h"

#include "data/firebird/client.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"

#include <utility>

namespace velto::fb {

Connection::Connection(ConnectionParams params)
    : m_params(std::move(params))
{
}

Connection::~Connection()
{
    detach();
}

void Connection::attach()
{
    if (m_attachment && !m_lost)
        return;
    detach();   // a lost attachment is let go first
    client::Xpb dpb(Firebird::IXpbBuilder::DPB);
    dpb.string(isc_dpb_user_name, m_params.user)
        .string(isc_dpb_password, m_params.password)
        .string(isc_dpb_lc_ctype, m_params.charset)
        .integer(isc_dpb_sql_dialect, 3);
    client::Status st;
    Firebird::IAttachment *att = client::provider()->attachDatabase(
        &st, m_params.connectString().toUtf8().constData(), dpb.length(), dpb.buffer());
    st.check();
    const std::lock_guard guard(m_handleGuard);
    m_attachment = att;
    ++m_generation;
}

void Connection::detach()
{
    if (!m_attachment)
        return;
    m_statements.clear();   // freed while their attachment is still there
    Firebird::IAttachment *att = nullptr;
    bool lost = false;
    {
        // The detach below waits for the server, which may not answer: it runs without the
        // guard, so another thread can still abandon the attachment meanwhile and end the wait.
        const std::lock_guard guard(m_handleGuard);
        att = std::exchange(m_attachment, nullptr);
        lost = std::exchange(m_lost, false);
        if (!lost) {
            att->addRef();   // kept alive for an abandon from another thread until the detach returns
            m_detaching = att;
        }
    }
    if (lost) {
        att->release();   // the socket is closed: nothing goes to the server
        return;
    }
    client::Status st;
    att->detach(&st);
    if (st.failed())      // lost or busy: drop our reference, the server cleans up
        att->release();
    const std::lock_guard guard(m_handleGuard);
    m_detaching = nullptr;
    att->release();
}

void Connection::markLost()
{
    if (!m_attachment || m_lost)
        return;
    const std::lock_guard guard(m_handleGuard);
    m_lost = true;
    // Closes the client's end of the connection without a round trip. From here on every
    // call on the attachment, its transactions and its statements fails at once instead of
    // waiting for a server that dropped the attachment.
    client::Status st;
    m_attachment->cancelOperation(&st, fb_cancel_abort);
}

void Connection::abandonFromAnotherThread()
{
    cancelFromAnotherThread(fb_cancel_abort);
}

void Connection::interruptFromAnotherThread()
{
    cancelFromAnotherThread(fb_cancel_raise);
}

void Connection::cancelFromAnotherThread(int option)
{
    const std::lock_guard guard(m_handleGuard);
    client::Status st;   // nothing under way is no failure
    if (m_detaching) {
        // a detach waiting for a server that does not answer: only abandoning it ends the wait
        if (option == fb_cancel_abort)
            m_detaching->cancelOperation(&st, option);
        return;
    }
    if (!m_attachment || m_lost)
        return;
    m_attachment->cancelOperation(&st, option);
}

void Connection::reconnect()
{
    detach();
    attach();
}

qint64 Connection::execute(const QString &sql, const QVariantList &values, const RetryPolicy &policy)
{
    Statement s(*this, sql);
    s.setValues(values);
    runUnitOfWork(*this, [&s](Transaction &t) { s.execute(t); }, policy);
    return s.rowsAffected();
}

QueryResult Connection::query(const QString &sql, const QVariantList &values)
{
    QueryResult result;
    query(sql, values, result);
    return result;
}

void Connection::query(const QString &sql, const QVariantList &values, RowSink &sink)
{
    Statement s(*this, sql);
    s.setValues(values);
    s.fetch(sink);
}

qint64 Connection::attachmentId()
{
    return query(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).rows.first().first().toLongLong();
}

} // namespace velto::fb
