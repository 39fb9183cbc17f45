/*
 * Reads the program's ini settings. Each key falls back to the same key in an ini file built into
 * the program's resources, which carregarPadroes registers before it is read. It also locates the
 * ini itself and the key file.
 */
#include "app/loginini.h"

#include "common/network_settings.h"
#include "common/registry.h"
#include "common/system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Outside any namespace, as the resource system wants it.
static void carregarPadroes()
{
    Q_INIT_RESOURCE(padroes);
}

namespace velto {

LoginValores LerLoginIni(const QString &arquivo)
{
    carregarPadroes();
    const QString padroes = QStringLiteral(":/velto/padroes/login.ini");
    const auto ler = [&](const QString &chave) {
        // The built-in value is read first and passed as the outer read's default, so a key in
        // arquivo wins. With Server missing from arquivo, the built-in value is used; with it
        // missing from both, the result is an empty string.
        return LerIni(arquivo, QStringLiteral("FB"), chave,
                      LerIni(padroes, QStringLiteral("FB"), chave, QString()));
    };
    return {ler(QStringLiteral("Server")), ler(QStringLiteral("Database")),
            ler(QStringLiteral("User")), ler(QStringLiteral("Password"))};
}

QString LerArquivoChave(const QString &arquivo)
{
    const QString nomeado = LerIni(arquivo, QStringLiteral("Email"), QStringLiteral("Chave"), QString()).trimmed();
    if (!nomeado.isEmpty())
        return QFileInfo(arquivo).absoluteDir().absoluteFilePath(nomeado);
    const RegistryKey programa(ProgramKey);
    // Fallback: the folder of the file that backs the program's settings key.
    return QFileInfo(programa.fileName()).absoluteDir().absoluteFilePath(QStringLiteral("Velto.chave"));
}

void readWebServiceHosts(const QString &arquivo, NetworkSettings &settings)
{
    carregarPadroes();
    const QString padroes = QStringLiteral(":/velto/padroes/web.ini");
    const auto ler = [&](const QString &chave) {
        return LerIni(arquivo, QStringLiteral("Web"), chave,
                      LerIni(padroes, QStringLiteral("Web"), chave, QString()));
    };
    settings.postalCodeUrl = ler(QStringLiteral("CEP"));
    settings.companyRegistryUrl = ler(QStringLiteral("CNPJ"));
    settings.coverServiceUrl = ler(QStringLiteral("CapaDistribuidor"));
    settings.coverFolderUrl = ler(QStringLiteral("CapaEditora"));
}

QString ArquivoIni()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Velto.ini"));
}

} // namespace velto
