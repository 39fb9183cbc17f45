#pragma once

// The edit keys of a Linux desktop, which the offscreen platform of the tests lacks: there an
// edit takes Ctrl+E (end of the line) for itself, claiming it before any shortcut of its window
// is looked up, as QLineEdit does with the desktop's key bindings. While one of these lives,
// every line edit that takes the focus behaves so, grid cell editors included. Header-only.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace velto::test {

class DesktopEditKeys : public QObject
{
public:
    DesktopEditKeys() { qApp->installEventFilter(this); }
    ~DesktopEditKeys() override { qApp->removeEventFilter(this); }

    int endsOfLine = 0;   // Ctrl+E presses an edit took for itself

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The edit's own handling comes after the application's filters, as the edit's own
        // event handler does: so it is a filter on the edit itself.
        if (event->type() == QEvent::FocusIn) {
            if (auto *edit = qobject_cast<QLineEdit *>(watched); edit && !edit->property(Hooked).toBool()) {
                edit->setProperty(Hooked, true);
                edit->installEventFilter(&m_edits);
            }
        }
        return false;
    }

private:
    static constexpr const char *Hooked = "veltoTestDesktopKeys";

    class Edits : public QObject
    {
    public:
        explicit Edits(DesktopEditKeys *keys) : m_keys(keys) {}

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
                return false;
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() != Qt::Key_E || key->modifiers() != Qt::ControlModifier)
                return false;
            event->accept();
            if (event->type() == QEvent::KeyPress) {
                static_cast<QLineEdit *>(watched)->end(false);
                ++m_keys->endsOfLine;
            }
            return true;
        }

    private:
        DesktopEditKeys *m_keys;
    };
    Edits m_edits{this};
};

} // namespace velto::test
