#include "app/inicio.h"
#include "app/loginini.h"
#include "app/principal.h"
#include "common/formats.h"
#include "common/network_settings.h"
#include "common/registry.h"
#include "data/tdma/tdma.h"
#include "framework/dicas.h"
#include "framework/errorguard.h"
#include "framework/cursorespera.h"
#include "framework/sessaojanelas.h"
#include "reporting/qtmessages.h"
#include "reporting/reportenvironment.h"

#include <QApplication>

#include <memory>

namespace {

// What the reports read of the settings.
void preencherAmbienteRelatorios(const TdmA &dm)
{
    velto::ReportEnvironment &r = velto::reportEnvironment();
    r.nomeBanca = dm.NomeBanca;
    r.pastaDocumentos = dm.PastaDocumentos;
    r.email = dm.Email;
    r.servidorSMTP = dm.ServidorSMTP;
    r.servidorSMTPLogin = dm.ServidorSMTPLogin;
    r.servidorSMTPSenha = dm.ServidorSMTPSenha;
    r.ssl = dm.SSL;
    r.porta = dm.Porta;
}

} // namespace

int main(int argc, char *argv[])
{
    velto::applyProcessFormats();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velto"));
    QApplication::setOrganizationName(QStringLiteral("Velto"));
    // The login closes before the main window exists.
    QApplication::setQuitOnLastWindowClosed(false);
    velto::QtMessages boxes;
    velto::setMessages(&boxes);
    velto::configurarDicas();
    velto::setNetworkSettings(velto::NetworkSettings::load(velto::RegistryKey(velto::ProgramKey)));

    TdmA dm;
    dm.cursorEspera = velto::cursorEspera;
    std::optional<velto::Inicio> inicio;
    try {
        inicio = velto::Iniciar(dm, velto::ArquivoIni());
    } catch (...) {
        velto::showException(std::current_exception());
        return 1;
    }
    if (!inicio)
        return 0;

    velto::setDicas(inicio->dicas);
    preencherAmbienteRelatorios(dm);
    velto::sessaoJanelas().configurarPermissao = [](QObject *janela) { dmA->ConfigurarPermissao(janela); };
    velto::sessaoJanelas().retornarJanelaAnterior = [] { return dmA->RetornarJanelaAnterior; };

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
