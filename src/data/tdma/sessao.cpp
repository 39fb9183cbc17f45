// The data module's part of the start: the login, the settings row and the action rights.
#include "data/tdma/tdma.h"

#include "common/error.h"
#include "common/secret.h"
#include "common/system.h"
#include "data/firebird/error.h"
#include "data/sessao/login.h"
#include "data/sessao/permissao.h"

#include <QRegularExpression>

using namespace velto;

namespace {

// The connection of the login. A database typed as "server:path" names its own server, as
// the client library's connection strings do; a drive letter ("C:\\...") is not a server.
fb::ConnectionParams parametrosLogin(fb::ConnectionParams p)
{
    // The host part must be two or more characters with no colon, slash or backslash.
    // "srv:/dados/banca.fdb" splits into server "srv" and database "/dados/banca.fdb".
    // "C:\\dados\\banca.fdb" does not match, because "C" is a single letter. The first group
    // cannot hold a colon, so "srv:C:\\x.fdb" splits at the first colon into "srv" and
    // "C:\\x.fdb".
    static const QRegularExpression servidorECaminho(QStringLiteral("^([^:/\\\\]{2,}):(.+)$"));
    const QRegularExpressionMatch m = servidorECaminho.match(p.database);
    // Without a match the parameters come back unchanged, keeping whatever server
    // parametrosConexao set.
    if (m.hasMatch()) {
        p.server = m.captured(1);
        p.database = m.captured(2);
    }
    return p;
}

} // namespace

void TdmA::Entrar(const QString &servidor, const QString &bancoDados, const QString &usuario,
                  const QString &senha)
{
    // The fields are stored before connecting because parametrosConexao and the error text read
    // them. Usuario is upper-cased, and that form is what VENDEDOR.NOME is compared against.
    Servidor = servidor;
    BancoDados = bancoDados;
    Usuario = usuario.toUpper();
    Senha = senha;
    QString mensagem;
    try {
        // A repeated login starts from a detached connection before the new parameters are set.
        sqlcPrincipal.detach();
        sqlcPrincipal.setParams(parametrosLogin(parametrosConexao()));
        sqlcPrincipal.attach();
        const auto vendedor =
            Pesquisar(QStringLiteral("SELECT ID FROM VENDEDOR WHERE NOME = :NOME"), {Usuario});
        // A database login alone is not enough: the user must also exist as a seller, or the
        // attached connection is dropped below.
        if (vendedor->isEmpty())
            throw Error(Usuario + QStringLiteral("\n\nVendedor não cadastrado"));
        VendedorID = int(vendedor->field(0).asInteger());
        return;
    } catch (const Error &e) {
        mensagem = e.message();
    }
    // Every failure path ends detached, including a missing seller after a successful attach. The
    // message is then reworded by ReescreverFalhaLogin together with the database name.
    sqlcPrincipal.detach();
    throw Error(ReescreverFalhaLogin(mensagem, BancoDados));
}

// Item and both dates are reset on every call. With no CONFIGURAR row of ID 1, every text is
// empty, every flag is false and the version is 0. The value returned is the DICAS flag.
bool TdmA::LerConfiguracao()
{
    Item = 0;
    Lancamento = Recolhimento = QDate::currentDate();
    const auto cds = Pesquisar(QStringLiteral(
        "SELECT NOME_BANCA, EMAIL, SERVIDOR_SMTP, LOGIN, SENHA, PORTA, SSL, PASTA_NOTA, "
        "PASTA_CE, PASTA_DOCUMENTOS, PASTA_CAPA, FECHAR_NOTA, FECHAR_CE, DICAS, EXPURGO, "
        "VERSAO_BANCO_DADOS FROM CONFIGURAR WHERE ID = 1"));
    const bool linha = !cds->isEmpty();
    const auto texto = [&](const char *coluna) {
        return linha ? cds->fieldByName(QLatin1StringView(coluna)).asString() : QString();
    };
    // Only an exact "S" is true; an empty value, "s" or anything else is false.
    const auto sim = [&](const char *coluna) { return texto(coluna) == u"S"; };

    NomeBanca = texto("NOME_BANCA");
    Email = texto("EMAIL");
    ServidorSMTP = texto("SERVIDOR_SMTP");
    ServidorSMTPLogin = texto("LOGIN");
    LerSenhaSMTP(texto("SENHA"));
    Porta = texto("PORTA");
    SSL = texto("SSL");
    PastaNota = texto("PASTA_NOTA");
    PastaCE = texto("PASTA_CE");
    PastaDocumentos = texto("PASTA_DOCUMENTOS");
    // A blank or whitespace-only folder falls back to the default documents folder.
    if (PastaDocumentos.trimmed().isEmpty())
        PastaDocumentos = defaultDocumentsFolder();
    PastaCapa = texto("PASTA_CAPA");
    FecharNota = sim("FECHAR_NOTA");
    FecharCE = sim("FECHAR_CE");
    Expurgo = sim("EXPURGO");
    VersaoBancoDados = linha ? int(cds->fieldByName(QStringLiteral("VERSAO_BANCO_DADOS")).asInteger()) : 0;
    return sim("DICAS");
}

