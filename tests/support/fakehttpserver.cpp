/*
 * Each connection the server thread accepts becomes a Connection, owned by the object that thread
 * hands over. The Connection buffers bytes until the blank line that ends the request head, parses
 * the request line and headers, and records the request under the server's mutex. It then answers
 * exactly once with the Response stored for that exact target, after that response's delay,
 * optionally compressed or cut short, and closes the socket. The mutex is shared with the test
 * thread, which calls setResponse and requests while connections run.
 */
#include "fakehttpserver.h"

#include "localserverthread.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <zlib.h>

namespace velto::test {

namespace {

// windowBits picks the wrapper zlib writes: 15 gives a zlib stream, 15 + 16 a gzip one. The output
// is sized from deflateBound plus slack so that one Z_FINISH call takes the whole input, then
// trimmed to total_out.
QByteArray compress(const QByteArray &data, int windowBits)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 32, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Only the statuses listed get their usual phrase, so 302 gives "Found" and any other code, such
// as 418, gives the word "Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

class FakeHttpServer::Connection : public QObject
{
public:
    Connection(FakeHttpServer &server, qintptr descriptor, QObject *parent)
        : QObject(parent), m_server(server), m_socket(new QTcpSocket(this))
    {
        m_socket->setSocketDescriptor(descriptor);
        connect(m_socket, &QTcpSocket::readyRead, this, &Connection::read);
        connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    }

private:
    void read()
    {
        m_buffer += m_socket->readAll();
        // Only the head is parsed and any body is ignored; m_answered keeps later bytes, such as a
        // body or a second request, from being answered again.
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0 || m_answered)
            return;
        m_answered = true;

        // Lines are split on '\n' and trimmed to drop the '\r'. A header line "Accept-Encoding:
        // gzip" is stored as "accept-encoding" → "gzip", and a line with no colon, or a colon
        // first, is skipped.
        const QList<QByteArray> lines = m_buffer.left(end).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        Request request{requestLine.value(0), requestLine.value(1), {}};
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        {
            // The request is recorded before the delayed answer, so requests() already lists it
            // while a slow response is pending.
            QMutexLocker lock(&m_server.m_mutex);
            m_server.m_requests.append(request);
        }

        const Response response = m_server.responseFor(request.target);
        // By the time the delay ends, the client may have disconnected and the socket may be
        // deleted; the QPointer turns that into no answer, and the `this` context drops the timer
        // if the Connection itself is gone.
        QPointer<QTcpSocket> socket = m_socket;
        QTimer::singleShot(response.delayMs, this, [socket, response] {
            if (socket)
                answer(*socket, response);
        });
    }

    // Content-Length is the size of the whole encoded body even when cutAfter shortens what is
    // written. With a 100-byte body and cutAfter 40, the header says 100 but 40 bytes arrive
    // before the close.
    static void answer(QTcpSocket &socket, const Response &response)
    {
        QByteArray body = response.body;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                          + reasonPhrase(response.status) + "\r\n";
        if (response.encoding == Response::Encoding::Gzip) {
            body = FakeHttpServer::gzip(body);
            head += "Content-Encoding: gzip\r\n";
        } else if (response.encoding == Response::Encoding::Deflate) {
            body = FakeHttpServer::deflate(body);
            head += "Content-Encoding: deflate\r\n";
        }
        if (!response.location.isEmpty())
            head += "Location: " + response.location + "\r\n";
        head += "Content-Type: " + response.contentType + "\r\n";
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket.write(head + (response.cutAfter >= 0 ? body.left(response.cutAfter) : body));
        socket.disconnectFromHost();
    }

    FakeHttpServer &m_server;
    QTcpSocket *m_socket;
    QByteArray m_buffer;
    bool m_answered = false;
};

// This callback runs on each accepted connection, and the Connection is parented to `owner`, so it
// lives with that object.
FakeHttpServer::FakeHttpServer()
    : m_thread(std::make_unique<LocalServerThread>([this](qintptr descriptor, QObject *owner) {
          new Connection(*this, descriptor, owner);
      }))
{
}

FakeHttpServer::~FakeHttpServer() = default;

quint16 FakeHttpServer::port() const
{
    return m_thread->port();
}

void FakeHttpServer::setResponse(const QByteArray &target, const Response &response)
{
    QMutexLocker lock(&m_mutex);
    m_responses.insert(target, response);
}

// Lookup is by the exact target, query included, so a response set for "/a" does not answer
// "/a?x=1"; unmatched targets get a 404 with a small JSON body.
FakeHttpServer::Response FakeHttpServer::responseFor(const QByteArray &target) const
{
    QMutexLocker lock(&m_mutex);
    Response notFound;
    notFound.status = 404;
    notFound.body = "{\"erro\": \"not found\"}";
    return m_responses.value(target, notFound);
}

QString FakeHttpServer::url(const QString &target) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(target);
}

QList<FakeHttpServer::Request> FakeHttpServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QByteArray FakeHttpServer::gzip(const QByteArray &data)
{
    return compress(data, 15 + 16);
}

QByteArray FakeHttpServer::deflate(const QByteArray &data)
{
    return compress(data, 15);
}

} // namespace velto::test
