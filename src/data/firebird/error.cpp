#include "data/firebird/error.h"

#include "data/firebird/client.h"

#include <array>

namespace velto::fb {

namespace {

bool anyOf(const Error &e, std::initializer_list<qint64> codes)
{
    for (qint64 c : codes)
        if (e.hasGdsCode(c))
            return true;
    return false;
}

} // namespace

Error::Error(QString message, int sqlCode, QList<qint64> gdsCodes)
    : velto::Error(message)
    , m_sqlCode(sqlCode)
    , m_gdsCodes(std::move(gdsCodes))
{
}

Error Error::fromStatus(const intptr_t *status)
{
    QList<qint64> codes;
    for (const intptr_t *p = status; *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        if (kind == isc_arg_gds)
            codes.append(*p);
        if (kind == isc_arg_cstring)
            ++p;   // its length comes before the pointer
        ++p;
    }

    // formatStatus wants a status interface, not a bare vector.
    client::Status holder;
    (&holder)->setErrors(status);
    std::array<char, 4096> text{};
    client::util()->formatStatus(text.data(), unsigned(text.size() - 1), &holder);
    const int sqlCode = int(isc_sqlcode(reinterpret_cast<const ISC_STATUS *>(status)));
    (&holder)->init();
    return Error(QString::fromUtf8(text.data()).trimmed(), sqlCode, codes);
}

bool Error::isConnectionLost() const
{
    return anyOf(*this, {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
                         isc_conn_lost, isc_att_shutdown, isc_shutdown});
}

bool Error::isTransient() const
{
    return anyOf(*this, {isc_update_conflict, isc_lock_timeout, isc_deadlock, isc_lock_conflict});
}

bool Error::isUniqueViolation() const
{
    return anyOf(*this, {isc_unique_key_violation, isc_no_dup});
}

Error Error::inTransaction() const
{
    if (m_lostInTransaction)
        return *this;
    Error e(QStringLiteral("A conexão com o servidor caiu durante a transação: "
                           "o que ela fez não foi gravado.\n\n")
                + message(),
            m_sqlCode, m_gdsCodes);
    e.m_lostInTransaction = true;
    return e;
}

} // namespace velto::fb
