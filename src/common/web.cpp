#include "common/web.h"

#include "common/cp1252.h"
#include "common/curl_support.h"
#include "common/network_settings.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUrl>

namespace {

using namespace velto;

struct Answer
{
    bool ok = false;
    long status = 0;
    QByteArray body;
    QByteArray contentType;
};

size_t collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    return size * count;
}

struct FileSink
{
    QSaveFile *file;
    static size_t write(char *data, size_t size, size_t count, void *self)
    {
        auto *sink = static_cast<FileSink *>(self);
        return size_t(sink->file->write(data, qint64(size * count)));
    }
};

// One GET; the body goes to `write`/`target`.
Answer get(const QString &address, curl_write_callback write, void *target)
{
    Answer answer;
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return answer;
    curl::Easy handle = curl::newHandle();
    if (!handle)
        return answer;
    CURL *h = handle.get();
    const QByteArray urlText = url.toEncoded();
    curl_easy_setopt(h, CURLOPT_URL, urlText.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(h, CURLOPT_TIMEOUT, long(networkSettings().timeoutSeconds));
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Velto");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, write);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, target);
    if (curl_easy_perform(h) != CURLE_OK)
        return answer;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status);
    char *type = nullptr;
    curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type);
    answer.contentType = QByteArray(type).toLower();
    answer.ok = true;
    return answer;
}

// The answer's text in the character set it names, UTF-8 when it names none.
QString decodeText(const QByteArray &body, const QByteArray &contentType)
{
    const qsizetype at = contentType.indexOf("charset=");
    const QByteArray charset = at < 0 ? QByteArray()
        : contentType.mid(at + 8).split(';').first().trimmed().replace('"', "");
    if (charset == "iso-8859-1" || charset == "latin1")
        return QString::fromLatin1(body);
    if (charset == "windows-1252" || charset == "cp1252")
        return cp1252::decode(body);
    return QString::fromUtf8(body);
}

} // namespace

namespace velto {

QString indentJson(const QString &json, int indent)
{
    QString out;
    int depth = 0;
    auto newline = [&] { out += u'\n'; out += QString(depth * indent, u' '); };
    for (qsizetype i = 0; i < json.size(); ++i) {
        const QChar c = json[i];
        if (c == u'"') {
            const qsizetype start = i++;
            while (i < json.size() && json[i] != u'"')
                i += json[i] == u'\\' ? 2 : 1;
            out += json.mid(start, i - start + 1);
        } else if (c == u'{' || c == u'[') {
            // An empty object or array stays on its line.
            qsizetype next = i + 1;
            while (next < json.size() && json[next].isSpace())
                ++next;
            if (next < json.size() && (json[next] == u'}' || json[next] == u']')) {
                out += c;
                out += json[next];
                i = next;
                continue;
            }
            out += c;
            ++depth;
            newline();
        } else if (c == u'}' || c == u']') {
            --depth;
            newline();
            out += c;
        } else if (c == u',') {
            out += c;
            newline();
        } else if (c == u':') {
            out += QStringLiteral(": ");
        } else if (!c.isSpace()) {
            out += c;
        }
    }
    return out;
}

} // namespace velto

QString ConsultarJSON(const QString &URL)
{
    QByteArray body;
    const Answer answer = get(URL, &collect, &body);
    if (!answer.ok || answer.status != 200)
        return {};
    const QString text = decodeText(body, answer.contentType);
    QJsonParseError error;
    QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    return velto::indentJson(text.trimmed());
}

bool BaixarArquivo(const QString &URL, const QString &Arquivo)
{
    QSaveFile file(Arquivo);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    FileSink sink{&file};
    const Answer answer = get(URL, &FileSink::write, &sink);
    if (!answer.ok || answer.status < 200 || answer.status > 299) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
