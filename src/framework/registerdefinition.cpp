/*
 * Builds the form controls and search filters that register windows declare, and a register's
 * three SELECT texts. Each form builder goes through field() and then sets only the members its
 * kind reads. The filter builders write SQL condition texts whose named parameters come from a
 * given prefix. dateRange and choiceFilter start from codeRange and comboFilter and change only
 * what differs.
 */
#include "framework/registerdefinition.h"

namespace velto {

namespace {
FormField field(FormField::Kind kind, const QString &name, const QString &fieldName, const QString &label)
{
    FormField f;
    f.kind = kind;
    f.name = name;
    f.field = fieldName;
    f.label = label;
    return f;
}
} // namespace

FormField edit(const QString &name, const QString &fieldName, const QString &label)
{
    return field(FormField::Kind::Edit, name, fieldName, label);
}

FormField combo(const QString &name, const QString &fieldName, const QString &label, const QStringList &items)
{
    FormField f = field(FormField::Kind::Combo, name, fieldName, label);
    f.items = items;
    return f;
}

FormField memo(const QString &name, const QString &fieldName, const QString &label)
{
    return field(FormField::Kind::Memo, name, fieldName, label);
}

FormField check(const QString &name, const QString &fieldName, const QString &label, const QString &checkedText,
                const QString &uncheckedText)
{
    FormField f = field(FormField::Kind::Check, name, fieldName, label);
    // The checked text comes first and the unchecked text second; the header's defaults make them
    // "S" and "N".
    f.items = {checkedText, uncheckedText};
    return f;
}

FormField datePicker(const QString &name, const QString &fieldName, const QString &label)
{
    return field(FormField::Kind::Date, name, fieldName, label);
}

FormField radioGroup(const QString &name, const QString &fieldName, const QString &label, const QStringList &items,
                     const QStringList &values)
{
    FormField f = field(FormField::Kind::Radio, name, fieldName, label);
    f.items = items;
    f.values = values;
    return f;
}

SearchFilter codeRange(const QString &label, const QString &from, const QString &to, const QString &column,
                       const QString &param)
{
    SearchFilter f;
    f.kind = SearchFilter::Kind::CodeRange;
    f.label = label;
    f.names = {from, to};
    // For example, column "P.CODIGO" and param "CODIGO" give "P.CODIGO >= :CODIGO_DE " and
    // "P.CODIGO <= :CODIGO_ATE ". Each ends in a blank, so conditions can be joined end to end.
    f.conditions = {QStringLiteral("%1 >= :%2_DE ").arg(column, param), QStringLiteral("%1 <= :%2_ATE ").arg(column, param)};
    // With the same arguments this gives "P.CODIGO = :CODIGO_DE ". It reuses the _DE parameter, so
    // the first edit's value serves both forms.
    f.equality = QStringLiteral("%1 = :%2_DE ").arg(column, param);
    return f;
}

SearchFilter namePart(const QString &label, const QString &name, const QString &column, const QString &param,
                      int maxLength)
{
    SearchFilter f;
    f.kind = SearchFilter::Kind::Name;
    f.label = label;
    f.names = {name};
    f.conditions = {QStringLiteral("%1 LIKE :%2 ").arg(column, param)};
    // The header's default is 30. maxLength on the struct is 10 for the filters that are not made
    // here.
    f.maxLength = maxLength;
    return f;
}

SearchFilter dateRange(const QString &label, const QString &from, const QString &to, const QString &column,
                       const QString &param)
{
    SearchFilter f = codeRange(label, from, to, column, param);
    f.kind = SearchFilter::Kind::DateRange;
    // Only the two bounds remain; a date range never gets the one-value equality form.
    f.equality.clear();
    return f;
}

SearchFilter comboFilter(const QString &label, const QString &name, const QStringList &items, const QString &condition)
{
    SearchFilter f;
    f.kind = SearchFilter::Kind::Combo;
    f.label = label;
    f.names = {name};
    f.items = items;
    f.conditions = {condition};
    return f;
}

SearchFilter choiceFilter(const QString &label, const QString &name, const QStringList &items,
                          const QStringList &conditions)
{
    // An empty condition is passed and then replaced by one condition per item. itemConditions
    // tells the search that an item chooses its condition rather than filling a parameter.
    SearchFilter f = comboFilter(label, name, items, {});
    f.conditions = conditions;
    f.itemConditions = true;
    return f;
}

QList<SearchFilter> codeAndNameFilters(const QString &codeColumn, const QString &nameColumn)
{
    SearchFilter code = codeRange(QStringLiteral("&Código"), QStringLiteral("eCodigoDe"), QStringLiteral("eCodigoAte"),
                                  codeColumn, QStringLiteral("CODIGO"))
                            .withLabelNames({QStringLiteral("lPesquisaCodigo"), QStringLiteral("lCodigoAte")});
    // Only the code range copies down; the name filter is left as namePart makes it.
    code.copyDown = true;
    return {code, namePart(QStringLiteral("&Nome"), QStringLiteral("eNome"), nameColumn, QStringLiteral("NOME"))
                      .withLabelNames({QStringLiteral("lPesquisaNome")})};
}

void RegisterDefinition::setQueries(const QString &columns, const QString &from, const QString &key,
                                    const QString &code)
{
    // The pieces are joined without separators, so `columns` and `from` must each end in a blank.
    // For example, "ID, CODIGO, NOME " and "ASSUNTO " give "SELECT ID, CODIGO, NOME FROM ASSUNTO
    // ".
    const QString select = QStringLiteral("SELECT ") + columns + QStringLiteral("FROM ") + from;
    // The key is compared with 0 to give the form a query that selects by a value no row is looked
    // up by.
    SelectNenhum = select + QStringLiteral("WHERE %1 = 0").arg(key);
    SelectPesquisa = select + QStringLiteral("WHERE %1 = :CODIGO").arg(code);
    // Left without WHERE so that the search page can append its filters' joins and then their
    // conditions.
    SelectTodos = select;
}

} // namespace velto
