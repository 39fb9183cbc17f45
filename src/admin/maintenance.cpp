#include "admin/maintenance.h"

#include "admin/backupfbk.h"

#include "data/firebird/connection.h"
#include "data/firebird/database.h"
#include "data/firebird/error.h"
#include "data/schema/programdatabase.h"
#include "common/error.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMutex>
#include <QThread>

#include <ibase.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace velto::maintenance {

namespace {

using fb::Services;

std::atomic_bool g_localSwap{true};
QMutex g_stageHookMutex;
std::function<void(RestoreStage)> g_stageHook;

void reachStage(RestoreStage stage)
{
    std::function<void(RestoreStage)> hook;
    {
        QMutexLocker lock(&g_stageHookMutex);
        hook = g_stageHook;
    }
    if (hook)
        hook(stage);
}

// The server's link to this program went away (the network, the server, or the attachment
// ended from outside); the work the server was doing may go on without it.
bool connectionLost(const fb::Error &e)
{
    for (const qint64 code : {isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
                              isc_conn_lost, isc_att_shutdown})
        if (e.hasGdsCode(code))
            return true;
    return false;
}

fb::ConnectionParams onDatabase(const fb::ConnectionParams &server, const QString &database)
{
    fb::ConnectionParams p = server;
    p.database = database;
    return p;
}

struct ExistingDatabase
{
    QString file;       // the file, as the server names it
    QVariant created;   // when it was created: a restore over it makes a new one
};

// An existing database on the server; nothing when there is no database there.
std::optional<ExistingDatabase> existingDatabase(const fb::ConnectionParams &params)
{
    fb::Connection c(params);
    try {
        c.attach();
    } catch (const fb::Error &e) {
        if (e.hasGdsCode(isc_io_error))
            return std::nullopt;
        throw;
    }
    const QList<QVariant> line =
        c.query(QStringLiteral("SELECT MON$DATABASE_NAME, MON$CREATION_DATE FROM MON$DATABASE")).rows.value(0);
    c.detach();
    return ExistingDatabase{line.value(0).toString().trimmed(), line.value(1)};
}

// Returns once the server has the file no longer open. A restore whose connection was lost
// goes on at the server until it ends, and what it wrote can only be dropped afterwards; it
// may not even have created the file yet, so after a lost connection the file must stay out
// of use for a few seconds (`settle`) before the server counts as done with it. A server that
// cannot be reached for half a minute ends the wait with its error.
void waitUntilServerLetsGo(const fb::ConnectionParams &server, const QString &file, const LogLine &line,
                           bool settle = false)
{
    bool told = false;
    QElapsedTimer unreachable;
    QElapsedTimer unused;
    for (;;) {
        try {
            if (!Services(server).serverInfo().databases.contains(file, Qt::CaseInsensitive)) {
                if (!settle || (unused.isValid() && unused.elapsed() >= 3000))
                    return;
                if (!unused.isValid())
                    unused.start();
            } else {
                unused.invalidate();
                if (!told)
                    line(QStringLiteral("Aguardando o servidor terminar o trabalho em ") + file);
                told = true;
            }
            unreachable.invalidate();
        } catch (const fb::Error &) {
            if (!unreachable.isValid())
                unreachable.start();
            else if (unreachable.elapsed() > 30000)
                throw;
        }
        QThread::msleep(200);
    }
}

// Inside a handler: whether the failure being handled is a lost connection to the server.
bool failedOnConnection()
{
    try {
        throw;
    } catch (const fb::Error &e) {
        return connectionLost(e);
    } catch (...) {
        return false;
    }
}

// A new file beside the database, in its folder, so the swap stays on one file system.
QString fileBeside(const QString &file)
{
    const qsizetype slash = qMax(file.lastIndexOf(u'/'), file.lastIndexOf(u'\\'));
    QString name = file.mid(slash + 1);
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot > 0)
        name.truncate(dot);
    return file.left(slash + 1) + name + QStringLiteral(".restaurar.")
           + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) + QStringLiteral(".fdb");
}

// Drops a restored database that will not be used, once the server has let go of it; one the
// server already removed is no loss. A restore the server ended with an error leaves what it
// wrote shut down, which no attachment may enter: it is brought online first.
void discard(const fb::ConnectionParams &copy, const LogLine &line, bool connectionDropped = false)
{
    const auto drop = [&copy] {
        try {
            fb::dropDatabase(copy);
        } catch (const fb::Error &e) {
            if (!e.hasGdsCode(isc_io_error))
                throw;
        }
    };
    try {
        waitUntilServerLetsGo(copy, copy.database, line, connectionDropped);
        try {
            drop();
        } catch (const fb::Error &e) {
            if (!e.hasGdsCode(isc_shutdown))
                throw;
            Services(copy).bringOnline(copy.database);
            drop();
        }
    } catch (const fb::Error &e) {
        line(QStringLiteral("Arquivo temporário não removido: %1 (%2)").arg(copy.database, e.message()));
    }
}

