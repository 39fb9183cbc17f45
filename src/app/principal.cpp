/*
 * Builds the main window from the rows of principal::actions. buildActions makes one action per
 * command row, buildMenus groups them under heading rows, buildToolBar places some of them, and
 * bindHandlers attaches each to a local handler or to the window registry. The order matters: the
 * menus and the tool bar look up actions already stored in m_actions. FormShow enables the
 * headings and the tool bar, applies rights through TfBase::FormShow, shuts the menus under denied
 * headings, then frees the window's size. Closing closes the other open windows first and queues
 * the application's quit.
 */
#include "app/principal.h"

#include "app/help.h"
#include "app/mainshortcuts.h"
#include "app/principalactions.h"
#include "app/reportchoices.h"
#include "app/support.h"
#include "common/actioncodes.h"
#include "common/messages.h"
#include "common/system.h"
#include "data/tdma/tdma.h"
#include "framework/errorguard.h"
#include "framework/ilvelto.h"
#include "reporting/bobina/bobinatxt.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDialog>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using velto::principal::ActionDef;

// QPointer becomes null by itself when the window it points to is destroyed.
QPointer<TfPrincipal> fPrincipal;

TfPrincipal::TfPrincipal(velto::WindowRegistry windows, QWidget *parent)
    : TfBase(parent), m_windows(std::move(windows))
{
    setObjectName(QStringLiteral("fPrincipal"));
    buildActions();
    buildMenus();
    buildToolBar();
    bindHandlers();

    // Heading actions are in m_actions by now (inserted by buildMenus), so they are in this list
    // too.
    QList<QAction *> commands;
    for (const ActionDef &def : velto::principal::actions())
        commands.append(m_actions.value(def.name));
    // Parented to this window, so it filters keys only while the main window lives.
    new velto::MainShortcuts(this, commands, [](QWidget *window) {
        velto::openHelp(velto::helpContextOf(window));
    });
    FormCreate();
}

TfPrincipal::~TfPrincipal() = default;

QAction *TfPrincipal::action(const QString &name) const
{
    return m_actions.value(name);
}

void TfPrincipal::buildActions()
{
    for (const ActionDef &def : velto::principal::actions()) {
        if (def.kind == ActionDef::Kind::Heading)
            continue;   // the menus' own actions, made with the menus
        auto *a = new QAction(def.caption, this);
        a->setObjectName(def.name);
        a->setShortcut(def.shortcut);
        // The tooltip falls back to the caption when a row has no hint.
        a->setToolTip(def.hint.isEmpty() ? def.caption : def.hint);
        a->setStatusTip(def.hint);
        a->setProperty("MenuItem", def.menuItem);
        // A negative image index means no icon.
        if (def.image >= 0)
            a->setIcon(ilVelto(def.image));
        if (def.kind == ActionDef::Kind::Option) {
            a->setCheckable(true);
            a->setChecked(def.checkedByDefault);
        }
        m_actions.insert(def.name, a);
    }
}

void TfPrincipal::buildMenus()
{
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("mmPrincipal"));
    // Kept inside the window rather than the platform's global menu bar.
    m_menuBar->setNativeMenuBar(false);
    QMenu *menu = nullptr;
    int separators = 0;
    for (const ActionDef &def : velto::principal::actions()) {
        if (def.kind == ActionDef::Kind::Heading) {
            menu = m_menuBar->addMenu(def.caption);
            menu->setObjectName(def.menuItem);
            // The menu's own action is the heading: its right governs the whole menu.
            QAction *heading = menu->menuAction();
            heading->setObjectName(def.name);
            heading->setStatusTip(def.hint);
            heading->setEnabled(false);   // enabled when the window is shown
            m_actions.insert(def.name, heading);
            continue;
        }
        // Separators are numbered across all menus (N1, N2, ...). A Heading row must come before
        // any command row, since menu stays null until then.
        if (def.separatorBefore)
            menu->addSeparator()->setObjectName(QStringLiteral("N%1").arg(++separators));
        menu->addAction(m_actions.value(def.name));
    }
}

