#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

#include <atomic>

// HTTP(S) GETs over libcurl: redirects followed, gzip and deflate answers decoded, the
// certificate verified, the time-outs of the network settings.

// The JSON answer of `URL` re-indented by 4 blanks (members keep their order), or empty
// when the status is not 200, the answer is not JSON or anything fails.
QString ConsultarJSON(const QString &URL);

// Saves the answer of `URL` (status 2xx) into `Arquivo`, replacing it only when the whole
// answer arrived; false on any failure, with `Arquivo` left as it was.
bool BaixarArquivo(const QString &URL, const QString &Arquivo);

namespace velto {

// What a request for JSON came to.
struct JsonReply
{
    enum class Outcome { Ok, BadAddress, NoConnection, TimedOut, Insecure, HttpError, NotJson, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    long status = 0;           // the HTTP status, when an answer came
    QString text;              // the answer as it came, decoded
    QJsonDocument document;    // the parsed answer (Ok only)

    // Why it failed, in Portuguese, for a message; empty when Ok.
    QString failureText() const;
};

// GET of `url` whose answer should be JSON with status 200. Blocks its thread until the
// answer is complete, the network settings' time-out passes or `cancel` is raised (checked
// while the transfer runs); a window runs it on a worker thread.
JsonReply requestJson(const QString &url, const std::atomic_bool *cancel = nullptr);

// What a request for a file came to.
struct FileReply
{
    enum class Outcome { Ok, BadAddress, NoConnection, TimedOut, Insecure, HttpError, TooLarge, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    long status = 0;           // the HTTP status, when an answer came
    QByteArray body;           // the whole answer (Ok only)

    // Why it failed, in Portuguese, for a message; empty when Ok.
    QString failureText() const;
};

// GET of `url` whose whole answer, with a 2xx status and at most `maxBytes`, is wanted in
// memory. Blocks its thread until the answer is complete, the network settings' time-out
// passes or `cancel` is raised (checked while the transfer runs); meant for a worker thread.
FileReply requestFile(const QString &url, const std::atomic_bool *cancel = nullptr,
                      qint64 maxBytes = 32 * 1024 * 1024);

// Valid JSON text laid out with one member or element per line and an indentation of
// `indent` blanks; strings and numbers are kept exactly as written.
QString indentJson(const QString &json, int indent = 4);
} // namespace velto
