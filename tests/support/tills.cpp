#include "tills.h"

#include "data/firebird/connection.h"
#include "data/firebird/error.h"
#include "data/firebird/statement.h"
#include "data/firebird/unitofwork.h"

#include <QElapsedTimer>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace velto::test {

TillsRun postSalesFromTills(const fb::ConnectionParams &login, int tills, int salesEach)
{
    TillsRun run;
    std::mutex guard;
    std::atomic<int> attempts{0};
    std::atomic<int> sales{0};
    std::atomic<qint64> slowest{0};
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> threads;
    for (int t = 0; t < tills; ++t) {
        threads.emplace_back([&] {
            try {
                fb::Connection till(login);
                till.attach();
                fb::Statement sale(till, QStringLiteral(
                    "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR)"
                    " VALUES (1, 100, 100, 8, 1, 2.5)"));
                for (int i = 0; i < salesEach; ++i) {
                    QElapsedTimer one;
                    one.start();
                    try {
                        fb::runUnitOfWork(till, [&](fb::Transaction &tr) {
                            ++attempts;
                            sale.execute(tr);
                        });
                        ++sales;
                    } catch (const fb::Error &e) {
                        std::lock_guard lock(guard);
                        run.failures << e.message();
                    }
                    qint64 took = one.nsecsElapsed(), seen = slowest.load();
                    while (took > seen && !slowest.compare_exchange_weak(seen, took)) {
                    }
                }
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
    run.attempts = attempts;
    run.slowestSaleSeconds = double(slowest.load()) / 1e9;
    return run;
}

} // namespace velto::test
