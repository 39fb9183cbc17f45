/*
 * runWithProgress starts the work on a QThread, shows an application-modal ProgressDialog and runs
 * a local event loop until the thread's finished signal quits it. The worker reaches the window
 * only through WorkProgress, whose report and post queue lambdas onto a receiver object on the
 * caller's thread, so the dialog is touched only there. Cancelling only raises the shared atomic
 * flag. The work must notice the flag and return, and the window stays up until it does.
 */
#include "framework/workwithprogress.h"

#include "framework/cursorespera.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace velto {

namespace {

// Which step the work is on, how far it is, and "Cancelar". Esc and the close button cancel
// as the button does; the window stays until the work has stopped.
class ProgressDialog : public QDialog
{
public:
    ProgressDialog(QWidget *parent, const ProgressWindow &window, std::atomic_bool &cancel)
        : QDialog(parent), m_cancel(cancel)
    {
        setObjectName(window.objectName);
        setWindowTitle(window.caption);
        setWindowModality(Qt::ApplicationModal);
        auto *layout = new QVBoxLayout(this);
        m_label = new QLabel(window.text, this);
        m_label->setObjectName(QStringLiteral("lProgresso"));
        m_label->setMinimumWidth(320);
        layout->addWidget(m_label);
        m_bar = new QProgressBar(this);
        m_bar->setRange(0, window.total);   // 0 to 0: busy, no count
        m_bar->setValue(0);
        m_bar->setTextVisible(window.total > 0);
        layout->addWidget(m_bar);
        m_button = new QPushButton(QStringLiteral("Cancelar"), this);
        m_button->setObjectName(QStringLiteral("bCancelar"));
        m_button->setAutoDefault(false);   // a stray Enter (a scanner's) does not cancel
        layout->addWidget(m_button, 0, Qt::AlignHCenter);
        // The button, Esc and the close button all end in reject(). It is overridden here, so none
        // of them closes the dialog.
        connect(m_button, &QPushButton::clicked, this, &ProgressDialog::reject);
        m_button->setFocus();
    }

    void step(int done, const QString &text)
    {
        // The count is applied only when the window has a total; a 0-to-0 busy bar keeps no value.
        if (m_bar->maximum() > 0)
            m_bar->setValue(done);
        // After a cancel, the label keeps "Cancelando..." rather than showing late reports from
        // the work.
        if (!m_cancel)
            m_label->setText(text);
    }

    void reject() override
    {
        // QDialog::reject is not called, so the window stays open until the worker ends. The
        // button is disabled so that a second press adds nothing.
        m_cancel = true;
        m_button->setEnabled(false);
        m_label->setText(QStringLiteral("Cancelando..."));
    }

private:
    std::atomic_bool &m_cancel;
    QLabel *m_label;
    QProgressBar *m_bar;
    QPushButton *m_button;
};

} // namespace

void WorkProgress::report(int done, const QString &text)
{
    // m_show is copied into the lambda, so the queued call does not reach back into this object
    // from the other thread.
    const auto show = m_show;
    // Because the call is queued to m_receiver, it runs on the receiver's thread, in posting
    // order, as that thread's event loop turns.
    QMetaObject::invokeMethod(&m_receiver, [show, done, text] { show(done, text); }, Qt::QueuedConnection);
}

void WorkProgress::post(std::function<void()> step)
{
    QMetaObject::invokeMethod(&m_receiver, std::move(step), Qt::QueuedConnection);
}

bool runWithProgress(QWidget *parent, const ProgressWindow &window, const std::function<void(WorkProgress &)> &work)
{
    std::atomic_bool cancel{false};
    const QPointer<QWidget> active = QApplication::activeWindow();   // gets the keyboard back after
    // The dialog sits over parent, or over the window that was active when parent is null.
    ProgressDialog dialog(parent ? parent : active.data(), window, cancel);
    QObject receiver;   // lives on this thread: what the worker posts runs here
    WorkProgress progress(receiver, cancel, [&dialog](int done, const QString &text) { dialog.step(done, text); });

    std::exception_ptr failure;
    QEventLoop loop;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // The connection is queued, so a thread that finishes before loop.exec() starts still leaves
    // its quit waiting in the queue, and the loop ends at once.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);

    cursorEspera(true);
    // The guard restores the cursor on every exit, including the rethrow below.
    const auto restore = qScopeGuard([] { cursorEspera(false); });
    worker->start();
    dialog.show();
    dialog.activateWindow();
    loop.exec();
    // finished may arrive before the thread has fully stopped. wait() makes sure it has stopped
    // before the captured locals (failure, progress, cancel) go out of scope.
    worker->wait();
    // This delivers the report and post calls still queued to the receiver, so every posted step
    // has run before the function returns.
    QCoreApplication::sendPostedEvents(&receiver);
    dialog.hide();
    if (active)
        active->activateWindow();

    if (cancel)
        return false;
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

} // namespace velto
