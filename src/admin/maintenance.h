#pragma once

#include "data/firebird/connectionparams.h"
#include "data/firebird/services.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>

namespace velto::maintenance {

// The backup and the restore of the database window, run on the server through its services.
// Both may run on a worker thread: they touch no widget and not the program's connection.
// Every line for the log goes to `line`; a failure is the server's status, thrown as
// fb::Error (Services::Cancelled when `cancel` was set).

using LogLine = std::function<void(const QString &)>;

struct Backup
{
    fb::ConnectionParams server;   // server, user and password; the database is below
    QString database;              // the database as typed
    QString file;                  // the backup file, on the server
    fb::Services::BackupOptions options;
};

struct Restore
{
    fb::ConnectionParams server;
    QString file;                  // the backup file, on the server
    QString database;              // the database to create or replace, as typed
    fb::Services::RestoreSettings settings;
    bool validate = false;         // validate the restored database before it counts as done
};

void backup(const Backup &request, const LogLine &line, const std::atomic_bool *cancel = nullptr);

// A restore that replaces an existing database goes to a new file beside it, is checked, and
// only then takes the database's place: a failed or cancelled restore leaves the database as
// it was. Without "replace", or when no database is there yet, the restore writes straight
// into the destination (the server refuses an existing one), and is checked the same way.
// Checked: online, holding the program's whole database (what it lacks is said in
// Portuguese), and validated by the server when asked; a copy the server cannot read or
// validate is said in Portuguese above the server's text. Whatever ends a restore, what it
// wrote and will not use is dropped once the server has let go of it; a lost connection to
// the server and a damaged backup file are said in Portuguese.
void restore(const Restore &request, const LogLine &line, const std::atomic_bool *cancel = nullptr);

// The server requests that do the work of the repair page's ticked boxes, in the order they
// are sent. The server refuses the mend together with a validation, and a request without
// any option; an unavailable shadow refuses every attachment but one that only kills it.
// So: Kill Shadows alone, first; then the validation (Validate Full, Validate Pages); then
// the mend; Ignore Checksum goes with each of these two, and alone when neither is ticked.
// Nothing ticked: no request.
QList<fb::Services::RepairOptions> repairRequests(fb::Services::RepairOptions ticked);

// The requests run one after the other on `svc`, each introduced in the log by its number
// and its boxes' captions. What a validation or a mend finds wrong in the database is the
// server's answer, not a failure of the request: it is logged and the next request runs;
// after the last one it is thrown as an Error with a Portuguese first line. Any other
// failure ends the repair with the server's status.
void repair(fb::Services &svc, const QString &database, fb::Services::RepairOptions ticked, const LogLine &line,
            const std::atomic_bool *cancel = nullptr);

// Where a restore stands, for a test to act at that moment (e.g. to cut the connection to
// the server): before the server is asked to restore, at each line the server writes while
// it restores, before the restored database is read for its check, before its validation,
// before the checked copy takes the database's place. The hook runs on the restore's thread.
enum class RestoreStage { Start, Transfer, Check, Validation, Swap };
void setRestoreStageHook(std::function<void(RestoreStage)> hook);

// Whether the swap of the checked copy is done as a rename on this machine's file system
// (the server runs here and its files are reachable), else by a second restore from the
// same backup file while the copy is kept. Tests can turn the rename off.
void setLocalSwapAllowed(bool allowed);

} // namespace velto::maintenance
