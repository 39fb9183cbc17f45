// The main window opening windows and answering keys from every window.
#include "app/principal.h"
#include "scriptedmessages.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using velto::WindowRegistry;
using velto::test::ScriptedMessages;

namespace {

// An edit that takes Ctrl+E for itself, as editors do with their own keys.
class EditTeste : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    int ctrlE = 0;

protected:
    bool event(QEvent *e) override
    {
        // The cast result is only read after the type test in the next statement, and && stops
        // early, so non-key events never have key() or modifiers() called on them.
        const auto *key = static_cast<QKeyEvent *>(e);
        const bool isCtrlE = (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress)
                             && key->key() == Qt::Key_E && key->modifiers() == Qt::ControlModifier;
        // Accepting ShortcutOverride claims Ctrl+E before shortcuts are tried, and returning true
        // on the KeyPress keeps QLineEdit from typing it, so only the counter records that the key
        // arrived.
        if (isCtrlE) {
            if (e->type() == QEvent::KeyPress)
                ++ctrlE;
            e->accept();
            return true;
        }
        // Every other event, including Ctrl+E with extra modifiers such as Shift, gets normal
        // QLineEdit handling.
        return QLineEdit::event(e);
    }
};

// A window as the registers are: an edit to type into and, when asked, a command of its own.
class JanelaTeste : public QWidget
{
public:
    // owner becomes the Qt parent, so the window dies with it; with an empty ownKey no action is
    // made and own stays null.
    explicit JanelaTeste(QWidget *owner, QKeySequence ownKey = {}) : QWidget(owner)
    {
        setObjectName(QStringLiteral("fTeste"));
        auto *layout = new QVBoxLayout(this);
        edit = new EditTeste(this);
        layout->addWidget(edit);
        if (!ownKey.isEmpty()) {
            own = new QAction(QStringLiteral("Própria"), this);
            own->setShortcut(ownKey);
            // The action must be added to the widget for its shortcut to be live; under the
            // default window context it fires only while this window is active.
            addAction(own);
            connect(own, &QAction::triggered, this, [this] { ++ownRuns; });
        }
        // alive counts live instances across the whole run; cleanup requires it back at 0, so no
        // test may leave a window undeleted.
        ++alive;
    }
    ~JanelaTeste() override { --alive; }

    bool refuseClose = false;   // as a register with changes the user keeps
    int closings = 0;

protected:
    // closings counts every close attempt, kept or refused; ignoring the event keeps the window
    // open and makes close() on it return false.
    void closeEvent(QCloseEvent *event) override
    {
        ++closings;
        if (refuseClose)
            event->ignore();
    }

public:

    EditTeste *edit = nullptr;
    QAction *own = nullptr;
    int ownRuns = 0;
    static int alive;
};
int JanelaTeste::alive = 0;

class DialogoTeste : public QDialog
{
public:
    // created is never reset, so its value depends on earlier tests; the modal test runs before
    // the two picker tests, which also construct dialogs.
    explicit DialogoTeste(QWidget *parent) : QDialog(parent) { ++created; }
    static int created;
};
int DialogoTeste::created = 0;

// Returns whether the window became active within QTest's default timeout, so callers wrap it in
// QVERIFY before sending keys that depend on the active window.
bool activate(QWidget *w)
{
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

} // namespace

// Slots run in declaration order, each building its own WindowRegistry and TfPrincipal; m_cliente
// and m_fornecedor are the QPointer slots handed to the registry, shared across tests and checked
// in cleanup.
class TestPrincipalWindows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void commandWithoutWindowIsDisabled();
    void modelessWindowIsSingleAndNewAfterClose();
    void minimisedWindowComesBackNormal();
    void modalDialogIsCreatedShownAndFreed();
    void pickerWithoutPickRefusesAndRunsNothing();
    void pickerRunsItsOwnCommand();

    void mainKeyWorksFromAnotherWindow_data();
    void mainKeyWorksFromAnotherWindow();
    void windowsOwnKeyWins_data();
    void windowsOwnKeyWins();
    void noMainKeyWhileModalWindowIsOpen();
    void deniedMainCommandLeavesTheKeyAlone();
    void altF4LeavesOnlyWhileTheMainWindowIsActive();
    void closingClosesTheOpenWindowsFirst();

