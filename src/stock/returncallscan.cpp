#include "stock/returncallscan.h"

#include "data/dataset/dataset.h"
#include "data/tdma/tdma.h"
#include "framework/editwidth.h"
#include "framework/errorguard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

#include <optional>
#include <utility>

namespace velto::returncall {

int scannedQuantity(const QString &quantidade)
{
    bool ok = false;
    const int q = quantidade.toInt(&ok);
    return ok ? q : 1;
}

ScanMatch findScanned(DataSet &items, const QString &text)
{
    if (!items.isActive() || text.isEmpty())
        return ScanMatch::None;
    if (items.locateByKey(QStringLiteral("CODIGO_BARRAS"), text))
        return ScanMatch::Barcode;
    bool numero = false;
    const int codigo = text.toInt(&numero);
    if (items.locateByKey(QStringLiteral("EDICAO_CODIGO"), numero ? codigo : 0))
        return ScanMatch::EditionCode;
    if (items.locateByKey(QStringLiteral("PRODUTO_NOME"), text, true, true))
        return ScanMatch::ProductName;
    return ScanMatch::None;
}

void addReturned(DataSet &items, int copies, bool shiftAccepts)
{
    items.edit();
    Field &encalhe = items.fieldByName(QStringLiteral("ENCALHE"));
    const qint64 returned = encalhe.asInteger() + copies;
    // what the rules refuse without Shift is refused here; what they take without it, Shift
    // held does not change
    if (!shiftAccepts && dmA)
        dmA->checkReturned(items, returned, false);
    encalhe.setValue(returned);   // a refusal leaves the row in edit
    try {
        items.post();   // the rules save the row here
    } catch (...) {
        // A failed save leaves the row as stored: the user scans again and counts once.
        if (items.isEditing())
            items.cancel();
        items.revertRecord();
        throw;
    }
}

} // namespace velto::returncall

using namespace velto;
using namespace velto::returncall;

namespace {

// A line that takes only the room left beside the box and ends in "…" when it is short of
// it; the whole text stays in its tooltip (and in the window's caption).
class OutcomeLine final : public QLabel
{
public:
    explicit OutcomeLine(QWidget *parent) : QLabel(parent)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawText(contentsRect(), int(Qt::AlignLeft | Qt::AlignVCenter),
                   fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()));
    }
};

} // namespace

ReturnCallScanBox::ReturnCallScanBox(DataSet &items, QWidget *parent)
    : QWidget(parent), m_items(items)
{
    setObjectName(QStringLiteral("pEncalhe"));
    lEncalhe = new QLabel(QStringLiteral("E&ncalhe"), this);
    lEncalhe->setObjectName(QStringLiteral("lEncalhe"));
    eQuantidade = new QLineEdit(this);
    eQuantidade->setObjectName(QStringLiteral("eQuantidade"));
    eQuantidade->setToolTip(QStringLiteral("Quantidade"));
    eQuantidade->setPlaceholderText(QStringLiteral("Qtde"));
    eCodigoBarras = new QLineEdit(this);
    eCodigoBarras->setObjectName(QStringLiteral("eCodigoBarras"));
    eCodigoBarras->setMaxLength(18);
    eCodigoBarras->setPlaceholderText(QStringLiteral("Código Barras"));
    eCodigoBarras->setToolTip(QStringLiteral("Alterar encalhe: informar código barras.\r\n"
                                             "Localizar: informar nome produto ou código edição."));
    lEncalhe->setBuddy(eCodigoBarras);
    // a whole barcode of up to eighteen digits, and a quantity
    fitEdit(eCodigoBarras, {18, false});
    fitEdit(eQuantidade, {5, true});
    outcome = new OutcomeLine(this);
    outcome->setObjectName(QStringLiteral("scanOutcome"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lEncalhe);
    layout->addWidget(eQuantidade);
    layout->addWidget(eCodigoBarras);
    layout->addWidget(outcome, 1);
    setTabOrder(eQuantidade, eCodigoBarras);
    for (QLineEdit *e : {eQuantidade, eCodigoBarras})
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!m_running)   // the scan's own emptying is no new input
                m_typedSinceRun = true;
        });

    beep = [] { QApplication::beep(); };
    eCodigoBarras->installEventFilter(this);
}

bool ReturnCallScanBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == eCodigoBarras) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // The Enter character goes nowhere. Where the window's key handling already
                // moved the focus on it, the scan waiting for the focus is this Enter's.
                if (m_leaving)
                    m_leaving = Trigger::Enter;
                else
                    run(Trigger::Enter);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Only a move inside the window leaves the box; another window or a popup
            // taking the focus (the error box among them) does not. The scan runs once the
            // focus has settled, as it may take the focus back.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !m_leaving) {
                m_leaving = Trigger::Leaving;
                QTimer::singleShot(0, this, [this] {
                    if (const std::optional<Trigger> how = std::exchange(m_leaving, std::nullopt))
                        run(*how);
                });
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

ReturnCallScanBox::Input ReturnCallScanBox::input() const
{
    return {eQuantidade->text(), eCodigoBarras->text()};
}

void ReturnCallScanBox::eCodigoBarrasExit()
{
    run(Trigger::Leaving);
}

void ReturnCallScanBox::run(Trigger trigger)
{
    // Leaving with nothing typed and both texts as the last scan kept them (a refusal): told
    // once is enough. Enter is the clerk asking again.
    const Input now = input();
    if (m_running || (trigger == Trigger::Leaving && !m_typedSinceRun && now == m_lastRun))
        return;
    m_running = true;
    m_lastRun = now;
    m_typedSinceRun = false;
    // Shift held while leaving the box (Shift+Tab) is a move, not the acceptance of a partial
    // recall's returns
    velto::guard([this, trigger] { scan(eCodigoBarras->text(), trigger == Trigger::Enter); });
    m_running = false;
}

void ReturnCallScanBox::say(const QString &caption)
{
    window()->setWindowTitle(caption);
    outcome->setText(caption == restingCaption() ? QString() : caption);
    outcome->setToolTip(outcome->text());
}

void ReturnCallScanBox::scan(const QString &text, bool shiftAccepts)
{
    if (text.isEmpty()) {
        say(restingCaption());
        eQuantidade->clear();
        return;
    }
    eCodigoBarras->setFocus(Qt::OtherFocusReason);
    switch (findScanned(m_items, text)) {
    case ScanMatch::Barcode:
        say(QStringLiteral("Encalhe: ") + text);
        emit countingRow();
        // a refusal or a failed save ends here, both texts kept for another try
        addReturned(m_items, scannedQuantity(eQuantidade->text()), shiftAccepts);
        eQuantidade->clear();
        break;
    case ScanMatch::EditionCode:
    case ScanMatch::ProductName:
        say(QStringLiteral("Localizou: ") + text);
        if (beep)
            beep();
        break;
    case ScanMatch::None:
        say(QStringLiteral("Não encontrou: ") + text);
        if (beep)
            beep();
        break;
    }
    eCodigoBarras->clear();
}
