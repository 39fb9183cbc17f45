#include "data/sessao/login.h"

#include "common/error.h"
#include "data/firebird/connection.h"
#include "data/firebird/error.h"

namespace velto {

QString ReescreverFalhaLogin(const QString &mensagem, const QString &bancoDados)
{
    const qsizetype colon = bancoDados.indexOf(u':');
    if (mensagem.contains(u"host"))
        return QStringLiteral("Servidor não encontrado.\n") + (colon < 0 ? QString() : bancoDados.left(colon))
            + QStringLiteral("\n\n") + mensagem;
    if (mensagem.contains(u"Error while trying to open file"))
        return QStringLiteral("Banco de dados não encontrado.\n")
            + (colon < 0 ? bancoDados : bancoDados.mid(colon + 1)).left(255) + QStringLiteral("\n\n")
            + mensagem;
    if (mensagem.contains(u"user name and password"))
        return QStringLiteral("Usuário ou senha incorreta.\n\n") + mensagem;
    return mensagem;
}

namespace {

int vendedorDoUsuario(fb::Connection &conexao, const QString &usuario)
{
    const fb::QueryResult r =
        conexao.query(QStringLiteral("SELECT ID FROM VENDEDOR WHERE NOME = :NOME"), {usuario});
    if (r.isEmpty())
        throw Error(usuario + QStringLiteral("\n\nVendedor não cadastrado"));
    return r.value(QStringLiteral("ID")).toInt();
}

} // namespace

int Conectar(fb::Connection &conexao, const LoginValores &login)
{
    fb::ConnectionParams params = conexao.params();
    // "host/port" is the client library's own way to name a server on another port.
    const qsizetype slash = login.Servidor.indexOf(u'/');
    bool portOk = false;
    const int port = slash < 0 ? 0 : login.Servidor.mid(slash + 1).toInt(&portOk);
    params.server = portOk ? login.Servidor.left(slash) : login.Servidor;
    params.port = portOk ? port : 3050;
    params.database = login.BancoDados;
    params.user = login.Usuario;
    params.password = login.Senha;
    conexao.detach();
    conexao.setParams(params);
    QString mensagem;
    try {
        conexao.attach();
        return vendedorDoUsuario(conexao, login.Usuario);
    } catch (const fb::Error &e) {
        mensagem = e.message();
    } catch (const Error &e) {
        mensagem = e.message();
    }
    conexao.detach();
    throw Error(ReescreverFalhaLogin(mensagem, login.BancoDados));
}

} // namespace velto
