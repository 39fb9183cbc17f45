#pragma once

#include <QString>

#include <exception>
#include <functional>

class QAction;

namespace velto {

// The one error box: every action handler runs behind guard(), because exceptions must not
// cross Qt's event loop. A failure's Portuguese text is shown under the program's caption;
// an Abort shows nothing.

// The text a failure shows; empty for an Abort.
QString exceptionText(std::exception_ptr failure);

// Shows the failure in the error box (nothing for an Abort).
void showException(std::exception_ptr failure);

// Runs `work`; a failure is shown and false returned.
bool guard(const std::function<void()> &work);

// Runs `handler` behind the guard each time `action` is triggered; then the enabling of
// every window's commands is brought up to date.
void onTriggered(QAction *action, std::function<void()> handler);

} // namespace velto
