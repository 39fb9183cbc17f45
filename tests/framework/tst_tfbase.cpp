// The base windows on real widgets: control states in the registry, the move keys, the digit
// filter, update handlers and denied actions, the error guard, the OK/Cancel dialog and the
// context menus the keyboard opens.
#include "common/abort.h"
#include "common/actioncodes.h"
#include "common/error.h"
#include "common/registry.h"
#include "data/firebird/error.h"
#include "framework/dicas.h"
#include "framework/errorguard.h"
#include "framework/sessaojanelas.h"
#include "framework/tfdialogo.h"
#include "clerk.h"
#include "scriptedmessages.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace velto;
using velto::test::Clerk;
using velto::test::ScriptedMessages;

// A check box of its own class: not one of the kept kinds.
class MeuCheck : public QCheckBox
{
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;
};

class TfOpcoes : public TfBase
{
    Q_OBJECT
public:
    TfOpcoes()
    {
        // Widgets are added in the order eNome, eCodigo, eOutro, which is the order moveKeys
        // expects Enter, Down and Up to follow.
        auto *l = new QVBoxLayout(this);
        // The object name set here is the name findChild uses in the tests and the value name each
        // kept state is stored under in the window's key.
        const auto add = [&](QWidget *w, const char *name) {
            w->setObjectName(QLatin1StringView(name));
            l->addWidget(w);
        };
        add(rbA = new QRadioButton("A", this), "rbA");
        add(rbB = new QRadioButton("B", this), "rbB");
        // rbA is on at design time, so a stored 1 for rbB has to switch the checked radio over.
        rbA->setChecked(true);
        add(cbMarca = new QCheckBox("Marca", this), "cbMarca");
        add(cbProprio = new MeuCheck("Próprio", this), "cbProprio");
        add(cbLista = new QComboBox(this), "cbLista");
        cbLista->addItems({"um", "dois", "três"});
        add(eNome = new QLineEdit(this), "eNome");
        add(eCodigo = new QLineEdit(this), "eCodigo");
        add(eOutro = new QLineEdit(this), "eOutro");
        // aLinha is checkable, so its checked state is one of the stored states, kept as aLinha
        // with 0 or 1.
        aLinha = newAction("aLinha", "Linha");
        aLinha->setCheckable(true);
    }
    QRadioButton *rbA, *rbB;
    QCheckBox *cbMarca;
    MeuCheck *cbProprio;
    QComboBox *cbLista;
    QLineEdit *eNome, *eCodigo, *eOutro;
    QAction *aLinha;
};

// A window with its menu, an edit, a drop-down list, a list, and a list with a menu of its own
// that it opens as the sale lines open theirs: on the list's request, at its viewport.
class TfMenus : public TfBase
{
    Q_OBJECT
public:
    // Both table views show the same 3×2 model. Only linhas gets a menu of its own; lista and the
    // other controls are expected to fall back to the window's pmBase.
    TfMenus()
    {
        auto *l = new QVBoxLayout(this);
        l->addWidget(eNome = new QLineEdit(this));
        l->addWidget(cbLista = new QComboBox(this));
        cbLista->addItems({"um", "dois"});
        auto *model = new QStandardItemModel(3, 2, this);
        // The loop walks pointers to the two members, so each view is created and assigned in
        // place with the same settings.
        for (QTableView **v : {&lista, &linhas}) {
            l->addWidget(*v = new QTableView(this));
            (*v)->setModel(model);
            (*v)->setEditTriggers(QAbstractItemView::NoEditTriggers);
        }
        pmBase->addAction(newAction("aJanela", "Janela"));
        pmLinhas = new QMenu(this);
        pmLinhas->addAction(newAction("aLinha", "Linha"));
        // Under CustomContextMenu the view emits customContextMenuRequested with a point in
        // viewport coordinates. The lambda maps that point to global before popping up pmLinhas.
        linhas->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(linhas, &QWidget::customContextMenuRequested, this,
                [this](const QPoint &at) { pmLinhas->popup(linhas->viewport()->mapToGlobal(at)); });
        // The size leaves the tables room, so cell (1,1), which the menu test makes current, has
        // an on-screen rectangle.
        resize(400, 500);
    }
    QLineEdit *eNome;
    QComboBox *cbLista;
    QTableView *lista, *linhas;
    QMenu *pmLinhas;
};

