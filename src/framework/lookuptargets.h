#pragma once

#include "framework/registerdefinition.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class TdmA;
class TfCadastro;

namespace velto {

class DataSet;

// The registers other windows pick rows from, one entry each, shared by every window that
// picks or pastes: the command that opens the register (the same key in every window), the
// dataset of TdmA whose current row is the choice, and which of its rows may go into another
// row at all (an inactive supplier, a closed invoice may not).
struct PickedRegister
{
    QString table;                                  // "FORNECEDOR"
    ActionDefinition action;                        // {"aFornecedor", "F5", "Fornecedor", F5}
    DataSet TdmA::*source = nullptr;                // &TdmA::cdsFornecedor
    std::function<bool(const DataSet &source)> pickable;   // empty: any row
};

// Every entry, and the entry of `table` ("FORNECEDOR"): null for a table no window picks from.
const QList<PickedRegister> &pickedRegisters();
const PickedRegister *pickedRegister(const QString &table);

// The register windows a pick opens, by the command that opens them ("aFornecedor"), each
// made without owner: the registers' picks, the sale window's F3 and F7 and the report
// dialogs' lookups all open them from here. Whoever knows the windows fills it (the main
// window's catalog, a test); a pick whose window is not here leaves its command disabled,
// while its paste still works.
QHash<QString, std::function<TfCadastro *()>> &registerWindows();

// A window's pick and paste of the register `table` over the window's dataset `cds`: the
// shared entry's command, window and source, and, where TdmA declares a reference of `cds`
// to that register (TdmA::consultas), the row targets and the columns they copy: a pick fills
// the code, own number and name columns and what the data module's own lookup completes (a
// supplier's discount, an edition's barcode), only in the states that lookup allows; a paste
// fills the key, code and name from the code or name column. Without such a reference the
// register reaches only the filter edits. A window changes the result only where it differs.
RegisterLookup lookupTarget(const DataSet &cds, const QString &table, const QList<FilterTarget> &filters = {});

} // namespace velto
