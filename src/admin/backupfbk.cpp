/*
 * Builds server-side file names: the database's base name, a folder joined to a name in the
 * folder's own style, a file's folder, and an unused, time-stamped backup name.
 */
#include "admin/backupfbk.h"

#include <QRegularExpression>

namespace velto {

QString nomeBaseBancoDados(const QString &bancoDados)
{
    QString nome = bancoDados.trimmed();
    // The colon also counts as a separator for a drive or host prefix: "srv:velto.fdb" gives
    // "velto".
    const qsizetype barra = nome.lastIndexOf(QRegularExpression(QStringLiteral("[/\\\\:]")));
    if (barra < 0)
        return nome;   // an alias
    nome = nome.mid(barra + 1);
    const qsizetype ponto = nome.lastIndexOf(u'.');
    // A leading dot is no extension: ".fdb" stays whole.
    return ponto > 0 ? nome.left(ponto) : nome;
}

QString joinServerPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder + name;
    const bool windows = folder.contains(u'\\') && !folder.contains(u'/');
    return folder + (windows ? u'\\' : u'/') + name;
}

QString serverFolderOf(const QString &file)
{
    const qsizetype separator = qMax(file.lastIndexOf(u'/'), file.lastIndexOf(u'\\'));
    // qMax keeps a root: "/velto.fdb" gives "/" rather than an empty folder.
    return separator < 0 ? file : file.left(qMax<qsizetype>(separator, 1));
}

QString BackupFbk(const QString &pastaBackup, const QString &bancoDados, const QDateTime &quando,
                  const std::function<bool(const QString &)> &existe)
{
    const QString inicio = joinServerPath(pastaBackup, nomeBaseBancoDados(bancoDados) + u'.'
                                                           + quando.toString(QStringLiteral("yyyyMMdd.hhmm")));
    QString nome = inicio + QStringLiteral(".fbk");
    // Without `existe` the plain name is proposed unchecked; the first alternative is "-2".
    for (int n = 2; existe && existe(nome); ++n)
        nome = inicio + QStringLiteral("-%1.fbk").arg(n);
    return nome;
}

} // namespace velto
