#pragma once

#include <QString>

#include <functional>
#include <optional>

class TdmA;

namespace velto {

// Server, database, user and password as the login dialog holds them.
struct LoginValores
{
    QString Servidor;
    QString BancoDados;
    QString Usuario;
    QString Senha;
};

// Asks the user for the login, prefilled with the defaults; nothing when cancelled.
using PedirLogin = std::function<std::optional<LoginValores>(const LoginValores &padrao)>;

// The login dialog, shown modally.
std::optional<LoginValores> pedirLoginNaJanela(const LoginValores &padrao);

struct Inicio
{
    bool dicas = false;   // the settings' hint switch
};

// The start on `dm`: the login asked with the defaults of `arquivoIni`, the connection and
// seller check, the settings load and the purge-mode rule. Nothing when the user cancelled;
// any failure is thrown as velto::Error with its text and leaves nothing attached.
std::optional<Inicio> Iniciar(TdmA &dm, const QString &arquivoIni,
                              const PedirLogin &pedir = pedirLoginNaJanela);

} // namespace velto
