#include "data/firebird/rowsink.h"

namespace velto::fb {

int QueryResult::columnIndex(const QString &alias) const
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].alias.compare(alias, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QVariant QueryResult::value(const QString &alias) const
{
    const int i = columnIndex(alias);
    return rows.isEmpty() || i < 0 ? QVariant() : rows.first().at(i);
}

} // namespace velto::fb
