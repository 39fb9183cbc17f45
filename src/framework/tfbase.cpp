#include "framework/tfbase.h"

#include "common/actioncodes.h"
#include "common/log.h"
#include "framework/commandkeys.h"
#include "data/dataset/dataset.h"
#include "framework/controlstates.h"
#include "framework/errorguard.h"
#include "framework/sessaojanelas.h"
#include "reporting/windowtitle.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>

#include <cstring>

namespace velto {

SessaoJanelas &sessaoJanelas()
{
    static SessaoJanelas sessao;
    return sessao;
}

} // namespace velto

namespace {

constexpr const char *FormKeyDownProperty = "veltoFormKeyDown";
constexpr const char *DigitsProperty = "veltoDigitsOnly";
constexpr const char *WatchedProperty = "veltoDeniedWatched";

QList<QPointer<TfBase>> &liveWindows()
{
    static QList<QPointer<TfBase>> windows;
    return windows;
}

// Runs the update handlers of every window once after the events that can change what an
// action may do (keys, clicks, focus, shows) and after every command (velto::onTriggered
// asks), coalesced into one pass per turn of the loop.
class ActionUpdater : public QObject
{
public:
    static ActionUpdater &instance()
    {
        static ActionUpdater *updater = [] {
            auto *u = new ActionUpdater;
            u->setParent(qApp);
            qApp->installEventFilter(u);
            return u;
        }();
        return *updater;
    }

    void request()
    {
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            const auto windows = liveWindows();
            for (const QPointer<TfBase> &w : windows)
                if (w && w->isVisible())
                    w->updateActions();
        });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
        case QEvent::FocusIn:
        case QEvent::Show:
        case QEvent::WindowActivate:
            request();
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool m_pending = false;
};

// Set while a window sends its own request for the menu where the keyboard is.
bool g_ownMenuRequest = false;

// The window system's request for a menu from the keyboard (X11 sends one for the Menu key,
// ahead of the key itself) goes to the focused widget, so in an edit it would open the edit's
// own menu: in our windows it opens the window's, where the keyboard is, as the keys do.
class KeyboardMenuRouter : public QObject
{
public:
    static void install()
    {
        static KeyboardMenuRouter *router = [] {
            auto *r = new KeyboardMenuRouter;
            r->setParent(qApp);
            qApp->installEventFilter(r);
            return r;
        }();
        Q_UNUSED(router);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ContextMenu || g_ownMenuRequest
            || static_cast<QContextMenuEvent *>(event)->reason() != QContextMenuEvent::Keyboard)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        auto *window = widget ? qobject_cast<TfBase *>(widget->window()) : nullptr;
        if (!window)
            return false;
        window->contextMenuByKeyboard();
        return true;
    }
};

// Keys the digit filter lets through: digits, backspace, and the keys that only move,
// confirm or select all (they type nothing into the edit).
bool digitFilterPasses(const QKeyEvent *key)
{
    if (key->matches(QKeySequence::SelectAll))
        return true;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        return true;
    default:
        break;
    }
    const QString text = key->text();
    if (text.isEmpty())
        return true;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// A button shows its action's caption without a trailing "...", which would leave the
// "..." of a picker blank: such a caption is kept whole.
QAction *captionedAction(QObject *owner, const QString &name, const QString &caption)
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(name);
    if (caption == QLatin1String("..."))
        a->setIconText(caption);
    return a;
}

} // namespace

TfBase::TfBase(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    const auto action = [this](const char *name, const QString &caption) {
        return captionedAction(this, QLatin1String(name), caption);
    };
    aColar = action("aColar", QStringLiteral("Colar"));
    aColar->setToolTip(QStringLiteral("Colar"));
    aColar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2));
    addAction(aColar);
    aCEP = action("aCEP", QStringLiteral("..."));
    aCEP->setToolTip(QStringLiteral("Consulta CEP no site dos Correios"));
    aRota = action("aRota", QStringLiteral("Rota"));
    aRota->setToolTip(QStringLiteral("Rota"));
    aInsert = action("aInsert", QStringLiteral("aInsert"));
    aUpdate = action("aUpdate", QStringLiteral("aUpdate"));
    aDelete = action("aDelete", QStringLiteral("aDelete"));
    // Commands without a handler here do nothing, so they start disabled until a window
    // binds one.
    for (QAction *a : {aColar, aCEP, aRota})
        a->setEnabled(false);

    pmBase = new QMenu(this);
    pmBase->setObjectName(QStringLiteral("pmBase"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (!pmBase->isEmpty())
            pmBase->popup(mapToGlobal(pos));
    });
    // The keyboard's ways to it. Left to the window system, the Menu key would open an edit's
    // own menu and Shift+F10 nothing; where the window system asks for a menu itself, the
    // router above takes the request.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &TfBase::contextMenuByKeyboard);

    KeyboardMenuRouter::install();
    velto::routeCommandKeys();

    liveWindows().append(this);
    ActionUpdater::instance();
}

