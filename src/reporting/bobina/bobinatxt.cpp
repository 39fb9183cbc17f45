/*
 * Writes receipt lines straight to a device or file through POSIX calls. The constructor opens the
 * destination and, for Full framing, writes the printer-mode line. text, rule, blank and
 * reportHeader all pass through writeLine, and finish writes the ending and closes. Any failure
 * goes through fail, which closes the descriptor and throws, so any later write throws "already
 * closed". The destructor closes only what is still open.
 */
#include "reporting/bobina/bobinatxt.h"

#include "common/cp1252.h"
#include "common/error.h"
#include "common/formats.h"
#include "common/masks.h"
#include "common/registry.h"
#include "common/routines_text.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// writeLine appends this to every line, including the printer-mode and cut lines.
const QByteArray LineEnd("\r\n", 2);
const QByteArray PrinterMode("\x1d\xf9\x20\x00", 4);
const QByteArray Cut("\x1b\x6d", 2);
const QString DefaultDestination = QStringLiteral("LPT1");

velto::RegistryKey printerSettings()
{
    return velto::RegistryKey(QStringLiteral("Software\\Velto\\Impressora"));
}
const QString BobinaValue = QStringLiteral("Bobina");

// Turns the common errno values into a phrase for the message; any other value falls back to the C
// library's text for it.
QString describeErrno(int error)
{
    switch (error) {
    case ENOENT: return QStringLiteral("arquivo, pasta ou dispositivo não encontrado");
    case ENOTDIR: return QStringLiteral("parte do caminho não é uma pasta");
    case EISDIR: return QStringLiteral("o destino é uma pasta");
    case EACCES:
    case EPERM: return QStringLiteral("acesso negado");
    case EROFS: return QStringLiteral("o destino é somente leitura");
    case ENOSPC: return QStringLiteral("não há espaço no destino");
    case ENODEV:
    case ENXIO: return QStringLiteral("dispositivo não encontrado");
    case EBUSY: return QStringLiteral("dispositivo ocupado");
    case EIO: return QStringLiteral("falha do dispositivo");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace

BobinaTxt::BobinaTxt(Framing framing)
    : BobinaTxt(savedDestination().isEmpty() ? DefaultDestination : savedDestination(), framing)
{
}

BobinaTxt::BobinaTxt(const QString &destination, Framing framing)
    : m_destination(destination), m_path(devicePath(destination)), m_framing(framing)
{
    // A printer shared by another computer is a Windows name; here it would only create a
    // stray local file and report success.
    if (m_path.startsWith(QLatin1String("\\\\")))
        throw velto::Error(
            QStringLiteral("Erro de E/S: a impressora bobina \"%1\" é um compartilhamento de "
                           "outro computador, que este sistema não abre. Informe o dispositivo "
                           "ou o arquivo da impressora.").arg(m_destination));
    const QByteArray path = QFile::encodeName(m_path);
    // A port is a device that must already be there: creating it would leave a stray file
    // that "printed" while the printer is missing. Anything else is a file, created or emptied.
    const bool port = m_path != m_destination;
    const int flags = port ? 0 : O_CREAT | O_TRUNC;
    // Non-blocking only while opening: a serial port waiting for its carrier or a pipe with no
    // reader fails at once instead of freezing the window.
    do {
        // Retried while a signal interrupts the call. The 0666 mode, reduced by the umask, matters
        // only when a file is created.
        m_fd = ::open(path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | flags, 0666);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0)
        fail(QStringLiteral("abrir a"), errno);
    struct stat info;
    // A port's path must be a character device; a regular file found there is reported as "device
    // not found".
    if (port && (::fstat(m_fd, &info) != 0 || !S_ISCHR(info.st_mode)))
        fail(QStringLiteral("abrir a"), ENODEV);
    // Clears O_NONBLOCK so that later writes wait for the device instead of failing with EAGAIN.
    const int status = ::fcntl(m_fd, F_GETFL);
    if (status < 0 || ::fcntl(m_fd, F_SETFL, status & ~O_NONBLOCK) < 0)
        fail(QStringLiteral("abrir a"), errno);
    if (m_framing == Framing::Full)
        writeLine(PrinterMode);
}

BobinaTxt::~BobinaTxt()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void BobinaTxt::text(const QString &line) { writeLine(velto::cp1252::encode(line)); }
void BobinaTxt::rule() { writeLine(QByteArray(Width, '-')); }
// A line of one space followed by CR LF, not an empty line.
void BobinaTxt::blank() { writeLine(QByteArrayLiteral(" ")); }

void BobinaTxt::reportHeader(const velto::ShopIdentity &shop, const QString &user,
                             const QDateTime &now)
{
    text(shop.nomeBanca);
    text(shop.endereco + QStringLiteral(", ") + shop.numero);
    text(shop.bairro);
    text(shop.cidade + QStringLiteral(" - ") + shop.uf + QLatin1Char(' ')
         + velto::masks::formatCep(shop.cep));
    const QString gap(6, QLatin1Char(' '));
    text(velto::masks::formatPhonePrint(shop.fone1) + gap + velto::masks::formatPhonePrint(shop.fone2)
         + gap + velto::masks::formatPhonePrint(shop.fone3));
    text(velto::masks::formatDocument(shop.cnpj));
    text(shop.site);
    text(shop.email);
    // The user is padded to 29 columns on the left and never cut, so a longer name makes the line
    // longer.
    text(velto::formatDate(now.date()) + QLatin1Char(' ') + velto::formatTime(now.time())
         + CompletarEsquerda(user, 29));
    rule();
}

void BobinaTxt::finish()
{
    if (m_framing == Framing::Full) {
        blank();
        blank();
        writeLine(Cut);
        for (int i = 0; i < 6; ++i)
            blank();
    } else {
        for (int i = 0; i < 7; ++i)
            blank();
    }
    close();
}

// Loops because write may accept only part of the buffer. EINTR is retried, and a write that
// returns zero is reported as EIO so the loop cannot spin forever.
void BobinaTxt::writeLine(const QByteArray &bytes)
{
    if (m_fd < 0)
        throw velto::Error(
            QStringLiteral("Erro de E/S: a impressora bobina %1 já foi fechada.")
                .arg(describedDestination()));
    const QByteArray line = bytes + LineEnd;
    qsizetype done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(m_fd, line.constData() + done, size_t(line.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(QStringLiteral("gravar na"), n < 0 ? errno : EIO);
        done += n;
    }
}

void BobinaTxt::close()
{
    // m_fd is cleared before closing, so fail and the destructor do not close the same descriptor
    // again.
    const int fd = m_fd;
    m_fd = -1;
    // EINTR from close is not reported as a failure.
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR)
        fail(QStringLiteral("fechar a"), errno);
}

void BobinaTxt::fail(const QString &action, int error)
{
    // Nothing further goes to a destination that refused a write.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    throw velto::Error(QStringLiteral("Erro de E/S ao %1 impressora bobina %2: %3.")
                             .arg(action, describedDestination(), describeErrno(error)));
}

// A port shows both forms, for example "COM1" as "COM1" (/dev/ttyS0); a file path is shown once,
// in quotes.
QString BobinaTxt::describedDestination() const
{
    if (m_path == m_destination)
        return QLatin1Char('"') + m_destination + QLatin1Char('"');
    return QStringLiteral("\"%1\" (%2)").arg(m_destination, m_path);
}

QString BobinaTxt::savedDestination()
{
    return printerSettings().value(BobinaValue).toString();
}

void BobinaTxt::saveDestination(const QString &destination)
{
    auto settings = printerSettings();
    settings.setValue(BobinaValue, destination);
}

// Only numbers 1 to 3 match, in any letter case. LPT and USB00 both map to the USB printer
// devices: "lpt2" and "USB002" both give index 1, so both become /dev/usb/lp1. A name such as
// "LPT4" does not match and is used as a file path.
QString BobinaTxt::devicePath(const QString &destination)
{
    // The Windows port names, as the receipt printers of this system appear: the USB printer
    // class driver gives /dev/usb/lpN, serial ports are /dev/ttySN.
    static const QRegularExpression port(QStringLiteral("^(LPT|COM|USB00)([1-3])$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = port.match(destination);
    if (!match.hasMatch())
        return destination;
    const int index = match.captured(2).toInt() - 1;
    if (match.captured(1).compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("/dev/ttyS%1").arg(index);
    return QStringLiteral("/dev/usb/lp%1").arg(index);
}
