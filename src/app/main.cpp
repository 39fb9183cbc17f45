#include "app/inicio.h"
#include "app/loginini.h"
#include "common/formats.h"
#include "common/network_settings.h"
#include "common/registry.h"
#include "common/secret.h"
#include "data/firebird/connection.h"
#include "data/sessao/permissao.h"
#include "framework/dicas.h"
#include "framework/errorguard.h"
#include "framework/sessaojanelas.h"
#include "reporting/qtmessages.h"
#include "reporting/reportenvironment.h"

#include <QApplication>
#include <QMainWindow>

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

    velto::fb::Connection conexao;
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
    velto::sessaoJanelas().retornarJanelaAnterior = [] { return false; };

    // Stands in for the main window until it is built.
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velto"));
    window.resize(1024, 700);
    window.show();
    QApplication::setQuitOnLastWindowClosed(true);
    return app.exec();
}
