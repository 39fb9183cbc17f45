/*
 * Cuts a script into statements at semicolons, using fb::literalOrCommentLength to step over
 * literals and comments whole. Each fragment is then trimmed and kept only when hasCode finds more
 * than blanks and comments in it.
 */
#include "data/freesql/statementsplitter.h"

#include "data/firebird/namedparameters.h"

namespace velto {

namespace {

// True when the fragment holds something besides blanks and comments.
bool hasCode(const QString &fragment)
{
    qsizetype i = 0;
    while (i < fragment.size()) {
        if (fragment[i].isSpace()) {
            ++i;
            continue;
        }
        const qsizetype skip = fb::literalOrCommentLength(fragment, i);
        // A skipped span that starts with '-' or '/' is taken as a comment. Any other span, such
        // as a string or quoted identifier, is code.
        const bool comment = skip > 0 && (fragment[i] == u'-' || fragment[i] == u'/');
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
        const QString fragment = script.mid(from, to - from).trimmed();
        if (hasCode(fragment))
            statements.append(fragment);
    };
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < script.size()) {
        // A ';' inside a literal or comment is skipped along with it and never splits.
        if (const qsizetype skip = fb::literalOrCommentLength(script, i); skip > 0) {
            i += skip;
        } else if (script[i] == u';') {
            add(start, i);
            start = ++i;
        } else {
            ++i;
        }
    }
    // Takes the text after the last ';', so a final statement without one still counts.
    add(start, script.size());
    return statements;
}

} // namespace velto
