#include "data/firebird/unitofwork.h"

#include "data/firebird/connection.h"
#include "data/firebird/error.h"
#include "data/firebird/transaction.h"

#include <QThread>

namespace velto::fb {

void runUnitOfWork(Connection &connection, const std::function<void(Transaction &)> &work, int maxAttempts)
{
    for (int attempt = 1;; ++attempt) {
        Transaction transaction(connection);
        try {
            work(transaction);
            transaction.commit();
            return;
        } catch (const Error &e) {
            if (!e.isTransient() || attempt >= maxAttempts)
                throw;
        }
        try {
            transaction.rollback();
        } catch (const Error &) {
            // The transaction dies with the object anyway; the next attempt starts afresh.
        }
        // A short, growing pause lets the other writer finish.
        QThread::msleep(10 * attempt);
    }
}

} // namespace velto::fb
