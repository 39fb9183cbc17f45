#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace velto {

// The database's own name as a backup file takes it: an alias as it stands, a database
// typed as a path by its file name without folder and extension ("C:\Dados\VELTO.FDB" and
// "/srv/velto.fdb" give "VELTO" and "velto").
QString nomeBaseBancoDados(const QString &bancoDados);

// A file name on the server put in a folder typed by the user: the folder's own separator
// ("\" for a folder in the Windows form, else "/") goes between them unless the folder ends
// in one already. An empty folder gives the name alone.
QString joinServerPath(const QString &folder, const QString &name);

// The folder of a file name on the server, without its last separator; the name itself when
// it names no folder.
QString serverFolderOf(const QString &file);

// The proposed backup file: the folder as kept in the settings, the database's base name,
// the date "yyyymmdd", the time "hhnn" and ".fbk", joined by joinServerPath. When `existe`
// says that name is taken (a backup made in the same minute) the next free "-2", "-3", ...
// before ".fbk" is proposed, so a backup never overwrites another.
QString BackupFbk(const QString &pastaBackup, const QString &bancoDados, const QDateTime &quando,
                  const std::function<bool(const QString &)> &existe = {});

} // namespace velto
