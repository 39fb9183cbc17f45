#include "app/principal.h"

#include "app/help.h"
#include "app/mainshortcuts.h"
#include "app/principalactions.h"
#include "app/reportchoices.h"
#include "app/support.h"
#include "common/error.h"
#include "common/messages.h"
#include "common/system.h"
#include "data/tdma/tdma.h"
#include "framework/ilvelto.h"
#include "reporting/bobina/bobinatxt.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDialog>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using velto::principal::ActionSpec;

QPointer<TfPrincipal> fPrincipal;

// Until the base window arrives.
namespace velto {
namespace {
void restaurarEstados(QWidget *) {}
void salvarEstados(QWidget *) {}
void aplicarPermissoes(QWidget *) {}
} // namespace
} // namespace velto

TfPrincipal::TfPrincipal(velto::WindowRegistry windows, QWidget *parent)
    : QWidget(parent), m_windows(std::move(windows))
{
    setObjectName(QStringLiteral("fPrincipal"));
    setWindowTitle(QStringLiteral("Velto"));
    setProperty("HelpContext", 1);
    buildActions();
    buildMenus();
    buildToolBar();
    bindHandlers();

    QList<QAction *> commands;
    for (const ActionSpec &spec : velto::principal::actions())
        commands.append(m_actions.value(spec.name));
    m_shortcuts = new velto::MainShortcuts(this, commands, [](QWidget *window) {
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
    for (const ActionSpec &spec : velto::principal::actions()) {
        if (spec.kind == ActionSpec::Kind::Heading)
            continue;   // the menus' own actions, made with the menus
        auto *a = new QAction(spec.caption, this);
        a->setObjectName(spec.name);
        a->setShortcut(spec.shortcut);
        a->setToolTip(spec.hint.isEmpty() ? spec.caption : spec.hint);
        a->setStatusTip(spec.hint);
        a->setProperty("Tag", spec.tag);
        a->setProperty("MenuItem", spec.menuItem);
        if (spec.image >= 0)
            a->setIcon(ilVelto(spec.image));
        if (spec.kind == ActionSpec::Kind::Option) {
            a->setCheckable(true);
            a->setChecked(spec.checkedByDefault);
        }
        m_actions.insert(spec.name, a);
    }
}

void TfPrincipal::buildMenus()
{
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("mmPrincipal"));
    m_menuBar->setNativeMenuBar(false);
    QMenu *menu = nullptr;
    int separators = 0;
    for (const ActionSpec &spec : velto::principal::actions()) {
        if (spec.kind == ActionSpec::Kind::Heading) {
            menu = m_menuBar->addMenu(spec.caption);
            menu->setObjectName(spec.menuItem);
            // The menu's own action is the heading: its right governs the whole menu.
            QAction *heading = menu->menuAction();
            heading->setObjectName(spec.name);
            heading->setProperty("Tag", spec.tag);
            heading->setStatusTip(spec.hint);
            heading->setEnabled(false);   // enabled when the window is shown
            m_actions.insert(spec.name, heading);
            continue;
        }
        if (spec.separatorBefore)
            menu->addSeparator()->setObjectName(QStringLiteral("N%1").arg(++separators));
        menu->addAction(m_actions.value(spec.name));
    }
}

void TfPrincipal::buildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tbPrincipal"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->setIconSize(QSize(24, 24));
    for (const auto &button : velto::principal::toolBar()) {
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
    layout->setSizeConstraint(QLayout::SetFixedSize);   // sized to its menu and tool bar
}

void TfPrincipal::bindHandlers()
{
    QSet<QString> bound;
    const auto bind = [this, &bound](const char *name, void (TfPrincipal::*handler)()) {
        QAction *a = m_actions.value(QString::fromUtf8(name));
        bound.insert(a->objectName());
        connect(a, &QAction::triggered, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    bind("aConfigurarImpressao", &TfPrincipal::aConfigurarImpressaoExecute);
    bind("aConfigurarImpressaoBobina", &TfPrincipal::aConfigurarImpressaoBobinaExecute);
    bind("aFonte", &TfPrincipal::aFonteExecute);
    bind("aSair", &TfPrincipal::aSairExecute);
    bind("aRelatorioConfigurarImpressao", &TfPrincipal::aRelatorioOpcaoExecute);
    bind("aRelatorioLinhaSeparadora", &TfPrincipal::aRelatorioOpcaoExecute);
    bind("aRelatorioRetornarJanelaAnterior", &TfPrincipal::aRelatorioOpcaoExecute);
    bind("aAjudaVelto", &TfPrincipal::aAjudaVeltoExecute);
    bind("aAnyDesk", &TfPrincipal::aAnyDeskExecute);
    bind("aRustDesk", &TfPrincipal::aRustDeskExecute);
    bind("aSuporte", &TfPrincipal::aSuporteExecute);
    bind("aSite", &TfPrincipal::aSiteExecute);
    bind("aSobre", &TfPrincipal::aSobreExecute);

    // Every other command opens its window; one without a window stays disabled.
    for (const ActionSpec &spec : velto::principal::actions()) {
        if (spec.kind != ActionSpec::Kind::Command)
            continue;
        QAction *a = m_actions.value(spec.name);
        if (bound.contains(spec.name))
            continue;
        if (!m_windows.contains(spec.name)) {
            a->setEnabled(false);
            continue;
        }
        const QString name = spec.name;
        connect(a, &QAction::triggered, this, [this, name] { guarded([this, name] { abrirJanela(name); }); });
    }
}

void TfPrincipal::guarded(const std::function<void()> &work)
{
    try {
        work();
    } catch (const velto::Error &e) {
        velto::messages().error(QStringLiteral("Erro"), e.message());
    } catch (const std::exception &e) {
        velto::messages().error(QStringLiteral("Erro"), QString::fromLocal8Bit(e.what()));
    }
}

void TfPrincipal::FormCreate()
{
    setWindowTitle(velto::principalCaption());
    setWindowIcon(ilVelto(10));
    move(0, 0);
    velto::lerFonteRelatorio();
}

void TfPrincipal::FormShow()
{
    for (const ActionSpec &spec : velto::principal::actions())
        if (spec.kind == ActionSpec::Kind::Heading)
            m_actions.value(spec.name)->setEnabled(true);
    m_toolBar->setEnabled(true);

    velto::restaurarEstados(this);
    velto::aplicarPermissoes(this);
    disableDeniedMenus();

    velto::copiarOpcoesRelatorio(m_actions.value(QStringLiteral("aRelatorioConfigurarImpressao"))->isChecked(),
                                 m_actions.value(QStringLiteral("aRelatorioLinhaSeparadora"))->isChecked(),
                                 m_actions.value(QStringLiteral("aRelatorioRetornarJanelaAnterior"))->isChecked());
    // From now on the user may resize the window.
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// A denied heading closes its whole menu: its commands, their keys and tool buttons included.
void TfPrincipal::disableDeniedMenus()
{
    QAction *heading = nullptr;
    for (const ActionSpec &spec : velto::principal::actions()) {
        QAction *a = m_actions.value(spec.name);
        if (spec.kind == ActionSpec::Kind::Heading)
            heading = a;
        else if (heading && !heading->isEnabled())
            a->setEnabled(false);
    }
}

void TfPrincipal::FormActivate()
{
    m_actions.value(QStringLiteral("aSair"))->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
}

void TfPrincipal::FormDeactivate()
{
    m_actions.value(QStringLiteral("aSair"))->setShortcut(QKeySequence());
}

void TfPrincipal::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

void TfPrincipal::closeEvent(QCloseEvent *event)
{
    velto::salvarEstados(this);
    event->accept();
    // Ends the program; windows still open go with the main window, unasked.
    QCoreApplication::exit(0);
}

void TfPrincipal::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            FormActivate();
        else
            FormDeactivate();
    }
}

void TfPrincipal::abrirJanela(const QString &action)
{
    if (const velto::WindowRegistry::Entry *entry = m_windows.find(action))
        velto::openWindow(*entry, this);
}

void TfPrincipal::aConfigurarImpressaoExecute()
{
    velto::configurarImpressora(this);
}

void TfPrincipal::aConfigurarImpressaoBobinaExecute()
{
    const QString caption = QStringLiteral("Configurar Impressão Bobina");
    const std::optional<QString> typed =
        velto::messages().input(caption, velto::receiptPrinterPrompt(), BobinaTxt::savedDestination());
    if (typed)
        BobinaTxt::saveDestination(*typed);
}

void TfPrincipal::aFonteExecute()
{
    const velto::FonteRelatorio atual = velto::fonteRelatorio();
    QFontDialog dialog(QFont(atual.nome, atual.tamanho), this);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QFont chosen = dialog.selectedFont();
    velto::salvarFonteRelatorio({chosen.family(), chosen.pointSize()});
}

void TfPrincipal::aSairExecute()
{
    close();
}

void TfPrincipal::aRelatorioOpcaoExecute()
{
    velto::copiarOpcoesRelatorio(m_actions.value(QStringLiteral("aRelatorioConfigurarImpressao"))->isChecked(),
                                 m_actions.value(QStringLiteral("aRelatorioLinhaSeparadora"))->isChecked(),
                                 m_actions.value(QStringLiteral("aRelatorioRetornarJanelaAnterior"))->isChecked());
}

void TfPrincipal::aAjudaVeltoExecute()
{
    velto::openHelp(1);
}

void TfPrincipal::aAnyDeskExecute()
{
    velto::startRemoteSupport(QStringLiteral("AnyDesk"));
}

void TfPrincipal::aRustDeskExecute()
{
    velto::startRemoteSupport(QStringLiteral("RustDesk"));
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
