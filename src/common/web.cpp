/*
 * Performs HTTP and HTTPS GETs through libcurl and turns them into outcomes for JSON and file
 * requests. get prepares one easy handle and sends the body to a write callback. collect and
 * LimitedSink keep the body in memory; FileSink writes it into a QSaveFile. requestJson and
 * requestFile check the address, call get, and then map cancellation, libcurl errors and the HTTP
 * status to an Outcome in that order. When a cancel flag is given, get runs the transfer through
 * performInTurns so the flag is looked at often.
 */
#include "common/web.h"

#include "common/cp1252.h"
#include "common/curl_support.h"
#include "common/network_settings.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUrl>

#include <optional>

namespace {

using namespace velto;

// ok is true only when libcurl completed the transfer; only then are status and contentType
// filled. code stays CURLE_FAILED_INIT when the transfer never ran.
struct Answer
{
    bool ok = false;
    CURLcode code = CURLE_FAILED_INIT;
    long status = 0;
    QByteArray body;
    QByteArray contentType;
};

size_t collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    // Returning the full count lets libcurl go on; any other count stops the transfer with a write
    // error.
    return size * count;
}

struct FileSink
{
    QSaveFile *file;
    static size_t write(char *data, size_t size, size_t count, void *self)
    {
        auto *sink = static_cast<FileSink *>(self);
        // A short or failed write returns a count other than size * count, which makes libcurl
        // stop with a write error.
        return size_t(sink->file->write(data, qint64(size * count)));
    }
};

// Ends a transfer once the flag it watches is raised.
int stopWhenCancelled(void *cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A non-zero result aborts the transfer with CURLE_ABORTED_BY_CALLBACK. libcurl calls this
    // only when CURLOPT_NOPROGRESS is 0.
    return static_cast<const std::atomic_bool *>(cancel)->load() ? 1 : 0;
}

// Runs a cancellable transfer in short turns: left to itself libcurl looks at the flag
// only about once a second while a server keeps silent.
CURLcode performInTurns(CURL *h)
{
    // The handle is removed and the multi handle cleaned up on every return path.
    struct Multi
    {
        CURLM *handle = curl_multi_init();
        CURL *easy;
        explicit Multi(CURL *e) : easy(e) { curl_multi_add_handle(handle, easy); }
        ~Multi()
        {
            curl_multi_remove_handle(handle, easy);
            curl_multi_cleanup(handle);
        }
    } multi(h);
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi.handle, &running) != CURLM_OK)
            return CURLE_FAILED_INIT;
        // Each poll waits at most 50 ms before the next perform, which calls the progress callback
        // again.
        if (running && curl_multi_poll(multi.handle, nullptr, 0, 50, nullptr) != CURLM_OK)
            return CURLE_FAILED_INIT;
    }
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(multi.handle, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == h)
            return message->data.result;
    return CURLE_FAILED_INIT;
}

// One GET; the body goes to `write`/`target`.
Answer get(const QString &address, curl_write_callback write, void *target, const std::atomic_bool *cancel = nullptr)
{
    Answer answer;
    // A bad address or a scheme other than http or https leaves ok false and code
    // CURLE_FAILED_INIT.
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return answer;
    curl::Easy handle = curl::newHandle();
    if (!handle)
        return answer;
    CURL *h = handle.get();
    const QByteArray urlText = url.toEncoded();
    curl_easy_setopt(h, CURLOPT_URL, urlText.constData());
    // The protocol limit also covers redirects, so a redirect to any other scheme fails.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(h, CURLOPT_TIMEOUT, long(networkSettings().timeoutSeconds));
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Velto");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, write);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, target);
    if (cancel) {
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &stopWhenCancelled);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic_bool *>(cancel));
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }
    answer.code = cancel ? performInTurns(h) : curl_easy_perform(h);
    // On failure, status stays 0 and contentType stays empty.
    if (answer.code != CURLE_OK)
        return answer;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status);
    char *type = nullptr;
    curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &type);
    // Lowercased so that decodeText can compare charset names without regard to case.
    answer.contentType = QByteArray(type).toLower();
    answer.ok = true;
    return answer;
}

