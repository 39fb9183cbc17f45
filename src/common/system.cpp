/*
 * Reads values from ini files, finds version stamps inside files, runs console programs while
 * passing their output on, and opens maps addresses on the desktop. LerIni and VersaoArquivo load
 * a whole file and scan it. ExecutarComando keeps the application's event loop running while it
 * waits. mapUrl and routeUrl join the address parts and go through mapsQuery, which takes its base
 * address from the network settings. AbrirMapa and AbrirRota hand the encoded result to
 * openWithDesktop. A replacement for that opener is kept in one function-local static, which
 * setDesktopOpener swaps.
 */
#include "common/system.h"

#include "common/network_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>

#include <utility>

#ifndef VELTO_VERSION
// The fallback when the build defines no version, so the stamp still reads as four numbers.
#define VELTO_VERSION "0.0.0.0"
#endif

namespace {

// The version stamp every program linking this file carries, found by VersaoArquivo.
// The marker is split in the search below, so only the stamp itself matches.
[[gnu::used]] const char VersionStamp[] = "VELTO-FILE-VERSION:" VELTO_VERSION "\n";

// Trims first, then drops one pair of enclosing double quotes: `  "a b"  ` becomes `a b`. A lone
// `"` (size 1) and quotes inside the value are kept.
QString unquoted(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

} // namespace

// The first matching key inside a matching section wins, so a duplicate key later in the file is
// never read. A section whose header appears twice is searched both times.
QString LerIni(const QString &Arquivo, const QString &Secao, const QString &Chave,
               const QString &Padrao)
{
    QFile file(Arquivo);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return Padrao;
    QByteArray bytes = file.readAll();
    // The UTF-8 byte-order mark is dropped so that a section header on the first line still starts
    // with '['.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Bytes that are not valid UTF-8 are read again as Latin-1, which gives every byte a
    // character.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);

    bool inSection = false;
    // Splits on '\n' only; the '\r' of a CRLF line is removed by trimmed() below.
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // A header without ']' ends the current section and matches none. Blanks inside the
            // brackets are ignored, so "[ Geral ]" matches "geral".
            inSection = close > 0 && line.mid(1, close - 1).trimmed().compare(Secao, Qt::CaseInsensitive) == 0;
            continue;
        }
        // equals > 0 skips lines that start with '='. Only the first '=' splits, so "a=b=c" gives
        // the value "b=c".
        const qsizetype equals = line.indexOf(u'=');
        if (inSection && equals > 0
            && line.left(equals).trimmed().compare(Chave, Qt::CaseInsensitive) == 0)
            return unquoted(line.mid(equals + 1));
    }
    return Padrao;
}

QString PastaMeusDocumentos()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Trailing slashes are removed, but a root "/" is kept whole.
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

QString VersaoArquivo(const QString &Arquivo)
{
    QFile file(Arquivo);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The marker is joined at run time, so this literal never forms the whole marker; only
    // VersionStamp does.
    const QByteArray marker = QByteArray("VELTO-FILE-") + "VERSION:";
    // Mapping avoids copying a large executable. content points into the mapping, so it must not
    // outlive file. An empty file or a failed mapping falls back to readAll.
    const uchar *map = file.size() > 0 ? file.map(0, file.size()) : nullptr;
    const QByteArray content = map ? QByteArray::fromRawData(reinterpret_cast<const char *>(map), file.size())
                                   : file.readAll();
    for (qsizetype at = content.indexOf(marker); at >= 0; at = content.indexOf(marker, at + 1)) {
        const qsizetype start = at + marker.size();
        const qsizetype end = content.indexOf('\n', start);
        // An occurrence with no newline after it, or more than 64 bytes before one, is skipped as
        // stray data.
        if (end < 0 || end - start > 64)
            continue;
        const QList<QByteArray> parts = content.mid(start, end - start).split('.');
        QStringList numbers;
        for (const QByteArray &part : parts) {
            bool ok = false;
            const uint n = part.toUInt(&ok);
            // A part that is not a number (such as the empty part in "1..2") stops the loop early.
            // The count check below then rejects this occurrence.
            if (!ok || n > 0xFFFF)
                break;
            numbers << QString::number(n);
        }
        if (numbers.size() == parts.size() && !numbers.isEmpty() && numbers.size() <= 4) {
            while (numbers.size() < 4)
                numbers << QStringLiteral("0");
            return numbers.join(u'.');
        }
    }
    return {};
}

