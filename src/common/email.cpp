/*
 * Builds a complete MIME message in memory and uploads it over SMTP with libcurl. EnviarEmail
 * first checks the TLS text, the attachment, the recipients and the server, all before any
 * connection is opened. composeMessage then writes the headers and either one text part or a
 * multipart body with the attachment. Header values pass through withoutLineBreaks and
 * encodeWords, the body through normalisedLines and quotedPrintable. A failure combines
 * failureText, libcurl's error text and the server's last refusal into one thrown Error.
 */
#include "common/email.h"

#include "common/curl_support.h"
#include "common/error.h"
#include "common/network_settings.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <cstring>

namespace velto {

// Any integer text is taken as it stands, so " 465 " gives 465; empty or non-numeric text such as
// "smtp" gives 587.
int smtpPort(const QString &porta)
{
    bool ok = false;
    const int port = porta.trimmed().toInt(&ok);
    return ok ? port : 587;
}

namespace {

// Header values lose CR and LF so that one cannot break onto a new header line.
QString withoutLineBreaks(const QString &text)
{
    QString clean = text;
    clean.remove(u'\r').remove(u'\n');
    return clean;
}

bool isAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() > 126)
            return false;
    }
    return true;
}

// RFC 2047 encoded words, each under the 75-character limit and never splitting a
// character, folded onto continuation lines.
QByteArray encodeWords(const QString &text)
{
    // Plain ASCII goes out unencoded. Chunks hold at most 45 UTF-8 bytes: their 60 Base64
    // characters plus the 12 of "=?UTF-8?B?" and "?=" make 72, under the 75 limit.
    if (isAscii(text))
        return text.toLatin1();
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        // Each further word starts a folded continuation line, a CRLF followed by a space.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is taken as one character, so its four UTF-8 bytes never straddle two
        // words.
        qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, len).toUtf8();
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
        i += len - 1;
    }
    flush();
    return out;
}

// The bare address of "Name <addr>" or "addr".
QString addressOf(const QString &entry)
{
    const qsizetype open = entry.lastIndexOf(u'<');
    const qsizetype close = entry.lastIndexOf(u'>');
    if (open >= 0 && close > open)
        return entry.mid(open + 1, close - open - 1).trimmed();
    return entry.trimmed();
}

QStringList recipientsOf(const QString &list)
{
    QStringList result;
    // Line breaks are removed before splitting on "," or ";". Empty entries, such as the one after
    // a trailing ";", are dropped.
    const QStringList entries = withoutLineBreaks(list).split(QRegularExpression(QStringLiteral("[,;]")));
    for (const QString &entry : entries) {
        const QString address = addressOf(entry);
        if (!address.isEmpty())
            result << address;
    }
    return result;
}

// put inserts a soft break "=" before any piece that would pass column 75, so an "=XX" escape is
// never split and each line stays within 76 characters.
QByteArray quotedPrintable(const QByteArray &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    int column = 0;
    auto put = [&](const QByteArray &piece) {
        if (column + piece.size() > 75) {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += int(piece.size());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A CRLF pair is a hard line break and resets the column; a lone CR is escaped as "=0D".
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\r\n";
            column = 0;
            ++i;
            continue;
        }
        // A space at the end of the text or before a CR becomes "=20", a tab becomes "=09", and
        // "=" itself becomes "=3D".
        const bool beforeBreak = i + 1 == text.size() || text[i + 1] == '\r';
        const bool plain = (c >= 33 && c <= 126 && c != '=') || (c == ' ' && !beforeBreak);
        if (plain)
            put(QByteArray(1, char(c)));
        else
            put(QByteArray(1, '=') + hex[c >> 4] + hex[c & 15]);
    }
    return out;
}

// CRLF is folded to LF before lone CRs are, so "a\r\nb\rc" becomes "a\nb\nc" and then
// "a\r\nb\r\nc"; replacing CR first would turn each CRLF into two breaks.
QByteArray normalisedLines(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    t.replace(u'\n', QStringLiteral("\r\n"));
    return t.toUtf8();
}

