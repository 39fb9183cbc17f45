#include "tills.h"

#include "common/error.h"
#include "data/firebird/connection.h"

#include <QElapsedTimer>

#include <atomic>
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
        threads.emplace_back([&, sale] {
            std::optional<fb::Connection> till;
            try {
                till.emplace(login);
                till->attach();
            } catch (const std::exception &e) {
                std::lock_guard lock(guard);
                run.failures << QString::fromUtf8(e.what());
                till.reset();
            }
            {
                // every till starts together, so the first sales meet
                std::unique_lock lock(guard);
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

} // namespace velto::test
