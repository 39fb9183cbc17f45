#include "data/firebird/connection.h"

#include "data/firebird/client.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"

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
    const std::lock_guard guard(m_handleGuard);
    if (m_lost) {
        m_attachment->release();   // the socket is closed: nothing goes to the server
    } else {
        client::Status st;
        m_attachment->detach(&st);
        if (st.failed())           // lost or busy: drop our reference, the server cleans up
            m_attachment->release();
    }
    m_attachment = nullptr;
    m_lost = false;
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
    if (!m_attachment || m_lost)
        return;
    client::Status st;   // nothing under way is no failure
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
