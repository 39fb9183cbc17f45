#include "data/tdma/freecode.h"

#include "data/firebird/error.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"

namespace velto::dm {

namespace {

// How many times a code taken by another workstation is computed again before giving up.
constexpr int kAttempts = 20;

} // namespace

bool insertWithFreeCode(fb::Transaction &transaction, const QString &table, fb::Statement &insert, int code,
                        const QList<Follower> &followers)
{
    for (int attempt = 1;; ++attempt) {
        try {
            insert.execute(transaction);
            return attempt > 1;
        } catch (const fb::Error &e) {
            if (attempt >= kAttempts || !e.isUniqueViolation()
                || !e.message().contains(QStringLiteral("UK_%1_CODIGO").arg(table)))
                throw;
        }
        fb::Statement next(transaction.connection(), QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM %1").arg(table));
        fb::QueryResult r;
        next.fetch(transaction, r);
        QVariantList before;
        for (int i = 0; i < insert.parameterNames().size(); ++i)
            before << insert.value(i);
        insert.setValue(code, r.rows.first().first());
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