private:
    QTemporaryDir m_dir;
    // A QPointer turns null when its window is deleted, so tests read "window exists" as the
    // pointer being non-null.
    QPointer<JanelaTeste> m_cliente;
    QPointer<JanelaTeste> m_fornecedor;
};

void TestPrincipalWindows::initTestCase()
{
    // Settings the main window writes in native format at user scope are placed under the
    // temporary directory, which is removed when the test object is destroyed.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("config"));
}

void TestPrincipalWindows::cleanup()
{
    // Deleting a null pointer does nothing, so windows already freed with their TfPrincipal are
    // skipped and only survivors are deleted here.
    delete m_cliente.data();
    delete m_fornecedor.data();
    // Also catches JanelaTeste instances held only by a test's local QPointer.
    QCOMPARE(JanelaTeste::alive, 0);
}

void TestPrincipalWindows::commandWithoutWindowIsDisabled()
{
    // Only aCliente is registered, so the checks below expect window commands without a
    // registration to be disabled while menus and general commands stay enabled.
    WindowRegistry windows;
    windows.addModeless(QStringLiteral("aCliente"), m_cliente);
    TfPrincipal principal(windows);
    principal.show();
    QVERIFY(principal.action("aCliente")->isEnabled());
    // Commands of windows not registered yet, and the other kinds of command, as shown.
    for (const char *name : {"aNota", "aConfigurarSistema", "aRelatorioExtratoEdicao", "aPermissao"})
        QVERIFY2(!principal.action(name)->isEnabled(), name);
    for (const char *name : {"aFonte", "aSobre", "aSair", "aArquivo", "aCadastro"})
        QVERIFY2(principal.action(name)->isEnabled(), name);
}

void TestPrincipalWindows::modelessWindowIsSingleAndNewAfterClose()
{
    WindowRegistry windows;
    windows.addModeless(QStringLiteral("aCliente"), m_cliente);
    TfPrincipal principal(windows);
    principal.show();

    // The trigger is expected to build the window into m_cliente, parented to the main window yet
    // a top-level window, and shown.
    principal.action("aCliente")->trigger();
    QVERIFY(m_cliente);
    JanelaTeste *first = m_cliente;
    QCOMPARE(first->parentWidget(), &principal);   // owned by the main window
    QVERIFY(first->isWindow());
    QVERIFY(first->isVisible());

    // A second trigger must reuse the open window: same pointer, still one alive.
    principal.action("aCliente")->trigger();
    QCOMPARE(m_cliente.data(), first);
    QCOMPARE(JanelaTeste::alive, 1);

    // Closing frees it and resets the global; the next use makes a new one.
    first->close();
    // QTRY_VERIFY runs the event loop while polling, since the window need not be gone the moment
    // close() returns.
    QTRY_VERIFY(!m_cliente);
    QCOMPARE(JanelaTeste::alive, 0);
    principal.action("aCliente")->trigger();
    QVERIFY(m_cliente);
    QCOMPARE(JanelaTeste::alive, 1);
}

void TestPrincipalWindows::minimisedWindowComesBackNormal()
{
    WindowRegistry windows;
    windows.addModeless(QStringLiteral("aCliente"), m_cliente);
    TfPrincipal principal(windows);
    principal.show();
    principal.action("aCliente")->trigger();
    m_cliente->showMinimized();
    QVERIFY(m_cliente->isMinimized());
    // Re-triggering a minimised window is expected to restore it to normal size, not maximised,
    // and visible.
    principal.action("aCliente")->trigger();
    QVERIFY(!m_cliente->isMinimized());
    QVERIFY(!m_cliente->isMaximized());
    QVERIFY(m_cliente->isVisible());
}

