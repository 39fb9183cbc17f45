/*
 * Builds the point-of-sale window: the customer line and payment-kind radio group on top, the
 * cover picture beside the lines grid in a splitter, the amount paid with the post and cancel
 * buttons below, and a four-panel status bar. The constructor's order matters: buildControls
 * creates the widgets the later steps use, setUpGrid binds the grid to the fields buildLines made,
 * fitToGrid reads the columns setUpGrid set, and buildActions wires the buttons buildControls
 * created. Enabled states live on QActions whose update callbacks read ClienteID, Total and the
 * lines, and the buttons mirror their actions. One event filter on the edits, the grid and the
 * status bar handles leaving an edit, coming back to the grid, screening keys typed into the
 * amount and clearing the message panel.
 */
#include "sales/tfvenda.h"

#include "data/tdma/tdma.h"
#include "framework/speedbutton.h"
#include "framework/editwidth.h"
#include "framework/errorguard.h"
#include "framework/fields/radiogroup.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/ilvelto.h"
#include "framework/lookuptargets.h"
#include "framework/wholetext.h"
#include "registers/covers/coverstore.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QKeyEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace velto;

// QPointer turns null by itself when the window goes away, which happens on close since it is
// created with WA_DeleteOnClose.
QPointer<TfVenda> fVenda;

namespace {

// The cover label's fixed width; showCover grows or shrinks the window by the same amount, so the
// grid keeps its own width.
constexpr int CoverWidth = 195;
// The status panels' starting captions in panel order 0 to 3; resetPanels writes them back.
const char *const PanelTexts[4] = {"Qtde", "Conta", "Troco", "Mensagem"};

} // namespace

