#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

namespace velto::principal {

// One command of the main window, as its menus and tool bar show it. Its right code comes
// from the program's table of codes when the window is shown.
struct ActionDef
{
    enum class Kind {
        Heading,    // a menu heading: carries the right code of its whole menu
        Command,
        Option      // a check item of the Relatório menu
    };

    Kind kind;
    QString name;            // aNota
    QString caption;
    QKeySequence shortcut;
    QString hint;
    int image;               // index in ilVelto; -1 for none
    QString menuItem;        // miNota
    bool separatorBefore = false;
    bool checkedByDefault = false;
};

// Every command in menu order: each heading followed by the commands of its menu.
const QList<ActionDef> &actions();

// The tool bar from left to right: command names, and the names of the separators
// ("tbSeparator1"...).
struct ToolButtonDef
{
    QString action;          // empty for a separator
    QString name;            // tbNota, tbSeparator1
};
const QList<ToolButtonDef> &toolBar();

} // namespace velto::principal
