/*
 * Creates or drops a whole database through a short-lived attachment, opened by one helper that
 * builds the DPB and then either creates or attaches.
 */
#include "data/firebird/database.h"

#include "data/firebird/client.h"

namespace velto::fb {

namespace {

Firebird::IAttachment *open(const ConnectionParams &params, bool create, int pageSize, const QString &charset)
{
    client::Xpb dpb(Firebird::IXpbBuilder::DPB);
    dpb.string(isc_dpb_user_name, params.user)
        .string(isc_dpb_password, params.password)
        .string(isc_dpb_lc_ctype, params.charset)
        .integer(isc_dpb_sql_dialect, 3);
    // Page size and default charset apply only on create; an attach ignores both arguments.
    if (create)
        dpb.integer(isc_dpb_page_size, pageSize).string(isc_dpb_set_db_charset, charset);
    const QByteArray target = params.connectString().toUtf8();
    client::Status st;
    Firebird::IAttachment *att =
        create ? client::provider()->createDatabase(&st, target.constData(), dpb.length(), dpb.buffer())
               : client::provider()->attachDatabase(&st, target.constData(), dpb.length(), dpb.buffer());
    st.check();
    return att;
}

} // namespace

void createDatabase(const ConnectionParams &params, int pageSize, const QString &defaultCharset)
{
    Firebird::IAttachment *att = open(params, true, pageSize, defaultCharset);
    client::Status st;
    att->detach(&st);
    // A failed detach still leaves our reference to drop, and check() then throws the detach
    // error.
    if (st.failed())
        att->release();
    st.check();
}

void dropDatabase(const ConnectionParams &params)
{
    Firebird::IAttachment *att = open(params, false, 0, {});
    client::Status st;
    att->dropDatabase(&st);
    // On failure the reference is released before the error is thrown; on success the handle is
    // not used again.
    if (st.failed()) {
        att->release();
        st.check();
    }
}

} // namespace velto::fb
