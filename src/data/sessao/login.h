#pragma once

#include <QString>

namespace velto::fb {
class Connection;
}

// The login's work on the database: connecting as the user typed and finding the user's
// seller. Failures come out as velto::Error with the Portuguese text to show.
namespace velto {

struct LoginValores
{
    QString Servidor;     // as typed
    QString BancoDados;   // alias or path on the server
    QString Usuario;      // upper case
    QString Senha;
};

// The text shown for a failure of the connection or the seller check: the server's message
// behind a Portuguese first line naming what was not found; any other text unchanged.
QString ReescreverFalhaLogin(const QString &mensagem, const QString &bancoDados);

// Connects `conexao` with the login values and returns the ID of the VENDEDOR row whose
// NOME is the user name. Throws velto::Error with the rewritten text on any failure, and
// leaves the connection detached then.
int Conectar(fb::Connection &conexao, const LoginValores &login);

} // namespace velto
