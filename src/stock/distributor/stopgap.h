#pragma once
// TEMPORARY until the shared routines land; replaced by them before this branch is done.
#include "common/money.h"
#include <QByteArray>
#include <QString>
#include <optional>
namespace velto::distributor::detail::stopgap {
QString fromWindows1252(const QByteArray &bytes);
std::optional<QString> pegarCampo(const QString &line, int n, QChar separator);
std::optional<Money> parseMoney(const QString &text);
Money divideHalfEven(Money amount, qint64 count);
}
namespace velto::distributor::detail::stopgap {}
namespace velto::distributor::stopgap {
QString formatMoney2(Money m);
QByteArray toWindows1252(const QString &s);
}
