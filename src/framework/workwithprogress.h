#pragma once

#include <QString>

#include <atomic>
#include <functional>

class QObject;
class QWidget;

// Network work off the window's thread: the work runs on a worker thread while a modal
// progress window with "Cancelar" and the wait cursor hold the windows, whose event loop keeps
// turning (they paint, their timers fire) while no input reaches them.
namespace velto {

struct ProgressWindow
{
    QString objectName;   // the window's name, as tests find it
    QString caption;
    QString text;         // the line shown until the work reports
    int total = 0;        // steps the work reports; 0 when it has no count (a busy bar)
};

// What the work sees of its window, from the worker thread.
class WorkProgress
{
public:
    // Raised by "Cancelar", Esc or the window's close button; hand it to the transfers so
    // they end at once.
    const std::atomic_bool &cancelFlag() const { return m_cancel; }
    bool cancelled() const { return m_cancel.load(); }

    // Shows how far the work is: `done` steps of the total, and a line of text.
    void report(int done, const QString &text);
    // Runs `step` on the window's thread, in the order posted, before the work's end is
    // returned to the caller. The work must not touch widgets or datasets itself.
    void post(std::function<void()> step);

private:
    friend bool runWithProgress(QWidget *, const ProgressWindow &, const std::function<void(WorkProgress &)> &);
    using Show = std::function<void(int, const QString &)>;
    WorkProgress(QObject &receiver, std::atomic_bool &cancel, Show show)
        : m_receiver(receiver), m_cancel(cancel), m_show(std::move(show))
    {
    }

    QObject &m_receiver;
    std::atomic_bool &m_cancel;
    Show m_show;   // runs on the window's thread
};

// Runs `work` on a worker thread behind the progress window (over `parent`, the active
// window when none) and returns once the work ended and its posted steps ran: true when it
// ran to its end, false when the user cancelled. A failure the work throws is thrown here,
// unless the user cancelled, in which case it is dropped with whatever the work found.
bool runWithProgress(QWidget *parent, const ProgressWindow &window, const std::function<void(WorkProgress &)> &work);

} // namespace velto
