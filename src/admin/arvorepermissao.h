#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// What the rights window shows and marks: the fixed nodes of the action codes, the presets,
// and which relations of the database never appear in it.
namespace velto::rights {

// One node under "Menu": its depth below "Menu" (1 the main window's menus, 2 their
// commands and windows, 3 a window's commands), caption and action code.
struct MenuNode
{
    int depth;
    int code;
    const char *caption;
};

// The fixed nodes in tree order.
const QList<MenuNode> &menuNodes();

// A relation's privileges a preset ticks: letters "C" (Consultar), "I" (Inserir),
// "A" (Alterar).
struct PresetGrant
{
    const char *relation;
    const char *privileges;
};

// A preset of the "Permissão" pop-up menu: its action, caption, the menu codes and the
// privileges it ticks.
struct Preset
{
    const char *action;
    const char *caption;
    QList<int> codes;
    QList<PresetGrant> grants;
};

// The presets by their action's name ("aPermissaoVenda"); nullptr for an unknown one.
const Preset *preset(const QString &action);
const QList<Preset> &presets();

// The database's own relations, never listed nor granted by the rights window: the server's
// system relations and the relations the database's guards keep to themselves.
bool isInternalRelation(const QString &relation, const QVariant &systemFlag);

// The server's administrator: never restricted, without a rights row.
inline constexpr const char *Administrator = "SYSDBA";
// The characters of a rights row's PERMITE, one per action code.
inline constexpr int PermissionLength = 1000;

// The relation whose rows hold everybody's action rights: no preset gives an ordinary user
// more than reading it.
inline constexpr const char *RightsRelation = "PERMISSAO";

} // namespace velto::rights
