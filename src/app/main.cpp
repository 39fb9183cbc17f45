#include "app/inicio.h"
#include "app/loginini.h"
#include "app/principal.h"
#include "common/formats.h"
#include "common/network_settings.h"
#include "common/registry.h"
#include "common/secret.h"
#include "data/sessao/permissao.h"
#include "data/tdma/datamoduleui.h"
#include "data/tdma/tdma.h"
#include "framework/dicas.h"
#include "framework/errorguard.h"
#include "framework/sessaojanelas.h"
#include "reporting/qtmessages.h"
#include "reporting/reportenvironment.h"

#include <QApplication>

#include <memory>

namespace {

// What the reports read of the settings.
void preencherAmbienteRelatorios(const velto::Configuracao &c)
{
    velto::ReportEnvironment &r = velto::reportEnvironment();
    r.nomeBanca = c.NomeBanca;
    r.pastaDocumentos = c.PastaDocumentos;
    r.email = c.Email;
    r.servidorSMTP = c.ServidorSMTP;
    r.servidorSMTPLogin = c.ServidorSMTPLogin;
    r.servidorSMTPSenha = c.ServidorSMTPSenha;
    r.ssl = c.SSL;
    r.porta = c.Porta;
}

// The data module's login values and settings, from the start.
void preencherModulo(TdmA &dm, const velto::SessaoIniciada &s)
{
    dm.Servidor = s.login.Servidor;
    dm.BancoDados = s.login.BancoDados;
    dm.Usuario = s.login.Usuario;
    dm.Senha = s.login.Senha;
    dm.VendedorID = s.VendedorID;
    const velto::Configuracao &c = s.configuracao;
    dm.NomeBanca = c.NomeBanca;
    dm.Email = c.Email;
    dm.ServidorSMTP = c.ServidorSMTP;
    dm.ServidorSMTPLogin = c.ServidorSMTPLogin;
    dm.ServidorSMTPSenha = c.ServidorSMTPSenha;
    dm.Porta = c.Porta;
    dm.SSL = c.SSL;
    dm.PastaNota = c.PastaNota;
    dm.PastaCE = c.PastaCE;
    dm.PastaDocumentos = c.PastaDocumentos;
    dm.PastaCapa = c.PastaCapa;
    dm.FecharNota = c.FecharNota;
    dm.FecharCE = c.FecharCE;
    dm.Expurgo = c.Expurgo;
    dm.VersaoBancoDados = c.VersaoBancoDados;
}

// The data module's boxes and wait cursor, on the program's.
class InterfaceModulo final : public velto::DataModuleUi
{
public:
    void information(const QString &caption, const QString &text) override
    {
        velto::messages().information(caption, text);
    }
    void setWaitCursor(bool on) override
    {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
};

} // namespace

int main(int argc, char *argv[])
{
    velto::applyProcessFormats();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velto"));
    QApplication::setOrganizationName(QStringLiteral("Velto"));
    QApplication::setQuitOnLastWindowClosed(false);   // the login closes before the main window exists
    velto::QtMessages boxes;
    velto::setMessages(&boxes);
    velto::configurarDicas();

    velto::RegistryKey workstation{QString(velto::ProgramKey)};
    velto::setNetworkSettings(velto::NetworkSettings::load(workstation));
    const QByteArray chave = velto::secret::workstationKey(workstation);

    TdmA dm;
    InterfaceModulo interfaceModulo;
    dm.setUi(&interfaceModulo);
    velto::fb::Connection &conexao = dm.sqlcPrincipal;
    std::optional<velto::SessaoIniciada> sessao;
    try {
        sessao = velto::Iniciar(conexao, velto::ArquivoIni(), chave);
    } catch (...) {
        velto::showException(std::current_exception());
        return 1;
    }
    if (!sessao)
        return 0;

    velto::setDicas(sessao->configuracao.Dicas);
    preencherAmbienteRelatorios(sessao->configuracao);
    const QString usuario = sessao->login.Usuario;
    velto::sessaoJanelas().configurarPermissao = [&conexao, usuario](QObject *janela) {
        velto::ConfigurarPermissao(janela, conexao, usuario);
    };
    velto::sessaoJanelas().retornarJanelaAnterior = [] { return dmA && dmA->RetornarJanelaAnterior; };
    preencherModulo(dm, *sessao);

    // The main window ends the program when it closes; the windows it owns go with it.
    std::unique_ptr<TfPrincipal> principal;
    try {
        principal = std::make_unique<TfPrincipal>();
    } catch (...) {
        velto::showException(std::current_exception());
        return 1;
    }
    fPrincipal = principal.get();
    principal->show();
    return app.exec();
}
