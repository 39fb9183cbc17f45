#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace velto::monitor {

// The timing frame every logged operation of the database window writes around its lines.

// "dd/mm/yyyy hh:nn:ss.zzz"
QString instante(const QDateTime &quando);
// "hh:nn:ss.zzz"; a day or more shows only its hours within the day.
QString duracao(qint64 milissegundos);

// The title, the start time followed by " Início", an empty line.
QStringList abertura(const QString &titulo, const QDateTime &inicio);
// An empty line, the start (" Início"), the end (" Fim") and the time between (" Tempo").
QStringList fechamento(const QDateTime &inicio, const QDateTime &fim);

} // namespace velto::monitor
