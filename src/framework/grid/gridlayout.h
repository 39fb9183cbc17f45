#pragma once

#include <QList>
#include <QString>

#include <optional>

// The column layouts the grids keep per workstation user: one text value per window and grid
// ("fNota.dbgCadastro") under "Software\" + application title + "\Grade\".
namespace velto::grid {

struct ColumnLayout
{
    int position = 0;
    QString fieldName;
    int width = 0;        // pixels
    bool visible = true;
};

// "0;CODIGO;64;-1;1;NOME;200;0;": position, field, width, -1 visible / 0 hidden, each ";"-ended.
QString formatLayout(const QList<ColumnLayout> &columns);

// The first `columns` groups of a saved value. `complete` is false when a group is missing or
// a number in it cannot be read; `groups` then holds those before it.
struct ParsedLayout
{
    QList<ColumnLayout> groups;
    bool complete = true;
};
ParsedLayout parseLayout(const QString &value, int columns);

// The executable's base name, the title the layouts are kept under.
QString applicationTitle();

std::optional<QString> readLayout(const QString &valueName);   // nothing when missing
void writeLayout(const QString &valueName, const QString &value);
void deleteLayout(const QString &valueName);

} // namespace velto::grid
