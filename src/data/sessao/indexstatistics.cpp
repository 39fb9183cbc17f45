#include "data/sessao/indexstatistics.h"

#include "data/dataset/sqlquerytext.h"
#include "data/firebird/connection.h"

#include <QScopeGuard>

namespace velto {

int refreshIndexStatistics(fb::Connection &connection, const QStringList &tables, const std::atomic_bool *cancel)
{
    // the names come from the catalogue and go into the statements quoted as identifiers;
    // a temporary table's rows are each transaction's own, with nothing to measure
    const fb::QueryResult indexes = connection.query(QStringLiteral(
        "SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME) FROM RDB$INDICES I "
        "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = I.RDB$RELATION_NAME "
        "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0 "
        "AND COALESCE(R.RDB$RELATION_TYPE, 0) = 0"));
    int done = 0;
    // the statements every connection keeps are planned again, by whatever was done
    const auto replan = qScopeGuard([&done] {
        if (done > 0)
            fb::indexStatisticsChanged();
    });
    for (const auto &row : indexes.rows) {
        if (cancel && *cancel)
            break;
        if (!tables.isEmpty() && !tables.contains(row.value(1).toString(), Qt::CaseInsensitive))
            continue;
        connection.execute(QStringLiteral("SET STATISTICS INDEX ") + quoteIdentifier(row.value(0).toString()));
        ++done;
    }
    return done;
}

BackgroundIndexStatistics::BackgroundIndexStatistics(fb::ConnectionParams params, QStringList tables)
    : m_thread([this, params = std::move(params), tables = std::move(tables)] {
          try {
              fb::Connection connection(params);
              connection.attach();
              refreshIndexStatistics(connection, tables, &m_cancel);
          } catch (...) {
              // the figures stay as they were; the searches are only slower
          }
      })
{
}

BackgroundIndexStatistics::~BackgroundIndexStatistics()
{
    m_cancel = true;
    wait();
}

void BackgroundIndexStatistics::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace velto