void ExecutarComando(const QString &Programa, const QStringList &Argumentos,
                     const std::function<void(const QString &)> &Saida,
                     const QProcessEnvironment &Ambiente)
{
    // Standard input comes from the null device, so a program that reads input sees end-of-file
    // instead of waiting. Without a limit on waitForStarted, a failed start returns without
    // calling Saida.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(Ambiente);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(Programa, Argumentos, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return;

    // The decoder keeps its state between calls, so a multibyte character split across two reads
    // still decodes whole.
    QStringDecoder decoder(QStringDecoder::System);
    auto drain = [&] {
        const QByteArray chunk = process.readAll();
        if (!chunk.isEmpty() && Saida)
            Saida(decoder(chunk));
    };
    while (process.state() != QProcess::NotRunning) {
        QCoreApplication::processEvents();
        // Each wait is capped at 50 ms, so events are processed at least that often. The drain
        // after the loop collects output written just before the program ended.
        process.waitForReadyRead(50);
        drain();
    }
    drain();
}

namespace velto {

namespace {

QUrl mapsQuery(const QString &value)
{
    // Trailing slashes are dropped so the path is not doubled. The value is percent-encoded: "Rua
    // A 10" becomes "q=Rua%20A%2010". In StrictMode, an ill-formed base gives an invalid QUrl.
    QByteArray address = networkSettings().mapsUrl.toUtf8();
    while (address.endsWith('/'))
        address.chop(1);
    address += "/maps?f=q&source=s_q&hl=pt-BR&geocode=&q=" + QUrl::toPercentEncoding(value);
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

} // namespace

QString defaultDocumentsFolder()
{
    return PastaMeusDocumentos() + QStringLiteral("/Velto/");
}

bool makeDefaultDocumentsFolder(const QString &folder)
{
    // Both paths are compared after cleanPath, so ".../Velto" equals ".../Velto/". Only the
    // default folder is ever created.
    if (QDir::cleanPath(folder) != QDir::cleanPath(defaultDocumentsFolder()))
        return QFileInfo(folder).isDir();
    return QDir().mkpath(folder);
}

QUrl mapUrl(const QStringList &address)
{
    // Parts are joined with a blank. An empty part leaves two blanks, which are encoded into the
    // query as they stand.
    return mapsQuery(address.join(u' '));
}

QUrl routeUrl(const QStringList &from, const QStringList &to)
{
    // Gives the query text " from: <origin> to: <destination>".
    return mapsQuery(QStringLiteral(" from: ") + from.join(u' ') + QStringLiteral(" to: ")
                     + to.join(u' '));
}

namespace {
DesktopOpener &installedOpener()
{
    // The opener is empty until one is installed. Being a function-local static, it exists on
    // first use whatever the order of static initialization.
    static DesktopOpener opener;
    return opener;
}
} // namespace

bool openWithDesktop(const QString &urlOrPath)
{
    // A non-empty opener replaces xdg-open entirely, and its result is returned.
    if (const DesktopOpener &opener = installedOpener())
        return opener(urlOrPath);
    // True only means xdg-open started, not that the address opened.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {urlOrPath});
}

DesktopOpener setDesktopOpener(DesktopOpener opener)
{
    return std::exchange(installedOpener(), std::move(opener));
}

QString programVersion()
{
    // Skips the marker, whose sizeof counts the terminating NUL (hence the -1), and trims the
    // newline. The numbers are not checked the way VersaoArquivo checks them.
    return QString::fromLatin1(VersionStamp + sizeof("VELTO-FILE-VERSION:") - 1).trimmed();
}

} // namespace velto

void AbrirMapa(const QString &Endereco, const QString &Numero, const QString &Cidade,
               const QString &UF, const QString &CEP)
{
    // The opener's result is ignored.
    velto::openWithDesktop(velto::mapUrl({Endereco, Numero, Cidade, UF, CEP}).toString(QUrl::FullyEncoded));
}

void AbrirRota(const QString &EnderecoOrigem, const QString &NumeroOrigem,
               const QString &CidadeOrigem, const QString &UFOrigem, const QString &CEPOrigem,
               const QString &EnderecoDestino, const QString &NumeroDestino,
               const QString &CidadeDestino, const QString &UFDestino, const QString &CEPDestino)
{
    velto::openWithDesktop(
        velto::routeUrl({EnderecoOrigem, NumeroOrigem, CidadeOrigem, UFOrigem, CEPOrigem},
                        {EnderecoDestino, NumeroDestino, CidadeDestino, UFDestino, CEPDestino})
            .toString(QUrl::FullyEncoded));
}