void TestPrincipalWindows::modalDialogIsCreatedShownAndFreed()
{
    WindowRegistry windows;
    QPointer<DialogoTeste> shown;
    // A non-null sentinel, never dereferenced, so the later nullptr check proves the factory ran
    // with a null owner rather than never touching the variable.
    QWidget *owner = reinterpret_cast<QWidget *>(1);
    windows.addModal(QStringLiteral("aConfigurarSistema"), [&](QWidget *o) -> QWidget * {
        owner = o;
        shown = new DialogoTeste(o);
        // The timer fires once the dialog's event loop runs; accepting it ends that loop, without
        // which trigger() would not return. The dialog is the context object, so the call is
        // dropped if it is deleted first.
        QTimer::singleShot(0, shown, [&] {
            QVERIFY(shown->isModal() || QApplication::activeModalWidget() == shown);
            shown->accept();
        });
        return shown;
    });
    TfPrincipal principal(windows);
    principal.show();
    principal.action("aConfigurarSistema")->trigger();
    QCOMPARE(owner, nullptr);      // created without owner
    QCOMPARE(DialogoTeste::created, 1);
    // Checked right after trigger() with no event processing, so the dialog must have been deleted
    // before trigger() returned.
    QVERIFY(!shown);               // and freed when it closed
}

void TestPrincipalWindows::pickerWithoutPickRefusesAndRunsNothing()
{
    ScriptedMessages box;
    int reports = 0;
    WindowRegistry windows;
    windows.addPicker(
        QStringLiteral("aRelatorioExtratoEdicao"),
        [&](QWidget *) -> QWidget * {
            // The picker has no parent and holds a QAction with the same object name as the main
            // command; the timer rejects it once its loop runs.
            auto *picker = new DialogoTeste(nullptr);
            auto *report = new QAction(picker);
            report->setObjectName(QStringLiteral("aRelatorioExtratoEdicao"));
            // The predicate below returns false, so this action is expected never to run.
            QObject::connect(report, &QAction::triggered, [&] { ++reports; });
            QTimer::singleShot(0, picker, &QDialog::reject);
            return picker;
        },
        [] { return false; }, QStringLiteral("aRelatorioExtratoEdicao"),
        QStringLiteral("Não selecionou edição"));
    TfPrincipal principal(windows);
    principal.show();
    principal.action("aRelatorioExtratoEdicao")->trigger();
    QCOMPARE(reports, 0);
    // box.shown holds the messages raised while box exists; exactly one error with the given text
    // is expected.
    QCOMPARE(box.shown.size(), 1);
    QCOMPARE(box.shown[0].text, QStringLiteral("Não selecionou edição"));
    QCOMPARE(box.shown[0].icon, velto::Messages::Icon::Error);
}

void TestPrincipalWindows::pickerRunsItsOwnCommand()
{
    ScriptedMessages box;
    QPointer<DialogoTeste> picker;
    bool ranWhileAlive = false;
    WindowRegistry windows;
    windows.addPicker(
        QStringLiteral("aRelatorioExtratoEdicao"),
        [&](QWidget *) -> QWidget * {
            picker = new DialogoTeste(nullptr);
            auto *report = new QAction(picker);
            report->setObjectName(QStringLiteral("aRelatorioExtratoEdicao"));
            // Records whether the picker still existed when its action fired, so the main window
            // must run the action before freeing the picker.
            QObject::connect(report, &QAction::triggered, [&] { ranWhileAlive = bool(picker); });
            QTimer::singleShot(0, picker, &QDialog::accept);
            return picker;
        },
        [] { return true; }, QStringLiteral("aRelatorioExtratoEdicao"), QStringLiteral("Não selecionou edição"));
    TfPrincipal principal(windows);
    principal.show();
    principal.action("aRelatorioExtratoEdicao")->trigger();
    QVERIFY(ranWhileAlive);
    QVERIFY(!picker);   // freed after its command ran
    // A true predicate means no error message is expected.
    QVERIFY(box.shown.isEmpty());
}

