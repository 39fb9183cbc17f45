#pragma once

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QEventLoop;
class QKeyEvent;
class QLineEdit;
class QMenu;

namespace velto {
class DataSet;
}

// The base of every window: control states restored from the registry and the user's rights
// applied at every show, states saved at every close (forgotten with Ctrl held), the shared
// actions, the key handlers windows bind, the update handlers of actions and modal showing.
class TfBase : public QWidget
{
    Q_OBJECT

public:
    enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

    explicit TfBase(QWidget *parent = nullptr);
    ~TfBase() override;

    // Shared actions; windows bind handlers to the first three. The last three only hold the
    // window's insert, update and delete rights.
    QAction *aColar;
    QAction *aCEP;
    QAction *aRota;
    QAction *aInsert;
    QAction *aUpdate;
    QAction *aDelete;
    QMenu *pmBase;

    // A new action of this window: its objectName, caption and shortcut; `handler` runs
    // behind the error guard. Its code comes from the code table when the window is shown.
    QAction *newAction(const QString &name, const QString &caption,
                      const QKeySequence &shortcut = {}, std::function<void()> handler = {});
    // Binds the handler of an action (enabling it), behind the error guard.
    void onExecute(QAction *action, std::function<void()> handler);

    // The update handler of an action: whether it is enabled, asked after every command and
    // every event that can change the window's state. A denied action is never asked again.
    void onUpdate(QAction *action, std::function<bool()> enabled);
    void updateActions();            // asks every update handler now
    // The Menu key or Shift+F10, or the window system's request for a menu from the keyboard:
    // the context menu a right click opens, where the keyboard is.
    void contextMenuByKeyboard();
    static void requestActionUpdate();   // once, at the next turn of the event loop, for every window

    // The insert, update and delete rights (false when denied to the user).
    bool canInsert() const;
    bool canUpdate() const;
    bool canDelete() const;
    // The dataset refuses the changes the user is denied (and views over it disable them).
    void restrictDataSet(velto::DataSet &cds) const;

    // Key handlers. FormKeyDown: Enter and Down move to the next control, Up to the previous
    // one, while the focus is in a plain edit; the key still goes on. FormKeyPress: only
    // digits and backspace get into the edit.
    virtual void FormKeyDown(QKeyEvent *event);
    void bindFormKeyDown();                  // for the whole window
    void bindFormKeyDown(QWidget *edit);     // for one edit
    void bindFormKeyPress(QLineEdit *edit);  // digits only

    // The window's name in the registry ("fNota" for TfNota unless named otherwise).
    QString registryName() const;
    int HelpContext() const;

    // Shows the window modally and returns how it was closed.
    int ShowModal();
    int modalResult() const { return m_modalResult; }
    void setModalResult(int result);   // a result other than mrNone closes a modal window

    void RestaurarControles();
    void SalvarControles();

protected:
    // Show and close handling; windows that add their own call these first.
    virtual void FormShow();
    virtual void FormClose();
    void setModalResultQuietly(int result) { m_modalResult = result; }   // never closes
    // Keeps every denied action of the window disabled from now on (the show does it for the
    // rights; a window that denies more afterwards calls it again).
    void keepDeniedOff();
    // The window opens where it was placed instead of centred on the screen.
    void keepPlacedPosition() { m_centered = true; }
    // The edits FormKeyDown moves from: plain and data edits, not the edit inside a combo or
    // spin box.
    static bool isPlainEdit(const QWidget *w);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Update
    {
        QPointer<QAction> action;
        std::function<bool()> enabled;
    };

    void assignCodes();
    bool belongsHere(QObject *watched) const;

    QList<Update> m_updates;
    QEventLoop *m_loop = nullptr;
    int m_modalResult = mrNone;
    bool m_keyPreview = false;
    bool m_centered = false;
};
