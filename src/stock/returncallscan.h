#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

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
// the rest to VENDA), and posts the row, which saves it at once. Without `shiftAccepts`,
// Shift held does not accept returns of a partial recall. A refusal leaves the row being
// edited with its old ENCALHE; a failed save puts the row back as it is stored, so a scan
// repeated counts once. Both raise.
void addReturned(DataSet &items, int copies, bool shiftAccepts);

} // namespace returncall
} // namespace velto

// The scan box of the return-call items window: the label "E&ncalhe", eQuantidade (copies;
// the host binds its digits-only key filter) and eCodigoBarras over TdmA's cdsCEItem. Enter in
// eCodigoBarras, or leaving it, runs the scan: a barcode counts returned copies of its row, an
// edition code or the start of a product name moves to its row, and the window's caption
// and the line beside the box say what happened. Enter always scans, and Shift held with it
// accepts returns of a partial recall; leaving the box scans only texts not scanned yet, and
// never takes Shift as that acceptance, so a refusal is told once and Shift+Tab only moves.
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

    // The scan run when eCodigoBarras is left. A failure is shown in the error box.
    void eCodigoBarrasExit();

signals:
    // A barcode found its row, now current, whose ENCALHE the scan counts; sent before the
    // count, so the row can be shown while a refusal is told.
    void countingRow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Trigger { Enter, Leaving };
    // What a scan runs on.
    struct Input
    {
        QString quantidade;
        QString codigoBarras;
        bool operator==(const Input &) const = default;
    };
    Input input() const;
    void run(Trigger trigger);
    void scan(const QString &text, bool shiftAccepts);
    void say(const QString &caption);

    velto::DataSet &m_items;
    bool m_running = false;
    bool m_typedSinceRun = true;   // a text changed since the last scan, other than by the scan
    Input m_lastRun;
    // The box was left and its scan waits for the focus to settle; an Enter that moved the
    // focus on makes that scan the Enter's.
    std::optional<Trigger> m_leaving;
};
