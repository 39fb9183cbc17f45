#include "framework/relatorio/tfrelatorio.h"

#include "common/error.h"
#include "common/messages.h"
#include "data/dataset/dataset.h"
#include "reporting/columnlistreport.h"
#include "reporting/tdmr.h"

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QListWidget>
#include <QStyle>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace velto;

TfRelatorio::TfRelatorio(QWidget *parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("fRelatorio"));
    setWindowTitle(QStringLiteral("Relatório"));
    setSizeGripEnabled(true);

    clbCampo = new QListWidget(this);
    clbCampo->setObjectName(QStringLiteral("clbCampo"));

    aMoverCima = new QAction(QStringLiteral("Mover para cima"), this);
    aMoverCima->setObjectName(QStringLiteral("aMoverCima"));
    aMoverCima->setToolTip(QStringLiteral("Mover para cima"));
    aMoverCima->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    connect(aMoverCima, &QAction::triggered, this, &TfRelatorio::aMoverCimaExecute);
    aMoverBaixo = new QAction(QStringLiteral("Mover para baixo"), this);
    aMoverBaixo->setObjectName(QStringLiteral("aMoverBaixo"));
    aMoverBaixo->setToolTip(QStringLiteral("Mover para baixo"));
    aMoverBaixo->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    connect(aMoverBaixo, &QAction::triggered, this, &TfRelatorio::aMoverBaixoExecute);

    sbtMoverCima = new QToolButton(this);
    sbtMoverCima->setObjectName(QStringLiteral("sbtMoverCima"));
    sbtMoverCima->setAutoRaise(true);
    sbtMoverCima->setDefaultAction(aMoverCima);
    sbtMoverBaixo = new QToolButton(this);
    sbtMoverBaixo->setObjectName(QStringLiteral("sbtMoverBaixo"));
    sbtMoverBaixo->setAutoRaise(true);
    sbtMoverBaixo->setDefaultAction(aMoverBaixo);

    aOK = new QAction(QStringLiteral("OK"), this);
    aOK->setObjectName(QStringLiteral("aOK"));
    connect(aOK, &QAction::triggered, this, &TfRelatorio::aOKExecute);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    connect(bOK, &QPushButton::clicked, aOK, &QAction::trigger);
    bCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    bCancelar->setObjectName(QStringLiteral("bCancelar"));
    connect(bCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *moves = new QVBoxLayout;
    moves->addWidget(sbtMoverCima);
    moves->addWidget(sbtMoverBaixo);
    moves->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(clbCampo, 1);
    body->addLayout(moves);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    clbCampo->setFocus();
}

TfRelatorio::~TfRelatorio() = default;

void TfRelatorio::Executar(DataSet &dataSet, const QString &caption)
{
    TfRelatorio dialog;
    dialog.cdsRelatorio = &dataSet;
    dialog.setWindowTitle(caption);
    dialog.CarregarCampos();
    dialog.exec();
}

void TfRelatorio::CarregarCampos()
{
    clbCampo->clear();
    if (!cdsRelatorio)
        return;
    for (int i = 0; i < cdsRelatorio->fieldCount(); ++i) {
        auto *item = new QListWidgetItem(cdsRelatorio->field(i).displayLabel(), clbCampo);
        item->setData(Qt::UserRole, i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    if (clbCampo->count() > 0)
        clbCampo->setCurrentRow(0);
}

void TfRelatorio::move(int step)
{
    const int row = clbCampo->currentRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= clbCampo->count())
        return;
    QListWidgetItem *item = clbCampo->takeItem(row);   // keeps its check and field
    clbCampo->insertItem(to, item);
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
    bOK->setFocus();
    try {
        const QList<int> fields = checkedFields();
        if (fields.isEmpty())
            throw Error(QStringLiteral("Selecione o campo"));
        if (!cdsRelatorio)
            return;
        // the dataset is printed as it stands: neither opened nor closed here, no PDF offered
        TdmRScope run;
        m_report = std::make_unique<ColumnListReport>(*cdsRelatorio, fields);
        struct Reset { std::unique_ptr<ColumnListReport> &r; ~Reset() { r.reset(); } } reset{m_report};
        run->rvsRelatorio.title = windowTitle();
        run->rvsRelatorio.onPrintHeader = [this](ReportCanvas &c) { RelatorioPrintHeader(c); };
        run->rvsRelatorio.onPrint = [this](ReportCanvas &c) { RelatorioPrint(c); };
        run->rvsRelatorio.execute();
    } catch (const Error &e) {
        messages().error(QCoreApplication::applicationName(), e.message());
        return;
    }
    accept();
}

void TfRelatorio::RelatorioPrintHeader(ReportCanvas &canvas)
{
    dmR->Cabecalho(QDate::currentDate());
    m_report->printHeader(canvas);
}

void TfRelatorio::RelatorioPrint(ReportCanvas &canvas)
{
    m_report->print(canvas);
}