void TfPrincipal::buildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tbPrincipal"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->setIconSize(QSize(24, 24));
    for (const auto &button : velto::principal::toolBar()) {
        // A row with no action is a separator.
        if (button.action.isEmpty()) {
            m_toolBar->addSeparator()->setObjectName(button.name);
            continue;
        }
        QAction *a = m_actions.value(button.action);
        m_toolBar->addAction(a);
        if (auto *tool = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(a)))
            tool->setObjectName(button.name);
    }
    m_toolBar->setEnabled(false);   // enabled when the window is shown

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_toolBar);
    // The size stays fixed until FormShow switches the constraint back.
    layout->setSizeConstraint(QLayout::SetFixedSize);   // sized to its menu and tool bar
}

void TfPrincipal::bindHandlers()
{
    QHash<QString, std::function<void()>> handlers = {
        {QStringLiteral("aConfigurarImpressao"), [this] { aConfigurarImpressaoExecute(); }},
        {QStringLiteral("aConfigurarImpressaoBobina"), [this] { aConfigurarImpressaoBobinaExecute(); }},
        {QStringLiteral("aFonte"), [this] { aFonteExecute(); }},
        {QStringLiteral("aSair"), [this] { aSairExecute(); }},
        {QStringLiteral("aRelatorioConfigurarImpressao"), [this] { copyReportOptions(); }},
        {QStringLiteral("aRelatorioLinhaSeparadora"), [this] { copyReportOptions(); }},
        {QStringLiteral("aRelatorioRetornarJanelaAnterior"), [this] { copyReportOptions(); }},
        {QStringLiteral("aAjudaVelto"), [this] { aAjudaVeltoExecute(); }},
        {QStringLiteral("aAnyDesk"), [] { velto::startRemoteSupport(QStringLiteral("AnyDesk")); }},
        {QStringLiteral("aRustDesk"), [] { velto::startRemoteSupport(QStringLiteral("RustDesk")); }},
        {QStringLiteral("aSuporte"), [this] { aSuporteExecute(); }},
        {QStringLiteral("aSite"), [this] { aSiteExecute(); }},
        {QStringLiteral("aSobre"), [this] { aSobreExecute(); }},
    };
    for (const ActionDef &def : velto::principal::actions()) {
        if (def.kind == ActionDef::Kind::Heading)
            continue;
        QAction *a = m_actions.value(def.name);
        // Lookup order: a local handler, then a registered window; anything else is disabled. The
        // three report options all copy the options when triggered.
        if (const auto handler = handlers.constFind(def.name); handler != handlers.cend()) {
            velto::onTriggered(a, *handler);
        } else if (m_windows.contains(def.name)) {
            // Copied so the lambda keeps the name by value.
            const QString name = def.name;
            velto::onTriggered(a, [this, name] { abrirJanela(name); });
        } else {
            a->setEnabled(false);   // its window is not part of the program yet
        }
    }
}

void TfPrincipal::FormCreate()
{
    setWindowTitle(velto::principalCaption());
    setWindowIcon(ilVelto(Image::Program));
    move(0, 0);
    keepPlacedPosition();
    velto::lerFonteRelatorio();
}

void TfPrincipal::FormShow()
{
    for (const ActionDef &def : velto::principal::actions())
        if (def.kind == ActionDef::Kind::Heading)
            m_actions.value(def.name)->setEnabled(true);
    m_toolBar->setEnabled(true);

    // The states and rights; what they could not do is shown after the rest is done.
    std::exception_ptr failure;
    // A failure from the base is kept so that closeDeniedMenus and copyReportOptions still run; it
    // is thrown again at the end.
    try {
        TfBase::FormShow();
    } catch (...) {
        failure = std::current_exception();
    }
    closeDeniedMenus();
    copyReportOptions();
    // From now on the user may resize the window.
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    // Clears the limits the fixed-size constraint left behind.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (failure)
        std::rethrow_exception(failure);
}

