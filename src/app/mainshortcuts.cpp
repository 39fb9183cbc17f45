#include "app/mainshortcuts.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace velto {

namespace {

// The window an action or shortcut belongs to: that of the nearest widget above it.
QWidget *ownerWindow(QObject *object)
{
    for (QObject *o = object; o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<QWidget *>(o)->window();
    return nullptr;
}

bool actionUsesKeys(const QAction *action, const QKeySequence &keys)
{
    return action->isEnabled() && action->shortcuts().contains(keys);
}

QKeySequence pressedKeys(const QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_unknown || key == 0 || key == Qt::Key_Control || key == Qt::Key_Shift
        || key == Qt::Key_Alt || key == Qt::Key_Meta || key == Qt::Key_AltGr)
        return {};
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}

} // namespace

bool windowUsesKeys(QWidget *window, const QKeySequence &keys)
{
    for (QAction *action : window->findChildren<QAction *>())
        if (ownerWindow(action) == window && actionUsesKeys(action, keys))
            return true;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *widget : widgets) {
        if (widget->window() != window)
            continue;
        for (QAction *action : widget->actions())
            if (actionUsesKeys(action, keys))
                return true;
    }
    for (QShortcut *shortcut : window->findChildren<QShortcut *>())
        if (ownerWindow(shortcut) == window && shortcut->isEnabled() && shortcut->keys().contains(keys))
            return true;
    return false;
}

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
        if (command && actionUsesKeys(command, keys)) {
            command->trigger();
            return true;
        }
    }
    return false;
}

} // namespace velto
