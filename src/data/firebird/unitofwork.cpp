#include "data/firebird/unitofwork.h"

#include "data/firebird/client.h"
#include "data/firebird/connection.h"
#include "data/firebird/error.h"
#include "data/firebird/transaction.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <memory>
#include <vector>

namespace velto::fb {

namespace {

Error gaveUp(const Error &e)
{
    const QString what = e.hasGdsCode(isc_lock_timeout) || e.hasGdsCode(isc_lock_conflict)
                             ? QStringLiteral("Outra estação está com o registro em uso.")
                             : QStringLiteral("Outra estação alterou o mesmo registro ao mesmo tempo.");
    return e.withFirstLine(what + QStringLiteral(" Nada foi gravado: tente de novo em instantes."));
}

// The transactions of the units of work running on this thread, the innermost last.
thread_local std::vector<const Transaction *> unitsOfWorkRunning;

} // namespace

bool isUnitOfWork(const Transaction &transaction)
{
    return std::find(unitsOfWorkRunning.cbegin(), unitsOfWorkRunning.cend(), &transaction) != unitsOfWorkRunning.cend();
}

void runUnitOfWork(Connection &connection, const std::function<void(Transaction &)> &work, const RetryPolicy &policy,
                   const ReservedTables &reserved)
{
    QElapsedTimer clock;
    clock.start();
    qint64 ceiling = qMax<qint64>(1, policy.firstPause.count());
    for (;;) {
        std::unique_ptr<Transaction> transaction;
        try {
            // a reservation can wait in vain for another's writes: that is a conflict too
            transaction.reset(new Transaction(connection, Transaction::Mode::Write, reserved.names));
            {
                unitsOfWorkRunning.push_back(transaction.get());
                const auto done = qScopeGuard([] { unitsOfWorkRunning.pop_back(); });
                work(*transaction);
            }
            transaction->commit();
            return;
        } catch (const Error &e) {
            if (!e.isTransient())
                throw;
            // A random pause, growing with each try, keeps the tills that met here from
            // meeting again at the next attempt.
            const qint64 pause = QRandomGenerator::global()->bounded(ceiling) + 1;
            if (clock.elapsed() + pause >= policy.budget.count())
                throw gaveUp(e);
            ceiling = qMin<qint64>(ceiling * 2, qMax<qint64>(1, policy.longestPause.count()));
            try {
                if (transaction)
                    transaction->rollback();
            } catch (const Error &) {
                // the transaction dies with the object anyway; the next attempt starts afresh
            }
            transaction.reset();
            QThread::msleep(quint64(pause));
        }
    }
}

} // namespace velto::fb
