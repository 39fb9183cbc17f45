#pragma once

#include "app/windowregistry.h"
#include "framework/tfbase.h"

#include <QHash>
#include <QPointer>

class QAction;
class QMenuBar;
class QToolBar;

// The program's main window: a strip in the top left corner with the menus and the tool bar
// that open every other window. It keeps the workstation's report font, receipt-printer
// destination and report options, shows the About box and sends the support e-mail.
// Closing it ends the program.
class TfPrincipal : public TfBase
{
    Q_OBJECT
public:
    // `windows`: the window each command opens; commands without one stay disabled.
    explicit TfPrincipal(velto::WindowRegistry windows = velto::windowCatalog(),
                         QWidget *parent = nullptr);
    ~TfPrincipal() override;

    // A command by its name ("aNota"); nullptr when there is none.
    QAction *action(const QString &name) const;

protected:
    void FormShow() override;
    void FormClose() override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void FormCreate();
    void FormActivate();
    void FormDeactivate();

    void buildActions();
    void buildMenus();
    void buildToolBar();
    void bindHandlers();
    void closeDeniedMenus();
    void copyReportOptions();

    void abrirJanela(const QString &action);
    void aConfigurarImpressaoExecute();
    void aConfigurarImpressaoBobinaExecute();
    void aFonteExecute();
    void aSairExecute();
    void aAjudaVeltoExecute();
    void aSuporteExecute();
    void aSiteExecute();
    void aSobreExecute();

    velto::WindowRegistry m_windows;
    QHash<QString, QAction *> m_actions;
    QMenuBar *m_menuBar = nullptr;
    QToolBar *m_toolBar = nullptr;
};

extern QPointer<TfPrincipal> fPrincipal;
