#include "data/tdma/freecode.h"

#include "data/firebird/client.h"
#include "data/firebird/error.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"

#include <optional>

namespace velto::dm {

namespace {

// How many times a code taken by another workstation is computed again before giving up.
constexpr int kAttempts = 20;

} // namespace

qint64 nextFreeCode(fb::Transaction &transaction, const QString &table)
{
    fb::Statement next(transaction.connection(), QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM %1").arg(table));
    fb::QueryResult r;
    next.fetch(transaction, r);
    return r.rows.first().first().toLongLong();
}

bool insertWithFreeCode(fb::Transaction &transaction, const QString &table, fb::Statement &insert, int code,
                        const QList<Follower> &followers)
{
    for (int attempt = 1;; ++attempt) {
        std::optional<fb::Error> refused;
        try {
            insert.execute(transaction);
            return attempt > 1;
        } catch (const fb::Error &e) {
            if (attempt >= kAttempts || !e.isUniqueViolation()
                || !e.message().contains(QStringLiteral("UK_%1_CODIGO").arg(table)))
                throw;
            refused = e;
        }
        const fb::Error &e = *refused;
        const qint64 next = nextFreeCode(transaction, table);
        QVariantList before;
        for (int i = 0; i < insert.parameterNames().size(); ++i)
            before << insert.value(i);
        // Still the code refused: another workstation holds it uncommitted and the insert gave
        // up waiting for it. A row in use, for the unit of work to run again or to say so.
        if (next == before[code].toLongLong())
            throw fb::Error(e.message(), e.sqlCode(), QList<qint64>(e.gdsCodes()) << qint64(isc_lock_timeout));
        insert.setValue(code, next);
        // in order: a follower of a follower compares with its leader's value as it was
        for (const Follower &f : followers) {
            const QVariant &own = before[f.value];
            if (own.isNull() || own.toString() != before[f.leader].toString())
                continue;
            const QVariant leader = insert.value(f.leader);
            insert.setValue(f.value, own.typeId() == QMetaType::QString ? QVariant(leader.toString()) : leader);
        }
    }
}

} // namespace velto::dm
