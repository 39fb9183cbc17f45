/*
 * Sets up the saved-query window as a TfCadastro over dmA->cdsGenerico with no filters, and hides
 * everything but the saved-search combo and the search button. aPesquisarExecute reads the chosen
 * search's SQL from table PESQUISA, runs it through runFreeSql, then shows either the list or the
 * rows affected, and puts a timing note on the clipboard. aAplicarExecute posts the row being
 * edited and applies the dataset through dmA; closing the window also closes that dataset.
 */
#include "framework/tfgenerico.h"

#include "common/error.h"
#include "common/messages.h"
#include "data/freesql/freesqlrunner.h"
#include "data/tdma/tdma.h"
#include "framework/cursorespera.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/ilvelto.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>

// A QPointer, so it reads null once the window is destroyed.
QPointer<TfGenerico> fGenerico;

namespace {
velto::RegisterDefinition generico()
{
    velto::RegisterDefinition d;
    d.caption = QStringLiteral("Genérico");
    d.icon = Image::SavedQuery;
    d.dataSet = &dmA->cdsGenerico;
    d.filters.clear();   // its statements are whole: no filter, no query texts
    return d;
}
} // namespace

TfGenerico::TfGenerico(QWidget *parent)
    : TfCadastro(parent, generico())
{
    // only the saved-search list and the search button; no record page, no count
    for (QWidget *w : std::initializer_list<QWidget *>{rbFiltro, rbTodos, bContar})
        w->hide();
    aContar->setVisible(false);
    // Personalizada stays checked and can be neither focused nor clicked, so the mode never
    // changes.
    rbPersonalizada->setChecked(true);
    rbPersonalizada->setFocusPolicy(Qt::NoFocus);
    rbPersonalizada->setAttribute(Qt::WA_TransparentForMouseEvents);
    pcCadastro->setTabVisible(pcCadastro->indexOf(tsFormulario), false);
    pcCadastro->setCurrentWidget(tsPesquisa);
    // Focus given to the window goes straight to the saved-search combo.
    setFocusProxy(cbPersonalizada);
}

void TfGenerico::FormShow()
{
    // the base window's show only: this window has no query of its own to open
    TfBase::FormShow();
    restrictDataSet(dmA->cdsGenerico);
}

bool TfGenerico::aPesquisarUpdate() const
{
    // Searching is possible only once a saved search is selected.
    return cbPersonalizada->currentIndex() >= 0;
}

void TfGenerico::aPesquisarExecute()
{
    velto::DataSet &cds = dmA->cdsGenerico;
    // Index, index fields and sort marks are cleared before the new statement runs, so a previous
    // ordering is not carried into its result.
    cds.setIndexName(QString());
    cds.setIndexFieldNames(QString());
    dbgCadastro->clearSortMarks();
    if (!askToApply())
        return;

    // The search is found by the id held as the selected item's data; no row throws.
    const auto texto = dmA->Pesquisar(QStringLiteral("SELECT SQL FROM PESQUISA WHERE ID = :ID"),
                                      {cbPersonalizada->currentData()});
    if (texto->isEmpty())
        throw velto::Error(QStringLiteral("Não encontrou pesquisa personalizada"));
    const QString sql = texto->field(0).asString();

    // The modifier keys held when the search runs are passed to runFreeSql as three separate
    // flags.
    const Qt::KeyboardModifiers teclas = QGuiApplication::queryKeyboardModifiers();
    velto::FreeSqlRun run;
    {
        velto::cursorEspera(true);
        // The scope guard restores the normal cursor even when runFreeSql throws.
        const auto normal = qScopeGuard([] { velto::cursorEspera(false); });
        run = velto::runFreeSql(*dmA, sql, teclas & Qt::AltModifier, teclas & Qt::ControlModifier,
                                teclas & Qt::ShiftModifier);
    }
    // A query shows its rows on the list page; any other statement reports its rows affected.
    if (run.kind == velto::FreeSqlKind::Query)
        pcCadastro->setCurrentWidget(tsLista);
    else
        velto::messages().information(QStringLiteral("Registro"), QString::number(run.rowsAffected));
    QGuiApplication::clipboard()->setText(velto::freeSqlTimingNote(cbPersonalizada->currentText(), run));
}

void TfGenerico::aAplicarExecute()
{
    velto::DataSet &cds = dmA->cdsGenerico;
    // The row being edited is posted first, so Aplicar sees it among the changes.
    if (cds.isEditing())
        cds.post();
    // a refused row stops here with every change pending; no row is read back
    dmA->Aplicar(cds);
}

void TfGenerico::FormClose()
{
    // The base close runs before the dataset is closed.
    TfCadastro::FormClose();
    dmA->cdsGenerico.close();
}
