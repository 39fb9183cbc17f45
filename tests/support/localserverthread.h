#pragma once

#include <QSemaphore>
#include <QThread>

#include <functional>

namespace velto::test {

// A listening socket on 127.0.0.1 (a free port) served by its own thread and event loop,
// so the code under test may block while it talks to the server. Each accepted socket
// descriptor is handed to `accept` on that thread, with an object to parent its handler.
class LocalServerThread : public QThread
{
public:
    using Accept = std::function<void(qintptr descriptor, QObject *owner)>;

    explicit LocalServerThread(Accept accept);
    ~LocalServerThread() override;

    quint16 port() const { return m_port; }

protected:
    void run() override;

private:
    Accept m_accept;
    QSemaphore m_listening;
    quint16 m_port = 0;
};

} // namespace velto::test
