#pragma once

#include "framework/grid/gridmodel.h"
#include "framework/ilvelto.h"

#include <QKeySequence>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class TfCadastro;

namespace velto {

class DataSet;

// One control of a register's form page, bound to a field of the register's dataset. Made by
// the functions below and adjusted in place: edit("dbeCodigo", "CODIGO", "&Código").code().
struct FormField
{
    enum class Kind { Edit, Combo, Memo, Check, Date, Radio };
    // Info: read-only in the info (tooltip) colour; Code: the code's money-green background.
    enum class Look { Plain, Info, Code };

    Kind kind = Kind::Edit;
    QString name;             // "dbeCodigo"
    QString field;            // "CODIGO"
    QString label;            // "&Código"; empty: no label
    QStringList items;        // Combo, Radio: the texts offered; Check: checked and unchecked text
    QStringList values;       // Radio: the field's text of each item (the items when empty)
    int rows = 0;             // Combo: rows shown; Memo: lines tall
    QString mask;             // Edit: input mask instead of the field's own
    QString hint;
    Look look = Look::Plain;
    bool readOnly = false;
    bool digitsOnly = false;  // only digits and backspace typed
    bool upperCase = false;   // Edit: letters typed come out in upper case
    bool tabStop = true;
    bool beside = false;      // on the row of the control before it, not a row of its own
    int column = 0;           // the form column (0 or 1): two-column forms
    QString buttonName;       // a speed button beside the control ("sbtCEP") ...
    QString buttonAction;     // ... running this action of the window ("aCEP")

    FormField &info() { look = Look::Info; readOnly = true; return *this; }
    FormField &code() { look = Look::Code; return *this; }
    FormField &withHint(const QString &text) { hint = text; return *this; }
    FormField &withMask(const QString &editMask) { mask = editMask; return *this; }
    FormField &withRows(int n) { rows = n; return *this; }
    FormField &digits() { digitsOnly = true; return *this; }
    FormField &upper() { upperCase = true; return *this; }
    FormField &noTabStop() { tabStop = false; return *this; }
    FormField &besidePrevious() { beside = true; return *this; }
    FormField &inColumn(int c) { column = c; return *this; }
    FormField &withButton(const QString &button, const QString &action)
    {
        buttonName = button;
        buttonAction = action;
        return *this;
    }
};

FormField edit(const QString &name, const QString &field, const QString &label = {});
FormField combo(const QString &name, const QString &field, const QString &label, const QStringList &items);
FormField memo(const QString &name, const QString &field, const QString &label);
FormField check(const QString &name, const QString &field, const QString &label,
                const QString &checkedText = QStringLiteral("S"), const QString &uncheckedText = QStringLiteral("N"));
FormField datePicker(const QString &name, const QString &field, const QString &label);
FormField radioGroup(const QString &name, const QString &field, const QString &label, const QStringList &items,
                     const QStringList &values = {});

// A grid column: the field, its title (the field's label when empty), width, background.
inline GridColumn gridColumn(const QString &field, const QColor &color = {}, int width = 0, const QString &title = {})
{
    return GridColumn{field, title, width, false, color};
}

// One row of filters on the search page: a label and one or two controls, each adding its
// condition (with the parameter named in it) while it is filled. The first parameter of a
// condition ("CODIGO >= :CODIGO_DE ") is the one set.
struct SearchFilter
{
    enum class Kind {
        CodeRange,   // two edits of digits, "até" between: integer parameters
        Name,        // one edit: "%" + its first 28 characters + "%"
        Text,        // one edit: its text as typed
        DateRange,   // two date pickers with a check box: the date while checked
        Combo,       // a drop-down list: its text while an item is selected
    };

    Kind kind = Kind::CodeRange;
    QString label;              // "&Código"
    QStringList labelNames;     // the row label's name, then the "até" label's ("lPesquisaCodigo", "lCodigoAte")
    QStringList names;          // the controls ("eCodigoDe", "eCodigoAte")
    QStringList conditions;     // one per control; Combo with itemConditions: one per item
    QStringList items;          // Combo
    bool itemConditions = false;   // Combo: each item joins its own condition, without parameter
    QString join;               // added to the FROM, once, while any of the controls is filled
    QString equality;           // CodeRange: added while both edits hold one code
    QStringList leads;          // joins of the FROM the search starts by while the filter is used
    int maxLength = 10;         // edits
    bool copyDown = false;      // CodeRange: leaving the first edit copies it into the second
    QString buttonName;         // a lookup speed button at the row's end ...
    QString buttonAction;       // ... running this action of the window

