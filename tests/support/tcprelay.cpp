#include "tcprelay.h"

#include "localserverthread.h"

#include <QMutex>
#include <QPointer>
#include <QTcpSocket>

#include <atomic>

namespace velto::test {

// Knows the relay thread's object, through which every open pair of sockets is reached.
class TcpRelay::Hub
{
public:
    QString host;
    quint16 port = 0;
    QMutex mutex;
    QPointer<QObject> owner;   // lives on the relay thread; the pairs are its children
    std::atomic_bool held{false};
    std::atomic_int accepted{0};
};

namespace {

// One relayed connection: the client's socket and the one to the server, each writing what
// the other reads; bytes from the client wait until the server's socket is connected.
class Pair : public QObject
{
public:
    Pair(qintptr descriptor, const QString &host, quint16 port, const std::atomic_bool &held, QObject *owner)
        : QObject(owner), m_held(held), m_client(new QTcpSocket(this)), m_server(new QTcpSocket(this))
    {
        setObjectName(QStringLiteral("relayPair"));
        m_client->setSocketDescriptor(descriptor);
        connect(m_client, &QTcpSocket::readyRead, this, [this] {
            if (m_server->state() == QAbstractSocket::ConnectedState)
                pass(m_client, m_server);
        });
        connect(m_server, &QTcpSocket::connected, this, [this] { pass(m_client, m_server); });
        connect(m_server, &QTcpSocket::readyRead, this, [this] { pass(m_server, m_client); });
        // A side that closes is closed on the other once what it sent has gone through.
        connect(m_client, &QTcpSocket::disconnected, this, [this] { closeAfter(m_server); });
        connect(m_server, &QTcpSocket::disconnected, this, [this] { closeAfter(m_client); });
        m_server->connectToHost(host, port);
    }

    // Both sides at once, without what is still on its way: a network failure.
    void cut()
    {
        if (m_cut)
            return;   // an abort below tells the other side's disconnection back here
        m_cut = true;
        m_client->abort();
        m_server->abort();
        deleteLater();
    }

private:
    // What one side sent goes to the other; held, it is dropped, as by a server that hangs.
    void pass(QTcpSocket *from, QTcpSocket *to)
    {
        const QByteArray bytes = from->readAll();
        if (!m_held)
            to->write(bytes);
    }

    void closeAfter(QTcpSocket *other)
    {
        if (other->state() == QAbstractSocket::UnconnectedState)
            deleteLater();
        else
            other->disconnectFromHost();
    }

    bool m_cut = false;
    const std::atomic_bool &m_held;
    QTcpSocket *m_client;
    QTcpSocket *m_server;
};

} // namespace

TcpRelay::TcpRelay(const QString &host, quint16 port) : m_hub(std::make_unique<Hub>())
{
    m_hub->host = host;
    m_hub->port = port;
    Hub *hub = m_hub.get();
    m_thread = std::make_unique<LocalServerThread>([hub](qintptr descriptor, QObject *owner) {
        {
            QMutexLocker lock(&hub->mutex);
            hub->owner = owner;
        }
        ++hub->accepted;
        new Pair(descriptor, hub->host, hub->port, hub->held, owner);
    });
}

TcpRelay::~TcpRelay() = default;

quint16 TcpRelay::port() const
{
    return m_thread->port();
}

int TcpRelay::connections() const
{
    return m_hub->accepted;
}

void TcpRelay::cut()
{
    QPointer<QObject> owner;
    {
        QMutexLocker lock(&m_hub->mutex);
        owner = m_hub->owner;
    }
    if (!owner)
        return;   // nothing was ever relayed
    QMetaObject::invokeMethod(owner, [owner] {
        for (QObject *child : owner->findChildren<QObject *>(QStringLiteral("relayPair"), Qt::FindDirectChildrenOnly))
            static_cast<Pair *>(child)->cut();
    }, Qt::BlockingQueuedConnection);
}

void TcpRelay::hold()
{
    m_hub->held = true;
}

} // namespace velto::test