TfVenda::TfVenda(QWidget *parent) : TfBase(parent), cdsVenda(QStringLiteral("cdsVenda"))
{
    setObjectName(QStringLiteral("fVenda"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Venda"));
    setWindowIcon(ilVelto(Image::Sale));
    buildLines();
    buildControls();
    setUpGrid();
    // The columns must already be set, since fitToGrid reads the grid's full width from them.
    fitToGrid();
    buildActions();
    // The sale starts on the anonymous consumer, ClienteID 1, the state aCancelar's update rule
    // compares against.
    takeConsumer();
    resetPanels();
    // setFocus on a widget not yet shown makes it the one focused when the window appears;
    // focusBarcode focuses only a visible window, but still appends the fresh line and puts the
    // current cell on its barcode column.
    dbgVenda->setFocus();
    focusBarcode();
}

TfVenda::~TfVenda() = default;

void TfVenda::buildControls()
{
    auto *top = new QHBoxLayout;
    auto *lCliente = new QLabel(QStringLiteral("&Cliente"), this);
    eClienteCodigo = new QLineEdit(this);
    eClienteCodigo->setObjectName(QStringLiteral("eClienteCodigo"));
    eClienteCodigo->setMaxLength(10);
    eClienteCodigo->setToolTip(QStringLiteral("Código do cliente"));
    fitEdit(eClienteCodigo, {10, false});
    lCliente->setBuddy(eClienteCodigo);
    eClienteNome = new QLineEdit(this);
    eClienteNome->setObjectName(QStringLiteral("eClienteNome"));
    eClienteNome->setMaxLength(30);
    eClienteNome->setToolTip(QStringLiteral("Nome do cliente"));
    fitEdit(eClienteNome, {30, false});
    sbtCliente = velto::speedButton(this, QStringLiteral("sbtCliente"));
    // The item order is relied on elsewhere: index 0 (Dinheiro) is the start state aCancelar's
    // rule checks, and index 7 (Fiado) is the kind aAplicar refuses for a payment without lines.
    rgHistorico = new RadioGroup(QStringLiteral("&Histórico"),
                                 {QStringLiteral("Dinheiro"), QStringLiteral("Cheque"), QStringLiteral("Visa"),
                                  QStringLiteral("Mastercard"), QStringLiteral("Convênio 1"),
                                  QStringLiteral("Convênio 2"), QStringLiteral("Convênio 3"), QStringLiteral("Fiado")},
                                 this, 2);
    rgHistorico->setObjectName(QStringLiteral("rgHistorico"));
    rgHistorico->setToolTip(QStringLiteral("Selecione o histórico da venda"));
    rgHistorico->setItemIndex(0);
    auto *customer = new QVBoxLayout;
    auto *customerLine = new QHBoxLayout;
    customerLine->addWidget(lCliente);
    customerLine->addWidget(eClienteCodigo);
    customerLine->addWidget(eClienteNome, 1);
    customerLine->addWidget(sbtCliente);
    customer->addLayout(customerLine);
    customer->addStretch();
    top->addLayout(customer, 1);
    top->addWidget(rgHistorico);

    iCapa = new QLabel(this);
    iCapa->setObjectName(QStringLiteral("iCapa"));
    iCapa->setAlignment(Qt::AlignCenter);
    iCapa->setFixedWidth(CoverWidth);
    iCapa->setVisible(false);
    dbgVenda = new TMDBGrid(this);
    dbgVenda->setObjectName(QStringLiteral("dbgVenda"));
    spCapa = new QSplitter(this);
    spCapa->setObjectName(QStringLiteral("spCapa"));
    spCapa->addWidget(iCapa);
    spCapa->addWidget(dbgVenda);
    // The grid takes all the extra width; the handle stays hidden with the cover, and showCover
    // shows both together.
    spCapa->setStretchFactor(1, 1);
    spCapa->handle(1)->setVisible(false);

    auto *bottom = new QHBoxLayout;
    auto *lTotal = new QLabel(QStringLiteral("&Total"), this);
    eTotal = new QLineEdit(this);
    eTotal->setObjectName(QStringLiteral("eTotal"));
    eTotal->setMaxLength(20);
    eTotal->setPlaceholderText(QStringLiteral("pago pelo cliente"));
    eTotal->setToolTip(QStringLiteral("Total pago pelo cliente (F4)"));
    QFont large = eTotal->font();
    // The amount paid is drawn at twice the edit's usual point size.
    large.setPointSize(large.pointSize() * 2);
    eTotal->setFont(large);
    lTotal->setBuddy(eTotal);
    bAplicar = new QPushButton(this);
    bAplicar->setObjectName(QStringLiteral("bAplicar"));
    bCancelar = new QPushButton(this);
    bCancelar->setObjectName(QStringLiteral("bCancelar"));
    bottom->addWidget(lTotal);
    // spacing() gives -1 when the style decides the spacing, hence the fallback of 6 pixels.
    bottom->addSpacing(bottom->spacing() > 0 ? bottom->spacing() : 6);   // the label clear of the large edit
    bottom->addWidget(eTotal, 1);
    bottom->addWidget(bAplicar);
    bottom->addWidget(bCancelar);

    sbVenda = new QStatusBar(this);
    sbVenda->setObjectName(QStringLiteral("sbVenda"));
    sbVenda->setSizeGripEnabled(false);
    sbVenda->setToolTip(QStringLiteral("Quantidade\r\nConta\r\nTroco\r\nMensagem"));
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(sbVenda);
        m_panels[i]->setAlignment(Qt::AlignCenter);
        // the figures' panels keep their size, so a new total relays out nothing
        if (i < 3)
            m_panels[i]->setFixedSize(120, m_panels[i]->sizeHint().height());
        else
            m_panels[i]->setMinimumWidth(120);
        // Only the message panel (3) stretches, so it takes up the bar's spare width.
        sbVenda->addWidget(m_panels[i], i == 3 ? 1 : 0);
    }
    // Filtered so a click on the bar clears the message panel in eventFilter.
    sbVenda->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(spCapa, 1);
    layout->addLayout(bottom);
    layout->addWidget(sbVenda);
    // A starting size; fitToGrid may widen it but never narrows it.
    resize(900, 560);

    // Filtered so that leaving them runs their exit handlers from eventFilter, and so that keys
    // typed into eTotal are screened.
    for (QLineEdit *e : {eClienteCodigo, eClienteNome, eTotal})
        e->installEventFilter(this);
    bindFormKeyPress(eClienteCodigo);
    // what is typed over the customer code or the amount replaces it
    selectWholeText(eClienteCodigo, WholeText::OnEntry);
    selectWholeText(eTotal, WholeText::OnEveryClick);
    bindFormKeyDown(eClienteCodigo);
    bindFormKeyDown(eClienteNome);
}

// As wide as every column of the grid needs, as far as the screen allows.
void TfVenda::fitToGrid()
{
    const int margins = layout()->contentsMargins().left() + layout()->contentsMargins().right();
    const int wanted = dbgVenda->fullWidth() + margins;
    // screen() can be null before the window is placed, so the primary screen is the fallback;
    // with neither, the wanted width goes uncapped.
    const QScreen *where = screen() ? screen() : QGuiApplication::primaryScreen();
    const int room = where ? where->availableGeometry().width() - 16 : wanted;   // the frame's sides
    // Example: a grid 940 px wide with 9 px margins on each side wants 958; on a screen with 1366
    // px available, room is 1350, so the width becomes max(900, 958) = 958, while a grid of 1500
    // would be capped at 1350.
    resize(std::max(width(), std::min(wanted, room)), height());
}

void TfVenda::buildActions()
{
    aAplicar = newAction(QStringLiteral("aAplicar"), QStringLiteral("&Aplicar"), QKeySequence(Qt::Key_F2),
                         [this] { aAplicarExecute(); });
    aAplicar->setToolTip(QStringLiteral("Lançar venda no movimento"));
    aCancelar = newAction(QStringLiteral("aCancelar"), QStringLiteral("Cancelar"), QKeySequence(Qt::Key_Escape),
                          [this] { aCancelarExecute(); });
    aCancelar->setToolTip(QStringLiteral("Cancelar venda"));
    // A checkable menu toggle with its starting state; any handler is connected separately below.
    const auto check = [this](const QString &name, const QString &caption, bool on) {
        QAction *a = newAction(name, caption);
        a->setCheckable(true);
        a->setChecked(on);
        return a;
    };
    // Estoque is passed to findEdition by lookUpEdition, Pintar Venda switches the grid colouring,
    // and Capa shows the cover beside the grid.
    aEstoque = check(QStringLiteral("aEstoque"), QStringLiteral("Estoque"), true);
    aPintarVenda = check(QStringLiteral("aPintarVenda"), QStringLiteral("Pintar Venda"), true);
    aCapa = check(QStringLiteral("aCapa"), QStringLiteral("Capa"), false);
    connect(aPintarVenda, &QAction::toggled, this, [this] { applyColouring(); });
    connect(aCapa, &QAction::toggled, this, [this](bool on) { showCover(on); });

    aCliente = newAction(QStringLiteral("aCliente"), QStringLiteral("F3"), QKeySequence(Qt::Key_F3));
    aCliente->setToolTip(QStringLiteral("Cliente"));
    aCliente->setIcon(ilVelto(Image::Customer));
    // setDefaultAction makes the speed button follow the action's icon, tool tip and enabled
    // state, so disabling the action greys the button.
    sbtCliente->setDefaultAction(aCliente);
    // F3 and F7 open the register windows listed under their commands' names, modally; each is
    // off while there is none
    if (registerWindows().contains(aCliente->objectName()))
        onExecute(aCliente, [this] { aClienteExecute(); });
    else
        aCliente->setEnabled(false);
    onExecute(aColar, [this] { aColarExecute(); });
    // Paste is offered only while a customer edit has the focus and the customer register's
    // current row has a positive CODIGO.
    onUpdate(aColar, [this] {
        const QWidget *focus = QApplication::focusWidget();
        const DataSet &cds = dmA->cdsCliente;
        return (focus == eClienteCodigo || focus == eClienteNome) && cds.isActive() && !cds.isEmpty()
               && cds.fieldByName(QStringLiteral("CODIGO")).asInteger() > 0;
    });
    aEdicao = newAction(QStringLiteral("aEdicao"), QStringLiteral("Edição..."), QKeySequence(Qt::Key_F7));
    if (registerWindows().contains(aEdicao->objectName()))
        onExecute(aEdicao, [this] { aEdicaoExecute(); });
    else
        aEdicao->setEnabled(false);
    aListaFoco = newAction(QStringLiteral("aListaFoco"), QString(), QKeySequence(Qt::Key_F5), [this] { focusBarcode(); });
    aTotal = newAction(QStringLiteral("aTotal"), QStringLiteral("&Total"), QKeySequence(Qt::Key_F4), [this] {
        eTotal->setFocus(Qt::ShortcutFocusReason);
        // Everything is selected so that the digits typed next replace the old amount.
        eTotal->selectAll();
    });
    aRecibo = newAction(QStringLiteral("aRecibo"), QStringLiteral("Recibo"), QKeySequence(Qt::Key_F11),
                        [this] { aReciboExecute(); });
    aReciboBobina = newAction(QStringLiteral("aReciboBobina"), QStringLiteral("Recibo Bobina"),
                              QKeySequence(Qt::Key_F12), [this] { aReciboBobinaExecute(); });

    bAplicar->setText(aAplicar->text());
    bAplicar->setToolTip(aAplicar->toolTip());
    // The buttons are plain QPushButtons, so the action's text, tool tip, click and enabled state
    // are copied or forwarded by hand; changed fires when the update callback flips the enabled
    // state.
    connect(bAplicar, &QPushButton::clicked, aAplicar, &QAction::trigger);
    connect(aAplicar, &QAction::changed, bAplicar, [this] { bAplicar->setEnabled(aAplicar->isEnabled()); });
    bCancelar->setText(aCancelar->text());
    bCancelar->setToolTip(aCancelar->toolTip());
    connect(bCancelar, &QPushButton::clicked, aCancelar, &QAction::trigger);
    connect(aCancelar, &QAction::changed, bCancelar, [this] { bCancelar->setEnabled(aCancelar->isEnabled()); });

    onUpdate(aAplicar, [this] {
        // With lines, posting is always on; with none it is a payment, needing a registered
        // customer (ID 2 or above, as 1 is the consumer), a positive amount and a kind other than
        // Fiado. Example: customer 5, 50,00, Dinheiro: on; the same with Fiado: off.
        return hasLines() || (ClienteID >= 2 && Total > Money() && rgHistorico->itemIndex() != 7);
    });
    onUpdate(aRecibo, [this] { return receiptsAllowed(); });
    onUpdate(aReciboBobina, [this] { return receiptsAllowed(); });
    onUpdate(aCancelar, [this] {
        // Cancel is on as soon as anything differs from the start state: lines, an amount, a
        // customer other than the consumer, or a kind other than Dinheiro.
        return hasLines() || Total > Money() || ClienteID != 1 || rgHistorico->itemIndex() != 0;
    });

    // The menu is a child of the window, so the pointer captured by the lambda below lives as long
    // as the window.
    auto *pmVenda = new QMenu(this);
    pmVenda->setObjectName(QStringLiteral("pmVenda"));
    pmVenda->addActions({aEstoque, aPintarVenda, aCapa, aEdicao});
    pmVenda->addSeparator();
    pmVenda->addActions({aRecibo, aReciboBobina});
    dbgVenda->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgVenda, &QWidget::customContextMenuRequested, this,
            [this, pmVenda](const QPoint &at) { pmVenda->popup(dbgVenda->viewport()->mapToGlobal(at)); });
}

