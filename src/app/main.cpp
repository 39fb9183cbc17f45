/*
 * Starts the program. It sets process formats, the Qt application, message boxes, hints and
 * network settings before any window exists. Login and the main window come from IniciarPrograma,
 * and the event loop runs only when a main window was made.
 */
#include "app/application.h"
#include "app/loginini.h"
#include "app/principal.h"
#include "app/programa.h"
#include "common/formats.h"
#include "common/network_settings.h"
#include "common/registry.h"
#include "data/tdma/tdma.h"
#include "framework/dicas.h"
#include "framework/errorguard.h"
#include "reporting/qtmessages.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    velto::applyProcessFormats();
    QApplication app(argc, argv);
    velto::prepareApplication(app);
    // The login closes before the main window exists.
    QApplication::setQuitOnLastWindowClosed(false);
    velto::QtMessages boxes;
    velto::setMessages(&boxes);
    velto::configurarDicas();
    // Settings from the program's key are loaded first, then the ini's web hosts overwrite the
    // four URLs, and only then is the result installed.
    velto::NetworkSettings rede = velto::NetworkSettings::load(velto::RegistryKey(velto::ProgramKey));
    velto::readWebServiceHosts(velto::ArquivoIni(), rede);
    velto::setNetworkSettings(rede);

    TdmA dm;
    std::unique_ptr<TfPrincipal> principal;
    try {
        principal = velto::IniciarPrograma(dm, velto::ArquivoIni());
    } catch (...) {
        velto::showException(std::current_exception());
        // A failed start is shown to the user and exits with 1; a cancelled login (no window)
        // exits with 0.
        return 1;
    }
    if (!principal)
        return 0;
    return app.exec();
}
