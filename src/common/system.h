#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// What the program asks of the operating system: the connection ini file, the documents
// folder, a file's version, running a console tool and opening maps in the browser.

// The value of `Chave` in section `Secao` of the ini file `Arquivo` (names compared without
// regard to case, value trimmed, surrounding double quotes dropped, backslashes kept as
// they are); `Padrao` when the file does not exist or the key is missing. Never writes.
QString LerIni(const QString &Arquivo, const QString &Secao, const QString &Chave,
               const QString &Padrao);

// The user's documents folder (XDG), without a trailing separator; empty when none.
QString PastaMeusDocumentos();

// The version stamped into one of the program's files, "1.0.3.12"; empty when the file
// carries none or cannot be read.
QString VersaoArquivo(const QString &Arquivo);

// Runs `Programa` with `Argumentos` — no shell in between — its standard output and error
// joined, and hands each piece of output to `Saida` as it arrives while letting the
// application's events through. Waits for the program to end. Nothing is reported when
// the program cannot start. Passwords go in `Ambiente`, never in the arguments.
void ExecutarComando(const QString &Programa, const QStringList &Argumentos,
                     const std::function<void(const QString &)> &Saida,
                     const QProcessEnvironment &Ambiente = QProcessEnvironment::systemEnvironment());

// Opens in the browser a maps search for one address, or a route between two addresses.
// The query text is percent-encoded; failures are not reported.
void AbrirMapa(const QString &Endereco, const QString &Numero, const QString &Cidade,
               const QString &UF, const QString &CEP);
void AbrirRota(const QString &EnderecoOrigem, const QString &NumeroOrigem,
               const QString &CidadeOrigem, const QString &UFOrigem, const QString &CEPOrigem,
               const QString &EnderecoDestino, const QString &NumeroDestino,
               const QString &CidadeDestino, const QString &UFDestino, const QString &CEPDestino);

namespace velto {

// The documents folder while its setting is empty: "Velto" in the user's documents folder,
// ending with a separator. It is the program's own, made when a file is to go there.
QString defaultDocumentsFolder();

// Makes `folder` when it is the default documents folder and missing; true when it exists
// afterwards. A folder named in the settings is the shop's (a share not mounted, a slip of the
// keyboard): it is left as it is.
bool makeDefaultDocumentsFolder(const QString &folder);

// The addresses AbrirMapa and AbrirRota open, on the maps site of the network settings.
QUrl mapUrl(const QStringList &address);
QUrl routeUrl(const QStringList &from, const QStringList &to);

// Opens a web address or a file with the desktop's default program (xdg-open), or with
// the opener installed in its place.
bool openWithDesktop(const QString &urlOrPath);

// Installs what openWithDesktop calls instead of the desktop (tests record the addresses
// there, so no browser opens); an empty one puts the desktop back. Returns the previous one.
using DesktopOpener = std::function<bool(const QString &urlOrPath)>;
DesktopOpener setDesktopOpener(DesktopOpener opener);

// The version stamp of this build, as VersaoArquivo reads it from the executable.
QString programVersion();

} // namespace velto
