#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace velto {

class DataSet;

namespace returncall {

// The row a scanned text named, by the first rule that found one.
enum class ScanMatch { Barcode, EditionCode, ProductName, None };

// The copies one scan counts: the quantity typed, or 1 when it is empty or not a number.
int scannedQuantity(const QString &quantidade);

// Makes current the first row of `items` (in their shown order) whose CODIGO_BARRAS is the
// text exactly, else whose EDICAO_CODIGO is the text as a number (0 when it is none), else
// whose PRODUTO_NOME begins with the text in any case. With None the current row stays.
ScanMatch findScanned(DataSet &items, const QString &text);

// Adds `copies` to the current row's ENCALHE, through its validator (a total recall moves
// the rest to VENDA), and posts the row, which saves it at once. A refusal leaves the row
// being edited with its old ENCALHE; a failed save puts the row back as it is stored, so a
// scan repeated counts once. Both raise.
void addReturned(DataSet &items, int copies);

} // namespace returncall
} // namespace velto

// The scan box of the return-call items window: the label "E&ncalhe", eQuantidade (copies;
// the host binds its digits-only key filter) and eCodigoBarras over TdmA's cdsCEItem. Leaving
// eCodigoBarras (Enter or Tab) runs the scan: a barcode counts returned copies of its row, an
// edition code or the start of a product name moves to its row, and the window's caption
// and the line beside the box say what happened. Leaving it again with nothing typed since
// does not run the same scan twice, so a refusal is told once.
class ReturnCallScanBox : public QWidget
{
    Q_OBJECT

public:
    explicit ReturnCallScanBox(velto::DataSet &items, QWidget *parent = nullptr);

    QLabel *lEncalhe;
    QLineEdit *eQuantidade;
    QLineEdit *eCodigoBarras;
    QLabel *outcome;   // the last scan's outcome, where the clerk is looking

    // The window's caption at rest.
    static QString restingCaption() { return QStringLiteral("Chamada Encalhe Item"); }

    // The system's information sound; tests count it.
    std::function<void()> beep;

    // The scan, run when eCodigoBarras is left. A failure is shown in the error box.
    void eCodigoBarrasExit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What a scan runs on: the two texts and whether Shift is held (a partial recall's return).
    struct Input
    {
        QString quantidade;
        QString codigoBarras;
        bool shift = false;
        bool operator==(const Input &) const = default;
    };
    Input input() const;
    void scan(const QString &text);
    void say(const QString &caption);

    velto::DataSet &m_items;
    bool m_running = false;
    bool m_typedSinceRun = true;   // a text changed since the last scan, other than by the scan
    Input m_lastRun;
};
