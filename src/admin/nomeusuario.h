#pragma once

#include <QRegularExpression>
#include <QString>

namespace velto::rights {

// A user name as the server takes it unquoted: a letter, then letters, digits or "_", at most
// 31 in all. Nothing else is ever created on the server or embedded in a statement.
inline bool isValidUserName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    return pattern.match(name).hasMatch();
}

} // namespace velto::rights