// The restored database is complete: the restore brings it online only as its last step
// (a backup file that ends early can leave it offline while the service reports success), it
// holds the program's whole database (a damaged backup can restore without an error and
// without a table; a backup of another database lacks what the program needs), and it passes
// the server's validation when asked. A database that lacks something is refused with what it
// lacks, the first few when many, and `unchanged`: what the refusal left as it was.
void verify(Services &svc, const fb::ConnectionParams &restored, const QString &backupFile, bool validate,
            const QString &unchanged, const LogLine &line)
{
    const QString depois = unchanged.isEmpty() ? QString() : QStringLiteral("\n\n") + unchanged;
    // The server's own text of a failure to read or validate the copy, in English, goes
    // under a line saying what did not happen; a lost connection is said by the caller.
    const auto explicar = [&](const fb::Error &e, const QString &oQue) {
        if (connectionLost(e))
            throw;
        throw Error(QStringLiteral("Não foi possível restaurar: o banco de dados restaurado do backup %1 %2.\n\n")
                        .arg(backupFile, oQue)
                    + e.message() + depois);
    };
    reachStage(RestoreStage::Check);
    QStringList missing;
    try {
        fb::Connection c(restored);
        c.attach();
        const int shutDown =
            c.query(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).rows.value(0).value(0).toInt();
        if (shutDown != 0) {
            c.detach();
            throw Error(QStringLiteral("A restauração não terminou: o banco de dados restaurado ficou incompleto.\n\n"
                                       "O arquivo de backup pode estar danificado ou incompleto."));
        }
        missing = schema::missingObjects(schema::readObjects(c));
        c.detach();
    } catch (const fb::Error &e) {
        explicar(e, QStringLiteral("não pôde ser lido"));
    }
    if (!missing.isEmpty()) {
        constexpr qsizetype shown = 8;
        QString list = missing.mid(0, shown).join(u'\n');
        if (missing.size() > shown)
            list += QStringLiteral("\n... e mais %1.").arg(missing.size() - shown);
        throw Error(QStringLiteral("Não foi possível restaurar: o backup %1 não tem o banco de dados completo do Velto "
                                   "(está danificado ou é de outro banco de dados). Falta:\n%2")
                        .arg(backupFile, list)
                    + depois);
    }
    if (validate) {
        line(QString());
        line(QStringLiteral("Validar ") + restored.database);
        reachStage(RestoreStage::Validation);
        try {
            svc.repair(restored.database, Services::RepairOption::ValidateFull, line);
        } catch (const Services::Cancelled &) {
            throw;
        } catch (const fb::Error &e) {
            explicar(e, QStringLiteral("não passou na validação do servidor"));
        }
    }
}

