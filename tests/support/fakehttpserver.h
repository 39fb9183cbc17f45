#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <memory>

namespace velto::test {

class LocalServerThread;

// An HTTP/1.1 server on 127.0.0.1 (a port of its own) answering the paths it was given,
// 404 for any other, and recording every request. Runs on its own thread.
class FakeHttpServer
{
public:
    struct Response
    {
        enum class Encoding { Identity, Gzip, Deflate };
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        Encoding encoding = Encoding::Identity;
        int delayMs = 0;                 // answer this late (a slow server)
        QByteArray location;             // a Location header, for redirects
        qsizetype cutAfter = -1;         // closes after this many bytes of the body (a dropped connection)
    };

    struct Request
    {
        QByteArray method;
        QByteArray target;               // path and query as sent
        QHash<QByteArray, QByteArray> headers;   // names in lower case
    };

    FakeHttpServer();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer &) = delete;
    FakeHttpServer &operator=(const FakeHttpServer &) = delete;

    // The answer for a request target (path and query, exactly as sent).
    void setResponse(const QByteArray &target, const Response &response);

    quint16 port() const;
    QString url(const QString &target = QString()) const;   // "http://127.0.0.1:port" + target
    QList<Request> requests() const;

    // Gzip and zlib ("deflate") forms of a body, as servers send them.
    static QByteArray gzip(const QByteArray &data);
    static QByteArray deflate(const QByteArray &data);

private:
    class Connection;
    friend class Connection;

    Response responseFor(const QByteArray &target) const;

    mutable QMutex m_mutex;
    QHash<QByteArray, Response> m_responses;
    QList<Request> m_requests;
    std::unique_ptr<LocalServerThread> m_thread;
};

} // namespace velto::test
