#include "stock/returncallscan.h"

#include "data/dataset/dataset.h"
#include "framework/editwidth.h"
#include "framework/errorguard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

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
    if (items.locate(QStringLiteral("CODIGO_BARRAS"), {text}))
        return ScanMatch::Barcode;
    bool numero = false;
    const int codigo = text.toInt(&numero);
    if (items.locate(QStringLiteral("EDICAO_CODIGO"), {numero ? codigo : 0}))
        return ScanMatch::EditionCode;
    if (items.locate(QStringLiteral("PRODUTO_NOME"), {text}, true, true))
        return ScanMatch::ProductName;
    return ScanMatch::None;
}

void addReturned(DataSet &items, int copies)
{
    items.edit();
    Field &encalhe = items.fieldByName(QStringLiteral("ENCALHE"));
    encalhe.setValue(encalhe.asInteger() + copies);   // a refusal leaves the row in edit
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

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lEncalhe);
    layout->addWidget(eQuantidade);
    layout->addWidget(eCodigoBarras);
    setTabOrder(eQuantidade, eCodigoBarras);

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
                // moved the focus on it, leaving runs the scan; otherwise it runs now.
                if (eCodigoBarras->hasFocus())
                    eCodigoBarrasExit();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Only a move inside the window leaves the box; another window or a popup
            // taking the focus (the error box among them) does not. The scan runs once the
            // focus has settled, as it may take the focus back.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                QTimer::singleShot(0, this, [this] { eCodigoBarrasExit(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ReturnCallScanBox::eCodigoBarrasExit()
{
    if (m_running)
        return;
    m_running = true;
    velto::guard([this] { scan(eCodigoBarras->text()); });
    m_running = false;
}

void ReturnCallScanBox::scan(const QString &text)
{
    QWidget *janela = window();
    if (text.isEmpty()) {
        janela->setWindowTitle(restingCaption());
        eQuantidade->clear();
        return;
    }
    eCodigoBarras->setFocus(Qt::OtherFocusReason);
    switch (findScanned(m_items, text)) {
    case ScanMatch::Barcode:
        janela->setWindowTitle(QStringLiteral("Encalhe: ") + text);
        // a refusal or a failed save ends here, both texts kept for another try
        addReturned(m_items, scannedQuantity(eQuantidade->text()));
        eQuantidade->clear();
        break;
    case ScanMatch::EditionCode:
    case ScanMatch::ProductName:
        janela->setWindowTitle(QStringLiteral("Localizou: ") + text);
        if (beep)
            beep();
        break;
    case ScanMatch::None:
        janela->setWindowTitle(QStringLiteral("Não encontrou: ") + text);
        if (beep)
            beep();
        break;
    }
    eCodigoBarras->clear();
}
