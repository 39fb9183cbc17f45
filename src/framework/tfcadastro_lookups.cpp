#include "framework/tfcadastro.h"

#include "data/dataset/dataset.h"
#include "data/firebird/transaction.h"
#include "data/tdma/tdma.h"
#include "framework/fieldbinder.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/lookuptargets.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabWidget>

using namespace velto;

// Modal lookups and the paste: the register's dataset in TdmA outlives the register window,
// so its current row is the choice, whether the user just picked it or left it there before.

namespace {

// The register's current row by column name; empty when it has none.
QVariantMap currentRow(const DataSet &ds)
{
    QVariantMap row;
    if (!ds.isActive() || ds.isEmpty())
        return row;
    for (int i = 0; i < ds.fieldCount(); ++i)
        row.insert(ds.field(i).name(), ds.field(i).value());
    return row;
}

// What a filter edit shows of the register's current row: empty without one.
QString filterText(const DataSet &ds, const QString &column)
{
    return ds.isActive() && !ds.isEmpty() ? ds.fieldByName(column).asString() : QString();
}

} // namespace

void TfCadastro::buildLookups()
{
    if (!m_definition.lookups.isEmpty())
        onExecute(aColar, [this] { aColarExecute(); });
    for (qsizetype i = 0; i < m_definition.lookups.size(); ++i) {
        const RegisterLookup &r = m_definition.lookups.at(i);
        if (r.action.name.isEmpty())
            continue;
        QAction *a = declaredAction(r.action);
        onExecute(a, [this, i] { lookUp(m_definition.lookups.at(i)); });
        // a register whose window the program lacks is only pasted from
        onUpdate(a, [this, i] { return canOpen(m_definition.lookups.at(i)); });
    }
}

bool TfCadastro::canOpen(const RegisterLookup &r)
{
    return r.create || registerWindows().contains(r.window);
}

bool TfCadastro::isTarget(const QStringList &fields) const
{
    if (!m_cds || fields.isEmpty())
        return false;
    const QWidget *foco = focusWidget();
    for (const QString &nome : fields) {
        const Field *campo = m_cds->findField(nome);
        if (campo && m_binder && foco && m_binder->controlFor(campo) == foco)
            return true;
    }
    if (pcCadastro->currentWidget() == tsLista) {
        const Field *coluna = dbgCadastro->selectedField();
        return coluna && fields.contains(coluna->name());
    }
    return false;
}

// Only into a row that may take it now, and only a real row of the register (code above 0).
bool TfCadastro::copyRow(const RegisterLookup &r, bool pasting)
{
    const DataSet &origem = *r.source;
    const bool aceita = pasting || !r.takes ? m_cds->isEditing() : m_cds->isEditing() && r.takes(*m_cds);
    if (!aceita || !origem.isActive() || origem.isEmpty()
        || origem.fieldByName(QStringLiteral("CODIGO")).asInteger() <= 0)
        return false;
    if (!pasting && r.accept && !r.accept(origem))
        return false;
    const auto &pares = pasting && !r.paste.isEmpty() ? r.paste : r.copy;
    for (const auto &[destino, fonte] : pares)
        m_cds->fieldByName(destino).setValue(origem.fieldByName(fonte).value());
    if (!pasting && r.complete)
        r.complete(*m_cds, currentRow(origem));
    return true;
}

const FilterTarget *TfCadastro::focusedFilter(const RegisterLookup &r) const
{
    for (const FilterTarget &f : r.filters)
        if (auto *e = control<QLineEdit>(f.edit); e && e == focusWidget())
            return &f;
    return nullptr;
}

void TfCadastro::lookUp(const RegisterLookup &r)
{
    // the target is judged where the focus was before the register opened
    const bool alvo = isTarget(r.targets);
    const FilterTarget *filtro = alvo ? nullptr : focusedFilter(r);
    QLineEdit *edit = filtro ? control<QLineEdit>(filtro->edit) : nullptr;

    int codigo = 0;
    if (m_cds && m_cds->isActive() && (m_cds->isEditing() || !m_cds->isEmpty()) && !r.codeField.isEmpty())
        codigo = int(m_cds->fieldByName(r.codeField).asInteger());
    const auto fabrica = r.create ? r.create : registerWindows().value(r.window);
    TfCadastro *janela = fabrica ? fabrica() : nullptr;
    if (!janela)
        return;
    showAsLookup(janela, codigo);

    if (alvo) {
        copyRow(r, false);
    } else if (edit) {
        edit->setText(filterText(*r.source, filtro->column));
        edit->setFocus();
    }
}

void TfCadastro::aColarExecute()
{
    for (const RegisterLookup &r : std::as_const(m_definition.lookups))
        if (r.pastesIntoRow && isTarget(r.pasteTargets.isEmpty() ? r.targets : r.pasteTargets)) {
            copyRow(r, true);
            return;
        }
    for (const RegisterLookup &r : std::as_const(m_definition.lookups))
        if (const FilterTarget *f = focusedFilter(r)) {
            control<QLineEdit>(f->edit)->setText(filterText(*r.source, f->column));
            return;
        }
}

// A pick opened on its list shows the rows as they stand now, not as they were read before
// (sales and deliveries since move the stock), and stays on the row that was current. The
// query is the one that listed them, read-only as every search.
void TfCadastro::rereadRows()
{
    const Field *key = m_cds->findField(QStringLiteral("ID"));
    const QVariant current = key && !m_cds->isEmpty() ? key->value() : QVariant();
    dmA->Abrir(*m_cds, fb::Transaction::Access::ReadOnly);
    if (!current.isNull())
        m_cds->locate(QStringLiteral("ID"), {current});
}

// A pick ends as its close button ends it, so pending changes are asked about the same way.
// The window sees the grid's events through its key preview (the filter on the application).
bool TfCadastro::choosesPick(QObject *watched, QEvent *event)
{
    if (!isPick() || !m_cds || !m_cds->isActive() || m_cds->isEmpty())
        return false;
    if (watched == dbgCadastro && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter inside a cell editor (which has the focus then) confirms the cell, not the pick
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier
            || QApplication::focusWidget() != dbgCadastro)
            return false;
        close();
        return true;
    }
    if (watched == dbgCadastro->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !dbgCadastro->indexAt(mouse->position().toPoint()).isValid())
            return false;
        // the press before it made the row current
        close();
        return true;
    }
    return false;
}

void TfCadastro::keyPressEvent(QKeyEvent *event)
{
    // only an Esc no control took for itself (a cell editor, a row being inserted) ends the pick
    if (isPick() && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    TfBase::keyPressEvent(event);
}