// A denied heading closes its whole menu: its commands, their keys and tool buttons included,
// also those that carry no code of their own.
void TfPrincipal::closeDeniedMenus()
{
    // Carries from a heading to every row after it until the next heading. With one heading
    // denied, all its commands are denied, and the next heading sets the flag again.
    bool closed = false;
    for (const ActionDef &def : velto::principal::actions()) {
        QAction *a = m_actions.value(def.name);
        if (def.kind == ActionDef::Kind::Heading) {
            closed = velto::codes::isDenied(a);
        } else if (closed) {
            velto::codes::deny(a);
            a->setEnabled(false);
        }
    }
    // Database maintenance is offered to SYSDBA alone: the server refuses most of it to others.
    if (!dmA || dmA->Usuario != QLatin1String("SYSDBA")) {
        QAction *bancoDados = m_actions.value(QStringLiteral("aBancoDados"));
        velto::codes::deny(bancoDados);
        bancoDados->setEnabled(false);
    }
    keepDeniedOff();
}

void TfPrincipal::copyReportOptions()
{
    const auto on = [this](const char *name) {
        return m_actions.value(QString::fromLatin1(name))->isChecked();
    };
    // The three checkable options are passed in this order.
    velto::copiarOpcoesRelatorio(on("aRelatorioConfigurarImpressao"), on("aRelatorioLinhaSeparadora"),
                                 on("aRelatorioRetornarJanelaAnterior"));
}

void TfPrincipal::closeEvent(QCloseEvent *event)
{
    // The windows still open close first, each with its own close handling, so nothing
    // pending in them is lost; one that stays open keeps the program running.
    const QList<QWidget *> owned = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *window : owned) {
        if (window->isWindow() && window->isVisible() && !window->close()) {
            event->ignore();
            return;
        }
    }
    TfBase::closeEvent(event);
}

void TfPrincipal::FormClose()
{
    TfBase::FormClose();
    // Ends the program once the event loop gets back to it.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TfPrincipal::FormActivate()
{
    // Alt+F4 belongs to aSair only while this window is active. FormDeactivate clears it, so
    // MainShortcuts finds no command for Alt+F4 pressed in another window, and that window closes
    // instead of the program.
    m_actions.value(QStringLiteral("aSair"))->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
}

void TfPrincipal::FormDeactivate()
{
    m_actions.value(QStringLiteral("aSair"))->setShortcut(QKeySequence());
}

void TfPrincipal::changeEvent(QEvent *event)
{
    TfBase::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            FormActivate();
        else
            FormDeactivate();
    }
}

void TfPrincipal::abrirJanela(const QString &action)
{
    // A name with no registry entry does nothing.
    if (const velto::WindowRegistry::Entry *entry = m_windows.find(action))
        velto::openWindow(*entry, this);
}

void TfPrincipal::aConfigurarImpressaoExecute()
{
    velto::configurarImpressora(this);
}

void TfPrincipal::aConfigurarImpressaoBobinaExecute()
{
    const std::optional<QString> typed =
        velto::messages().input(QStringLiteral("Configurar Impressão Bobina"),
                                velto::receiptPrinterPrompt(), BobinaTxt::savedDestination());
    // Cancelling yields no value and nothing is saved.
    if (typed)
        BobinaTxt::saveDestination(*typed);
}

void TfPrincipal::aFonteExecute()
{
    const velto::FonteRelatorio atual = velto::fonteRelatorio();
    // The dialog starts from the saved report font.
    QFontDialog dialog(QFont(atual.nome, atual.tamanho), this);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QFont chosen = dialog.selectedFont();
    // Only the family and point size are kept.
    velto::salvarFonteRelatorio({chosen.family(), chosen.pointSize()});
}

void TfPrincipal::aSairExecute()
{
    close();
}

void TfPrincipal::aAjudaVeltoExecute()
{
    // Context 1 is the same one a window without its own context gets.
    velto::openHelp(1);
}

void TfPrincipal::aSuporteExecute()
{
    velto::enviarSuporte(velto::SupportSettings::load().email);
}

void TfPrincipal::aSiteExecute()
{
    velto::openWithDesktop(velto::SupportSettings::load().site);
}

void TfPrincipal::aSobreExecute()
{
    velto::messages().information(QStringLiteral("Velto"), velto::textoSobre());
}