// The outcome of a transfer that ended without an answer; nothing when it completed.
template <class Outcome>
std::optional<Outcome> transferFailure(CURLcode code)
{
    // Serves both reply types; each Outcome enum has these names.
    switch (code) {
    case CURLE_OK:
        return std::nullopt;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return Outcome::NoConnection;
    case CURLE_OPERATION_TIMEDOUT:
        return Outcome::TimedOut;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
        return Outcome::Insecure;
    default:
        return Outcome::Failed;
    }
}

// Keeps an answer in memory up to a limit; beyond it the transfer is refused.
struct LimitedSink
{
    QByteArray body;
    qint64 maxBytes = 0;
    bool overflow = false;
    static size_t write(char *data, size_t size, size_t count, void *self)
    {
        auto *sink = static_cast<LimitedSink *>(self);
        // A chunk that would pass the limit is refused whole. With maxBytes 100, a body of 90 and
        // a chunk of 20 gives 110 > 100. Returning 0 aborts the transfer; overflow lets
        // requestFile report TooLarge instead of a failure.
        if (sink->body.size() + qint64(size * count) > sink->maxBytes) {
            sink->overflow = true;
            return 0;
        }
        sink->body.append(data, qsizetype(size * count));
        return size * count;
    }
};

// The answer's text in the character set it names, UTF-8 when it names none.
QString decodeText(const QByteArray &body, const QByteArray &contentType)
{
    const qsizetype at = contentType.indexOf("charset=");
    // With `charset="windows-1252"; x=y` the text after "charset=" is cut at ';', trimmed and
    // unquoted to "windows-1252". Any name not listed is read as UTF-8.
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

// Copies strings verbatim, so braces and commas inside them are not counted. Other whitespace is
// dropped and line breaks are added by depth. With indent 2, `{"a":[1,2]}` becomes `{`, `  "a":
// [`, `    1,`, `    2`, `  ]`, `}` on six lines.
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
            // Blanks between the brackets are dropped, so "{ }" becomes "{}".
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

JsonReply requestJson(const QString &url, const std::atomic_bool *cancel)
{
    using Outcome = JsonReply::Outcome;
    JsonReply reply;
    const QUrl parsed(url, QUrl::TolerantMode);
    // The address is checked here too, so BadAddress can be told apart from the generic failure
    // get gives.
    if (!parsed.isValid() || (parsed.scheme() != u"http" && parsed.scheme() != u"https")) {
        reply.outcome = Outcome::BadAddress;
        return reply;
    }
    QByteArray body;
    const Answer answer = get(url, &collect, &body, cancel);
    reply.status = answer.status;
    // Checked before the libcurl code: a cancelled transfer ends with a callback-abort error that
    // would otherwise map to Failed.
    if (cancel && *cancel) {
        reply.outcome = Outcome::Cancelled;
        return reply;
    }
    if (const auto failure = transferFailure<Outcome>(answer.code)) {
        reply.outcome = *failure;
        return reply;
    }
    // Decoded even for a status other than 200, so the error body stays available in text.
    reply.text = decodeText(body, answer.contentType);
    if (answer.status != 200) {
        reply.outcome = Outcome::HttpError;
        return reply;
    }
    QJsonParseError error;
    // fromJson takes UTF-8 bytes, so a Latin-1 or cp1252 answer is parsed after being decoded
    // above.
    reply.document = QJsonDocument::fromJson(reply.text.toUtf8(), &error);
    reply.outcome = error.error == QJsonParseError::NoError ? Outcome::Ok : Outcome::NotJson;
    return reply;
}

QString JsonReply::failureText() const
{
    switch (outcome) {
    case Outcome::Ok:
        return {};
    case Outcome::BadAddress:
        return QStringLiteral("O endereço do serviço não é um endereço web válido.");
    case Outcome::NoConnection:
        return QStringLiteral("Não foi possível conectar ao serviço.");
    case Outcome::TimedOut:
        return QStringLiteral("O serviço não respondeu a tempo.");
    case Outcome::Insecure:
        return QStringLiteral("Falha na conexão segura com o serviço (certificado não confiável).");
    case Outcome::HttpError:
        return QStringLiteral("O serviço respondeu com o código HTTP %1.").arg(status);
    case Outcome::NotJson:
        return QStringLiteral("A resposta do serviço não está no formato JSON.");
    case Outcome::Cancelled:
        return QStringLiteral("Consulta cancelada.");
    case Outcome::Failed:
        break;
    }
    return QStringLiteral("Falha na comunicação com o serviço.");
}

FileReply requestFile(const QString &url, const std::atomic_bool *cancel, qint64 maxBytes)
{
    using Outcome = FileReply::Outcome;
    FileReply reply;
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid() || (parsed.scheme() != u"http" && parsed.scheme() != u"https")) {
        reply.outcome = Outcome::BadAddress;
        return reply;
    }
    LimitedSink sink;
    sink.maxBytes = maxBytes;
    const Answer answer = get(url, &LimitedSink::write, &sink, cancel);
    reply.status = answer.status;
    if (cancel && *cancel) {
        reply.outcome = Outcome::Cancelled;
        return reply;
    }
    // Checked before the libcurl code, because a refused chunk ends the transfer with a write
    // error that would otherwise map to Failed.
    if (sink.overflow) {
        reply.outcome = Outcome::TooLarge;
        return reply;
    }
    if (const auto failure = transferFailure<Outcome>(answer.code)) {
        reply.outcome = *failure;
        return reply;
    }
    // Any 2xx status is accepted here; requestJson wants exactly 200.
    if (answer.status < 200 || answer.status > 299) {
        reply.outcome = Outcome::HttpError;
        return reply;
    }
    reply.outcome = Outcome::Ok;
    reply.body = sink.body;
    return reply;
}