bool localServer(const QString &server)
{
    const QString host = server.section(u'/', 0, 0).trimmed();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

// The checked copy takes the database's place by a rename on this machine: the database is
// shut down first, so nobody attaches to it in between. False when that cannot be done here.
bool swapHere(Services &svc, const fb::ConnectionParams &params, const QString &copy, const LogLine &line)
{
    if (!g_localSwap || !localServer(params.server) || !QFileInfo(params.database).isFile()
        || !QFileInfo(copy).isFile())
        return false;
    svc.shutdown(params.database, Services::ShutdownMode::Full, 0);
    std::error_code failure;
    std::filesystem::rename(std::filesystem::path(copy.toStdString()),
                            std::filesystem::path(params.database.toStdString()), failure);
    if (failure) {
        svc.bringOnline(params.database);
        line(QStringLiteral("Não foi possível renomear a cópia: ") + QString::fromStdString(failure.message()));
        return false;
    }
    return true;
}

// gbak's last line when it gives a restore up: "Exiting before completion due to errors".
constexpr qint64 kRestoreGivenUp = 336330835L;

// What the backup tool says of a file it cannot read: a record, a length, a data type or a
// text it does not take, a table named for data that is not there. The last but one is
// "required mapping attributes are missing in backup file", unnamed in the 3.0 headers.
constexpr qint64 kUnreadableBackup[] = {
    isc_gbak_invalid_metadata, isc_gbak_invalid_data, isc_gbak_unk_rec_type, isc_gbak_xdr_len_expected,
    isc_gbak_inv_rec_len, isc_gbak_rec_len_exp, isc_gbak_exp_data_type, isc_gbak_unexp_eof, isc_gbak_bkup_corrupt,
    isc_gbak_decomp_len_error, isc_gbak_string_trunc, isc_gbak_unk_type, isc_gbak_tbl_missing, isc_gbak_no_tbl_name,
    isc_gbak_blob_col_missing, isc_gbak_inv_array_dim, 336331105L, isc_identifier_too_long,
};

// A restore given up for these is not the file's doing: the destination, reaching the file,
// the server's disk or memory.
constexpr qint64 kNotTheBackup[] = {
    isc_gbak_db_exists, isc_gbak_open_bkup_error, isc_gbak_open_error, isc_gbak_read_error, isc_gbak_write_error,
    isc_gbak_db_in_use, isc_gbak_sysmemex, isc_gbak_disk_space_ex, isc_gbak_inv_page_size, isc_gbak_page_size_toobig,
    isc_gbak_page_buffers_restore, isc_io_error, isc_virmemexh,
};

// The backup file holds, where the server reads it, something that is no part of a backup:
// the backup tool cannot read it, or the database refuses what the tool read from it and
// writes into the new database (a definition whose BLR is broken, a duplicate in a system
// table, a null in a required column). Every restore given up for anything but the
// destination, the file's place or the server is the file's damage.
bool damagedBackup(const fb::Error &e)
{
    const auto any = [&e](const auto &codes) {
        return std::any_of(std::begin(codes), std::end(codes), [&e](qint64 code) { return e.hasGdsCode(code); });
    };
    if (any(kUnreadableBackup))
        return true;
    return e.hasGdsCode(kRestoreGivenUp) && !any(kNotTheBackup) && !connectionLost(e);
}

// A restore into `database`; the server's refusal to reach the backup file or the new database's
// folder, and a backup file that is none or is damaged, are said in Portuguese above its own
// text.
void restoreInto(Services &svc, const QString &file, const QString &database, const Services::RestoreSettings &settings,
                 const LogLine &line)
{
    try {
        svc.restore(file, database, settings, line);
    } catch (const fb::Error &e) {
        if (e.hasGdsCode(isc_gbak_open_bkup_error))
            throw Error(QStringLiteral("Não foi possível ler o backup %1: o servidor não tem acesso ao arquivo.\n\n")
                            .arg(file)
                        + e.message());
        if (e.hasGdsCode(isc_gbak_missing_bkup_desc))
            throw Error(QStringLiteral("Não foi possível restaurar: o arquivo %1 não é um backup do banco de dados.\n\n")
                            .arg(file)
                        + e.message());
        if (damagedBackup(e))
            throw Error(QStringLiteral("Não foi possível restaurar: o backup %1 está danificado.\n\n").arg(file)
                        + e.message());
        if (e.hasGdsCode(isc_io_create_err))
            throw Error(QStringLiteral("Não foi possível criar o banco de dados em %1: o servidor não tem acesso à "
                                       "pasta.\n\n")
                            .arg(serverFolderOf(database))
                        + e.message());
        throw;
    }
}

// gfix's "Summary of validation errors": the validation ran and found something.
constexpr qint64 kValidationSummary = 335740952;

// The repair options as the repair page's boxes call them, in the page's order.
QString repairCaptions(Services::RepairOptions options)
{
    static const std::pair<Services::RepairOption, const char *> captions[] = {
        {Services::RepairOption::ValidateFull, "Validate Full"},   {Services::RepairOption::ValidatePages, "Validate Pages"},
        {Services::RepairOption::MendRecords, "Mend Records"},     {Services::RepairOption::IgnoreChecksum, "Ignore Checksum"},
        {Services::RepairOption::KillShadows, "Kill Shadows"},
    };
    QStringList names;
    for (const auto &[option, caption] : captions)
        if (options & option)
            names << QString::fromLatin1(caption);
    return names.join(QStringLiteral(", "));
}

} // namespace

QList<Services::RepairOptions> repairRequests(Services::RepairOptions ticked)
{
    using O = Services::RepairOption;
    const Services::RepairOptions ignore = ticked & O::IgnoreChecksum;
    const Services::RepairOptions validation = ticked & (O::ValidateFull | O::ValidatePages);
    QList<Services::RepairOptions> requests;
    if (ticked & O::KillShadows)
        requests << O::KillShadows;
    if (validation)
        requests << (validation | ignore);
    if (ticked & O::MendRecords)
        requests << (O::MendRecords | ignore);
    if (ignore && !validation && !(ticked & O::MendRecords))
        requests << ignore;
    return requests;
}

