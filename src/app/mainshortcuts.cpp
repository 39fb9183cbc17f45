#include "app/mainshortcuts.h"

#include "framework/commandkeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace velto {

MainShortcuts::MainShortcuts(QWidget *mainWindow, QList<QAction *> commands, Help help)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_help(std::move(help))
{
    for (QAction *command : commands)
        m_commands.append(command);
    qApp->installEventFilter(this);
}

MainShortcuts::~MainShortcuts()
{
    qApp->removeEventFilter(this);
}

bool MainShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    // Key presses reach the window system's window first, then the focused widget; only
    // the widget delivery is looked at, so each key is judged once.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !m_mainWindow)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const QKeySequence keys = pressedKeys(key);
    if (keys.isEmpty())
        return false;
    QWidget *window = static_cast<QWidget *>(watched)->window();

    if (keys == QKeySequence(Qt::Key_F1)) {
        if (windowUsesKeys(window, keys) || !m_help)
            return false;
        m_help(window);
        return true;
    }

    // The main window's own keys are Qt's; a modal window or an open popup keeps its keys.
    if (window == m_mainWindow->window() || QApplication::activeModalWidget()
        || QApplication::activePopupWidget() || !m_mainWindow->isEnabled())
        return false;
    if (windowUsesKeys(window, keys))
        return false;
    for (const QPointer<QAction> &command : std::as_const(m_commands)) {
        if (command && command->isEnabled() && command->shortcuts().contains(keys)) {
            command->trigger();
            return true;
        }
    }
    return false;
}

} // namespace velto