QString FileReply::failureText() const
{
    switch (outcome) {
    case Outcome::Ok:
        return {};
    case Outcome::BadAddress:
        return QStringLiteral("endereço web inválido");
    case Outcome::NoConnection:
        return QStringLiteral("não foi possível conectar ao servidor");
    case Outcome::TimedOut:
        return QStringLiteral("o servidor não respondeu a tempo");
    case Outcome::Insecure:
        return QStringLiteral("falha na conexão segura (certificado não confiável)");
    case Outcome::HttpError:
        return QStringLiteral("o servidor respondeu com o código HTTP %1").arg(status);
    case Outcome::TooLarge:
        return QStringLiteral("arquivo grande demais");
    case Outcome::Cancelled:
        return QStringLiteral("cancelado");
    case Outcome::Failed:
        break;
    }
    return QStringLiteral("falha na transferência");
}

} // namespace velto

QString ConsultarJSON(const QString &URL)
{
    // Every outcome other than Ok collapses to an empty string, with no reason given.
    const velto::JsonReply reply = velto::requestJson(URL);
    if (reply.outcome != velto::JsonReply::Outcome::Ok)
        return {};
    return velto::indentJson(reply.text.trimmed());
}

bool BaixarArquivo(const QString &URL, const QString &Arquivo)
{
    // QSaveFile writes to a temporary file. cancelWriting discards it, and only commit replaces
    // Arquivo.
    QSaveFile file(Arquivo);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    FileSink sink{&file};
    // No cancel flag and no size limit apply here. The address check is the one inside get.
    const Answer answer = get(URL, &FileSink::write, &sink);
    // ok is false for a bad address and for every transfer failure, including a write error raised
    // by FileSink.
    if (!answer.ok || answer.status < 200 || answer.status > 299) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
