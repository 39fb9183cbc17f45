#pragma once

#include "data/firebird/connection.h"

#include <QString>
#include <QStringList>

namespace bench {

// Indexes made over empty tables keep the selectivity of an empty table until it is computed
// again; a shop's database has it current after its maintenance (the statistics command of
// the database window, or a backup and restore). The benchmarks bring it up to date after
// their fill so the server plans as it does there.
inline void refreshIndexStatistics(velto::fb::Connection &c, const QStringList &tables)
{
    c.execute(QStringLiteral("EXECUTE BLOCK AS DECLARE N VARCHAR(63); BEGIN "
                             "FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
                             "WHERE RDB$RELATION_NAME IN ('%1') INTO N DO "
                             "EXECUTE STATEMENT 'SET STATISTICS INDEX \"' || N || '\"'; END")
                  .arg(tables.join(QStringLiteral("', '"))));
}

} // namespace bench
