/*
 * Turns the CONFIGURAR row with ID 1 into a Configuracao for the running session. It opens the
 * stored SMTP password with the workstation key and fills in a default documents folder. It also
 * applies the purge-mode check at start, which lets the user go on with a warning or stops them
 * with velto::Error.
 */
#include "data/sessao/configuracao.h"

#include "common/error.h"
#include "common/messages.h"
#include "common/secret.h"
#include "common/system.h"
#include "data/firebird/connection.h"

namespace velto {

Configuracao LerConfiguracao(fb::Connection &conexao, const QByteArray &chave)
{
    const fb::QueryResult r = conexao.query(QStringLiteral(
        "SELECT NOME_BANCA, EMAIL, SERVIDOR_SMTP, LOGIN, SENHA, PORTA, SSL, PASTA_NOTA, "
        "PASTA_CE, PASTA_DOCUMENTOS, PASTA_CAPA, FECHAR_NOTA, FECHAR_CE, DICAS, EXPURGO, "
        "VERSAO_BANCO_DADOS FROM CONFIGURAR WHERE ID = 1"));
    const auto text = [&](const char *column) { return r.value(QLatin1StringView(column)).toString(); };
    // Only an exact "S" is true; "s", "N", blank or any other text reads as false.
    const auto flag = [&](const char *column) { return text(column) == u"S"; };

    Configuracao c;
    c.NomeBanca = text("NOME_BANCA");
    c.Email = text("EMAIL");
    c.ServidorSMTP = text("SERVIDOR_SMTP");
    c.ServidorSMTPLogin = text("LOGIN");
    c.ServidorSMTPSenha = secret::readStoredPassword(text("SENHA"), chave);
    c.Porta = text("PORTA");
    c.SSL = text("SSL");
    c.PastaNota = text("PASTA_NOTA");
    c.PastaCE = text("PASTA_CE");
    c.PastaDocumentos = text("PASTA_DOCUMENTOS");
    // Blank or whitespace-only counts as unset; the fallback lives only in the returned struct.
    if (c.PastaDocumentos.trimmed().isEmpty())
        c.PastaDocumentos = PastaMeusDocumentos() + QStringLiteral("/Velto/");
    c.PastaCapa = text("PASTA_CAPA");
    c.FecharNota = flag("FECHAR_NOTA");
    c.FecharCE = flag("FECHAR_CE");
    c.Dicas = flag("DICAS");
    c.Expurgo = flag("EXPURGO");
    // Read as a number rather than text; a value that is not numeric gives 0.
    c.VersaoBancoDados = r.value(QStringLiteral("VERSAO_BANCO_DADOS")).toInt();
    return c;
}

void VerificarExpurgo(bool expurgo, const QString &usuario)
{
    if (!expurgo)
        return;
    // Exact, case-sensitive comparison, so "sysdba" is refused.
    if (usuario != u"SYSDBA")
        throw Error(QStringLiteral(
            "Expurgo ativado.\n\nEntrar com usuário SYSDBA.\n\nDesativar expurgo: clique menu "
            "arquivo, configurar sistema, clique de direita e expurgo"));
    // SYSDBA goes on only once this Ok-only warning is closed.
    messages().show(Messages::Icon::Warning, QStringLiteral("Expurgo Ativado"),
                    QStringLiteral("Saldo e estoque não será atualizado se deletar nota, chamada "
                                   "encalhe e movimento.\n\nDesativar expurgo: clique menu "
                                   "arquivo, configurar sistema, clique de direita e expurgo."),
                    Messages::Ok);
}

} // namespace velto