namespace {

QString semChave(const QString &motivo, const QString &arquivo)
{
    return motivo + QStringLiteral(":\n") + arquivo
           + QStringLiteral("\n\nCopie o arquivo da chave de outra estação da banca para este lugar (veja "
                            "o README) ou informe a senha de novo em Arquivo/Configurar Sistema.");
}

} // namespace

// Both fields are cleared first so no earlier password or failure outlives a new read. A value
// that is not encrypted is read with an empty key. An encrypted one needs the station's key file,
// and each failure is recorded in m_falhaSenhaSMTP instead of thrown.
void TdmA::LerSenhaSMTP(const QString &guardada)
{
    ServidorSMTPSenha.clear();
    m_falhaSenhaSMTP.clear();
    if (!secret::isEncrypted(guardada)) {
        ServidorSMTPSenha = secret::readStoredPassword(guardada, {});
        return;
    }
    // The start goes on without the password; a send that needs it says why.
    std::optional<QByteArray> chave;
    try {
        // An Error while reading the key file is kept as the failure text. An empty optional is
        // handled below as a station without a key.
        chave = secret::readKeyFile(ArquivoChave);
    } catch (const Error &e) {
        m_falhaSenhaSMTP = e.message();
        return;
    }
    if (!chave) {
        m_falhaSenhaSMTP = semChave(QStringLiteral("Esta estação não tem a chave da senha do servidor SMTP"), ArquivoChave);
        return;
    }
    const std::optional<QString> senha = secret::decrypt(guardada, *chave);
    if (!senha) {
        m_falhaSenhaSMTP = semChave(QStringLiteral("A chave desta estação não abre a senha do servidor SMTP"), ArquivoChave);
        return;
    }
    ServidorSMTPSenha = *senha;
}

// The stored failure is raised only when an SMTP login is configured. With no login, a missing
// password is not an error.
void TdmA::VerificarSenhaSMTP() const
{
    if (!ServidorSMTPLogin.isEmpty() && !m_falhaSenhaSMTP.isEmpty())
        throw Error(m_falhaSenhaSMTP);
}

QString TdmA::CifrarSenhaSMTP(const QString &Senha) const
{
    // An empty password is stored as empty without touching the key file.
    if (Senha.isEmpty())
        return {};
    return secret::encrypt(Senha, secret::keyFile(ArquivoChave));
}

// Once the new password is saved it is known here, so the earlier read failure no longer applies.
void TdmA::SenhaSMTPGravada(const QString &Senha)
{
    ServidorSMTPSenha = Senha;
    m_falhaSenhaSMTP.clear();
}

void TdmA::ConfigurarPermissao(QObject *Form)
{
    // SYSDBA skips the permission lookup and the form is left as it is.
    if (Usuario == u"SYSDBA")
        return;
    QString permite;
    try {
        const auto cds = Pesquisar(
            QStringLiteral("SELECT PERMITE FROM PERMISSAO WHERE USUARIO = :USUARIO"), {Usuario});
        // With no PERMISSAO row, permite stays empty and is applied as such.
        if (!cds->isEmpty())
            permite = cds->field(0).asString();
    } catch (...) {
        NegarTodas(Form);
        throw;
    }
    AplicarPermissao(Form, permite);
}