    SearchFilter &withLabelNames(const QStringList &n) { labelNames = n; return *this; }
    // "JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID ": a table only this filter's conditions read
    SearchFilter &withJoin(const QString &text) { join = text; return *this; }
    // The search starts at this filter's register: each of its joins ("JOIN PRODUTO P ON P.ID =
    // E.PRODUTO_ID") goes first after the main table, inner, with the key kept from the server
    // so it cannot reach the register from the rows before it. By the index statistics an
    // import leaves, or across an outer join, it would read every row of the main table first.
    SearchFilter &withLead(const QStringList &joins) { leads = joins; return *this; }
    SearchFilter &withButton(const QString &button, const QString &action)
    {
        buttonName = button;
        buttonAction = action;
        return *this;
    }
};

// "column >= :PARAM_DE " and "column <= :PARAM_ATE " over the edits `from` and `to`; one code
// in both is also named as "column = :PARAM_DE ", so the server starts at it by its index
// whatever the index statistics say.
SearchFilter codeRange(const QString &label, const QString &from, const QString &to, const QString &column,
                       const QString &param);
// "column LIKE :PARAM ".
SearchFilter namePart(const QString &label, const QString &name, const QString &column, const QString &param,
                      int maxLength = 30);
SearchFilter dateRange(const QString &label, const QString &from, const QString &to, const QString &column,
                       const QString &param);
SearchFilter comboFilter(const QString &label, const QString &name, const QStringList &items,
                         const QString &condition);
// A drop-down list whose selected item joins that item's condition ("S": in stock, "N": not).
SearchFilter choiceFilter(const QString &label, const QString &name, const QStringList &items,
                          const QStringList &conditions);
// The code range (eCodigoDe, eCodigoAte) and the name part (eNome) every register starts with.
QList<SearchFilter> codeAndNameFilters(const QString &codeColumn = QStringLiteral("CODIGO"),
                                       const QString &nameColumn = QStringLiteral("NOME"));

// An action the register adds to its window; its handler is bound by the window or, for a
// lookup, by the base.
struct ActionDefinition
{
    QString name;             // "aAssunto"
    QString caption;          // "F10"
    QString hint;
    QKeySequence shortcut;
    int image = -1;
};

// A filter edit of the search page that takes a column of a register's current row as text.
struct FilterTarget
{
    FilterTarget(QString edit, QString column = QStringLiteral("CODIGO"))
        : edit(std::move(edit)), column(std::move(column))
    {
    }
    QString edit;     // "eFornecedorDe"
    QString column;   // the register's column: "CODIGO", "CODIGOF", "NOME"...
};

// A register a window picks rows from (its subject, supplier...): the command that opens it,
// how it is made, the TdmA dataset whose current row is the choice, the fields of this window
// that take the choice (their controls or grid columns are the row targets), what is copied,
// and the filter edits that take the chosen row's values. Made by lookupTarget()
// (framework/lookuptargets.h) from the shared table; a window adjusts only where it differs.
struct RegisterLookup
{
    ActionDefinition action;                        // {"aAssunto", "F10", ..., Qt::Key_F10}; no name: paste only
    std::function<TfCadastro *()> create;           // a new register, without owner ...
    QString window;                                 // ... or the command whose window it is ("aAssunto")
    DataSet *source = nullptr;                      // &dmA->cdsAssunto
    QString codeField;                              // "ASSUNTO_CODIGO": the register opens on it

    // The pick: the row targets, what they copy, when the row takes a pick (empty: while it is
    // edited or inserted), which register rows may be taken, and what else the pick fills.
    QStringList targets;                            // "ASSUNTO_CODIGO", "ASSUNTO_NOME"
    QList<QPair<QString, QString>> copy;            // {"ASSUNTO_ID", "ID"}, ...
    std::function<bool(const DataSet &row)> takes;
    std::function<bool(const DataSet &source)> accept;
    std::function<void(DataSet &row, const QVariantMap &chosen)> complete;

    // The paste (while the row is edited or inserted): its row targets and what they copy;
    // empty: as the pick.
    QStringList pasteTargets;
    QList<QPair<QString, QString>> paste;
    bool pastesIntoRow = true;                      // false: the paste reaches the filter edits only

    // Pick and paste alike, when no row target has the focus.
    QList<FilterTarget> filters;                    // "eAssuntoDe", "eAssuntoAte"
};

// Everything a register window declares, passed whole to TfCadastro: what it shows, how it
// searches and what it picks from other registers.
struct RegisterDefinition
{
    QString table;            // "ASSUNTO": the count's table
    QString caption;          // "Assunto"
    QString searchName;       // the saved searches' window name; the caption when empty
    Image icon = Image::SearchPage;
    DataSet *dataSet = nullptr;

    QString SelectNenhum;     // no row
    QString SelectPesquisa;   // one code, :CODIGO
    QString SelectTodos;      // every row, ending in a blank; the filters' joins, then conditions, follow

    QList<FormField> fields;
    QList<GridColumn> columns;
    QList<SearchFilter> filters = codeAndNameFilters();
    // The filter controls in the order their conditions join the command, where it is not the
    // page's order; controls left out follow in the page's order.
    QStringList conditionOrder;
    QList<ActionDefinition> actions;
    QList<RegisterLookup> lookups;
    QString activeControl;    // the control that has the focus when the form shows

    // The three texts over one column list and FROM clause (both ending in a blank):
    // "WHERE <key> = 0", "WHERE <code> = :CODIGO" and nothing.
    void setQueries(const QString &columns, const QString &from, const QString &key = QStringLiteral("ID"),
                    const QString &code = QStringLiteral("CODIGO"));
    QString windowName() const { return searchName.isEmpty() ? caption : searchName; }
};

} // namespace velto
