#include "app/programa.h"

#include "app/principal.h"
#include "data/tdma/tdma.h"
#include "framework/cursorespera.h"
#include "framework/dicas.h"
#include "framework/sessaojanelas.h"
#include "reporting/reportenvironment.h"

namespace velto {

namespace {

// The settings the reports use, as the data module holds them now.
ReportSettings reportSettingsOf(const TdmA &dm)
{
    return {dm.NomeBanca, dm.PastaDocumentos, dm.Email, dm.ServidorSMTP, dm.ServidorSMTPLogin,
            dm.ServidorSMTPSenha, dm.SSL, dm.Porta};
}

// What the reports read of the data module: its settings and the shop's row when a report's
// first page is printed, the report's rows when the PDF pass starts over.
void prepararRelatorios()
{
    ReportEnvironment &r = reportEnvironment();
    // Through dmA, so a reader never reaches a data module that has gone.
    r.lerConfiguracao = [] { return dmA ? reportSettingsOf(*dmA) : ReportSettings{}; };
    r.lerLoja = [] { return dmA ? LerLoja(*dmA) : ShopIdentity{}; };
    r.primeiroRegistro = [] {
        if (dmA && dmA->cdsRelatorio.isActive())
            dmA->cdsRelatorio.first();
    };
    r.enviarEmail = [](const QString &nomeRemetente, const QString &emailRemetente,
                       const QString &servidor, const QString &usuario, const QString &senha,
                       const QString &ssl, const QString &destinatarios, const QString &assunto,
                       const QString &mensagem, const QString &anexo, int porta) {
        if (dmA)
            dmA->VerificarSenhaSMTP();
        EnviarEmail(nomeRemetente, emailRemetente, servidor, usuario, senha, ssl, destinatarios,
                    assunto, mensagem, anexo, porta);
    };
}

} // namespace

ShopIdentity LerLoja(TdmA &dm)
{
    const auto cds = dm.Pesquisar(QStringLiteral(
        "SELECT NOME_BANCA, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP, CNPJ, IE, SITE, EMAIL, "
        "FONE1, FONE2, FONE3, MENSAGEM1, MENSAGEM2, MENSAGEM3, MENSAGEM4 FROM CONFIGURAR WHERE ID = 1"));
    ShopIdentity loja;
    if (cds->isEmpty())
        return loja;
    const auto texto = [&](const char *coluna) { return cds->fieldByName(QLatin1StringView(coluna)).asString(); };
    loja.nomeBanca = texto("NOME_BANCA");
    loja.endereco = texto("ENDERECO");
    loja.numero = texto("NUMERO");
    loja.bairro = texto("BAIRRO");
    loja.cidade = texto("CIDADE");
    loja.uf = texto("UF");
    loja.cep = texto("CEP");
    loja.cnpj = texto("CNPJ");
    loja.ie = texto("IE");
    loja.site = texto("SITE");
    loja.email = texto("EMAIL");
    loja.fone1 = texto("FONE1");
    loja.fone2 = texto("FONE2");
    loja.fone3 = texto("FONE3");
    loja.mensagens = {texto("MENSAGEM1"), texto("MENSAGEM2"), texto("MENSAGEM3"), texto("MENSAGEM4")};
    return loja;
}

std::unique_ptr<TfPrincipal> IniciarPrograma(TdmA &dm, const QString &arquivoIni, const PedirLogin &pedir)
{
    dm.cursorEspera = cursorEspera;
    const std::optional<Inicio> inicio = Iniciar(dm, arquivoIni, pedir);
    if (!inicio)
        return nullptr;

    setDicas(inicio->dicas);
    prepararRelatorios();
    sessaoJanelas().configurarPermissao = [](QObject *janela) { dmA->ConfigurarPermissao(janela); };
    sessaoJanelas().retornarJanelaAnterior = [] { return dmA->RetornarJanelaAnterior; };

    // The main window ends the program when it closes; the windows it owns go with it.
    auto principal = std::make_unique<TfPrincipal>();
    fPrincipal = principal.get();
    principal->show();
    return principal;
}

} // namespace velto
