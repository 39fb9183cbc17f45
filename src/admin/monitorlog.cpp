/*
 * Formats the timing lines that frame each operation in the maintenance monitor. abertura gives
 * the opening lines and fechamento gives the closing ones. Both use instante for clock times and
 * duracao for the elapsed time.
 */
#include "admin/monitorlog.h"

namespace velto::monitor {

QString instante(const QDateTime &quando)
{
    return quando.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss.zzz"));
}

QString duracao(qint64 milissegundos)
{
    // If the end is before the start, the negative span is clamped, so it shows as 00:00:00.000.
    const qint64 ms = qMax<qint64>(0, milissegundos);
    // For example, 90000000 ms is 25 hours; 25 % 24 gives "01:00:00.000".
    const qint64 horas = (ms / 3600000) % 24;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(horas, 2, 10, QLatin1Char('0'))
        .arg((ms / 60000) % 60, 2, 10, QLatin1Char('0'))
        .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QStringList abertura(const QString &titulo, const QDateTime &inicio)
{
    return {titulo, instante(inicio) + QStringLiteral(" Início"), QString()};
}

QStringList fechamento(const QDateTime &inicio, const QDateTime &fim)
{
    return {QString(), instante(inicio) + QStringLiteral(" Início"), instante(fim) + QStringLiteral(" Fim"),
            duracao(inicio.msecsTo(fim)) + QStringLiteral(" Tempo")};
}

} // namespace velto::monitor
