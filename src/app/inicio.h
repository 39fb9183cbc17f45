#pragma once

#include "data/sessao/configuracao.h"
#include "data/sessao/login.h"

#include <QByteArray>

#include <functional>
#include <optional>

namespace velto::fb {
class Connection;
}

namespace velto {

// What the start leaves to the rest of the program: the login values, the user's seller and
// the shop settings.
struct SessaoIniciada
{
    LoginValores login;
    int VendedorID = 0;
    Configuracao configuracao;
};

// Asks the user for the login, prefilled with the defaults; nothing when cancelled.
using PedirLogin = std::function<std::optional<LoginValores>(const LoginValores &padrao)>;

// The login dialog, shown modally.
std::optional<LoginValores> pedirLoginNaJanela(const LoginValores &padrao);

// The start: the login asked with the defaults of `arquivoIni`, the connection, the seller
// check, the settings load (SMTP password opened with `chave`) and the purge-mode rule.
// Nothing when the user cancelled; any failure is thrown as velto::Error with its text.
std::optional<SessaoIniciada> Iniciar(fb::Connection &conexao, const QString &arquivoIni,
                                      const QByteArray &chave,
                                      const PedirLogin &pedir = pedirLoginNaJanela);

} // namespace velto
