/*
 * Turns SQL text into the form the server takes and the map that binds values to it.
 * literalOrCommentLength is the lexer step: parse() copies whatever it measures unchanged, so a
 * ":x" or "?" inside a literal or comment is never a parameter. Each ":NAME" becomes "?" and
 * reuses the slot of an earlier equal name, and each bare "?" gets an unnamed slot of its own.
 * Before any of this, parse() checks the first words (via leadingWords, which also skips comments)
 * for a PSQL text, which goes out untouched.
 */
#include "data/firebird/namedparameters.h"

#include <QRegularExpression>

namespace velto::fb {

namespace {

bool isNameStart(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'$';
}

} // namespace

qsizetype literalOrCommentLength(const QString &s, qsizetype i)
{
    const qsizetype n = s.size();
    const QChar c = s[i];
    auto closeAfter = [&](qsizetype from, QChar quote) {
        for (qsizetype j = from; j < n; ++j) {
            if (s[j] == quote) {
                // A doubled quote is an escaped quote: for 'it''s' starting at 0 the pair is
                // skipped and the length is 7.
                if (j + 1 < n && s[j + 1] == quote) {   // doubled quote inside
                    ++j;
                    continue;
                }
                return j + 1 - i;
            }
        }
        return n - i;
    };
    if (c == u'\'' || c == u'"')
        return closeAfter(i + 1, c);
    // Only a q not ending a longer name starts such a literal; for q'{a}' the close is "}'",
    // giving 6.
    if ((c == u'q' || c == u'Q') && i + 2 < n && s[i + 1] == u'\'' && (i == 0 || !isNameChar(s[i - 1]))) {
        QChar close = s[i + 2];
        if (close == u'(') close = u')';
        else if (close == u'[') close = u']';
        else if (close == u'{') close = u'}';
        else if (close == u'<') close = u'>';
        for (qsizetype j = i + 3; j + 1 < n; ++j)
            if (s[j] == close && s[j + 1] == u'\'')
                return j + 2 - i;
        return n - i;
    }
    if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
        const qsizetype end = s.indexOf(u'\n', i);
        // A line comment includes its newline.
        return (end < 0 ? n : end + 1) - i;
    }
    if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
        const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
        return (end < 0 ? n : end + 2) - i;
    }
    return 0;
}

namespace {

// The first words of the text, comments skipped, upper-cased.
QString leadingWords(const QString &s, int count)
{
    QStringList words;
    qsizetype i = 0;
    while (i < s.size() && words.size() < count) {
        if (s[i].isSpace()) {
            ++i;
            continue;
        }
        // Comments and q-literals are skipped, but a quoted literal or identifier falls to the
        // check below and ends the words.
        if (const qsizetype skip = literalOrCommentLength(s, i); skip > 0 && s[i] != u'\'' && s[i] != u'"') {
            i += skip;
            continue;
        }
        if (!isNameChar(s[i]))
            break;
        const qsizetype start = i;
        while (i < s.size() && isNameChar(s[i]))
            ++i;
        words.append(s.mid(start, i - start).toUpper());
    }
    return words.join(u' ');
}

bool isPsql(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral(
        "^(EXECUTE BLOCK|(CREATE( OR ALTER)?|ALTER|RECREATE) (PROCEDURE|TRIGGER|FUNCTION|PACKAGE))"));
    return re.match(leadingWords(sql, 4)).hasMatch();
}

} // namespace

NamedParameters NamedParameters::parse(const QString &sql)
{
    NamedParameters result;
    if (isPsql(sql)) {
        result.sql = sql;
        result.psql = true;
        return result;
    }

    result.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        if (const qsizetype skip = literalOrCommentLength(sql, i); skip > 0) {
            result.sql += QStringView(sql).mid(i, skip);
            i += skip;
        } else if (sql[i] == u':' && i + 1 < n && isNameStart(sql[i + 1])) {
            qsizetype end = i + 1;
            while (end < n && isNameChar(sql[end]))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1).toUpper();
            // Names are upper-cased first, so ":a + :A" gives names ["A"], slotOfMarker [0, 0] and
            // "? + ?".
            qsizetype slot = result.names.indexOf(name);
            if (slot < 0) {
                slot = result.names.size();
                result.names.append(name);
            }
            result.slotOfMarker.append(int(slot));
            result.sql += u'?';
            i = end;
        } else {
            if (sql[i] == u'?') {   // an unnamed marker is a slot of its own
                // Its name stays empty: "?, :x, ?" gives names ["", "X", ""] and slots [0, 1, 2].
                result.slotOfMarker.append(int(result.names.size()));
                result.names.append(QString());
            }
            result.sql += sql[i];
            ++i;
        }
    }
    return result;
}

} // namespace velto::fb