bool TfVenda::receiptsAllowed() const
{
    // Unlike aAplicar's rule, it ignores the customer and the payment kind.
    return hasLines() || Total > Money();
}

bool TfVenda::hasLines() const
{
    // An inactive dataset counts as having no lines.
    return cdsVenda.isActive() && cdsVenda.recordCount() > 0;
}

// ---- panels ----

QString TfVenda::panelText(int panel) const
{
    // A panel outside 0 to 3 gives an empty string instead of reading past m_panels.
    return panel >= 0 && panel < 4 ? m_panels[panel]->text() : QString();
}

void TfVenda::setPanel(int panel, const QString &text)
{
    // There is no range check; every caller in these files passes 0 to 3.
    QLabel *label = m_panels[panel];
    label->setText(text);
    // Only the fixed panels 0 to 2, which buildControls gives equal minimum and maximum widths,
    // are grown; the message panel stretches by itself.
    if (label->minimumWidth() != label->maximumWidth())
        return;
    // A figure wider than its panel widens it, never to be cut. The sum of the characters'
    // own widths (and a pixel each, for kerning) bounds the text's width without laying it
    // out; only a figure near the edge is measured as the label lays it out.
    const QFontMetrics metrics = label->fontMetrics();
    int bound = 2 * label->margin() + label->contentsMargins().left() + label->contentsMargins().right();
    for (const QChar c : text)
        bound += metrics.horizontalAdvance(c) + 1;
    // Example: in a 120 px panel, "Conta 1.234.567,89" with glyphs of about 8 px gives a bound
    // near 160, past 120, so the laid-out size is asked for; if it is 150, the panel is fixed at
    // 150 and is never narrowed again.
    if (bound > label->maximumWidth() && label->sizeHint().width() > label->maximumWidth())
        label->setFixedWidth(label->sizeHint().width());
}

