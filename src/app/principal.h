#pragma once

#include "app/windowregistry.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;

namespace velto {
class MainShortcuts;
}

// The program's main window: a strip in the top left corner with the menus and the tool bar
// that open every other window. It keeps the workstation's report font, receipt-printer
// destination and report options, shows the About box and sends the support e-mail.
// Closing it ends the program.
class TfPrincipal : public QWidget
{
    Q_OBJECT
public:
    explicit TfPrincipal(velto::WindowRegistry windows = velto::windowCatalog(),
                         QWidget *parent = nullptr);
    ~TfPrincipal() override;

    // A command by its name ("aNota"); nullptr when there is none.
    QAction *action(const QString &name) const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormDeactivate();

    void buildActions();
    void buildMenus();
    void buildToolBar();
    void bindHandlers();
    void disableDeniedMenus();

    void abrirJanela(const QString &action);
    void aConfigurarImpressaoExecute();
    void aConfigurarImpressaoBobinaExecute();
    void aFonteExecute();
    void aSairExecute();
    void aRelatorioOpcaoExecute();
    void aAjudaVeltoExecute();
    void aAnyDeskExecute();
    void aRustDeskExecute();
    void aSuporteExecute();
    void aSiteExecute();
    void aSobreExecute();

    // Runs a command's work behind the one error box.
    void guarded(const std::function<void()> &work);

    velto::WindowRegistry m_windows;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;   // by heading name
    QMenuBar *m_menuBar = nullptr;
    QToolBar *m_toolBar = nullptr;
    velto::MainShortcuts *m_shortcuts = nullptr;
    bool m_shownOnce = false;
};

extern QPointer<TfPrincipal> fPrincipal;
