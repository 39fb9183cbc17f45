#include "admin/backupfbk.h"

#include <QRegularExpression>

namespace velto {

QString nomeBaseBancoDados(const QString &bancoDados)
{
    QString nome = bancoDados.trimmed();
    const qsizetype barra = nome.lastIndexOf(QRegularExpression(QStringLiteral("[/\\\\:]")));
    if (barra < 0)
        return nome;   // an alias
    nome = nome.mid(barra + 1);
    const qsizetype ponto = nome.lastIndexOf(u'.');
    return ponto > 0 ? nome.left(ponto) : nome;
}

QString BackupFbk(const QString &pastaBackup, const QString &bancoDados, const QDateTime &quando,
                  const std::function<bool(const QString &)> &existe)
{
    const QString inicio = pastaBackup + nomeBaseBancoDados(bancoDados) + u'.'
                           + quando.toString(QStringLiteral("yyyyMMdd.hhmm"));
    QString nome = inicio + QStringLiteral(".fbk");
    for (int n = 2; existe && existe(nome); ++n)
        nome = inicio + QStringLiteral("-%1.fbk").arg(n);
    return nome;
}

} // namespace velto