void TestPrincipalWindows::mainKeyWorksFromAnotherWindow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("opened");
    // Each row names the command whose window the key should open; the edit's text "abc" later
    // shows no character was typed.
    QTest::newRow("F5 supplier") << int(Qt::Key_F5) << int(Qt::NoModifier) << "aFornecedor";
    // The main window's key wins over a key the focused control would use.
    QTest::newRow("Ctrl+E publisher") << int(Qt::Key_E) << int(Qt::ControlModifier) << "aEditora";
}

void TestPrincipalWindows::mainKeyWorksFromAnotherWindow()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, opened);
    QPointer<JanelaTeste> other;
    WindowRegistry windows;
    windows.addModeless(QStringLiteral("aCliente"), m_cliente);
    windows.addModeless(opened, other);
    TfPrincipal principal(windows);
    principal.show();
    principal.action("aCliente")->trigger();
    QVERIFY(activate(m_cliente));
    m_cliente->edit->setFocus();
    m_cliente->edit->setText(QStringLiteral("abc"));

    // Sent straight to the edit in m_cliente, so the main window's command must be reached from
    // another active window.
    QTest::keyClick(m_cliente->edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(other);
    QVERIFY(other->isVisible());
    QCOMPARE(m_cliente->edit->text(), QStringLiteral("abc"));   // the key went no further
    // Zero means the edit never got the Ctrl+E press, even though it claims that key on
    // ShortcutOverride.
    QCOMPARE(m_cliente->edit->ctrlE, 0);
    // other is a local QPointer that cleanup does not see, so it is freed here.
    delete other.data();
}

void TestPrincipalWindows::windowsOwnKeyWins_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("mainCommand");
    // The invoice items' own F5 supplier lookup.
    QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier) << "aFornecedor";
    // A key the focused edit claims for itself before any shortcut.
    QTest::newRow("Ctrl+E in an edit") << int(Qt::Key_E) << int(Qt::ControlModifier) << "aEditora";
}

void TestPrincipalWindows::windowsOwnKeyWins()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, mainCommand);
    // The same keys serve as the window's own shortcut and as the click, matched with the main
    // command that normally owns them.
    const QKeyCombination keys{Qt::KeyboardModifiers(modifiers), Qt::Key(key)};
    QPointer<JanelaTeste> item;
    WindowRegistry windows;
    // A factory instead of a QPointer slot, so the window can be built with its own shortcut; the
    // assignment's result is both stored in item and returned.
    windows.addModeless(QStringLiteral("aCliente"), [&item, keys](QWidget *o) -> QWidget * {
        return item = new JanelaTeste(o, QKeySequence(keys));
    });
    windows.addModeless(mainCommand, m_fornecedor);
    TfPrincipal principal(windows);
    principal.show();
    principal.action("aCliente")->trigger();
    QVERIFY(item);
    QVERIFY(activate(item));
    item->edit->setFocus();

    QTest::keyClick(item->edit, keys.key(), keys.keyboardModifiers());
    QVERIFY(!m_fornecedor);
    // In the F5 row the window's action runs; in the Ctrl+E row the edit takes the key first;
    // either way exactly one of them counts it.
    QCOMPARE(item->ownRuns + item->edit->ctrlE, 1);   // the command, or the edit it was left to

    // Its own command disabled, the key is free again for the main window's.
    item->own->setEnabled(false);
    // With own disabled, the same click is expected to reach the main command, even in the Ctrl+E
    // row where the edit still claims the key.
    QTest::keyClick(item->edit, keys.key(), keys.keyboardModifiers());
    QVERIFY(m_fornecedor);
    delete item.data();
}