QByteArray textPart(const QString &message)
{
    // Latin-1 as the message has always been sent; UTF-8 when the text holds characters
    // Latin-1 cannot carry, so nothing is lost.
    QString normal = QString::fromUtf8(normalisedLines(message));
    // Any code unit above 0xFF switches the part to UTF-8: "café" stays Latin-1, while a "€"
    // forces UTF-8.
    bool latin1 = true;
    for (QChar c : normal)
        latin1 = latin1 && c.unicode() <= 0xFF;
    const QByteArray body = latin1 ? normal.toLatin1() : normal.toUtf8();
    return QByteArray("Content-Type: text/plain; charset=") + (latin1 ? "iso-8859-1" : "utf-8")
           + "\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" + quotedPrintable(body) + "\r\n";
}

QByteArray fileNameParameter(const QString &name)
{
    // A quoted name is used only for ASCII without a quote or backslash; otherwise the RFC 2231
    // form is used, so "relatório.pdf" becomes filename*=UTF-8''relat%C3%B3rio.pdf.
    if (isAscii(name) && !name.contains(u'"') && !name.contains(u'\\'))
        return "filename=\"" + name.toLatin1() + "\"";
    return "filename*=UTF-8''" + QUrl::toPercentEncoding(name);
}

QByteArray attachmentPart(const QString &path, const QByteArray &content)
{
    const QString name = withoutLineBreaks(QFileInfo(path).fileName());
    const QByteArray type = QMimeDatabase().mimeTypeForFile(path).name().toLatin1();
    QByteArray part = "Content-Type: " + (type.isEmpty() ? QByteArray("application/octet-stream") : type)
                      + "\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; "
                      + fileNameParameter(name) + "\r\n\r\n";
    const QByteArray encoded = content.toBase64();
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        part += encoded.mid(at, 76) + "\r\n";
    return part;
}

QByteArray randomToken()
{
    return QByteArray::number(QRandomGenerator::global()->generate64(), 36)
           + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

QByteArray composeMessage(const QString &senderName, const QString &sender,
                          const QStringList &recipients, const QString &subject,
                          const QString &message, const QString &attachmentPath,
                          const QByteArray &attachment)
{
    const QString name = withoutLineBreaks(senderName).trimmed();
    // An ASCII display name is quoted with backslashes and quotes escaped, so Ana "A" gives "Ana
    // \"A\"" <addr>. Other names become encoded words, and an empty name leaves only <addr>.
    QByteArray from = name.isEmpty() ? QByteArray()
                      : isAscii(name) ? "\"" + name.toLatin1().replace('\\', "\\\\").replace('"', "\\\"") + "\" "
                                      : encodeWords(name) + " ";
    from += "<" + sender.toUtf8() + ">";

    // The domain is the text after the last "@", or the whole address when it has none. It is
    // empty only for an empty sender or a trailing "@", in which case "velto" is used.
    const QByteArray domain = sender.section(u'@', -1).toUtf8();
    QByteArray out;
    out += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    out += "From: " + from + "\r\n";
    out += "Reply-To: <" + sender.toUtf8() + ">\r\n";
    out += "To: " + recipients.join(QStringLiteral(", ")).toUtf8() + "\r\n";
    out += "Subject: " + encodeWords(withoutLineBreaks(subject)) + "\r\n";
    out += "Message-ID: <" + randomToken() + "@" + (domain.isEmpty() ? QByteArray("velto") : domain) + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    // Without an attachment, textPart's own Content-Type and blank line follow the main headers
    // directly as a single-part message.
    if (attachmentPath.isEmpty())
        return out + textPart(message);

    // The quoted-printable and base64 bodies never contain "=_", so a boundary starting with it
    // cannot appear inside a part.
    const QByteArray boundary = "=_velto_" + randomToken();
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "This is a multi-part message in MIME format.\r\n";
    out += "--" + boundary + "\r\n" + textPart(message);
    out += "--" + boundary + "\r\n" + attachmentPart(attachmentPath, attachment);
    out += "--" + boundary + "--\r\n";
    return out;
}

// libcurl's read callback: each call copies up to size*count bytes from sent onward and advances
// sent. Once everything is copied it returns 0, which ends the upload.
struct Upload
{
    QByteArray data;
    qsizetype sent = 0;

    static size_t read(char *buffer, size_t size, size_t count, void *self)
    {
        auto *u = static_cast<Upload *>(self);
        const qsizetype n = qMin(qsizetype(size * count), u->data.size() - u->sent);
        memcpy(buffer, u->data.constData() + u->sent, size_t(n));
        u->sent += n;
        return size_t(n);
    }
};

QString failureText(CURLcode code)
{
    switch (code) {
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("O servidor de email recusou o usuário ou a senha.");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("O servidor de email não ofereceu conexão segura (STARTTLS); nada foi enviado.");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("O certificado do servidor de email não é confiável; nada foi enviado.");
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("Falha na conexão segura com o servidor de email.");
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Não foi possível conectar ao servidor de email.");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("O servidor de email não respondeu a tempo.");
    default:
        return QStringLiteral("Falha ao enviar o email.");
    }
}

} // namespace

} // namespace velto