// A dialog that counts how often its OK work ran. The base aOKExecute runs first, then the count,
// then the optional throw, so a failing run is still counted: dialogStaysOpen expects 3 runs after
// two good clicks and one failing click.
class TfCaixa : public TfDialogo
{
    Q_OBJECT
public:
    int runs = 0;
    // When set, each OK run throws an Error after being counted, and the message is expected in a
    // box.
    bool fail = false;

protected:
    void aOKExecute() override
    {
        TfDialogo::aOKExecute();
        ++runs;
        if (fail)
            throw Error(QStringLiteral("Não encontrou"));
    }
};

namespace {

// The key TfOpcoes stores its states under. Its last part matches registryName() "fOpcoes", and
// cleanup deletes that same name under ProgramKey.
RegistryKey windowKey()
{
    return RegistryKey(QStringLiteral("Software\\Velto\\fOpcoes"));
}

void show(QWidget &w)
{
    w.show();
    // On failure QVERIFY returns only from this helper, so the calling test goes on.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
}

// Runs `act` once the modal window is up.
void whenModal(TfBase &w, std::function<void()> act)
{
    // A zero-delay single shot fires once an event loop runs, here the loop ShowModal starts. With
    // &w as context, the call is dropped if the window is gone first. QTRY_VERIFY then waits until
    // the dialog is really shown before acting.
    QTimer::singleShot(0, &w, [&w, act] {
        QTRY_VERIFY(w.isVisible());
        act();
    });
}

} // namespace

