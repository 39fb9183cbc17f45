#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace velto::fb {

// SQL text with its ":NAME" parameters replaced by "?" for the server. Each distinct name (case
// folded, as the server folds identifiers) is one slot; a name used twice binds both places.
// Parameters are found by a small lexer that skips string literals, quoted identifiers and
// comments. PSQL texts (EXECUTE BLOCK, and DDL with bodies) are left exactly as given: their
// ":var" are local variables.
struct NamedParameters
{
    QString sql;              // the text sent to the server
    QStringList names;        // distinct names, in order of first appearance
    QList<int> slotOfMarker;  // for each "?" sent, in order: index into names
    bool psql = false;

    static NamedParameters parse(const QString &sql);
};

// Length of the string literal (also q'...'), quoted identifier or comment that starts at i,
// or 0 when none starts there; an unclosed one runs to the end of the text.
qsizetype literalOrCommentLength(const QString &sql, qsizetype i);

} // namespace velto::fb
