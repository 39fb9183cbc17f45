#pragma once

#include <QString>

#include <memory>

namespace velto::test {

class LocalServerThread;

// A TCP relay on 127.0.0.1 (a port of its own) to another server, such as the database
// server: every connection made through it is passed on byte for byte until cut() ends all
// of them at once, as a network failure does. Connections made after a cut are relayed
// again. Runs on its own thread; cut() may be called from any thread and returns once the
// connections are closed.
class TcpRelay
{
public:
    TcpRelay(const QString &host, quint16 port);
    ~TcpRelay();
    TcpRelay(const TcpRelay &) = delete;
    TcpRelay &operator=(const TcpRelay &) = delete;

    quint16 port() const;
    void cut();

private:
    class Hub;
    std::unique_ptr<Hub> m_hub;
    std::unique_ptr<LocalServerThread> m_thread;
};

} // namespace velto::test
