/*
 * Records, for each command name, how its window is created and shown; openWindow carries that
 * out. Modeless windows are reused while they live and are freed on close. Modal and picker
 * windows are created without an owner, run to completion and freed by ModalWindow on return. A
 * picker then checks its Picked predicate and triggers one of the window's own actions.
 */
#include "app/windowregistry.h"

#include "common/error.h"
#include "framework/tfbase.h"

#include <QAction>
#include <QDialog>
#include <QEventLoop>

#include <memory>

namespace velto {

void WindowRegistry::addModeless(const QString &action, Factory create)
{
    // The QPointer sits in a shared holder, so every copy of the Entry sees the same instance. It
    // turns null by itself once the window is deleted on close.
    auto instance = std::make_shared<QPointer<QWidget>>();
    Entry e;
    e.kind = Kind::Modeless;
    e.create = std::move(create);
    e.current = [instance]() -> QWidget * { return instance->data(); };
    e.keep = [instance](QWidget *w) { *instance = w; };
    m_entries.insert(action, std::move(e));
}

QStringList WindowRegistry::commands() const
{
    QStringList names = m_entries.keys();
    names.sort();
    return names;
}

void WindowRegistry::addModal(const QString &action, Factory create)
{
    Entry e;
    e.kind = Kind::Modal;
    e.create = std::move(create);
    m_entries.insert(action, std::move(e));
}

void WindowRegistry::addPicker(const QString &action, Factory create, Picked picked,
                               const QString &command, const QString &notPicked)
{
    Entry e;
    e.kind = Kind::Picker;
    e.create = std::move(create);
    e.picked = std::move(picked);
    e.command = command;
    e.notPicked = notPicked;
    m_entries.insert(action, std::move(e));
}

const WindowRegistry::Entry *WindowRegistry::find(const QString &action) const
{
    const auto found = m_entries.constFind(action);
    // The returned pointer addresses the hash's own element and is valid only until the registry
    // is changed or destroyed.
    return found == m_entries.cend() ? nullptr : &*found;
}

namespace {

// Frees a window created for a modal run, unless it already freed itself.
struct ModalWindow
{
    QPointer<QWidget> window;
    // If the window deleted itself, the QPointer is null and the delete does nothing.
    ~ModalWindow() { delete window.data(); }
};

void showModally(QWidget *window)
{
    // Delete-on-close is switched off so that the window survives closing; a picker looks its
    // action up afterwards, and ModalWindow frees it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    if (auto *base = qobject_cast<TfBase *>(window)) {
        base->ShowModal();
        return;
    }
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        dialog->exec();
        return;
    }
    // A plain window: modal to the whole application until it is hidden.
    QEventLoop loop;
    QPointer<QWidget> guard(window);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    // The guard stops the loop when the window is destroyed rather than hidden, so a deleted
    // window is never touched.
    while (guard && guard->isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

void openModeless(const WindowRegistry::Entry &entry, QWidget *mainWindow)
{
    QWidget *window = entry.current();
    if (!window) {
        window = entry.create(mainWindow);
        // Owned by the main window, yet a window of its own.
        if (!window->isWindow())
            window->setWindowFlag(Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        entry.keep(window);
    }
    // Only the minimized, maximized and full-screen bits are cleared, so a minimized window comes
    // back at normal size and other state bits are kept.
    window->setWindowState(window->windowState()
                           & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void openWindow(const WindowRegistry::Entry &entry, QWidget *mainWindow)
{
    switch (entry.kind) {
    case WindowRegistry::Kind::Modeless:
        openModeless(entry, mainWindow);
        return;
    case WindowRegistry::Kind::Modal: {
        ModalWindow modal{entry.create(nullptr)};
        showModally(modal.window);
        return;
    }
    case WindowRegistry::Kind::Picker: {
        ModalWindow modal{entry.create(nullptr)};
        showModally(modal.window);
        // This is checked after the window closes. A missing predicate counts as no pick, and the
        // throw unwinds through ModalWindow, which frees the window.
        if (!entry.picked || !entry.picked())
            throw Error(entry.notPicked);
        // The window may have deleted itself while it ran.
        if (!modal.window)
            return;
        // findChild searches all descendants by objectName; when no action has that name, nothing
        // runs and no error is raised.
        if (auto *command = modal.window->findChild<QAction *>(entry.command))
            command->trigger();
        return;
    }
    }
}

} // namespace velto
