#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace velto {

// The database's own name as a backup file takes it: an alias as it stands, a database
// typed as a path by its file name without folder and extension ("C:\Dados\VELTO.FDB" and
// "/srv/velto.fdb" give "VELTO" and "velto").
QString nomeBaseBancoDados(const QString &bancoDados);

// The proposed backup file: the folder as kept in the settings (it ends in its separator,
// none is added), the database's base name, the date "yyyymmdd", the time "hhnn" and ".fbk".
// When `existe` says that name is taken (a backup made in the same minute) the next free
// "-2", "-3", ... before ".fbk" is proposed, so a backup never overwrites another.
QString BackupFbk(const QString &pastaBackup, const QString &bancoDados, const QDateTime &quando,
                  const std::function<bool(const QString &)> &existe = {});

} // namespace velto
