#include "admin/trabalhoservidor.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>

#include <exception>
#include <memory>

namespace velto {

void ServerWork::run(const Work &work, const Line &onLine, const std::function<void()> &started)
{
    m_cancel = false;
    m_running = true;
    const auto ended = qScopeGuard([this] { m_running = false; });

    // Lines are posted to this object, which lives on the caller's thread.
    QObject receiver;
    QEventLoop loop;
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work([&receiver, &onLine](const QString &text) {
                QMetaObject::invokeMethod(&receiver, [&onLine, text] { onLine(text); }, Qt::QueuedConnection);
            }, &m_cancel);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // Posted after every line the work wrote, so the loop ends once they are all shown.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    if (started)
        started();
    loop.exec();
    thread->wait();
    QCoreApplication::sendPostedEvents(&receiver);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace velto
