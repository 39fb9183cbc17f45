#include "app/inicio.h"

#include "app/loginini.h"
#include "app/tflogin.h"
#include "data/sessao/login.h"
#include "data/tdma/tdma.h"

namespace velto {

std::optional<LoginValores> pedirLoginNaJanela(const LoginValores &padrao)
{
    TfLogin login;
    login.preencher(padrao);
    if (login.ShowModal() != TfBase::mrOk)
        return std::nullopt;
    return login.valores();
}

std::optional<Inicio> Iniciar(TdmA &dm, const QString &arquivoIni, const PedirLogin &pedir)
{
    const std::optional<LoginValores> typed = pedir(LerLoginIni(arquivoIni));
    if (!typed)
        return std::nullopt;
    dm.ArquivoChave = LerArquivoChave(arquivoIni);
    dm.Entrar(typed->Servidor, typed->BancoDados, typed->Usuario, typed->Senha);
    Inicio inicio;
    try {
        inicio.dicas = dm.LerConfiguracao();
        VerificarExpurgo(dm.Expurgo, dm.Usuario);
    } catch (...) {
        dm.sqlcPrincipal.detach();
        throw;
    }
    // Imports leave the index statistics of empty tables behind, and the server plans the
    // searches by them; SYSDBA alone may have them worked out again, meanwhile.
    if (dm.Usuario == QLatin1String("SYSDBA"))
        dm.refreshIndexStatisticsInBackground();
    return inicio;
}

} // namespace velto
