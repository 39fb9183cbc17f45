#include "data/freesql/statementsplitter.h"

#include "data/firebird/namedparameters.h"

namespace velto {

namespace {

// True when the piece holds something besides blanks and comments.
bool hasCode(const QString &piece)
{
    qsizetype i = 0;
    while (i < piece.size()) {
        if (piece[i].isSpace()) {
            ++i;
            continue;
        }
        const qsizetype skip = fb::literalOrCommentLength(piece, i);
        const bool comment = skip > 0 && (piece[i] == u'-' || piece[i] == u'/');
        if (!comment)
            return true;
        i += skip;
    }
    return false;
}

} // namespace

QStringList splitStatements(const QString &script)
{
    QStringList statements;
    auto add = [&](qsizetype from, qsizetype to) {
        const QString piece = script.mid(from, to - from).trimmed();
        if (hasCode(piece))
            statements.append(piece);
    };
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < script.size()) {
        if (const qsizetype skip = fb::literalOrCommentLength(script, i); skip > 0) {
            i += skip;
        } else if (script[i] == u';') {
            add(start, i);
            start = ++i;
        } else {
            ++i;
        }
    }
    add(start, script.size());
    return statements;
}

} // namespace velto