void repair(Services &svc, const QString &database, Services::RepairOptions ticked, const LogLine &line,
            const std::atomic_bool *cancel)
{
    const QList<Services::RepairOptions> requests = repairRequests(ticked);
    std::optional<fb::Error> found;
    for (qsizetype i = 0; i < requests.size(); ++i) {
        if (cancel && cancel->load())
            throw Services::Cancelled();
        if (i > 0)
            line(QString());
        line(QStringLiteral("Pedido %1 de %2: ").arg(i + 1).arg(requests.size()) + repairCaptions(requests[i]));
        try {
            svc.repair(database, requests[i], line);
        } catch (const fb::Error &e) {
            if (e.gdsCode() != kValidationSummary)
                throw;
            for (const QString &l : e.message().split(u'\n'))
                line(l);
            found = e;
        }
    }
    if (found)
        throw Error(QStringLiteral("O servidor encontrou erros no banco de dados (o resumo está no Monitor).\n\n")
                    + found->message());
}

void setLocalSwapAllowed(bool allowed)
{
    g_localSwap = allowed;
}

void backup(const Backup &request, const LogLine &line, const std::atomic_bool *cancel)
{
    const fb::ConnectionParams target = onDatabase(request.server, request.database);
    // Attachments made after this one may be the service's own (see below).
    qint64 before = 0;
    if (cancel) {
        fb::Connection c(target);
        c.attach();
        before = c.attachmentId();
        c.detach();
    }
    Services svc(request.server);
    svc.setCancelFlag(cancel);
    bool started = false;
    try {
        svc.backup(request.database, request.file, request.options, [&](const QString &l) {
            started = true;
            line(l);
        });
    } catch (const Services::Cancelled &) {
        // A 3.0 server goes on with a backup nobody waits for; ending the service's attachment
        // to the database stops it. That attachment carries no client process, as programs' do.
        fb::Connection c(target);
        c.attach();
        c.execute(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 AND MON$ATTACHMENT_ID > ? "
                                 "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$USER = CURRENT_USER "
                                 "AND MON$REMOTE_PID IS NULL AND MON$REMOTE_PROCESS IS NULL"),
                  {before});
        c.detach();
        if (localServer(request.server.server))
            QFile::remove(request.file);
        line(QString());
        line(QStringLiteral("Backup cancelado."));
        throw;
    } catch (const fb::Error &e) {
        // Servers before 4.0 do not know the compressed backup and refuse the whole request.
        if (!started && (request.options & Services::BackupOption::Zip))
            throw Error(QStringLiteral("O servidor não aceitou a opção Zip (backup compactado).\n\n") + e.message());
        if (e.hasGdsCode(isc_gbak_open_bkup_error))
            throw Error(QStringLiteral("Não foi possível gravar o backup em %1: o servidor não tem acesso à pasta.\n\n")
                            .arg(serverFolderOf(request.file))
                        + e.message());
        throw;
    }
    line(QString());
    line(QStringLiteral("Backup gravado em ") + request.file);
}

