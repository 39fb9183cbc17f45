#pragma once

#include <QString>

#include <atomic>
#include <functional>

namespace velto {

// Runs one piece of server work on a thread of its own and waits for it while the caller's
// events keep flowing, so the window stays responsive. The work's lines reach the caller's
// thread in order, each as it arrives. The work must touch no widget and not the program's
// connection. Cancelling only raises the flag the work watches.
class ServerWork
{
public:
    using Line = std::function<void(const QString &)>;
    using Work = std::function<void(const Line &line, const std::atomic_bool *cancel)>;

    // Returns when the work has ended; its failure is thrown again here. `started` is told
    // once the work runs (isRunning() is then true).
    void run(const Work &work, const Line &onLine, const std::function<void()> &started = {});
    void cancel() { m_cancel = true; }
    bool isRunning() const { return m_running; }

private:
    std::atomic_bool m_cancel{false};
    bool m_running = false;
};

} // namespace velto
