#include "data/firebird/services.h"

#include "data/firebird/client.h"
#include "data/firebird/error.h"

#include <QThread>

#include <optional>

namespace velto::fb {

namespace {

using Firebird::IXpbBuilder;

quint32 littleEndian(const unsigned char *p, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Reads the items of a service answer.
class Reader
{
public:
    // Reads the bytes in place: the answer must outlive the reader.
    explicit Reader(const QByteArray &data) : m_p(reinterpret_cast<const unsigned char *>(data.constData())), m_end(m_p + data.size()) {}
    explicit Reader(QByteArray &&) = delete;

    bool atEnd() const { return m_p >= m_end || *m_p == isc_info_end; }
    unsigned char tag() { return *m_p++; }
    unsigned char peek() const { return *m_p; }
    QByteArray bytes()
    {
        const quint32 n = littleEndian(m_p, 2);
        QByteArray b(reinterpret_cast<const char *>(m_p + 2), qsizetype(qMin<quint32>(n, quint32(m_end - m_p - 2))));
        m_p += 2 + n;
        return b;
    }
    QString string() { return QString::fromUtf8(bytes()); }
    int integer()
    {
        const quint32 v = littleEndian(m_p, 4);
        m_p += 4;
        return int(v);
    }

private:
    const unsigned char *m_p;
    const unsigned char *m_end;
};

} // namespace

class Services::Request : public client::Xpb
{
public:
    explicit Request(unsigned char action) : Xpb(IXpbBuilder::SPB_START) { tag(action); }
};

Services::Cancelled::Cancelled()
    : Error(QStringLiteral("Operação cancelada pelo usuário."))
{
}

Services::Services(const ConnectionParams &params)
    : m_params(params)
{
    attach();
}

void Services::attach()
{
    client::Xpb spb(IXpbBuilder::SPB_ATTACH);
    spb.string(isc_spb_user_name, m_params.user).string(isc_spb_password, m_params.password);
    client::Status st;
    m_service = client::provider()->attachServiceManager(&st, m_params.serviceManagerString().toUtf8().constData(),
                                                          spb.length(), spb.buffer());
    st.check();
    m_renew = false;
}

Services::~Services()
{
    detach();
}

void Services::detach()
{
    if (!m_service)
        return;
    client::Status st;
    m_service->detach(&st);
    if (st.failed())
        m_service->release();
    m_service = nullptr;
}

void Services::endFailedRequest()
{
    // The server may say a failed request's status again to the next question on its
    // attachment, sooner or later: a fresh attachment has none to say.
    detach();
    m_renew = true;
}

QByteArray Services::query(const QByteArray &items, const QByteArray &send)
{
    if (!m_service && m_renew)
        attach();
    if (!m_service)
        throw Cancelled();
    QByteArray answer(32000, '\0');   // the protocol counts it in 16 bits
    client::Status st;
    m_service->query(&st, unsigned(send.size()), reinterpret_cast<const unsigned char *>(send.constData()),
                     unsigned(items.size()), reinterpret_cast<const unsigned char *>(items.constData()),
                     unsigned(answer.size()), reinterpret_cast<unsigned char *>(answer.data()));
    st.check();
    return answer;
}

void Services::start(Request &request)
{
    if (!m_service && m_renew)
        attach();
    if (!m_service)
        throw Cancelled();
    client::Status st;
    m_service->start(&st, request.length(), request.buffer());
    if (!st.failed())
        return;
    // A request the server ends at once is refused by the start, and the server may say the
    // same failure again to a later question on this attachment. Said again it is whole,
    // where the start may have caught it half written (a validation's summary without its
    // counts).
    try {
        st.check();
    } catch (const Error &e) {
        const Error whole = waitUntilStopped(e);
        endFailedRequest();
        throw whole;
    }
}

void Services::run(Request &request, const LineCallback &output)
{
    start(request);
    // The service's text comes one line per question; an empty answer that is no time-out
    // means it has finished. Its failure, if any, arrives as the status of these questions.
    // Each question waits a second at most, so a cancelled run stops soon.
    const QByteArray lineItem(1, char(isc_info_svc_line));
    const char wait[] = {char(isc_info_svc_timeout), 4, 0, 1, 0, 0, 0};
    const QByteArray send(wait, sizeof wait);
    for (;;) {
        if (m_cancel && m_cancel->load()) {
            detach();
            throw Cancelled();
        }
        QByteArray answer;
        try {
            answer = query(lineItem, send);
        } catch (const Error &e) {
            const Error whole = waitUntilStopped(e);
            endFailedRequest();
            throw whole;
        }
        Reader r(answer);
        QByteArray line;
        bool waiting = false;
        while (!r.atEnd()) {
            const unsigned char tag = r.tag();
            if (tag == isc_info_svc_line)
                line = r.bytes();
            else if (tag == isc_info_svc_timeout || tag == isc_info_data_not_ready)
                waiting = true;
            else
                break;
        }
        if (line.isEmpty()) {
            if (waiting)
                continue;
            break;
        }
        if (output)
            output(QString::fromUtf8(line));
    }
}

Error Services::waitUntilStopped(const Error &failure)
{
    // The server reports a failure before its work has let go of the database (a failed
    // restore still closes, and may delete, what it wrote): what the caller does next must
    // find it done. Meanwhile a question may be answered with the failure, or with what was
    // written of it since; the wait ends when the server answers that nothing runs. Bounded,
    // in case the server never says so.
    const QByteArray runningItem(1, char(isc_info_svc_running));
    QList<Error> said;
    for (int i = 0; i < 200; ++i) {
        try {
            const QByteArray answer = query(runningItem);
            Reader r(answer);
            if (r.atEnd() || r.tag() != isc_info_svc_running || r.integer() == 0)
                break;
        } catch (const Error &e) {
            said << e;
            if (e.isConnectionLost() || said.size() > 2)
                break;
            continue;
        }
        QThread::msleep(50);
    }
    return failureAsSaid(failure, said);
}

void Services::backup(const QString &database, const QString &backupFile, BackupOptions options,
                      const LineCallback &verbose)
{
    Request r(isc_action_svc_backup);
    r.string(isc_spb_dbname, database).string(isc_spb_bkp_file, backupFile);
    if (options)
        r.integer(isc_spb_options, int(options.toInt()));
    if (verbose)
        r.tag(isc_spb_verbose);
    run(r, verbose);
}

void Services::restore(const QString &backupFile, const QString &database, const RestoreSettings &settings,
                       const LineCallback &verbose)
{
    Request r(isc_action_svc_restore);
    r.string(isc_spb_bkp_file, backupFile).string(isc_spb_dbname, database);
    quint32 options = settings.options.toInt();
    if (!(options & isc_spb_res_replace))
        options |= isc_spb_res_create;
    r.integer(isc_spb_options, int(options));
    if (settings.pageSize > 0)
        r.integer(isc_spb_res_page_size, settings.pageSize);
    if (settings.pageBuffers > 0)
        r.integer(isc_spb_res_buffers, settings.pageBuffers);
    if (!settings.fixFssDataCharset.isEmpty())
        r.string(isc_spb_res_fix_fss_data, settings.fixFssDataCharset);
    if (!settings.fixFssMetadataCharset.isEmpty())
        r.string(isc_spb_res_fix_fss_metadata, settings.fixFssMetadataCharset);
    if (verbose)
        r.tag(isc_spb_verbose);
    run(r, verbose);
}

void Services::repair(const QString &database, RepairOptions options, const LineCallback &output)
{
    Request r(isc_action_svc_repair);
    r.string(isc_spb_dbname, database);
    quint32 flags = options.toInt();
    if (flags & isc_spb_rpr_full)
        flags |= isc_spb_rpr_validate_db;   // full validation is a kind of validation
    if (flags)
        r.integer(isc_spb_options, int(flags));
    run(r, output);
}

void Services::sweep(const QString &database)
{
    Request r(isc_action_svc_repair);
    r.string(isc_spb_dbname, database).integer(isc_spb_options, isc_spb_rpr_sweep_db);
    run(r, {});
}

void Services::setPageBuffers(const QString &database, int pages)
{
    Request r(isc_action_svc_properties);
    r.string(isc_spb_dbname, database).integer(isc_spb_prp_page_buffers, pages);
    run(r, {});
}

void Services::setSweepInterval(const QString &database, int transactions)
{
    Request r(isc_action_svc_properties);
    r.string(isc_spb_dbname, database).integer(isc_spb_prp_sweep_interval, transactions);
    run(r, {});
}

void Services::setWriteMode(const QString &database, WriteMode mode)
{
    Request r(isc_action_svc_properties);
    r.string(isc_spb_dbname, database)
        .byte(isc_spb_prp_write_mode, mode == WriteMode::Synchronous ? isc_spb_prp_wm_sync : isc_spb_prp_wm_async);
    run(r, {});
}

void Services::shutdown(const QString &database, ShutdownMode mode, int timeoutSeconds)
{
    const unsigned char m = mode == ShutdownMode::Full     ? isc_spb_prp_sm_full
                            : mode == ShutdownMode::Single ? isc_spb_prp_sm_single
                                                           : isc_spb_prp_sm_multi;
    Request r(isc_action_svc_properties);
    r.string(isc_spb_dbname, database).byte(isc_spb_prp_shutdown_mode, m).integer(isc_spb_prp_force_shutdown, timeoutSeconds);
    run(r, {});
}

void Services::bringOnline(const QString &database, OnlineMode mode)
{
    const unsigned char m = mode == OnlineMode::Normal ? isc_spb_prp_sm_normal
                            : mode == OnlineMode::Multi ? isc_spb_prp_sm_multi
                                                        : isc_spb_prp_sm_single;
    Request r(isc_action_svc_properties);
    r.string(isc_spb_dbname, database).byte(isc_spb_prp_online_mode, m);
    run(r, {});
}

void Services::statistics(const QString &database, StatisticsOptions options, const LineCallback &output)
{
    Request r(isc_action_svc_db_stats);
    r.string(isc_spb_dbname, database).integer(isc_spb_options, int(options.toInt()));
    run(r, output);
}

Services::ServerInfo Services::serverInfo()
{
    const unsigned char items[] = {isc_info_svc_svr_db_info, isc_info_svc_get_env, isc_info_svc_get_env_lock,
                                   isc_info_svc_get_env_msg, isc_info_svc_user_dbpath, isc_info_svc_server_version,
                                   isc_info_svc_implementation, isc_info_svc_version};
    const QByteArray answer = query(QByteArray(reinterpret_cast<const char *>(items), sizeof items));
    Reader r(answer);
    ServerInfo info;
    while (!r.atEnd()) {
        switch (r.tag()) {
        case isc_info_svc_svr_db_info:
            for (unsigned char t = r.tag(); t != isc_info_flag_end; t = r.tag()) {
                if (t == isc_spb_num_att)
                    info.attachments = r.integer();
                else if (t == isc_spb_num_db)
                    info.databaseCount = r.integer();
                else if (t == isc_spb_dbname)
                    info.databases.append(r.string());
                else
                    throw Error(QStringLiteral("Resposta inesperada do servidor (%1).").arg(t));
            }
            break;
        case isc_info_svc_get_env: info.rootDirectory = r.string(); break;
        case isc_info_svc_get_env_lock: info.lockDirectory = r.string(); break;
        case isc_info_svc_get_env_msg: info.messageDirectory = r.string(); break;
        case isc_info_svc_user_dbpath: info.securityDatabase = r.string(); break;
        case isc_info_svc_server_version: info.serverVersion = r.string(); break;
        case isc_info_svc_implementation: info.implementation = r.string(); break;
        case isc_info_svc_version: info.serviceVersion = r.integer(); break;
        default: return info;   // an item this server does not know ends the answer
        }
    }
    return info;
}

QStringList Services::users()
{
    Request request(isc_action_svc_display_user);
    start(request);

    // The list arrives as a stream of items, possibly in several answers.
    QByteArray stream;
    const QByteArray item(1, char(isc_info_svc_get_users));
    for (;;) {
        const QByteArray answer = query(item);
        Reader r(answer);
        if (r.atEnd() || r.tag() != isc_info_svc_get_users)
            break;
        const QByteArray part = r.bytes();
        if (part.isEmpty())
            break;
        stream += part;
    }

    QStringList names;
    const auto *p = reinterpret_cast<const unsigned char *>(stream.constData());
    const auto *end = p + stream.size();
    while (p < end) {
        const unsigned char tag = *p++;
        switch (tag) {
        case isc_spb_sec_username: case isc_spb_sec_firstname: case isc_spb_sec_middlename:
        case isc_spb_sec_lastname: case isc_spb_sec_groupname: case isc_spb_sec_password: {
            const quint32 n = littleEndian(p, 2);
            if (tag == isc_spb_sec_username)
                names.append(QString::fromUtf8(reinterpret_cast<const char *>(p + 2), qsizetype(n)));
            p += 2 + n;
            break;
        }
        case isc_spb_sec_userid: case isc_spb_sec_groupid: case isc_spb_sec_admin:
            p += 4;
            break;
        default:
            throw Error(QStringLiteral("Resposta inesperada do servidor na lista de usuários (%1).").arg(tag));
        }
    }
    return names;
}

void Services::addUser(const QString &name, const QString &password)
{
    Request r(isc_action_svc_add_user);
    r.string(isc_spb_sec_username, name).string(isc_spb_sec_password, password);
    run(r, {});
}

void Services::changePassword(const QString &name, const QString &password)
{
    Request r(isc_action_svc_modify_user);
    r.string(isc_spb_sec_username, name).string(isc_spb_sec_password, password);
    run(r, {});
}

void Services::deleteUser(const QString &name)
{
    Request r(isc_action_svc_delete_user);
    r.string(isc_spb_sec_username, name);
    run(r, {});
}

namespace {

// The part of the server that wrote a status code (the engine, the validation tool, the backup
// tool...).
qint64 facilityOf(qint64 code)
{
    return (code >> 16) & 0xFF;
}

// `part` stands, code for code, somewhere in `codes`.
bool saidWithin(const QList<qint64> &codes, const QList<qint64> &part)
{
    for (qsizetype i = 0; i + part.size() <= codes.size(); ++i)
        if (codes.mid(i, part.size()) == part)
            return true;
    return false;
}

} // namespace

Error failureAsSaid(Error failure, const QList<Error> &saidAfter)
{
    if (failure.isConnectionLost())
        return failure;
    const qint64 speaker = facilityOf(failure.gdsCode());
    for (const Error &e : saidAfter) {
        if (e.isConnectionLost())
            break;
        const QList<qint64> &have = failure.gdsCodes();
        const QList<qint64> &got = e.gdsCodes();
        if (got.mid(0, have.size()) == have)
            failure = e;   // the same again, maybe with more of it
        else if (saidWithin(have, got))
            continue;      // a part already told
        else if (got.isEmpty() || facilityOf(got.first()) != speaker)
            continue;      // another matter: the failure goes on in the words of what failed
        else
            // what was written after the part said before (the server's own separator)
            failure = Error(failure.message() + QStringLiteral("\n-\n") + e.message(), failure.sqlCode(), have + got);
    }
    return failure;
}

} // namespace velto::fb
