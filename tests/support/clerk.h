#pragma once

// Drives windows as a person at the keyboard does: every key goes to the widget that has the
// focus at that moment (QApplication::focusWidget()), looked up again before each key, and a
// barcode scanner is a keyboard that types the digits and Enter. Clicks land on the widget
// (or item) given, as the mouse does, and may move the focus as Qt moves it. Between two
// events the event loop turns, so what the window defers to the next turn has happened.
//
// A test that drives a window only through these steps fails when the window drops what the
// clerk types; one that sets model data or calls a handler does not. Header-only.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <functional>

namespace velto::test {

class Clerk
{
public:
    // The widget the keyboard reaches now: the focused one, else the active window itself
    // (a main window whose commands are only shortcuts); a failure (not a crash) when none.
    static QWidget *focused()
    {
        settle();
        QWidget *widget = QApplication::focusWidget();
        return widget ? widget : QApplication::activeWindow();
    }

    // Shows a top-level window and waits until it is active, so the keys reach it.
    static bool bringUp(QWidget *window)
    {
        window->show();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    }

    // One key (press and release) to the focused widget.
    static bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = focused();
        if (!target) {
            qWarning("Clerk: no widget has the focus for key %x", key);
            return false;
        }
        if (key == Qt::Key_Menu) {
            // as the X11 window system sends it: first a request for a menu from the keyboard
            // to the focused widget, at the mouse pointer, then the key, to the menu if one
            // opened
            QContextMenuEvent request(QContextMenuEvent::Keyboard, target->mapFromGlobal(QCursor::pos()),
                                      QCursor::pos(), modifiers);
            QCoreApplication::sendEvent(target, &request);
            settle();
            if (QWidget *menu = QApplication::activePopupWidget())
                target = menu;
        }
        QTest::keyClick(target, Qt::Key(key), modifiers);
        settle();
        if (modifiers & Qt::AltModifier)
            waitForMnemonicClick();
        return true;
    }

    // The text, one character at a time, each to the widget focused at that moment.
    static bool type(const QString &text)
    {
        for (const QChar c : text) {
            QWidget *target = focused();
            if (!target) {
                qWarning("Clerk: no widget has the focus for \"%s\"", qPrintable(QString(c)));
                return false;
            }
            if (c.unicode() < 128)
                QTest::keyClick(target, char(c.unicode()));
            else   // an accented letter arrives as text, as a Brazilian keyboard's dead keys give it
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
            settle();
        }
        return true;
    }

    // Typed and confirmed with Enter, as a scanner or a quick clerk sends it.
    static bool scan(const QString &text) { return type(text) && press(Qt::Key_Return); }

    // Ctrl+A and the text over it: replaces what an edit holds, as a clerk retypes a field;
    // no text is Ctrl+A and Delete, as the clerk empties it.
    static bool retype(const QString &text)
    {
        return press(Qt::Key_A, Qt::ControlModifier) && (text.isEmpty() ? press(Qt::Key_Delete) : type(text));
    }

    // A left click in the middle of a widget.
    static void click(QWidget *widget, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(widget, Qt::LeftButton, modifiers, widget->rect().center());
        settle();
    }