void TfVenda::resetPanels()
{
    for (int i = 0; i < 4; ++i)
        setPanel(i, QString::fromUtf8(PanelTexts[i]));
}

// ---- show, focus and leaving the edits ----

void TfVenda::FormShow()
{
    TfBase::FormShow();
    applyColouring();
    // showCover returns early when the cover is already shown, so showing the window again does
    // not widen it twice.
    if (aCapa->isChecked())
        showCover(true);
}

bool TfVenda::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched == dbgVenda) {
        // the clerk coming back to the grid (mouse, Tab, a shortcut) finds the fresh line
        // again, never a line already rung up to type over; its own cell editor closing is no
        // coming back
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool byClerk = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason
                             || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
        // Only while no line is being edited, so a line in Insert or Edit is left as it is.
        if (byClerk && cdsVenda.state() == DataSetState::Browse)
            guard([this] { focusBarcode(); });
    } else if (event->type() == QEvent::FocusOut) {
        // a box or a menu opening is no leaving of the edit
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            const QWidget *next = QApplication::focusWidget();
            // The message clears when the focus goes to a widget outside the grid; moving into the
            // grid's own cell editor keeps it.
            if (watched == dbgVenda && !(next && dbgVenda->isAncestorOf(next)))
                setPanel(3, QString());
            // Each edit's exit handler runs only on a real leave, as filtered above.
            if (watched == eClienteCodigo)
                guard([this] { eClienteCodigoExit(); });
            else if (watched == eClienteNome)
                guard([this] { eClienteNomeExit(); });
            else if (watched == eTotal)
                guard([this] { eTotalExit(); });
        }
    } else if (event->type() == QEvent::KeyPress && watched == eTotal) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter leaves the amount as Tab does: the change shows and the grid takes the keyboard
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Keypad Enter carries KeypadModifier, which is masked off so that it counts as a bare
        // Enter; Enter with Shift or Ctrl falls through.
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            focusNextPrevChild(true);
            return true;
        }
        // only digits and "," are typed into the amount (the "." of thousands is written back)
        const QString text = key->text();
        // Non-printing keys such as Backspace and the arrows, and Ctrl combinations such as paste,
        // pass; any other printable character except a digit or a comma is swallowed. Example: '5'
        // and ',' pass, while '.' and 'a' are dropped.
        const bool typing = !text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & Qt::ControlModifier);
        if (typing && !(text.at(0).isDigit() || text.at(0) == u','))
            return true;
    } else if (event->type() == QEvent::MouseButtonRelease && watched == sbVenda) {
        setPanel(3, QString());
    }
    // Every event except a swallowed key still reaches the base filter, including those handled
    // above.
    return TfBase::eventFilter(watched, event);
}

// ---- cover picture ----

void TfVenda::showCover(bool shown)
{
    // Returns early on no change, so the window is resized by CoverWidth only when the state
    // really flips; FormShow relies on this.
    if (shown == m_coverShown)
        return;
    m_coverShown = shown;
    iCapa->setVisible(shown);
    spCapa->handle(1)->setVisible(shown);
    // A maximized window keeps its size, and the grid gives up the room instead.
    if (!isMaximized())
        resize(width() + (shown ? CoverWidth : -CoverWidth), height());
    if (shown)
        loadCover();
}

void TfVenda::loadCover()
{
    // Nothing is loaded while the cover is hidden; currentLineChanged and linesChanged call this
    // on every line move.
    if (!m_coverShown)
        return;
    // a name taken from the data stays a plain file name inside the covers' folder
    const QString path = covers::path(dmA->PastaCapa, Capa);
    QPixmap picture;
    // A missing or unreadable file clears the label rather than leaving the previous line's cover.
    if (!path.isEmpty() && QFileInfo::exists(path) && picture.load(path))
        iCapa->setPixmap(picture.scaled(iCapa->width(), qMax(1, iCapa->height()), Qt::KeepAspectRatio,
                                        Qt::SmoothTransformation));
    else
        iCapa->clear();
}