void TestPrincipalWindows::noMainKeyWhileModalWindowIsOpen()
{
    WindowRegistry windows;
    windows.addModeless(QStringLiteral("aCliente"), m_cliente);
    windows.addModeless(QStringLiteral("aFornecedor"), m_fornecedor);
    TfPrincipal principal(windows);
    principal.show();
    principal.action("aCliente")->trigger();

    // A register open modally as a lookup: the main window's keys do nothing, in it or elsewhere.
    JanelaTeste lookup(nullptr);
    lookup.setWindowModality(Qt::ApplicationModal);
    lookup.show();
    QTRY_COMPARE(QApplication::activeModalWidget(), &lookup);
    QTest::keyClick(lookup.edit, Qt::Key_F5);
    // F5 in the modal window and in the blocked m_cliente edit are both expected to open nothing.
    QTest::keyClick(m_cliente->edit, Qt::Key_F5);
    QVERIFY(!m_fornecedor);

    // Hiding ends the modality; QTRY waits until Qt reports no modal widget before the same key is
    // tried again.
    lookup.hide();
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(activate(m_cliente));
    QTest::keyClick(m_cliente->edit, Qt::Key_F5);
    QVERIFY(m_fornecedor);
}

void TestPrincipalWindows::deniedMainCommandLeavesTheKeyAlone()
{
    WindowRegistry windows;
    windows.addModeless(QStringLiteral("aCliente"), m_cliente);
    windows.addModeless(QStringLiteral("aFornecedor"), m_fornecedor);
    TfPrincipal principal(windows);
    principal.show();
    principal.action("aCliente")->trigger();
    principal.action("aFornecedor")->setEnabled(false);
    QVERIFY(activate(m_cliente));
    // With aFornecedor disabled, F5 is expected to open nothing.
    QTest::keyClick(m_cliente->edit, Qt::Key_F5);
    QVERIFY(!m_fornecedor);
}

void TestPrincipalWindows::altF4LeavesOnlyWhileTheMainWindowIsActive()
{
    WindowRegistry windows;
    windows.addModeless(QStringLiteral("aCliente"), m_cliente);
    TfPrincipal principal(windows);
    QVERIFY(activate(&principal));
    // Alt+F4 is expected on aSair only while the main window is active, and cleared once another
    // window becomes active.
    QCOMPARE(principal.action("aSair")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
    principal.action("aCliente")->trigger();
    QVERIFY(activate(m_cliente));
    // Alt+F4 is then the other window's, closing that window and not the program.
    QVERIFY(principal.action("aSair")->shortcut().isEmpty());
    QTest::keyClick(m_cliente->edit, Qt::Key_F4, Qt::AltModifier);
    // The main window must still be visible after Alt+F4 in the other window.
    QVERIFY(principal.isVisible());
}

void TestPrincipalWindows::closingClosesTheOpenWindowsFirst()
{
    WindowRegistry windows;
    windows.addModeless(QStringLiteral("aCliente"), m_cliente);
    windows.addModeless(QStringLiteral("aFornecedor"), m_fornecedor);
    TfPrincipal principal(windows);
    principal.show();
    principal.action("aCliente")->trigger();
    principal.action("aFornecedor")->trigger();

    // A window that keeps itself open keeps the program open.
    m_fornecedor->refuseClose = true;
    // close() on the main window must fail while any open window refuses its own close.
    QVERIFY(!principal.close());
    QVERIFY(principal.isVisible());
    QVERIFY(m_fornecedor->isVisible());

    m_fornecedor->refuseClose = false;
    // Once no window refuses, close succeeds; QTRY lets the event loop free the child windows.
    QVERIFY(principal.close());
    QTRY_VERIFY(!m_cliente);
    QTRY_VERIFY(!m_fornecedor);
}

// QTEST_MAIN builds the application object and runs all slots; the .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPrincipalWindows)
#include "tst_principal_windows.moc"