TfBase::~TfBase()
{
    liveWindows().removeAll(this);
    liveWindows().removeAll(nullptr);
    if (m_loop)
        m_loop->quit();
}

QAction *TfBase::newAction(const QString &name, const QString &caption, const QKeySequence &shortcut,
                          std::function<void()> handler)
{
    QAction *a = captionedAction(this, name, caption);
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        addAction(a);
    }
    if (handler)
        onExecute(a, std::move(handler));
    return a;
}

void TfBase::onExecute(QAction *action, std::function<void()> handler)
{
    velto::onTriggered(action, std::move(handler));
    if (!velto::codes::isDenied(action))
        action->setEnabled(true);
}

void TfBase::onUpdate(QAction *action, std::function<bool()> enabled)
{
    m_updates.append({action, std::move(enabled)});
}

void TfBase::updateActions()
{
    for (const Update &u : std::as_const(m_updates)) {
        if (!u.action || velto::codes::isDenied(u.action))
            continue;
        bool on = false;
        try {
            on = u.enabled();
        } catch (const std::exception &e) {
            on = false;   // a handler that cannot decide leaves its action off
            qCWarning(lcHandled) << "action left off:" << u.action->objectName() << e.what();
        }
        u.action->setEnabled(on);
    }
}

void TfBase::requestActionUpdate()
{
    ActionUpdater::instance().request();
}

bool TfBase::canInsert() const { return !velto::codes::isDenied(aInsert); }
bool TfBase::canUpdate() const { return !velto::codes::isDenied(aUpdate); }
bool TfBase::canDelete() const { return !velto::codes::isDenied(aDelete); }

void TfBase::restrictDataSet(velto::DataSet &cds) const
{
    cds.setAllowedChanges(canInsert(), canUpdate(), canDelete());
}

bool TfBase::isPlainEdit(const QWidget *w)
{
    if (!w || std::strcmp(w->metaObject()->className(), "QLineEdit") != 0)
        return false;
    const QWidget *parent = w->parentWidget();
    return !qobject_cast<const QComboBox *>(parent) && !qobject_cast<const QAbstractSpinBox *>(parent);
}

void TfBase::FormKeyDown(QKeyEvent *event)
{
    if (!isPlainEdit(QApplication::focusWidget()))
        return;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        focusNextPrevChild(true);
        break;
    case Qt::Key_Up:
        focusNextPrevChild(false);
        break;
    default:
        break;
    }
}

void TfBase::bindFormKeyDown()
{
    if (!m_keyPreview)
        qApp->installEventFilter(this);
    m_keyPreview = true;
}

void TfBase::bindFormKeyDown(QWidget *edit)
{
    edit->setProperty(FormKeyDownProperty, true);
    edit->installEventFilter(this);
}

void TfBase::bindFormKeyPress(QLineEdit *edit)
{
    edit->setProperty(DigitsProperty, true);
    edit->installEventFilter(this);
    // Text that arrives without a key (the edit's own paste command) is held to digits too.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

bool TfBase::belongsHere(QObject *watched) const
{
    auto *w = qobject_cast<QWidget *>(watched);
    return w && w->window() == this;
}

bool TfBase::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // A key an edit ignores travels on to its parents; it is handled once, where it was typed.
    const bool typedHere = watched == QApplication::focusWidget();
    if (typedHere && watched->property(DigitsProperty).toBool() && !digitFilterPasses(key))
        return true;
    if (typedHere && ((m_keyPreview && belongsHere(watched)) || watched->property(FormKeyDownProperty).toBool()))
        FormKeyDown(key);
    return QWidget::eventFilter(watched, event);
}

