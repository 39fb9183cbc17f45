/*
 * A dialog that lists a dataset's fields as check boxes, lets the user reorder them with two move
 * actions, and on OK prints the checked fields, in list order, as a column report. Executar is the
 * usual entry: it sets cdsRelatorio, loads the fields and shows the dialog modally. Each list item
 * keeps its field index under Qt::UserRole, so reordering changes the print order without changing
 * which field is printed. While aOKExecute runs, the report object lives in m_report, which the
 * print callbacks read, and a scope guard resets it when the run ends.
 */
#include "framework/relatorio/tfrelatorio.h"

#include "common/error.h"
#include "data/dataset/dataset.h"
#include "reporting/columnlistreport.h"
#include "framework/speedbutton.h"
#include "reporting/tdmr.h"

#include <QAction>
#include <QDate>
#include <QHBoxLayout>
#include <QListWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace velto;

TfRelatorio::TfRelatorio(QWidget *parent) : TfDialogo(parent)
{
    // a resizable tool window
    setWindowFlags(Qt::Tool);
    setWindowTitle(QStringLiteral("Relatório"));

    clbCampo = new QListWidget(this);
    clbCampo->setObjectName(QStringLiteral("clbCampo"));

    aMoverCima = newAction(QStringLiteral("aMoverCima"), QStringLiteral("Mover para cima"), {},
                          [this] { aMoverCimaExecute(); });
    aMoverCima->setToolTip(QStringLiteral("Mover para cima"));
    aMoverCima->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    aMoverBaixo = newAction(QStringLiteral("aMoverBaixo"), QStringLiteral("Mover para baixo"), {},
                           [this] { aMoverBaixoExecute(); });
    aMoverBaixo->setToolTip(QStringLiteral("Mover para baixo"));
    aMoverBaixo->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));

    // speed buttons: Tab goes from the field list to OK past them
    sbtMoverCima = speedButton(this, QStringLiteral("sbtMoverCima"), aMoverCima);
    sbtMoverBaixo = speedButton(this, QStringLiteral("sbtMoverBaixo"), aMoverBaixo);

    auto *moves = new QVBoxLayout;
    moves->addWidget(sbtMoverCima);
    moves->addWidget(sbtMoverBaixo);
    moves->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(clbCampo, 1);
    body->addLayout(moves);
    corpo()->addLayout(body, 1);
    // Focus given to the dialog as a whole goes on to the field list.
    setFocusProxy(clbCampo);
}

TfRelatorio::~TfRelatorio() = default;

void TfRelatorio::FormShow()
{
    TfDialogo::FormShow();
    // the keyboard starts on the field list: Down moves, Space ticks, Tab goes on to OK
    clbCampo->setFocus();
}

void TfRelatorio::Executar(DataSet &dataSet, const QString &caption)
{
    // The dialog is a local without a parent and is destroyed when Executar returns.
    TfRelatorio dialog;
    dialog.cdsRelatorio = &dataSet;
    dialog.setWindowTitle(caption);
    dialog.CarregarCampos();
    dialog.ShowModal();
}

void TfRelatorio::CarregarCampos()
{
    clbCampo->clear();
    // Without a dataset the list stays empty, so OK finds no checked field and throws.
    if (!cdsRelatorio)
        return;
    for (int i = 0; i < cdsRelatorio->fieldCount(); ++i) {
        auto *item = new QListWidgetItem(cdsRelatorio->field(i).displayLabel(), clbCampo);
        // The index is the dataset's field position, and it stays with the item through any
        // reordering.
        item->setData(Qt::UserRole, i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // A current row from the start lets the move actions work at once.
    if (clbCampo->count() > 0)
        clbCampo->setCurrentRow(0);
}

void TfRelatorio::move(int step)
{
    const int row = clbCampo->currentRow();
    const int to = row + step;
    // With three items, moving up from row 0 gives to = -1, and moving down from row 2 gives to =
    // 3; both return and change nothing. A row of -1 means nothing is current.
    if (row < 0 || to < 0 || to >= clbCampo->count())
        return;
    QListWidgetItem *item = clbCampo->takeItem(row);   // keeps its check and field
    clbCampo->insertItem(to, item);
    // The moved item stays current, so repeated moves keep carrying it.
    clbCampo->setCurrentRow(to);
}

void TfRelatorio::aMoverCimaExecute()
{
    move(-1);
}

void TfRelatorio::aMoverBaixoExecute()
{
    move(+1);
}

// Gives indexes in display order: if the list shows fields 2, 0, 1 with 2 and 1 checked, the
// result is {2, 1}.
QList<int> TfRelatorio::checkedFields() const
{
    QList<int> fields;
    for (int i = 0; i < clbCampo->count(); ++i)
        if (clbCampo->item(i)->checkState() == Qt::Checked)
            fields << clbCampo->item(i)->data(Qt::UserRole).toInt();
    return fields;
}

void TfRelatorio::aOKExecute()
{
    TfDialogo::aOKExecute();
    const QList<int> fields = checkedFields();
    // An empty selection throws here, before any report is built.
    if (fields.isEmpty())
        throw Error(QStringLiteral("Selecione o campo"));
    if (!cdsRelatorio)
        return;
    // the dataset is printed as it stands: neither opened nor closed here, no PDF offered
    TdmRScope run;
    m_report = std::make_unique<ColumnListReport>(*cdsRelatorio, fields);
    // The guard's destructor clears m_report when the scope ends, normally or by an exception from
    // execute(), so the callbacks see a report only during this run.
    struct Reset { std::unique_ptr<ColumnListReport> &report; ~Reset() { report.reset(); } } reset{m_report};
    run->rvsRelatorio.title = windowTitle();
    run->rvsRelatorio.onPrintHeader = [this](ReportCanvas &c) { RelatorioPrintHeader(c); };
    run->rvsRelatorio.onPrint = [this](ReportCanvas &c) { RelatorioPrint(c); };
    run->rvsRelatorio.execute();
}

void TfRelatorio::RelatorioPrintHeader(ReportCanvas &canvas)
{
    // The data module's heading, with today's date, comes before the report's own column header on
    // each header callback.
    dmR->Cabecalho(QDate::currentDate());
    m_report->printHeader(canvas);
}

void TfRelatorio::RelatorioPrint(ReportCanvas &canvas)
{
    m_report->print(canvas);
}