namespace {

// A swap that did not finish may have shut the database down without bringing it back (its
// answer lost with the connection): it is brought online again.
void bringBackOnline(const fb::ConnectionParams &params, const LogLine &line)
{
    try {
        int mode = 0;
        try {
            fb::Connection c(params);
            c.attach();
            mode = c.query(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).rows.value(0).value(0).toInt();
            c.detach();
        } catch (const fb::Error &e) {
            if (!e.hasGdsCode(isc_shutdown))
                throw;
            mode = -1;   // shut down for every attachment
        }
        if (mode != 0)
            Services(params).bringOnline(params.database);
    } catch (const fb::Error &e) {
        line(QStringLiteral("O banco de dados %1 pode ter ficado desligado; \"Start\" em Ferramentas o religa. (%2)")
                  .arg(params.database, e.message()));
    }
}

// The database is online and still the one that was there before the restore began.
bool intact(const fb::ConnectionParams &params, const QVariant &created)
{
    try {
        fb::Connection c(params);
        c.attach();
        const QList<QVariant> state =
            c.query(QStringLiteral("SELECT MON$SHUTDOWN_MODE, MON$CREATION_DATE FROM MON$DATABASE")).rows.value(0);
        c.detach();
        return state.value(0).toInt() == 0 && state.value(1) == created;
    } catch (const fb::Error &) {
        return false;
    }
}

void restoreOnServer(const Restore &request, const LogLine &line, const std::atomic_bool *cancel)
{
    const fb::ConnectionParams destination = onDatabase(request.server, request.database);
    const bool replace = bool(request.settings.options & Services::RestoreOption::Replace);
    // A database that was there before is never dropped by a restore that fails on it.
    std::optional<ExistingDatabase> current;
    bool existed = true;
    try {
        current = existingDatabase(destination);
        existed = current.has_value();
    } catch (const fb::Error &) {
        if (replace)
            throw;
    }

    // A 3.0 server cannot be stopped in the middle of a restore: a cancelled restore ends on
    // the server, and then what it wrote is dropped and nothing else is done.
    const auto stopIfCancelled = [cancel] {
        if (cancel && cancel->load())
            throw Services::Cancelled();
    };
    const LogLine serverLine = [&line](const QString &l) {
        reachStage(RestoreStage::Transfer);
        line(l);
    };
    Services svc(request.server);
    if (!replace || !current) {
        // Straight into the destination: what the restore wrote there is its own, and an
        // incomplete one is not left behind.
        try {
            reachStage(RestoreStage::Start);
            restoreInto(svc, request.file, request.database, request.settings, serverLine);
            stopIfCancelled();
            verify(svc, destination, request.file, request.validate,
                   existed ? QString() : QStringLiteral("O banco de dados restaurado foi descartado."), line);
        } catch (...) {
            if (!existed)
                discard(destination, line, failedOnConnection());
            throw;
        }
        return;
    }

    // Over an existing database: into a new file first, which must be complete and sound.
    const fb::ConnectionParams copy = onDatabase(request.server, fileBeside(current->file));
    const fb::ConnectionParams live = onDatabase(request.server, current->file);
    fb::Services::RestoreSettings settings = request.settings;
    settings.options &= ~fb::Services::RestoreOptions(Services::RestoreOption::Replace);
    line(QStringLiteral("Restaurar em arquivo novo: ") + copy.database);
    line(QString());
    bool swapping = false;
    try {
        reachStage(RestoreStage::Start);
        restoreInto(svc, request.file, copy.database, settings, serverLine);
        stopIfCancelled();
        verify(svc, copy, request.file, request.validate, QStringLiteral("O banco de dados atual não foi alterado."), line);
        stopIfCancelled();
        line(QString());
        line(QStringLiteral("Cópia restaurada verificada; substituir ") + current->file);
        reachStage(RestoreStage::Swap);
        swapping = true;
        if (swapHere(svc, live, copy.database, line))
            return;
    } catch (...) {
        if (swapping)
            bringBackOnline(live, line);
        line(QString());
        line(QStringLiteral("Restauração não concluída: o banco de dados atual não foi alterado."));
        discard(copy, line, failedOnConnection());
        throw;
    }

    // The server's files are not reachable from here: the same backup, which has just been
    // restored and checked, replaces the database; the checked copy stays until that is done.
    fb::Services::RestoreSettings replacement = request.settings;
    replacement.options |= Services::RestoreOption::Replace;
    try {
        svc.restore(request.file, current->file, replacement, line);
        verify(svc, live, request.file, false, QString(), line);
    } catch (...) {
        // With the connection lost the server may still be at work on the database; once it
        // has let go, a database it never touched means the copy is not needed.
        const bool connectionDropped = failedOnConnection();
        try {
            waitUntilServerLetsGo(live, live.database, line, connectionDropped);
        } catch (const fb::Error &) {
        }
        if (intact(live, current->created)) {
            line(QString());
            line(QStringLiteral("Restauração não concluída: o banco de dados atual não foi alterado."));
            discard(copy, line);
        } else {
            line(QStringLiteral("A cópia restaurada e verificada continua em ") + copy.database);
        }
        throw;
    }
    discard(copy, line);
}

} // namespace

void setRestoreStageHook(std::function<void(RestoreStage)> hook)
{
    QMutexLocker lock(&g_stageHookMutex);
    g_stageHook = std::move(hook);
}

void restore(const Restore &request, const LogLine &line, const std::atomic_bool *cancel)
{
    try {
        restoreOnServer(request, line, cancel);
    } catch (const Services::Cancelled &) {
        throw;
    } catch (const fb::Error &e) {
        if (connectionLost(e))
            throw Error(QStringLiteral("A restauração não terminou: a conexão com o servidor foi perdida.\n\n")
                        + e.message());
        throw;
    }
}

} // namespace velto::maintenance
