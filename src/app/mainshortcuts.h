#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QKeySequence;
class QWidget;

namespace velto {

// Makes the main window's keys work from every other window, as the program's users know
// them: a key pressed in a window that has no enabled command of its own on it runs the main
// window's command, while no modal window is open. F1 opens the help of the window it is
// pressed in. Qt's application-wide shortcuts cannot do this: a window's own command on the
// same key would make both ambiguous and neither would run.
class MainShortcuts : public QObject
{
public:
    using Help = std::function<void(QWidget *window)>;

    // Watches every key of the application while it lives.
    MainShortcuts(QWidget *mainWindow, QList<QAction *> commands, Help help);
    ~MainShortcuts() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_mainWindow;
    QList<QPointer<QAction>> m_commands;
    Help m_help;
};

} // namespace velto
