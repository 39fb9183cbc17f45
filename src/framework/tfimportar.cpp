/*
 * Shows an import dataset in a grid, with OK and Cancelar below and a report action in the grid's
 * context menu. The caller hands over the dataset through setDataSet and may set confirmar; OK
 * posts any row being edited and asks confirmar, closing with mrOk only on acceptance. A failure
 * inside that step is caught by guard and leaves the window open with no result. Escape with no
 * modifier presses Cancelar.
 */
#include "framework/tfimportar.h"

#include "data/dataset/dataset.h"
#include "framework/errorguard.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/ilvelto.h"
#include "framework/relatorio/tfrelatorio.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TfImportar::TfImportar(QWidget *parent)
    : TfBase(parent)
{
    setWindowTitle(QStringLiteral("Importar"));
    setWindowIcon(ilVelto(Image::Import));
    resize(720, 460);

    dbgImportar = new TMDBGrid(this);
    dbgImportar->setObjectName(QStringLiteral("dbgImportar"));

    pImportar = new QWidget(this);
    pImportar->setObjectName(QStringLiteral("pImportar"));
    bOK = new QPushButton(QStringLiteral("&OK"), pImportar);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    bCancelar = new QPushButton(QStringLiteral("Cancelar"), pImportar);
    bCancelar->setObjectName(QStringLiteral("bCancelar"));
    auto *botoes = new QHBoxLayout(pImportar);
    botoes->addStretch();
    botoes->addWidget(bOK);
    botoes->addWidget(bCancelar);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dbgImportar);
    layout->addWidget(pImportar);

    connect(bOK, &QPushButton::clicked, this, &TfImportar::executarOK);
    // Cancelar only sets mrCancel; nothing else runs.
    connect(bCancelar, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });

    aRelatorio = newAction(QStringLiteral("aRelatorio"), QStringLiteral("Relatório..."), {},
                          [this] { aRelatorioExecute(); });
    aRelatorio->setIcon(ilVelto(Image::Report));
    pmBase->addAction(aRelatorio);
    dbgImportar->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens where the user clicked, mapped from the grid's viewport to the screen.
    connect(dbgImportar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmBase->popup(dbgImportar->viewport()->mapToGlobal(at)); });
}

void TfImportar::setDataSet(velto::DataSet *dsImportar)
{
    m_dataSet = dsImportar;
    // A null dataset is allowed: the grid is cleared and OK and the report do nothing with it.
    if (m_dataSet) {
        // the rows come in the file's order until the user sorts them
        m_dataSet->setIndexFieldNames(QString());
        m_dataSet->setIndexName(QString());
    }
    dbgImportar->setDataSet(m_dataSet);
}

void TfImportar::FormShow()
{
    TfBase::FormShow();
    dbgImportar->setFocus();
}

// Escape is "Cancelar", as in a dialog, once no control used it: a cell being typed or a row
// being edited takes it back first.
void TfImportar::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is ignored, so only a bare Escape cancels; Shift+Escape and the like go to
    // the base handling.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        bCancelar->click();
        return;
    }
    TfBase::keyPressEvent(event);
}

void TfImportar::executarOK()
{
    bool aceito = false;
    // A failure while posting or confirming is caught here and returns, leaving the window open
    // with no result.
    if (!velto::guard([this, &aceito] {
            if (m_dataSet && m_dataSet->isActive())
                m_dataSet->checkBrowseMode();
            // Without a confirmar callback the import is accepted as it stands.
            aceito = !confirmar || confirmar();
        }))
        return;
    if (aceito)
        setModalResult(mrOk);
}

void TfImportar::aRelatorioExecute()
{
    // No report is produced without a dataset; the window title serves as the report's title.
    if (m_dataSet)
        TfRelatorio::Executar(*m_dataSet, windowTitle());
}
