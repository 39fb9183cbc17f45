#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace velto {

// Which window each command of the main window opens. A window's issue registers it once
// (windowcatalog.cpp); a command whose window is not registered stays disabled.
class WindowRegistry
{
public:
    // Creates the window; `owner` is the main window for modeless windows, nullptr otherwise.
    using Factory = std::function<QWidget *(QWidget *owner)>;
    // True when the picker's user chose a row.
    using Picked = std::function<bool()>;

    enum class Kind {
        Modeless,   // one instance at a time, owned by the main window, freed on close
        Modal,      // created without owner, shown modally, freed
        Picker      // shown modally; then, when a row was picked, one of its commands runs
    };

    struct Entry
    {
        Kind kind = Kind::Modal;
        Factory create;
        // Modeless: the open instance (nullptr when none) and where a new one is kept.
        std::function<QWidget *()> current;
        std::function<void(QWidget *)> keep;
        // Picker: the check after it closes, the command then run and the refusal text.
        Picked picked;
        QString command;
        QString notPicked;
    };

    // A modeless window kept in the window's own global, which resets itself when the
    // window is freed.
    template <class Window>
    void addModeless(const QString &action, QPointer<Window> &global)
    {
        Entry e;
        e.kind = Kind::Modeless;
        e.create = [](QWidget *owner) -> QWidget * { return new Window(owner); };
        e.current = [&global]() -> QWidget * { return global.data(); };
        e.keep = [&global](QWidget *w) { global = static_cast<Window *>(w); };
        m_entries.insert(action, std::move(e));
    }

    // A modeless window without a global of its own: the registry keeps the instance.
    void addModeless(const QString &action, Factory create);

    template <class Dialog>
    void addModal(const QString &action)
    {
        addModal(action, [](QWidget *) -> QWidget * { return new Dialog(nullptr); });
    }
    void addModal(const QString &action, Factory create);

    // `command` is the objectName of the picker's own action run after a pick; `notPicked`
    // the error raised when nothing was picked.
    void addPicker(const QString &action, Factory create, Picked picked, const QString &command,
                   const QString &notPicked);

    const Entry *find(const QString &action) const;
    bool contains(const QString &action) const { return m_entries.contains(action); }
    // The commands that have a window, sorted.
    QStringList commands() const;

private:
    QHash<QString, Entry> m_entries;
};

// Opens the window of one registered command, as its kind says. Throws what the window
// throws while it is created or shown modally; velto::Error for a picker without a pick.
// A modeless window comes back to normal size and to the front when already open.
void openWindow(const WindowRegistry::Entry &entry, QWidget *mainWindow);

// The windows of the program's commands.
WindowRegistry windowCatalog();

// The registers of `r` that other windows pick rows from become the windows their picks open
// (registerWindows() of the framework), so a register's one line in the catalog serves both.
void offerRegisterWindows(const WindowRegistry &r);

// The edition statement: an edition register made by `createEdicao` is shown as a picker;
// when the current row of dmA's cdsEdicao then has a code, the register's own statement
// command runs, otherwise "Não selecionou edição".
void addEditionStatement(WindowRegistry &r, WindowRegistry::Factory createEdicao);
bool edicaoEscolhida();

} // namespace velto
