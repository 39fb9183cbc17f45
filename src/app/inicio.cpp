#include "app/inicio.h"

#include "app/loginini.h"
#include "app/tflogin.h"
#include "data/firebird/connection.h"

namespace velto {

std::optional<LoginValores> pedirLoginNaJanela(const LoginValores &padrao)
{
    TfLogin login;
    login.preencher(padrao);
    if (login.ShowModal() != TfBase::mrOk)
        return std::nullopt;
    return login.valores();
}

std::optional<SessaoIniciada> Iniciar(fb::Connection &conexao, const QString &arquivoIni,
                                      const QByteArray &chave, const PedirLogin &pedir)
{
    std::optional<LoginValores> typed = pedir(LerLoginIni(arquivoIni));
    if (!typed)
        return std::nullopt;
    SessaoIniciada sessao;
    sessao.login = *typed;
    sessao.login.Usuario = sessao.login.Usuario.toUpper();
    sessao.VendedorID = Conectar(conexao, sessao.login);
    try {
        sessao.configuracao = LerConfiguracao(conexao, chave);
        VerificarExpurgo(sessao.configuracao.Expurgo, sessao.login.Usuario);
    } catch (...) {
        conexao.detach();
        throw;
    }
    return sessao;
}

} // namespace velto
