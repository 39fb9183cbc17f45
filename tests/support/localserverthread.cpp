/*
 * Serves a local listening socket from a thread of its own. The constructor starts the thread and
 * blocks on a semaphore until run() has bound the port, so port() holds it once construction
 * returns.
 */
#include "localserverthread.h"

#include <QTcpServer>

namespace velto::test {

namespace {

class Listener : public QTcpServer
{
public:
    Listener(const LocalServerThread::Accept &accept, QObject *owner) : m_accept(accept), m_owner(owner) {}

protected:
    void incomingConnection(qintptr descriptor) override { m_accept(descriptor, m_owner); }

private:
    const LocalServerThread::Accept &m_accept;
    QObject *m_owner;
};

} // namespace

LocalServerThread::LocalServerThread(Accept accept) : m_accept(std::move(accept))
{
    start();
    m_listening.acquire();
}

LocalServerThread::~LocalServerThread()
{
    // Ending the event loop lets run() return and destroy the listener and its connections before
    // wait() returns.
    quit();
    wait();
}

void LocalServerThread::run()
{
    QObject owner;   // the connections die with the thread
    Listener listener(m_accept, &owner);
    listener.listen(QHostAddress::LocalHost, 0);
    m_port = listener.serverPort();
    m_listening.release();
    exec();
}

} // namespace velto::test
