#pragma once

#include <QDateTime>
#include <QString>

class TdmA;

namespace velto {

// How a saved free-form text is run. The prefix tests compare the text exactly as stored.
enum class FreeSqlKind {
    Query,       // opened into cdsGenerico (a SELECT, or an EXECUTE BLOCK that suspends rows)
    Statement,   // the whole text once: an EXECUTE BLOCK without SUSPEND, or anything with Alt
    Script,      // statement after statement: a text beginning UPDATE or DELETE, or anything with Ctrl
};

FreeSqlKind freeSqlKind(const QString &text, bool alt, bool ctrl);

struct FreeSqlRun
{
    FreeSqlKind kind = FreeSqlKind::Query;
    qint64 rowsAffected = 0;   // statements only
    QDateTime start;
    QDateTime end;
};

// Runs a saved text on the data module's connection. SEQ_POSICAO is set back first, so a text
// that numbers rows from it starts at 1. A query replaces the rows and fields of cdsGenerico
// (money and floating columns with four decimals when fourDecimals is set). Statements run in
// one transaction and their rows affected are added up; when one fails the whole run is rolled
// back and the server's error reaches the caller.
FreeSqlRun runFreeSql(TdmA &dm, const QString &text, bool alt, bool ctrl, bool fourDecimals);

// The note left on the clipboard: the search's name, start, end and elapsed time.
QString freeSqlTimingNote(const QString &name, const FreeSqlRun &run);

} // namespace velto