    // A button where its face and caption are: a check box takes clicks only there, at its
    // left, however wide its layout made it.
    static void click(QAbstractButton *button)
    {
        const QRect face = QRect(QPoint(), button->sizeHint()).intersected(button->rect());
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, face.center());
        settle();
    }

    // A click on the tab of `page`, as the clerk turns to it.
    static bool clickTab(QTabWidget *tabs, QWidget *page)
    {
        QTabBar *bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(tabs->indexOf(page)).center());
        settle();
        return tabs->currentWidget() == page;
    }

    // A right click as the window system gives it: the press, the request for a context menu
    // (the widget's own, else the first of its parents that has one opens it) and the release.
    static void rightClick(QWidget *widget, QPoint at = QPoint())
    {
        if (at.isNull())
            at = widget->rect().center();
        QTest::mousePress(widget, Qt::RightButton, Qt::NoModifier, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at), Qt::NoModifier);
        QApplication::sendEvent(widget, &request);
        QTest::mouseRelease(widget, Qt::RightButton, Qt::NoModifier, at);
        settle();
    }

    // Clicks the item `text` (its "&" left out) of the pop-up menu open now, as the mouse
    // does; what it runs has run when this returns. False (with a warning) when no menu is
    // open, or it has no such item, or the item is disabled.
    static bool chooseInMenu(const QString &text)
    {
        settle();
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            qWarning("Clerk: no menu is open to choose \"%s\"", qPrintable(text));
            return false;
        }
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || QString(a->text()).remove(QLatin1Char('&')) != text)
                continue;
            if (!a->isEnabled() || !a->isVisible()) {
                qWarning("Clerk: \"%s\" is disabled in the menu", qPrintable(text));
                menu->close();
                return false;
            }
            const QPoint at = menu->actionGeometry(a).center();
            // the pointer comes over the item before it clicks, as a hand moves it
            QTest::mouseMove(menu, at);
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
            settle();
            return true;
        }
        qWarning("Clerk: the menu has no \"%s\"", qPrintable(text));
        menu->close();
        return false;
    }

    // Chooses the item `text` (its "&" left out) of the pop-up menu open now by the keyboard,
    // whose keys an open menu takes: Down until the item is the active one, then Enter; what
    // it runs has run when this returns. False (with a warning) when no menu is open or the
    // keys never reach the item.
    static bool chooseInMenuByKeys(const QString &text)
    {
        settle();
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            qWarning("Clerk: no menu is open to choose \"%s\"", qPrintable(text));
            return false;
        }
        for (qsizetype i = 0; i <= menu->actions().size(); ++i) {
            QTest::keyClick(menu, Qt::Key_Down);
            settle();
            const QAction *a = menu->activeAction();
            if (a && QString(a->text()).remove(QLatin1Char('&')) == text) {
                QTest::keyClick(menu, Qt::Key_Return);
                settle();
                return true;
            }
        }
        qWarning("Clerk: Down never reaches \"%s\" in the menu", qPrintable(text));
        menu->close();
        return false;
    }

    // The window's close button (X): the close the window system asks for, which the window
    // may refuse.
    static void closeWindow(QWidget *window)
    {
        if (QWindow *handle = window->windowHandle())
            handle->close();
        settle();
    }

    // A click or a double click on a cell of a grid or list, on its viewport as the mouse does.
    static void clickCell(QAbstractItemView *view, int row, int column = 0,
                          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint at = cellCentre(view, row, column);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, at);
        settle();
    }
    static void doubleClickCell(QAbstractItemView *view, int row, int column = 0)
    {
        const QPoint at = cellCentre(view, row, column);
        // a double click is a press, release and double-click event at the same place
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        settle();
    }

    // Runs `step` once a modal window is up (a pick, a dialog the key below opens), then
    // lets the key that opens it be pressed; the step closes it as the clerk would.
    static void whenModal(std::function<void(QWidget *)> step, int timeoutMs = 10000)
    {
        auto *timer = new QTimer;
        timer->setInterval(10);
        auto *clock = new QElapsedTimer;
        clock->start();
        QObject::connect(timer, &QTimer::timeout, [timer, clock, step, timeoutMs] {
            QWidget *modal = QApplication::activeModalWidget();
            const bool up = modal && modal->isVisible() && QApplication::activeWindow() == modal;
            if (!up && clock->elapsed() < timeoutMs)
                return;
            timer->stop();
            timer->deleteLater();
            delete clock;
            if (up)
                step(modal);
            else
                qWarning("Clerk: no modal window came up");
        });
        timer->start();
    }

    // Lets the event loop run what was posted or deferred to the next turn.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

private:
    // Alt and a button's underlined letter press the button and release it a moment later,
    // as a click does; what the click runs has run when this returns.
    static void waitForMnemonicClick()
    {
        const auto pressed = [] {
            const QWidget *window = QApplication::activeWindow();
            if (window)
                for (const QAbstractButton *b : window->findChildren<QAbstractButton *>())
                    if (b->isVisible() && b->isDown() && !b->isChecked())   // a checked tool button shows down
                        return true;
            return false;
        };
        // a button still held after the wait is the next step's to report
        static_cast<void>(QTest::qWaitFor([&pressed] { return !pressed(); }, 5000));
        settle();
    }

    static QPoint cellCentre(QAbstractItemView *view, int row, int column)
    {
        const QModelIndex index = view->model()->index(row, column);
        view->scrollTo(index);
        return view->visualRect(index).center();
    }
};

} // namespace velto::test
