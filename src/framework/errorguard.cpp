#include "framework/errorguard.h"

#include "common/abort.h"
#include "common/error.h"
#include "common/messages.h"
#include "framework/tfbase.h"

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
    // A command may change what the others may do without any input event after it (a
    // button's mnemonic clicks it on a timer): their state is worked out again after each.
    QObject::connect(action, &QAction::triggered, action, [handler = std::move(handler)] {
        guard(handler);
        TfBase::requestActionUpdate();
    });
}

} // namespace velto
