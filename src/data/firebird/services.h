#pragma once

#include "data/firebird/connectionparams.h"
#include "data/firebird/error.h"

#include <QFlags>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

namespace Firebird { class IService; }

namespace velto::fb {

// The server's service manager, attached with the logged user's server, port, user and password.
// Every operation waits until the server has finished; the text lines the server writes (a
// verbose backup or restore, validation, statistics) reach the callback as they arrive, so a
// window can show progress. A failure is the service's own status, thrown as Error.
// A request is never run again on a failure, as a unit of work is: a backup, restore, repair
// or shutdown that failed half-way may have done part of its work, so the administrator
// decides from the log what to run next. Objects of this class are used by one thread at a time.
class Services
{
public:
    // Thrown by a run stopped through the cancel flag.
    class Cancelled : public Error
    {
    public:
        Cancelled();
    };

    using LineCallback = std::function<void(const QString &line)>;

    enum class BackupOption : quint32 {
        IgnoreChecksums = 0x01, IgnoreLimbo = 0x02, MetadataOnly = 0x04, NoGarbageCollect = 0x08,
        OldDescriptions = 0x10, NonTransportable = 0x20, Convert = 0x40, Expand = 0x80, NoTriggers = 0x8000,
        Zip = 0x010000,   // compressed file; a 3.0 server refuses the request
    };
    Q_DECLARE_FLAGS(BackupOptions, BackupOption)

    enum class RestoreOption : quint32 {
        MetadataOnly = 0x04, DeactivateIndexes = 0x0100, NoShadow = 0x0200, NoValidity = 0x0400,
        OneAtATime = 0x0800, Replace = 0x1000, UseAllSpace = 0x4000,
    };
    Q_DECLARE_FLAGS(RestoreOptions, RestoreOption)

    struct RestoreSettings
    {
        RestoreOptions options;
        int pageSize = 0;               // 0: as in the backup
        int pageBuffers = 0;            // 0: the server's default
        QString fixFssDataCharset;      // character set of badly stored data, when asked for
        QString fixFssMetadataCharset;
    };

    enum class RepairOption : quint32 {
        ValidatePages = 0x01, MendRecords = 0x04, CheckDatabase = 0x10, IgnoreChecksum = 0x20,
        KillShadows = 0x40, ValidateFull = 0x80,
    };
    Q_DECLARE_FLAGS(RepairOptions, RepairOption)

    enum class StatisticsOption : quint32 {
        DataPages = 0x01, HeaderPages = 0x04, IndexPages = 0x08, SystemRelations = 0x10, RecordVersions = 0x20,
    };
    Q_DECLARE_FLAGS(StatisticsOptions, StatisticsOption)

    enum class WriteMode { Synchronous, Asynchronous };
    enum class ShutdownMode { Full, Single, Multi };
    enum class OnlineMode { Normal, Multi, Single };

    struct ServerInfo
    {
        int attachments = 0;
        int databaseCount = 0;
        QStringList databases;
        QString rootDirectory;
        QString lockDirectory;
        QString messageDirectory;
        QString securityDatabase;
        QString serverVersion;
        QString implementation;
        int serviceVersion = 0;
    };

    explicit Services(const ConnectionParams &params);
    ~Services();

    // While the flag is set, a running operation is stopped at its next wait (within a
    // second): the service manager is let go, which ends the server's work, and Cancelled is
    // thrown. The object can do nothing more afterwards.
    void setCancelFlag(const std::atomic_bool *flag) { m_cancel = flag; }
    Services(const Services &) = delete;
    Services &operator=(const Services &) = delete;

    void backup(const QString &database, const QString &backupFile, BackupOptions options,
                const LineCallback &verbose = {});
    void restore(const QString &backupFile, const QString &database, const RestoreSettings &settings,
                 const LineCallback &verbose = {});
    void repair(const QString &database, RepairOptions options, const LineCallback &output = {});
    void sweep(const QString &database);

    void setPageBuffers(const QString &database, int pages);
    void setSweepInterval(const QString &database, int transactions);
    void setWriteMode(const QString &database, WriteMode mode);
    void shutdown(const QString &database, ShutdownMode mode, int timeoutSeconds = 0);   // forced
    void bringOnline(const QString &database, OnlineMode mode = OnlineMode::Normal);

    void statistics(const QString &database, StatisticsOptions options, const LineCallback &output);
    ServerInfo serverInfo();

    QStringList users();
    void addUser(const QString &name, const QString &password);
    void changePassword(const QString &name, const QString &password);
    void deleteUser(const QString &name);

private:
    class Request;
    void start(Request &request);
    void run(Request &request, const LineCallback &output);
    QByteArray query(const QByteArray &items, const QByteArray &send = {});

    void attach();
    void detach();
    // After `failure`, until the server's work has ended: the failure as the server has said
    // it by then (see failureAsSaid).
    Error waitUntilStopped(const Error &failure);
    // The failed request's attachment is let go: the next request or question goes on a
    // fresh one.
    void endFailedRequest();

    ConnectionParams m_params;
    Firebird::IService *m_service = nullptr;
    bool m_renew = false;   // let go after a failure: attached again when next used
    const std::atomic_bool *m_cancel = nullptr;
};

// A request's failure put together from what the server said of it: first `failure`, then,
// in order, what later questions were answered. The server writes a failure in steps (a
// validation's summary, then its counts) and says what it holds when asked, so a question may
// be answered with the same failure whole, with a part said before, or with only what was
// written since. Each part is told once, and only what the failing tool itself says belongs
// to the failure: another error said meanwhile is left out. A lost attachment ends what can
// be learnt.
Error failureAsSaid(Error failure, const QList<Error> &saidAfter);

Q_DECLARE_OPERATORS_FOR_FLAGS(Services::BackupOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(Services::RestoreOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(Services::RepairOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(Services::StatisticsOptions)

} // namespace velto::fb
