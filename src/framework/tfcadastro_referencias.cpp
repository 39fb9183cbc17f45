/*
 * Lets a register window look records up in other registers and paste from them. Each
 * ReferenciaCadastro names target fields (alvos), filter edits, field pairs to copy, a source
 * dataset (origem) whose current row is the choice, and a factory for the lookup window. consultar
 * opens the lookup and then copies the chosen row into the target or writes its CODIGO into the
 * focused filter edit; aColarExecute does the same from the row already current, without opening
 * anything. A target is the focused control bound to one of the alvos fields, or on the list page
 * the grid's selected column.
 */
#include "framework/tfcadastro.h"

#include "data/dataset/dataset.h"
#include "framework/fieldbinder.h"
#include "framework/grid/tmdbgrid.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>

using namespace velto;

// Modal lookups and the paste: the register's dataset in TdmA outlives the register window,
// so its current row is the choice, whether the user just picked it or left it there before.

void TfCadastro::adicionarReferencia(ReferenciaCadastro referencia)
{
    // The paste action is hooked once, when the first reference is added.
    if (m_referencias.isEmpty())
        onExecute(aColar, [this] { aColarExecute(); });
    QAction *acao = referencia.acao;
    m_referencias << std::move(referencia);
    if (acao) {
        // The closure keeps the index rather than a reference into the list, which later appends
        // may move.
        const int i = int(m_referencias.size()) - 1;
        onExecute(acao, [this, i] { consultar(m_referencias.at(i)); });
    }
}

bool TfCadastro::ehAlvo(const ReferenciaCadastro &r) const
{
    if (!m_cds)
        return false;
    const QWidget *foco = QApplication::focusWidget();
    for (const QString &nome : r.alvos) {
        const Field *campo = m_cds->findField(nome);
        if (campo && m_binder && foco && m_binder->controlFor(campo) == foco)
            return true;
    }
    if (pcCadastro->currentWidget() == tsLista) {
        const Field *coluna = dbgCadastro->selectedField();
        return coluna && r.alvos.contains(coluna->name());
    }
    return false;
}

// Only into a row being edited, and only a real row of the register (code above 0).
bool TfCadastro::copiarLinha(const ReferenciaCadastro &r, bool colando)
{
    const DataSet &origem = *r.origem;
    // A CODIGO of 0 or less, an inactive or empty source, or a row not being edited copies nothing
    // and gives false.
    if (!m_cds->isEditing() || !origem.isActive() || origem.isEmpty()
        || origem.fieldByName(QStringLiteral("CODIGO")).asInteger() <= 0)
        return false;
    // aceitar is checked only on a lookup; a paste skips it.
    if (!colando && r.aceitar && !r.aceitar(origem))
        return false;
    // A paste uses the colar pairs when there are any, otherwise the copiar pairs; each pair is
    // (destination, source) field names.
    const auto &pares = colando && !r.colar.isEmpty() ? r.colar : r.copiar;
    for (const auto &[destino, fonte] : pares)
        m_cds->fieldByName(destino).setValue(origem.fieldByName(fonte).value());
    return true;
}

bool TfCadastro::colarFiltro(const ReferenciaCadastro &r)
{
    const DataSet &origem = *r.origem;
    for (QLineEdit *e : r.filtros) {
        if (e != QApplication::focusWidget())
            continue;
        if (origem.isActive() && !origem.isEmpty())
            e->setText(origem.fieldByName(QStringLiteral("CODIGO")).asString());
        // A focused filter edit ends the paste even when the source has no row, in which case its
        // text is left as it was.
        return true;
    }
    return false;
}

void TfCadastro::consultar(const ReferenciaCadastro &r)
{
    // the target is judged where the focus was before the register opened
    const bool alvo = ehAlvo(r);
    QLineEdit *filtro = nullptr;
    for (QLineEdit *e : r.filtros)
        if (e == QApplication::focusWidget())
            filtro = e;

    int codigo = 0;
    // The current record's code goes to the lookup, with 0 when there is no row or no campoCodigo.
    if (m_cds && m_cds->isActive() && !m_cds->isEmpty() && !r.campoCodigo.isEmpty())
        codigo = int(m_cds->fieldByName(r.campoCodigo).asInteger());
    Consultar(r.criar(), codigo);

    if (alvo) {
        copiarLinha(r, false);
    } else if (filtro && r.origem->isActive() && !r.origem->isEmpty()) {
        filtro->setText(r.origem->fieldByName(QStringLiteral("CODIGO")).asString());
        filtro->setFocus();
    }
}

void TfCadastro::aColarExecute()
{
    // The first reference whose target has the focus wins; filter edits are tried only when no
    // reference has its target focused.
    for (const ReferenciaCadastro &r : std::as_const(m_referencias))
        if (ehAlvo(r)) {
            copiarLinha(r, true);
            return;
        }
    for (const ReferenciaCadastro &r : std::as_const(m_referencias))
        if (colarFiltro(r))
            return;
}
