#pragma once

#include <QSet>
#include <QString>

namespace velto {

// What the provider needs to know of a SELECT text: the first table after its top-level FROM
// (the table changes are written to) with its alias, and the text before its top-level
// WHERE / GROUP BY / ORDER BY / PLAN / ROWS, to read single rows back by key. Strings,
// quoted names, comments and sub-queries are skipped.
struct SqlQueryText
{
    QString table;        // as the server knows it: unquoted names upper-cased
    QString alias;        // the alias, or the table name when there is none
    QString selectBase;   // empty when rows cannot be read back (not a plain SELECT, UNION...)
    bool hasParameters = false;   // ":NAME" in selectBase
    // The first table with its alias ("AS" included) as they stand in the text, so that the
    // rows read back by key can be put in their place.
    qsizetype tableStart = -1, tableEnd = -1;
    QString tableAsWritten, aliasAsWritten;
    // The names the query reads its other columns through: every word of selectBase from the
    // first table on (the joins), and of the select items that are more than one column. A
    // column of the first table not among them changes nothing else of the row when written.
    QSet<QString> joinedThrough;

    static SqlQueryText parse(const QString &sql);
};

QString quoteIdentifier(const QString &name);

} // namespace velto