class TestTfBase : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Sends user-scope native settings into the temporary directory, so stored window states
        // start empty and do not reach the user's own settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("config"));
    }

    void cleanup()
    {
        // Runs after each test. It removes the stored states and resets the session hooks
        // (configurarPermissao, retornarJanelaAnterior), so neither stored values nor permission
        // rules carry into the next test.
        RegistryKey(ProgramKey).deleteKey("fOpcoes");
        sessaoJanelas() = {};
    }

    // Closing writes the state of each kept control. Radios and the action are stored as 0 or 1,
    // the check box as 0, 1 or 2 (2 for partially checked), and the combo box as its index.
    // MeuCheck is not a kept kind, so it gets no value.
    void statesSavedAndRestored()
    {
        {
            TfOpcoes w;
            show(w);
            w.rbB->setChecked(true);
            w.cbMarca->setTristate(true);
            w.cbMarca->setCheckState(Qt::PartiallyChecked);
            w.cbProprio->setChecked(true);
            w.cbLista->setCurrentIndex(2);
            w.aLinha->setChecked(true);
            // The inner block also destroys the window, so the key is read only after close and
            // destruction.
            w.close();
        }
        RegistryKey key = windowKey();
        QCOMPARE(key.value("rbA").toInt(), 0);
        QCOMPARE(key.value("rbB").toInt(), 1);
        QCOMPARE(key.value("cbMarca").toInt(), 2);
        QCOMPARE(key.value("cbLista").toInt(), 2);
        QCOMPARE(key.value("aLinha").toInt(), 1);
        QVERIFY(!key.contains("cbProprio"));

        TfOpcoes again;
        // States are checked after show, since that is where the test expects them restored.
        show(again);
        QVERIFY(again.rbB->isChecked() && !again.rbA->isChecked());
        QCOMPARE(again.cbMarca->checkState(), Qt::PartiallyChecked);
        QCOMPARE(again.cbLista->currentIndex(), 2);
        QVERIFY(again.aLinha->isChecked());
        // No value was stored for cbProprio, so it keeps its design state of unchecked.
        QVERIFY(!again.cbProprio->isChecked());
    }

    // What a stored value gives each control; an index beyond the items keeps the design state.
    void restoredValues_data()
    {
        // Values go in as strings, as the registry holds them. For "beyond items", index 7 with
        // three items leaves the design index 0.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("combo none") << "cbLista" << "-1" << "-1";
        QTest::newRow("combo item") << "cbLista" << "1" << "1";
        QTest::newRow("combo beyond items") << "cbLista" << "7" << "0";
        QTest::newRow("check unchecked") << "cbMarca" << "0" << "0";
        QTest::newRow("check checked") << "cbMarca" << "1" << "1";
        QTest::newRow("check grayed") << "cbMarca" << "2" << "2";
        // Any non-zero number checks a radio; 5 reads back as 1.
        QTest::newRow("radio any non-zero") << "rbB" << "5" << "1";
        // aLinha is checked in code before show, so a stored 0 must uncheck it: the restore
        // overrides design state in both directions.
        QTest::newRow("action unchecked") << "aLinha" << "0" << "0";
    }

    void restoredValues()
    {
        QFETCH(QString, control);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        // The value is written before the window is built, so the window's first restore reads it.
        windowKey().setValue(control, stored);
        TfOpcoes w;
        w.aLinha->setChecked(true);
        show(w);
        // The sentinel -99 matches no expected string, so a branch that left it in place would
        // fail.
        int state = -99;
        if (control == "cbLista")
            state = w.cbLista->currentIndex();
        else if (control == "cbMarca")
            state = w.cbMarca->checkState() == Qt::Checked ? 1 : w.cbMarca->checkState() == Qt::PartiallyChecked ? 2 : 0;
        else if (control == "rbB")
            state = w.rbB->isChecked();
        else
            state = w.aLinha->isChecked();
        QCOMPARE(QString::number(state), expected);
    }

    void closingWithCtrlForgets()
    {
        {
            TfOpcoes w;
            show(w);
            w.cbLista->setCurrentIndex(1);
            w.close();
        }
        QVERIFY(windowKey().exists());
        {
            TfOpcoes w;
            show(w);
            QCOMPARE(w.cbLista->currentIndex(), 1);
            // Ctrl is held down across close() and released only afterwards, so the window sees
            // the modifier while it closes and deletes its key.
            QTest::keyPress(w.windowHandle(), Qt::Key_Control, Qt::ControlModifier);
            w.close();
            QTest::keyRelease(w.windowHandle(), Qt::Key_Control);
        }
        QVERIFY(!windowKey().exists());
        TfOpcoes fresh;
        show(fresh);
        // With the key gone, a new window opens at the design index 0.
        QCOMPARE(fresh.cbLista->currentIndex(), 0);
    }

    // A value that is not a number is the registry's error, shown; the rights apply anyway.
    void badValueIsShownAndRightsStillApply()
    {
        // "abc" cannot be read as an index for the combo box.
        windowKey().setValue("cbLista", "abc");
        // The session hook is called with the window and denies aLinha by looking it up by object
        // name.
        sessaoJanelas().configurarPermissao = [](QObject *w) {
            codes::deny(w->findChild<QAction *>("aLinha"));
        };
        ScriptedMessages boxes;
        TfOpcoes w;
        codes::setTag(w.aLinha, 480);
        show(w);
        // Exactly one box: the read error is shown, and loading still goes on to apply the rights.
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].text, "Tipo de dado inválido para 'cbLista'");
        QVERIFY(codes::isDenied(w.aLinha));
        // Denial shows both as the denied flag and as a disabled action.
        QVERIFY(!w.aLinha->isEnabled());
    }

    void moveKeys_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        // Edit to edit with Enter, keypad Enter, Down or Up. A combo box, or any other key, leaves
        // focus where it is.
        QTest::newRow("Enter to the next edit") << "eNome" << int(Qt::Key_Return) << "eCodigo";
        QTest::newRow("keypad Enter") << "eNome" << int(Qt::Key_Enter) << "eCodigo";
        QTest::newRow("Down to the next edit") << "eCodigo" << int(Qt::Key_Down) << "eOutro";
        QTest::newRow("Up to the previous edit") << "eCodigo" << int(Qt::Key_Up) << "eNome";
        QTest::newRow("not in a combo box") << "cbLista" << int(Qt::Key_Return) << "cbLista";
        QTest::newRow("other keys stay") << "eNome" << int(Qt::Key_Right) << "eNome";
    }

    void moveKeys()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        TfOpcoes w;
        // With no argument the move keys apply across the whole window; moveKeysOnOneEdit binds
        // them to a single edit.
        w.bindFormKeyDown();
        show(w);
        // The window must be active for setFocus to make the widget the application's focus
        // widget; QTRY_COMPARE waits for that.
        w.activateWindow();
        auto *start = w.findChild<QWidget *>(from);
        start->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), start);
        QTest::keyClick(start, Qt::Key(key));
        // Focus is compared by object name, so a move to an unnamed widget would fail the row.
        QCOMPARE(QApplication::focusWidget()->objectName(), to);
    }

    // Bound to one edit only, the keys move from that edit and nowhere else.
    void moveKeysOnOneEdit()
    {
        TfOpcoes w;
        w.bindFormKeyDown(w.eCodigo);
        show(w);
        w.activateWindow();
        w.eNome->setFocus();
        QTRY_VERIFY(w.eNome->hasFocus());
        QTest::keyClick(w.eNome, Qt::Key_Return);
        // eNome is not the bound edit, so Return leaves focus there.
        QVERIFY(w.eNome->hasFocus());
        w.eCodigo->setFocus();
        QTest::keyClick(w.eCodigo, Qt::Key_Return);
        // From the bound edit, Return moves on to eOutro, the next edit.
        QVERIFY(w.eOutro->hasFocus());
    }

    // The Menu key and Shift+F10 ask for the menu a right click opens, where the keyboard is:
    // an edit's or a drop-down list's own menu is passed over for the window's; a list with a
    // menu of its own opens that one, at its current cell.
    void menuByKeyboardWhereTheFocusIs_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("menu");
        const int shift = int(Qt::ShiftModifier);
        QTest::newRow("edit, Menu") << "eNome" << int(Qt::Key_Menu) << 0 << "pmBase";
        QTest::newRow("edit, Shift+F10") << "eNome" << int(Qt::Key_F10) << shift << "pmBase";
        QTest::newRow("drop-down list, Menu") << "cbLista" << int(Qt::Key_Menu) << 0 << "pmBase";
        QTest::newRow("list, Shift+F10") << "lista" << int(Qt::Key_F10) << shift << "pmBase";
        QTest::newRow("list with its own menu, Menu") << "linhas" << int(Qt::Key_Menu) << 0 << "pmLinhas";
        QTest::newRow("list with its own menu, Shift+F10") << "linhas" << int(Qt::Key_F10) << shift << "pmLinhas";
    }
    void menuByKeyboardWhereTheFocusIs()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, menu);
        TfMenus w;
        show(w);
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Maps the row's name to its widget; any other name means linhas.
        QWidget *at = focus == u"eNome" ? static_cast<QWidget *>(w.eNome)
                      : focus == u"cbLista" ? static_cast<QWidget *>(w.cbLista)
                      : focus == u"lista"   ? static_cast<QWidget *>(w.lista)
                                            : static_cast<QWidget *>(w.linhas);
        // The expected place of the menu is the whole widget by default. For a table it is
        // narrowed below to the current cell, mapped from viewport to global coordinates.
        QRect spot(at->mapToGlobal(QPoint()), at->size());
        if (auto *view = qobject_cast<QTableView *>(at)) {
            // Making cell (1,1) current gives the menu a known cell rectangle to open at.
            view->setCurrentIndex(view->model()->index(1, 1));
            const QRect cell = view->visualRect(view->currentIndex());
            spot = QRect(view->viewport()->mapToGlobal(cell.topLeft()), cell.size());
        }
        at->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), at);
        QVERIFY(Clerk::press(key, Qt::KeyboardModifiers(modifiers)));
        QWidget *open = QApplication::activePopupWidget();
        QVERIFY(open);
        QCOMPARE(open, menu == u"pmBase" ? w.pmBase : w.pmLinhas);
        // The spot grows by one pixel on each side. For example, a cell at x 50 with width 100
        // covers 50..149, and the menu's x may then lie anywhere in 49..150.
        QVERIFY2(spot.adjusted(-1, -1, 1, 1).contains(open->pos()),
                 qPrintable(QStringLiteral("menu at %1,%2").arg(open->x()).arg(open->y())));
        // Closing the popup stops it from catching input in the next data row.
        open->close();
    }

    void digitFilter()
    {
        TfOpcoes w;
        // Only eCodigo gets the digit filter; eNome is left unfiltered.
        w.bindFormKeyPress(w.eCodigo);
        show(w);
        w.activateWindow();
        w.eCodigo->setFocus();
        QTRY_VERIFY(w.eCodigo->hasFocus());

        // Letters, the dash and the space are dropped, so "12a-3 4" leaves "1234".
        QTest::keyClicks(w.eCodigo, "12a-3 4");
        QCOMPARE(w.eCodigo->text(), "1234");
        // Backspace passes the filter and edits as usual.
        QTest::keyClick(w.eCodigo, Qt::Key_Backspace);
        QCOMPARE(w.eCodigo->text(), "123");

        QGuiApplication::clipboard()->setText("99");
        // "99" is all digits, yet the text stays "123", so the whole shortcut is dropped rather
        // than its content filtered.
        QTest::keyClick(w.eCodigo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w.eCodigo->text(), "123");   // the clipboard shortcut is a control character

        // The edit's own paste command: only digits get in.
        QGuiApplication::clipboard()->setText("7x");
        // "7x" is refused as a whole, not cut down to "7", so the text stays "123".
        w.eCodigo->paste();
        QCOMPARE(w.eCodigo->text(), "123");
        QGuiApplication::clipboard()->setText("78");
        // An all-digit clipboard is pasted at the cursor at the end, giving "12378".
        w.eCodigo->paste();
        QCOMPARE(w.eCodigo->text(), "12378");

        // An edit without the filter takes anything.
        w.eNome->setFocus();
        QTest::keyClicks(w.eNome, "ab1");
        QCOMPARE(w.eNome->text(), "ab1");
    }

    // Update handlers follow the window's state after an event; a denied action stays off
    // whatever its handler or other code says.
    void updateHandlersAndDeniedActions()
    {
        TfOpcoes w;
        // An empty shortcut and a do-nothing handler: only the enabled state is under test.
        QAction *aGravar = w.newAction("aGravar", "Gravar", {}, [] {});
        QAction *aApagar = w.newAction("aApagar", "Apagar", {}, [] {});
        codes::setTag(aApagar, 593);
        // Both actions share one predicate, enabled when eNome has text, so any difference between
        // them comes from the denial alone.
        w.onUpdate(aGravar, [&] { return !w.eNome->text().isEmpty(); });
        w.onUpdate(aApagar, [&] { return !w.eNome->text().isEmpty(); });
        sessaoJanelas().configurarPermissao = [](QObject *win) {
            codes::deny(win->findChild<QAction *>("aApagar"));
        };
        show(w);
        w.activateWindow();
        // Before typing, eNome is empty, so the handler keeps aGravar off.
        QVERIFY(!aGravar->isEnabled());
        w.eNome->setFocus();
        QTRY_VERIFY(w.eNome->hasFocus());
        QTest::keyClicks(w.eNome, "x");
        // QTRY because the handlers run after the key event has been processed.
        QTRY_VERIFY(aGravar->isEnabled());
        QVERIFY(!aApagar->isEnabled());
        aApagar->setEnabled(true);
        // Enabling a denied action in code is undone at once.
        QVERIFY(!aApagar->isEnabled());
        w.updateActions();
        // A full refresh runs the predicate, which now says true, and the denial still wins.
        QVERIFY(!aApagar->isEnabled());

        w.eNome->clear();
        // clear() is a change made in code, not an input event, so a refresh is requested
        // explicitly; QTRY waits for it to run.
        TfBase::requestActionUpdate();
        QTRY_VERIFY(!aGravar->isEnabled());
    }

    void errorGuard_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");   // empty: no box
        // Kinds 0 to 3 throw Error, fb::Error, Abort and std::runtime_error. An empty expected
        // text means no box at all.
        QTest::newRow("Portuguese failure") << 0 << "Informar CEP com 8 dígitos";
        QTest::newRow("server failure") << 1 << "violation of FOREIGN KEY constraint \"FK_X\"";
        QTest::newRow("silent abort") << 2 << "";
        QTest::newRow("other failure") << 3 << "falhou";
    }

    void errorGuard()
    {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        ScriptedMessages boxes;
        TfOpcoes w;
        bool after = false;
        QAction *a = w.newAction("aFalhar", "Falhar", {}, [&] {
            switch (kind) {
            case 0: throw Error(QStringLiteral("Informar CEP com 8 dígitos"));
            case 1: throw fb::Error(QStringLiteral("violation of FOREIGN KEY constraint \"FK_X\""));
            case 2: throw Abort();
            default: throw std::runtime_error("falhou");
            }
        });
        // Connected after the throwing handler, this slot is expected to run only if the exception
        // is caught inside trigger().
        QObject::connect(a, &QAction::triggered, [&] { after = true; });
        a->trigger();
        QVERIFY(after);   // the loop goes on
        if (shown.isEmpty()) {
            QVERIFY(boxes.shown.isEmpty());
        } else {
            QCOMPARE(boxes.shown.size(), 1);
            // Every box shown has the caption "Velto" and the error icon, and its text is the
            // exception's own message, including the server's.
            QCOMPARE(boxes.shown[0].caption, "Velto");
            QCOMPARE(boxes.shown[0].icon, Messages::Icon::Error);
            QCOMPARE(boxes.shown[0].text, shown);
        }
    }

    // The settings' hint switch holds for every window.
    void hintSwitch()
    {
        configurarDicas();
        TfOpcoes w;
        w.eNome->setToolTip("Nome do cliente");
        show(w);
        const auto hover = [&] {
            // A ToolTip help event at (2,2) inside eNome is sent directly, so no real hover or
            // delay is needed.
            QHelpEvent e(QEvent::ToolTip, QPoint(2, 2), w.eNome->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(w.eNome, &e);
        };
        setDicas(false);
        hover();
        // Off is checked at once, since nothing should appear. On uses QTRY, since the tooltip
        // appears asynchronously.
        QVERIFY(!QToolTip::isVisible());
        setDicas(true);
        hover();
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), "Nome do cliente");
        setDicas(false);
        // Turning hints off also hides a tooltip that is already showing.
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void codesAndHelpFromTheTable()
    {
        TfOpcoes w;
        QCOMPARE(w.HelpContext(), 1);
        QCOMPARE(w.registryName(), "fOpcoes");
        QCOMPARE(codes::actionCode(u"TfFornecedor", u"aEtiqueta"), 559);
        QCOMPARE(codes::actionCode(u"TfCliente", u"aExportar"), 520);
        QCOMPARE(codes::actionCode(u"TfMovimento", u"aFornecedor"), 550);
        QCOMPARE(codes::actionCode(u"TfGenerico", u"aPesquisa"), 492);
        // A pair not in the table gives code 0.
        QCOMPARE(codes::actionCode(u"TfNota", u"aAplicar"), 0);
        QCOMPARE(codes::helpContext(u"TfBancoDados"), 106);
        QCOMPARE(codes::helpContext(u"TfLogin"), 2);
        QCOMPARE(codes::helpContext(u"TfEdicao"), 590);
    }

    void dialogCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("runs");
        // OK and Enter give mrOk after one run. Cancelar, Escape and closing the window give
        // mrCancel with no run.
        QTest::newRow("OK") << "ok" << int(TfBase::mrOk) << 1;
        QTest::newRow("Enter") << "enter" << int(TfBase::mrOk) << 1;
        QTest::newRow("Cancelar") << "cancel" << int(TfBase::mrCancel) << 0;
        QTest::newRow("Escape") << "escape" << int(TfBase::mrCancel) << 0;
        QTest::newRow("closed") << "close" << int(TfBase::mrCancel) << 0;
    }

    void dialogCloses()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        QFETCH(int, runs);
        TfCaixa d;
        // The action is queued before ShowModal blocks, and it runs inside the modal loop.
        whenModal(d, [&] {
            if (how == "ok")
                QTest::mouseClick(d.bOK, Qt::LeftButton);
            else if (how == "enter")
                QTest::keyClick(&d, Qt::Key_Return);
            else if (how == "cancel")
                QTest::mouseClick(d.bCancelar, Qt::LeftButton);
            else if (how == "escape")
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                d.close();
        });
        QCOMPARE(d.ShowModal(), result);
        QCOMPARE(d.runs, runs);
        // Whatever the way out, the dialog is hidden once ShowModal returns.
        QVERIFY(!d.isVisible());
    }

    // With "Retornar Janela Anterior" on, OK runs the work and the dialog stays; a failed
    // work keeps it open too, and the user's input with it.
    void dialogStaysOpen()
    {
        ScriptedMessages boxes;
        bool retornar = true;
        // The session hook is read on each OK, so switching retornar inside the modal step changes
        // the outcome from the third click on.
        sessaoJanelas().retornarJanelaAnterior = [&] { return retornar; };
        TfCaixa d;
        whenModal(d, [&] {
            d.bOK->click();
            // Two successful runs leave the dialog open, with runs at 2.
            d.bOK->click();
            QVERIFY(d.isVisible());
            QCOMPARE(d.runs, 2);
            retornar = false;
            // From here OK no longer keeps the dialog, but the run throws after counting. The
            // dialog stays open and the message appears in one box.
            d.fail = true;
            d.bOK->click();
            QVERIFY(d.isVisible());
            QCOMPARE(boxes.shown.size(), 1);
            QCOMPARE(boxes.shown[0].text, "Não encontrou");
            // Cancelar ends the modal loop with mrCancel, after 3 counted runs in total.
            d.bCancelar->click();
        });
        QCOMPARE(d.ShowModal(), int(TfBase::mrCancel));
        QCOMPARE(d.runs, 3);
    }
};

QTEST_MAIN(TestTfBase)
#include "tst_tfbase.moc"
