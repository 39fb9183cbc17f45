/*
 * Puts concurrent load on a test database from plain threads, each with its own fb::Connection.
 * postSalesFromTills posts a fixed number of sales per till once all tills have attached, and
 * reports totals, conflicts and the slowest sale. TillsSelling keeps selling editions in rotation
 * until it is stopped. OpenTransaction keeps one written transaction open on its own thread until
 * its hold time ends or end() is called. Errors inside the threads are caught and collected as
 * text.
 */
#include "tills.h"

#include "common/error.h"
#include "data/firebird/connection.h"
#include "data/firebird/error.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/firebird/unitofwork.h"
#include "anotherworkstation.h"

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace velto::test {

namespace {

// The record conflicts this attachment met so far, as the server counts them.
int conflictsOf(fb::Connection &till)
{
    return till.query(QStringLiteral(
        "SELECT R.MON$RECORD_CONFLICTS FROM MON$ATTACHMENTS A"
        " JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = A.MON$STAT_ID"
        " WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION")).rows.value(0).value(0).toInt();
}

} // namespace

TillsRun postSalesFromTills(const fb::ConnectionParams &login, const QList<TillSale> &tills, int salesEach)
{
    TillsRun run;
    std::mutex guard;
    std::condition_variable ready;
    int attached = 0;
    std::atomic<int> sales{0};
    std::atomic<int> conflicts{0};
    std::atomic<qint64> slowest{0};
    QElapsedTimer clock;
    std::vector<std::thread> threads;
    const int count = int(tills.size());
    for (const TillSale &sale : tills) {
        // sale is captured by value and everything else by reference. The references stay valid
        // because every thread is joined before the function returns.
        threads.emplace_back([&, sale] {
            std::optional<fb::Connection> till;
            try {
                till.emplace(login);
                till->attach();
            } catch (const std::exception &e) {
                std::lock_guard lock(guard);
                run.failures << QString::fromUtf8(e.what());
                // A till that could not attach still counts toward attached below; without that,
                // the other tills would wait for it forever.
                till.reset();
            }
            {
                // every till starts together, so the first sales meet
                std::unique_lock lock(guard);
                // The last till to arrive starts the clock and wakes the rest, so seconds measures
                // the selling and not the attaching.
                if (++attached == count) {
                    clock.start();
                    ready.notify_all();
                } else {
                    ready.wait(lock, [&] { return attached == count; });
                }
            }
            if (!till)
                return;
            try {
                for (int i = 0; i < salesEach; ++i) {
                    QElapsedTimer one;
                    one.start();
                    try {
                        sales::postSale(*till, sale.header, sale.lines);
                        ++sales;
                    } catch (const Error &e) {   // a refusal or a conflict beyond the retries
                        std::lock_guard lock(guard);
                        run.failures << e.message();
                    }
                    // This is a lock-free maximum: on failure compare_exchange_weak reloads seen,
                    // so the loop ends once took is stored or a larger value is already there.
                    qint64 took = one.nsecsElapsed(), seen = slowest.load();
                    while (took > seen && !slowest.compare_exchange_weak(seen, took)) {
                    }
                }
                conflicts += conflictsOf(*till);
            } catch (const std::exception &e) {
                std::lock_guard lock(guard);
                run.failures << QString::fromUtf8(e.what());
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    run.sales = sales;
    run.conflicts = conflicts;
    run.slowestSaleSeconds = double(slowest.load()) / 1e9;
    return run;
}

TillsRun postSalesFromTills(const fb::ConnectionParams &login, int tills, int salesEach)
{
    const TillSale sale{{1, 100, 8}, {{100, 1, Money::fromRaw(25000)}}};
    return postSalesFromTills(login, QList<TillSale>(tills, sale), salesEach);
}

TillsSelling::TillsSelling(const fb::ConnectionParams &login, int tills, const QList<int> &editions,
                           std::chrono::milliseconds eachSaleOpen)
    : m_login(login), m_editions(editions), m_eachSaleOpen(eachSaleOpen)
{
    // Selling starts in the constructor. The destructor calls stop, which joins every thread
    // before the members they use are destroyed.
    for (int t = 0; t < tills; ++t)
        m_threads.emplace_back([this, t] { sell(t); });
}

TillsSelling::~TillsSelling()
{
    stop();
}

void TillsSelling::sell(int till)
{
    try {
        fb::Connection connection(m_login);
        connection.attach();
        fb::Statement sale(connection, QStringLiteral(
            "INSERT INTO MOVIMENTO (VENDEDOR_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR)"
            " VALUES (1, :EDICAO, 1, 1, 2.5)"));
        // each till starts at another edition, so they meet on every one
        for (qsizetype next = till; !m_stop; ++next) {
            // Each till rotates through the editions from its own offset. With three editions,
            // till 0 sells indexes 0,1,2,0… and till 1 sells 1,2,0,1…
            const int edition = m_editions.at(next % m_editions.size());
            QElapsedTimer took;
            took.start();
            try {
                fb::runUnitOfWork(connection, [&](fb::Transaction &tr) {
                    sale.setValues({edition});
                    sale.execute(tr);
                    // Sleeping inside the unit of work keeps the transaction and the row it wrote
                    // open for that long, which widens the overlap between tills.
                    if (m_eachSaleOpen.count() > 0)
                        std::this_thread::sleep_for(m_eachSaleOpen);
                });
                // A sale is counted only when the unit of work returns. An fb::Error is recorded
                // as a failure and the till moves on to the next edition.
                std::lock_guard lock(m_guard);
                ++m_salesOf[edition];
                ++m_sales;
            } catch (const fb::Error &e) {
                std::lock_guard lock(m_guard);
                m_failures << e.message();
            }
            for (qint64 ns = took.nsecsElapsed(), seen = m_slowestNs.load();
                 ns > seen && !m_slowestNs.compare_exchange_weak(seen, ns);) {
            }
            // the next customer a moment later
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } catch (const std::exception &e) {
        std::lock_guard lock(m_guard);
        m_failures << QString::fromUtf8(e.what());
    }
}

bool TillsSelling::waitForSales(int count)
{
    // Waits for count sales beyond those already made, polling every 2 ms. It gives up after 10
    // seconds, or as soon as any till has recorded a failure.
    const int target = m_sales + count;
    QElapsedTimer clock;
    clock.start();
    while (m_sales < target) {
        if (clock.elapsed() > 10000 || !failures().isEmpty())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void TillsSelling::stop()
{
    // A till checks m_stop only between sales, so stop waits for each till's current sale and its
    // 1 ms pause to finish.
    m_stop = true;
    for (std::thread &t : m_threads)
        if (t.joinable())
            t.join();
}

int TillsSelling::salesOf(int edition) const
{
    std::lock_guard lock(m_guard);
    return m_salesOf.value(edition);
}

QStringList TillsSelling::failures() const
{
    std::lock_guard lock(m_guard);
    return m_failures;
}

QStringList editionsOutOfStep(fb::Connection &connection, const QList<int> &editions, int settledBefore)
{
    QStringList out;
    // An edition is out of step when ENCALHE differs from its CE_ITEM ENCALHE sum, or PAGO differs
    // from its VENDA sum plus settledBefore. For example, PAGO 7 with VENDA summing to 5 and
    // settledBefore 2 is in step.
    for (const int e : editions) {
        const fb::QueryResult r = connection.query(
            QStringLiteral("SELECT E.ENCALHE, E.PAGO, (SELECT COALESCE(SUM(ENCALHE), 0) FROM CE_ITEM WHERE EDICAO_ID = E.ID),"
                           " (SELECT COALESCE(SUM(VENDA), 0) FROM CE_ITEM WHERE EDICAO_ID = E.ID) FROM EDICAO E WHERE E.ID = :ID"),
            {e});
        const QVariantList l = r.rows.value(0);
        // A row without four columns, as when no edition has that id, is reported as missing.
        if (l.size() != 4)
            out << QStringLiteral("%1: missing").arg(e);
        else if (l[0].toInt() != l[2].toInt() || l[1].toInt() != l[3].toInt() + settledBefore)
            out << QStringLiteral("%1: %2/%3 = %4/%5").arg(e).arg(l[0].toInt()).arg(l[1].toInt())
                       .arg(l[2].toInt()).arg(l[3].toInt() + settledBefore);
    }
    return out;
}

OpenTransaction::OpenTransaction(const fb::ConnectionParams &login, const QString &sql,
                                 std::chrono::milliseconds hold, bool commit)
{
    // The whole transaction lives on this thread: it attaches, runs sql, signals holding, waits,
    // then commits or rolls back.
    m_thread = std::thread([this, login, sql, hold, commit] {
        QString failure;
        try {
            fb::Connection connection(login);
            connection.attach();
            const auto trHeld = velto::test::writingTransaction(connection);
            fb::Transaction &tr = *trHeld;
            fb::Statement(connection, sql).execute(tr);
            std::unique_lock lock(m_guard);
            m_holding = true;
            m_changed.notify_all();
            // Waits until hold runs out or end() sets m_ending, whichever comes first. The lock is
            // released before commit or rollback, so holding() and failure() are not held up by
            // them.
            m_changed.wait_for(lock, hold, [this] { return m_ending; });
            lock.unlock();
            commit ? tr.commit() : tr.rollback();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        // m_done is set on success and on failure alike, so holding() stops waiting once the
        // thread has finished.
        std::lock_guard lock(m_guard);
        m_failure = failure;
        m_done = true;
        m_changed.notify_all();
    });
}

OpenTransaction::~OpenTransaction()
{
    end();
}

bool OpenTransaction::holding()
{
    std::unique_lock lock(m_guard);
    // Returns false after 10 seconds, or at once if the thread finished without reaching the hold,
    // for example because attaching or sql failed.
    m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_holding || m_done; });
    return m_holding;
}

void OpenTransaction::end()
{
    {
        std::lock_guard lock(m_guard);
        // m_ending is set under the lock before notifying, and the thread's wait checks it, so the
        // thread cannot miss it whether it is already waiting or not.
        m_ending = true;
        m_changed.notify_all();
    }
    // After the first join the thread is no longer joinable, so a second call, as from the
    // destructor, only sets the flag.
    if (m_thread.joinable())
        m_thread.join();
}

QString OpenTransaction::failure() const
{
    std::lock_guard lock(m_guard);
    return m_failure;
}

} // namespace velto::test