void EnviarEmail(const QString &NomeRemetente, const QString &EmailRemetente,
                 const QString &Servidor, const QString &Usuario, const QString &Senha,
                 const QString &SSL, const QString &Destinatarios, const QString &Assunto,
                 const QString &Mensagem, const QString &Anexo, int Porta)
{
    using namespace velto;

    // Only whether SSL is blank matters below; a non-integer value fails here, before the
    // attachment is read or anything is sent.
    const QString tls = SSL.trimmed();
    if (!tls.isEmpty()) {
        bool isNumber = false;
        tls.toInt(&isNumber);
        if (!isNumber)
            throw Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(tls));
    }

    QByteArray attachment;
    if (!Anexo.isEmpty()) {
        // The attachment is read whole into memory, so a missing file fails before connecting.
        QFile file(Anexo);
        if (!file.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Não foi possível abrir o anexo \"%1\".").arg(Anexo));
        attachment = file.readAll();
    }

    const QString sender = withoutLineBreaks(EmailRemetente).trimmed();
    const QStringList recipients = recipientsOf(Destinatarios);
    if (recipients.isEmpty())
        throw Error(QStringLiteral("Nenhum destinatário informado."));

    QUrl url;
    url.setScheme(QStringLiteral("smtp"));
    url.setHost(withoutLineBreaks(Servidor).trimmed());
    url.setPort(Porta);
    if (!url.isValid() || url.host().isEmpty())
        throw Error(QStringLiteral("Servidor de email inválido: \"%1\".").arg(Servidor));

    curl::Easy handle = curl::newHandle();
    if (!handle)
        throw Error(QStringLiteral("Falha ao enviar o email."));
    CURL *h = handle.get();

    // The message is composed once so that its full size can be given as CURLOPT_INFILESIZE_LARGE.
    Upload upload{composeMessage(NomeRemetente, sender, recipients, Assunto, Mensagem, Anexo, attachment)};
    curl::List rcpt;
    for (const QString &to : recipients)
        curl::append(rcpt, "<" + to.toUtf8() + ">");

    const QByteArray urlText = url.toEncoded();
    const QByteArray mailFrom = "<" + sender.toUtf8() + ">";
    const QByteArray user = Usuario.toUtf8();
    const QByteArray password = Senha.toUtf8();
    // libcurl keeps pointers to rcpt, upload and errorBuffer rather than copies, so they must live
    // until curl_easy_perform returns.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(h, CURLOPT_URL, urlText.constData());
    // A password never travels in the clear: without TLS chosen, a send that logs in still
    // switches to TLS (STARTTLS) and fails before the login when the server does not offer it.
    const bool login = !user.isEmpty();
    // SSL blank with no user gives CURLUSESSL_NONE. Any SSL number, or any user, gives
    // CURLUSESSL_ALL, so a server without STARTTLS ends the transfer with CURLE_USE_SSL_FAILED.
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(tls.isEmpty() && !login ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    if (login) {
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &Upload::read);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
    // A transfer slower than 1 byte per second for the configured number of seconds aborts with
    // CURLE_OPERATION_TIMEDOUT.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(networkSettings().timeoutSeconds));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl::ServerReplies replies;
    replies.attach(h);

    const CURLcode code = curl_easy_perform(h);
    if (code == CURLE_OK)
        return;

    // The error buffer is used when libcurl filled it; otherwise the generic curl_easy_strerror
    // text is used.
    QString text = failureText(code) + u'\n'
                   + QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    // With SSL blank, STARTTLS was demanded only because of the login, so the message explains
    // that instead.
    if (code == CURLE_USE_SSL_FAILED && tls.isEmpty())
        text = QStringLiteral("O servidor de email não ofereceu conexão segura (STARTTLS): a senha não "
                              "é enviada sem criptografia, nada foi enviado.\nAtive a conexão segura "
                              "do servidor, ou envie sem login se o servidor permitir.");
    if (!replies.lastRefusal().isEmpty())
        text += u'\n' + replies.lastRefusal();
    throw Error(text);
}
