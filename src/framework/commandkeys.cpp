#include "framework/commandkeys.h"

#include "framework/grid/tmdbgrid.h"
#include "framework/tfbase.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>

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

// The grid whose cell editor holds `focus`, if any.
TMDBGrid *gridTypedIn(QWidget *focus)
{
    for (QWidget *w = focus->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto *grid = qobject_cast<TMDBGrid *>(w))
            return grid->viewport()->isAncestorOf(focus) ? grid : nullptr;
    return nullptr;
}

class CommandKeyRouter : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An edit claims the keys it uses for itself by accepting this event, before any
        // shortcut is looked up; the control with the focus hears it first.
        if (event->type() != QEvent::ShortcutOverride || watched != QApplication::focusWidget())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        const bool alt = key->modifiers() & Qt::AltModifier;
        if (!ctrl && !alt)
            return false;   // typing and moving in the edit
        auto *focus = static_cast<QWidget *>(watched);
        auto *window = qobject_cast<TfBase *>(focus->window());
        const QKeySequence keys = pressedKeys(key);
        if (!window || keys.isEmpty())
            return false;
        const bool command = ctrl && windowUsesKeys(window, keys);
        if (!command && ctrl)
            return false;   // the edit's own keys (copy, paste, select all...) and the main window's
        if (TMDBGrid *grid = gridTypedIn(focus)) {
            grid->commitEditor();
            if (!grid->hasFocus())
                grid->setFocus(Qt::OtherFocusReason);
            window->updateActions();
        }
        if (!command)
            return false;   // Alt: the accelerators are looked up next
        event->ignore();
        return true;
    }
};

} // namespace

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

void routeCommandKeys()
{
    static CommandKeyRouter *router = [] {
        auto *r = new CommandKeyRouter;
        r->setParent(qApp);
        qApp->installEventFilter(r);
        return r;
    }();
    Q_UNUSED(router);
}

} // namespace velto
