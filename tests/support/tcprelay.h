#pragma once

#include <QString>

#include <memory>

namespace velto::test {

class LocalServerThread;

// A TCP relay on 127.0.0.1 (a port of its own) to another server, such as the database
// server: every connection made through it is passed on byte for byte until cut() ends all
// of them at once, as a network failure does. Connections made after a cut are relayed
// again. hold() makes it a server that stopped answering: the connections stay open and
// nothing more passes either way, on them or on new ones. Runs on its own thread; cut() and hold() may be called from
// any thread and return once they took effect.
class TcpRelay
{
public:
    TcpRelay(const QString &host, quint16 port);
    ~TcpRelay();
    TcpRelay(const TcpRelay &) = delete;
    TcpRelay &operator=(const TcpRelay &) = delete;

    quint16 port() const;
    // The connections made through the relay so far (each attachment is one).
    int connections() const;
    void cut();
    void hold();

private:
    class Hub;
    std::unique_ptr<Hub> m_hub;
    std::unique_ptr<LocalServerThread> m_thread;
};

} // namespace velto::test