// The request a right click makes, made where the keyboard is: at the current cell of a list,
// at the cursor of an edit. An edit's own menu (cut, copy, paste) is for the mouse; from the
// keyboard the request goes past it to what holds the edit, so the window's menu opens in the
// form as in the list.
void TfBase::contextMenuByKeyboard()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != this)
        focus = this;
    QWidget *spot = focus;
    QRect place;
    if (auto *view = qobject_cast<QAbstractItemView *>(focus)) {
        spot = view->viewport();
        place = view->visualRect(view->currentIndex()).intersected(spot->rect());
    } else {
        place = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect().intersected(focus->rect());
    }
    if (place.isEmpty())
        place = spot->rect();
    const QPoint at = spot->mapToGlobal(place.center());

    QWidget *target = spot;
    while (target != this && target->parentWidget()
           && (qobject_cast<QLineEdit *>(target) || qobject_cast<QAbstractSpinBox *>(target)
               || qobject_cast<QComboBox *>(target) || qobject_cast<QTextEdit *>(target)
               || qobject_cast<QPlainTextEdit *>(target)))
        target = target->parentWidget();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, target->mapFromGlobal(at), at, Qt::NoModifier);
    const QScopedValueRollback own(g_ownMenuRequest, true);
    QCoreApplication::sendEvent(target, &request);
}

QString TfBase::registryName() const
{
    if (!objectName().isEmpty())
        return objectName();
    QString name = QString::fromLatin1(metaObject()->className());
    if (name.startsWith(u'T'))
        name.remove(0, 1);
    return name;
}

int TfBase::HelpContext() const
{
    return velto::codes::helpContext(QString::fromLatin1(metaObject()->className()));
}

int TfBase::ShowModal()
{
    m_modalResult = mrNone;
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    m_loop = &loop;
    if (isVisible())
        loop.exec();
    m_loop = nullptr;
    return m_modalResult;
}

void TfBase::setModalResult(int result)
{
    m_modalResult = result;
    if (result != mrNone && m_loop)
        close();
}

void TfBase::RestaurarControles()
{
    velto::restoreControls(this, registryName());
}

void TfBase::SalvarControles()
{
    if (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier)
        velto::forgetControls(registryName());
    else
        velto::saveControls(this, registryName());
}

void TfBase::assignCodes()
{
    if (objectName().isEmpty())
        setObjectName(registryName());
    const QString window = QString::fromLatin1(metaObject()->className());
    const QList<QAction *> actions = findChildren<QAction *>();
    for (QAction *a : actions) {
        if (a->property("Tag").isValid() || a->objectName().isEmpty())
            continue;
        if (const int code = velto::codes::actionCode(window, a->objectName()))
            velto::codes::setTag(a, code);
    }
}

// Whatever enables a denied action later (a handler's own code), it goes straight back off.
void TfBase::keepDeniedOff()
{
    const QList<QAction *> actions = findChildren<QAction *>();
    for (QAction *a : actions) {
        if (!velto::codes::isDenied(a) || a->property(WatchedProperty).toBool())
            continue;
        a->setProperty(WatchedProperty, true);
        connect(a, &QAction::changed, a, [a] {
            if (a->isEnabled())
                a->setEnabled(false);
        });
    }
}

void TfBase::FormShow()
{
    assignCodes();
    std::exception_ptr failure;
    try {
        RestaurarControles();
    } catch (const std::exception &e) {
        qCWarning(lcHandled) << "control states not restored:" << objectName() << e.what();
        failure = std::current_exception();
    }
    // The rights apply even when the states could not be restored.
    if (const auto &rights = velto::sessaoJanelas().configurarPermissao) {
        try {
            rights(this);
        } catch (const std::exception &e) {
            // every coded command of the window stays denied
            qCWarning(lcHandled) << "rights not read:" << objectName() << e.what();
            if (!failure)
                failure = std::current_exception();
        }
    }
    keepDeniedOff();
    updateActions();
    if (failure)
        std::rethrow_exception(failure);
}

void TfBase::FormClose()
{
    SalvarControles();
}

void TfBase::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        velto::widenToTitle(this);   // before centring, which takes the final width
    if (!m_centered && !event->spontaneous()) {
        m_centered = true;
        if (const QScreen *s = screen())
            move(s->availableGeometry().center() - rect().center());
    }
    QWidget::showEvent(event);
    if (!event->spontaneous())
        velto::guard([this] { FormShow(); });
}

void TfBase::closeEvent(QCloseEvent *event)
{
    velto::guard([this] { FormClose(); });
    if (m_modalResult == mrNone)
        m_modalResult = mrCancel;
    if (m_loop)
        m_loop->quit();
    event->accept();
}
