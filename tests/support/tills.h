#pragma once

#include "data/firebird/connectionparams.h"
#include "sales/saleposting.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace velto::fb {
class Connection;
}

namespace velto::test {

// One till's sale, posted again and again: who sells to whom, how, and the lines.
struct TillSale
{
    sales::SaleHeader header;
    QList<sales::SoldLine> lines;
};

// What several tills posting at once went through.
struct TillsRun
{
    int sales = 0;            // committed
    // Writes that found their row changed by a till that committed while they waited, as the
    // server counts them: it takes the row again itself, or the unit of work runs the sale again.
    int conflicts = 0;
    QStringList failures;     // what reached the caller of a sale
    double seconds = 0;
    double slowestSaleSeconds = 0;
};

// Each till is a connection of its own, on a thread of its own, logged in with `login`; all
// attach first and then start at the same moment, each posting its sale `salesEach` times
// through the sale window's own posting, one unit of work per sale.
TillsRun postSalesFromTills(const fb::ConnectionParams &login, const QList<TillSale> &tills, int salesEach);

// `tills` tills each posting `salesEach` credit sales of one copy of edition 100 at 2,50 to
// customer 100.
TillsRun postSalesFromTills(const fb::ConnectionParams &login, int tills, int salesEach);

// Tills at the counter while the test works on the same editions: each a connection of its
// own on a thread of its own, selling one copy of each of `editions` in turn, in cash
// (movement kind 1, seller 1, no customer) at 2,50, one sale per unit of work, from the
// moment it is made until stop(). Each sale stays open `eachSaleOpen` before its commit, as
// one of several lines does (none: committed at once). The sales committed are counted per
// edition.
class TillsSelling
{
public:
    TillsSelling(const fb::ConnectionParams &login, int tills, const QList<int> &editions,
                 std::chrono::milliseconds eachSaleOpen = {});
    ~TillsSelling();
    TillsSelling(const TillsSelling &) = delete;
    TillsSelling &operator=(const TillsSelling &) = delete;

    // Waits until `count` more sales than now were committed (at most 10 s): the tills are
    // selling when it returns true.
    bool waitForSales(int count);
    // Stops every till after the sale it is posting and waits for them.
    void stop();

    int sales() const { return m_sales; }
    // The longest a sale took, from its first attempt to its commit or its failure, since the
    // tills started or since the last call.
    double takeSlowestSaleSeconds() { return double(m_slowestNs.exchange(0)) / 1e9; }
    // Sales committed of one edition (after stop(), all of them).
    int salesOf(int edition) const;
    QStringList failures() const;

private:
    void sell(int till);

    const fb::ConnectionParams m_login;
    const QList<int> m_editions;
    const std::chrono::milliseconds m_eachSaleOpen;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_sales{0};
    std::atomic<qint64> m_slowestNs{0};
    mutable std::mutex m_guard;
    QHash<int, int> m_salesOf;
    QStringList m_failures;
    std::vector<std::thread> m_threads;
};

// Each of `editions` whose ENCALHE and PAGO are not what its return-call items hold (PAGO
// above `settledBefore` copies no item holds), for checking what tills and a command left:
// "ID: ENCALHE/PAGO of the edition = of its items", one line each.
QStringList editionsOutOfStep(fb::Connection &connection, const QList<int> &editions, int settledBefore = 0);

// Another workstation in the middle of its work: on a connection and a thread of its own it
// runs `sql` in a transaction and keeps it open, the rows it wrote locked, for `hold` or
// until end(); then it commits or rolls back as `commit` says.
class OpenTransaction
{
public:
    OpenTransaction(const fb::ConnectionParams &login, const QString &sql, std::chrono::milliseconds hold,
                    bool commit);
    ~OpenTransaction();   // ends it
    OpenTransaction(const OpenTransaction &) = delete;
    OpenTransaction &operator=(const OpenTransaction &) = delete;

    // Waits until the statement ran (at most 10 s); false when it failed.
    bool holding();
    // Commits or rolls back now and waits until it is done.
    void end();
    QString failure() const;

private:
    mutable std::mutex m_guard;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_ending = false;
    bool m_done = false;
    QString m_failure;
    std::thread m_thread;
};

} // namespace velto::test
