/*
 * Keeps the shared table of registers that windows pick from, and builds each window's pick and
 * paste of one of them. pickedRegisters() builds its list once, as a function-local static, and
 * pickedRegister() searches it in order by table name. registerWindows() is a process-wide map
 * that other code fills with window factories. lookupTarget() starts from a table entry and the
 * global data module dmA, then lays over it the first reference that TdmA::consultas declares from
 * the given dataset to that table.
 */
#include "framework/lookuptargets.h"

#include "common/error.h"
#include "data/dataset/dataset.h"
#include "data/tdma/consulta.h"
#include "data/tdma/tdma.h"

namespace velto {

namespace {

// The pointers are captured as they are, so only string literals or other static text belong here.
// The lambda compares the row's column text with the value, so "S" for ATIVO accepts exactly that
// text.
std::function<bool(const DataSet &)> columnIs(const char *column, const char *value)
{
    return [column, value](const DataSet &row) {
        return row.fieldByName(QLatin1String(column)).asString() == QLatin1String(value);
    };
}

// Packs one table row. An empty `pickable` leaves the entry accepting any row.
PickedRegister entry(const char *table, const char *command, const char *caption, const QString &hint,
                     const QKeySequence &key, DataSet TdmA::*source, std::function<bool(const DataSet &)> pickable = {})
{
    return {QLatin1String(table), ActionDefinition{QLatin1String(command), QLatin1String(caption), hint, key},
            source, std::move(pickable)};
}

} // namespace

const QList<PickedRegister> &pickedRegisters()
{
    // Each table name appears once, so pickedRegister() has no duplicate to choose between.
    static const QList<PickedRegister> table{
        entry("CLIENTE", "aCliente", "F3", QStringLiteral("Cliente"), Qt::Key_F3, &TdmA::cdsCliente),
        entry("VENDEDOR", "aVendedor", "F4", QStringLiteral("Vendedor"), Qt::Key_F4, &TdmA::cdsVendedor),
        entry("FORNECEDOR", "aFornecedor", "F5", QStringLiteral("Fornecedor"), Qt::Key_F5, &TdmA::cdsFornecedor,
              columnIs("ATIVO", "S")),
        entry("PRODUTO", "aProduto", "F6", QStringLiteral("Produto"), Qt::Key_F6, &TdmA::cdsProduto),
        entry("EDICAO", "aEdicao", "F7", QStringLiteral("Edição"), Qt::Key_F7, &TdmA::cdsEdicao),
        entry("AUTOR", "aAutor", "F8", QStringLiteral("Autor"), Qt::Key_F8, &TdmA::cdsAutor),
        entry("ASSUNTO", "aAssunto", "F10", QStringLiteral("Assunto"), Qt::Key_F10, &TdmA::cdsAssunto),
        entry("NOTA", "aNota", "F11", QStringLiteral("Nota"), Qt::Key_F11, &TdmA::cdsNota, columnIs("FECHADA", "N")),
        entry("CE", "aCE", "F12", QStringLiteral("Chamada Encalhe"), Qt::Key_F12, &TdmA::cdsCE,
              columnIs("FECHADA", "N")),
        entry("EDITORA", "aEditora", "Ctrl E", QStringLiteral("Editora"), QKeySequence(Qt::CTRL | Qt::Key_E),
              &TdmA::cdsEditora),
        entry("GRUPO", "aGrupo", "Ctrl G", QStringLiteral("Grupo"), QKeySequence(Qt::CTRL | Qt::Key_G),
              &TdmA::cdsGrupo),
        entry("HISTORICO", "aHistorico", "Ctrl H", QStringLiteral("Histórico"), QKeySequence(Qt::CTRL | Qt::Key_H),
              &TdmA::cdsHistorico),
    };
    return table;
}

// The result points into the static list, so it stays valid for the life of the program.
const PickedRegister *pickedRegister(const QString &table)
{
    for (const PickedRegister &r : pickedRegisters())
        if (r.table == table)
            return &r;
    return nullptr;
}

// A factory missing under a command leaves that pick's command disabled, as the header describes.
QHash<QString, std::function<TfCadastro *()>> &registerWindows()
{
    static QHash<QString, std::function<TfCadastro *()>> windows;
    return windows;
}

RegisterLookup lookupTarget(const DataSet &cds, const QString &table, const QList<FilterTarget> &filters)
{
    const PickedRegister *shared = pickedRegister(table);
    // Both a table that no window picks from and a data module that does not exist yet fail here,
    // before anything reads dmA.
    if (!shared || !dmA)
        throw Error(QStringLiteral("Cadastro '%1' não pode ser consultado").arg(table));

    RegisterLookup r;
    r.action = shared->action;
    r.window = shared->action.name;
    r.source = &(dmA->*(shared->source));   // a filter-only register; a reference names its own
    r.accept = shared->pickable;
    r.filters = filters;

    // Only the first binding for `table` counts, because of the break below. Without one, targets
    // and copy stay empty, and the lookup reaches only the filters.
    for (const LookupBinding &b : dmA->consultas(cds)) {
        if (b.table != table)
            continue;
        // A binding may name its own dataset; otherwise the shared register's dataset set above
        // stays.
        if (b.source)
            r.source = b.source;
        r.codeField = b.column(QStringLiteral("CODIGO"));
        r.targets = b.typedColumns();
        r.copy = b.copyPairs();
        r.takes = b.enabled;
        r.complete = b.complete;
        // the paste takes the reference alone, from its code or name
        r.pasteTargets = {b.column(QStringLiteral("CODIGO")), b.column(QStringLiteral("NOME"))};
        // The paste copies every pair of the pick except those that read the register's CODIGOF
        // column.
        for (const auto &pair : std::as_const(r.copy))
            if (pair.second != QLatin1String("CODIGOF"))
                r.paste << pair;
        break;
    }
    return r;
}

} // namespace velto
