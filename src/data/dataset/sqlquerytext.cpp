/*
 * Splits a SELECT text into tokens, skipping whitespace, comments and single-quoted strings and
 * recording how deep each token sits in parentheses. It then picks out the first table after the
 * top-level FROM and its alias, the text before the clauses that select or sort rows, and the
 * names that other columns are read through. parse() puts a per-thread cache in front of this,
 * keyed by the exact text, so a repeated text is tokenized once. Offsets are taken in the raw text
 * and only shifted at the end to index the trimmed selectBase, so every step that compares offsets
 * must run before that shift.
 */
#include "data/dataset/sqlquerytext.h"

#include <QHash>
#include <QList>

namespace velto {

namespace {
// One lexical unit; parentheses and single-quoted strings produce no token, so depth is the only
// trace of a call or sub-query.
struct Token
{
    QString text;      // a word upper-cased unless quoted
    // Offset in the text; for a quoted name, the offset of its opening quote.
    qsizetype start;
    qsizetype end;     // past its last character in the text
    // Parenthesis nesting when the token was read: 0 is the top level of the statement.
    int depth;
    // A double-quoted name, whose text is kept in its own case with the quotes removed and doubled
    // quotes made single.
    bool quoted;
    // A :NAME, kept with its colon and in its original case.
    bool parameter;
};

// Digits count as word characters, so a number literal also becomes a word token.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

QList<Token> tokenize(const QString &sql)
{
    QList<Token> out;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // A -- comment runs up to the newline, which the next pass skips as space.
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('\'')) {
            ++i;
            while (i < n) {
                if (sql[i] == QLatin1Char('\'')) {
                    // A doubled '' inside a string is an escaped quote, not the end of the string.
                    if (i + 1 < n && sql[i + 1] == QLatin1Char('\'')) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            // Steps past the closing quote; the string yields no token, so a WHERE inside 'a WHERE
            // b' is never seen.
            ++i;
        } else if (c == QLatin1Char('"')) {
            const qsizetype start = i++;
            QString name;
            while (i < n) {
                if (sql[i] == QLatin1Char('"')) {
                    if (i + 1 < n && sql[i + 1] == QLatin1Char('"')) {
                        name += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    break;
                }
                name += sql[i++];
            }
            ++i;
            // For example, "My""Col" yields the text My"Col, with start at the first quote and end
            // past the last one.
            out.append({name, start, i, depth, true, false});
        } else if (c == QLatin1Char(':') && i + 1 < n && isWordChar(sql[i + 1])) {
            const qsizetype start = i++;
            while (i < n && isWordChar(sql[i]))
                ++i;
            out.append({sql.mid(start, i - start), start, i, depth, false, true});
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(sql[i]))
                ++i;
            // Words are upper-cased so that keyword tests compare with upper-case literals: select
            // and Select both become SELECT.
            out.append({sql.mid(start, i - start).toUpper(), start, i, depth, false, false});
        } else {
            // Parentheses change only the depth; every other punctuation character becomes a
            // one-character token, so commas, dots and ; can be matched by their text.
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
            else
                out.append({QString(c), i, i + 1, depth, false, false});
            ++i;
        }
    }
    return out;
}

bool isKeyword(const Token &t, const char *word)
{
    // A quoted "FROM" is a name, never a keyword.
    return !t.quoted && t.text == QLatin1String(word);
}
} // namespace

// Doubles every inner quote and wraps the result in quotes: My"Col becomes "My""Col", which
// tokenize() reads back as My"Col.
QString quoteIdentifier(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

namespace {
SqlQueryText parseQueryText(const QString &sql)
{
    SqlQueryText out;
    const QList<Token> tokens = tokenize(sql);
    // A text that does not start with SELECT gives an empty result, with no table and no
    // selectBase.
    if (tokens.isEmpty() || !isKeyword(tokens.first(), "SELECT"))
        return out;
    qsizetype from = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        // Only a top-level FROM counts, so a FROM inside a sub-query of the select list is passed
        // over.
        if (tokens[i].depth == 0 && isKeyword(tokens[i], "FROM")) {
            from = i;
            break;
        }
    }
    if (from < 0 || from + 1 >= tokens.size())
        return out;
    const Token &table = tokens[from + 1];
    // A parameter or a punctuation token after FROM is not a table.
    if (table.parameter || (!table.quoted && !isWordChar(table.text.front())))
        return out;
    out.table = table.text;
    out.alias = table.text;
    out.tableStart = table.start;
    out.tableEnd = table.end;
    out.tableAsWritten = sql.mid(table.start, table.end - table.start);
    out.aliasAsWritten = out.tableAsWritten;
    // These words may follow the table but start the next clause; any other word found there is
    // taken as the alias.
    static const QStringList notAlias{QStringLiteral("JOIN"), QStringLiteral("LEFT"), QStringLiteral("RIGHT"),
                                      QStringLiteral("INNER"), QStringLiteral("FULL"), QStringLiteral("WHERE"),
                                      QStringLiteral("ORDER"), QStringLiteral("GROUP"), QStringLiteral("PLAN"),
                                      QStringLiteral("ROWS"), QStringLiteral("UNION"), QStringLiteral("CROSS"),
                                      QStringLiteral("NATURAL"), QStringLiteral("FETCH"), QStringLiteral("OFFSET"),
                                      QStringLiteral("HAVING"), QStringLiteral("FOR"), QStringLiteral("WITH")};
    qsizetype next = from + 2;
    if (next < tokens.size() && isKeyword(tokens[next], "AS"))
        ++next;
    if (next < tokens.size() && tokens[next].depth == 0 && !tokens[next].parameter
        && (tokens[next].quoted || (isWordChar(tokens[next].text.front()) && !notAlias.contains(tokens[next].text)))) {
        out.alias = tokens[next].text;
        out.tableEnd = tokens[next].end;
        out.aliasAsWritten = sql.mid(tokens[next].start, tokens[next].end - tokens[next].start);
    }
    // the read-back text ends where the row selection starts
    qsizetype cut = sql.size();
    for (qsizetype i = from; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.depth != 0 || t.quoted)
            continue;
        // A top-level UNION or ; returns with selectBase empty, so rows are not read back; table
        // and alias are already set.
        if (t.text == QLatin1String("UNION") || t.text == QLatin1String(";"))
            return out;
        if (t.text == QLatin1String("WHERE") || t.text == QLatin1String("GROUP") || t.text == QLatin1String("ORDER")
            || t.text == QLatin1String("PLAN") || t.text == QLatin1String("ROWS") || t.text == QLatin1String("HAVING")
            || t.text == QLatin1String("FETCH") || t.text == QLatin1String("OFFSET")) {
            // The cut is the first top-level clause that filters, groups, sorts or limits rows.
            cut = t.start;
            break;
        }
    }
    // a GROUP BY or HAVING makes rows that are no table rows
    for (const Token &t : tokens)
        if (t.depth == 0 && (isKeyword(t, "GROUP") || isKeyword(t, "HAVING") || isKeyword(t, "DISTINCT")))
            return out;
    out.selectBase = sql.left(cut).trimmed();
    const auto isName = [](const Token &t) { return !t.parameter && (t.quoted || isWordChar(t.text.front())); };
    // a select item of one column: NAME or ALIAS.NAME, with or without a name of its own
    const auto isOneColumn = [&](qsizetype begin, qsizetype end) {
        qsizetype i = begin;
        // True when position i holds a top-level name inside the item.
        const auto word = [&] { return i < end && tokens[i].depth == 0 && isName(tokens[i]); };
        if (!word())
            return false;
        ++i;
        if (i + 1 < end && tokens[i].text == QLatin1String(".") && !tokens[i].quoted) {
            ++i;
            if (!word())
                return false;
            ++i;
        }
        if (i < end && isKeyword(tokens[i], "AS"))
            ++i;
        if (i < end && word())
            ++i;
        // Every token of the item must be used up, so A B C and A + B both fail.
        return i == end;
    };
    // Items run from just after SELECT up to FROM and are split at top-level commas; i == from
    // closes the last item. For example, in SELECT A, COALESCE(B, C) X FROM T, A is one column;
    // the inner comma is at depth 1, so COALESCE, B, C and X all go into joinedThrough.
    for (qsizetype begin = 1, i = 1; i <= from; ++i) {
        if (i < from && !(tokens[i].depth == 0 && tokens[i].text == QLatin1String(",") && !tokens[i].quoted))
            continue;
        // Names inside parentheses are counted too, since isName ignores depth.
        if (!isOneColumn(begin, i))
            for (qsizetype w = begin; w < i; ++w)
                if (isName(tokens[w]))
                    out.joinedThrough.insert(tokens[w].text);
        begin = i + 1;
    }
    // Takes every name from the end of the table and alias up to the cut: joined tables, their
    // aliases and the names in their conditions.
    for (qsizetype i = from + 1; i < tokens.size() && tokens[i].start < cut; ++i)
        if (tokens[i].start >= out.tableEnd && isName(tokens[i]))
            out.joinedThrough.insert(tokens[i].text);
    // Must run after the loop above, which compares raw offsets with tableEnd. The shift makes
    // tableStart and tableEnd index selectBase, whose leading whitespace trimmed() removed: in '
    // SELECT * FROM T', T moves from 16 to 14.
    qsizetype lead = 0;
    while (lead < sql.size() && sql[lead].isSpace())
        ++lead;
    out.tableStart -= lead;
    out.tableEnd -= lead;
    for (const Token &t : tokens)
        if (t.parameter && t.start < cut)
            out.hasParameters = true;
    return out;
}
} // namespace

SqlQueryText SqlQueryText::parse(const QString &sql)
{
    // A lookup runs the same text every time (each scan at the point of sale, each code
    // typed): each text is parsed once. Per thread, so a worker never shares it.
    thread_local QHash<QString, SqlQueryText> parsed;
    // Returns a copy of the cached result.
    if (const auto found = parsed.constFind(sql); found != parsed.cend())
        return *found;
    // At 256 entries the whole cache is dropped rather than a single entry, which keeps its size
    // bounded without tracking use.
    if (parsed.size() >= 256)
        parsed.clear();
    return *parsed.insert(sql, parseQueryText(sql));
}

} // namespace velto
