#pragma once

#include "localserverthread.h"

#include <QTcpSocket>

#include <atomic>

namespace velto::test {

// A server on 127.0.0.1 (a port of its own) that takes each connection and ends it at once,
// counting them: where a test points the program when nothing it sends may reach the real
// server.
class DroppingServer
{
public:
    DroppingServer()
        : m_thread([this](qintptr descriptor, QObject *owner) {
            ++m_connections;
            auto *socket = new QTcpSocket(owner);
            socket->setSocketDescriptor(descriptor);
            socket->abort();
        })
    {
    }

    quint16 port() const { return m_thread.port(); }
    int connections() const { return m_connections; }

private:
    std::atomic_int m_connections{0};
    LocalServerThread m_thread;
};

} // namespace velto::test
