#include "framework/tfcadastro.h"

#include "data/dataset/dataset.h"
#include "framework/fieldbinder.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/ilvelto.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>

using namespace velto;

// Modal lookups and the paste: the register's dataset in TdmA outlives the register window,
// so its current row is the choice, whether the user just picked it or left it there before.

void TfCadastro::buildLookups()
{
    if (!m_definition.lookups.isEmpty())
        onExecute(aColar, [this] { aColarExecute(); });
    for (qsizetype i = 0; i < m_definition.lookups.size(); ++i) {
        const ActionDefinition &action = m_definition.lookups.at(i).action;
        if (action.name.isEmpty())
            continue;
        onExecute(declaredAction(action), [this, i] { lookUp(m_definition.lookups.at(i)); });
    }
}

bool TfCadastro::isTarget(const RegisterLookup &r) const
{
    if (!m_cds)
        return false;
    const QWidget *foco = focusWidget();
    for (const QString &nome : r.targets) {
        const Field *campo = m_cds->findField(nome);
        if (campo && m_binder && foco && m_binder->controlFor(campo) == foco)
            return true;
    }
    if (pcCadastro->currentWidget() == tsLista) {
        const Field *coluna = dbgCadastro->selectedField();
        return coluna && r.targets.contains(coluna->name());
    }
    return false;
}

// Only into a row being edited, and only a real row of the register (code above 0).
bool TfCadastro::copyRow(const RegisterLookup &r, bool pasting)
{
    const DataSet &origem = *r.source;
    if (!m_cds->isEditing() || !origem.isActive() || origem.isEmpty()
        || origem.fieldByName(QStringLiteral("CODIGO")).asInteger() <= 0)
        return false;
    if (!pasting && r.accept && !r.accept(origem))
        return false;
    const auto &pares = pasting && !r.paste.isEmpty() ? r.paste : r.copy;
    for (const auto &[destino, fonte] : pares)
        m_cds->fieldByName(destino).setValue(origem.fieldByName(fonte).value());
    return true;
}

bool TfCadastro::pasteIntoFilter(const RegisterLookup &r)
{
    const DataSet &origem = *r.source;
    for (const QString &name : r.filters) {
        auto *e = control<QLineEdit>(name);
        if (!e || e != focusWidget())
            continue;
        if (origem.isActive() && !origem.isEmpty())
            e->setText(origem.fieldByName(QStringLiteral("CODIGO")).asString());
        return true;
    }
    return false;
}

void TfCadastro::lookUp(const RegisterLookup &r)
{
    // the target is judged where the focus was before the register opened
    const bool alvo = isTarget(r);
    QLineEdit *filtro = nullptr;
    for (const QString &name : r.filters)
        if (auto *e = control<QLineEdit>(name); e && e == focusWidget())
            filtro = e;

    int codigo = 0;
    if (m_cds && m_cds->isActive() && (m_cds->isEditing() || !m_cds->isEmpty()) && !r.codeField.isEmpty())
        codigo = int(m_cds->fieldByName(r.codeField).asInteger());
    showAsLookup(r.create(), codigo);

    if (alvo) {
        copyRow(r, false);
    } else if (filtro && r.source->isActive() && !r.source->isEmpty()) {
        filtro->setText(r.source->fieldByName(QStringLiteral("CODIGO")).asString());
        filtro->setFocus();
    }
}

void TfCadastro::aColarExecute()
{
    for (const RegisterLookup &r : std::as_const(m_definition.lookups))
        if (isTarget(r)) {
            copyRow(r, true);
            return;
        }
    for (const RegisterLookup &r : std::as_const(m_definition.lookups))
        if (pasteIntoFilter(r))
            return;
}
