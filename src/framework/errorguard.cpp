#include "framework/errorguard.h"

#include "common/abort.h"
#include "common/error.h"
#include "common/messages.h"

#include <QAction>

namespace velto {

QString exceptionText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Abort &) {
        return {};
    } catch (const Error &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido.");
    }
}

void showException(std::exception_ptr failure)
{
    const QString text = exceptionText(failure);
    if (!text.isEmpty())
        messages().error(QStringLiteral("Velto"), text);
}

bool guard(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (...) {
        showException(std::current_exception());
        return false;
    }
}

void onTriggered(QAction *action, std::function<void()> handler)
{
    QObject::connect(action, &QAction::triggered, action,
                     [handler = std::move(handler)] { guard(handler); });
}

} // namespace velto
