#pragma once

#include "data/firebird/connection.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace velto {

// The server plans a search by the selectivity it keeps for each index, worked out when the
// index is made (a restore makes them all again) or when asked. Indexes made over empty
// tables keep an empty table's figures through every later import, and the server then
// finds one product's items by reading every item. Only the owner of the tables (SYSDBA)
// may ask for new figures; the server refuses anybody else.
//
// New figures are asked index by index, each in a transaction of its own. Asking for an index
// that another attachment is asking for, or activating, at the same moment meets the server's
// update conflict (reported as a deadlock): such an index is tried again a little later, a
// bounded number of times, and the program's commands that meet it run their statement again
// (the unit of work). Temporary tables are left out (their rows are each transaction's own)
// and so are inactive indexes.
// Whenever a table got new figures, every connection of the program plans its cached
// statements again.

// One request for new figures: done when each of its tables is.
class IndexStatisticsRequest
{
public:
    // Until every table of the request is done, handing `line` each statement as it is run
    // (an index tried again appears again). Returns false, the refresh going on, once `cancel`
    // is raised. Throws the first index the request had to give up, or the refresher's stop.
    bool wait(const std::function<void(const QString &)> &line = {}, const std::atomic_bool *cancel = nullptr);
    bool isDone() const;
    QStringList refreshed() const;   // the indexes that got new figures, in order

private:
    friend class IndexStatisticsRefresher;
    void ran(const QString &statement);
    void indexDone(const QString &index);
    void failed(std::exception_ptr failure);
    void tablesAdded(int count);   // negative when an entry ends

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_pending = 0;               // entries of the queue still to do
    QStringList m_lines;             // statements not yet handed to the waiter
    QStringList m_refreshed;
    std::exception_ptr m_failure;
};

class IndexStatisticsRefresher;

// While it lives, its refresher runs nothing and holds no attachment (see pause()).
class [[nodiscard]] IndexStatisticsPause
{
public:
    IndexStatisticsPause(IndexStatisticsPause &&other) noexcept : m_refresher(std::exchange(other.m_refresher, nullptr)) {}
    IndexStatisticsPause &operator=(IndexStatisticsPause &&) = delete;
    ~IndexStatisticsPause();

private:
    friend class IndexStatisticsRefresher;
    explicit IndexStatisticsPause(IndexStatisticsRefresher *refresher) : m_refresher(refresher) {}
    IndexStatisticsRefresher *m_refresher;
};

// The one refresher of a session: a queue of tables, worked through on a connection and a
// thread of its own, so nobody waits for it. A new request adds its tables to the queue and
// returns at once; nothing asked for is dropped for a later request. Its connection is
// attached only while there is work, so it counts among the database's users only then.
class IndexStatisticsRefresher
{
    friend class IndexStatisticsPause;

public:
    enum class Scope {
        OwnTables,       // every table of the database's own
        WithCatalogue,   // and the server's catalogue
    };

    IndexStatisticsRefresher() = default;
    ~IndexStatisticsRefresher();   // stop()
    IndexStatisticsRefresher(const IndexStatisticsRefresher &) = delete;
    IndexStatisticsRefresher &operator=(const IndexStatisticsRefresher &) = delete;

    // New figures for every active index of `tables` (of every table of `scope` when empty)
    // of the database `login` names, as that user.
    std::shared_ptr<IndexStatisticsRequest> request(const fb::ConnectionParams &login, const QStringList &tables = {},
                                                    Scope scope = Scope::OwnTables);
    // Until the queue is empty (benchmarks and tests).
    void waitUntilIdle();
    // For the commands that need the database to themselves (shutdown, restore, repair): the
    // statement under way is interrupted and tried again later, the connection is let go, and
    // the queue waits until the last pause goes. Returns once the connection is let go (a few
    // seconds at most).
    IndexStatisticsPause pause();
    // What is left of the queue is let go, its requests ending with a failure that says so;
    // the thread ends after the statement under way (its lock waits are short), and a server
    // that no longer answers is left without a word. Returns when the thread has ended.
    void stop();

private:
    struct Entry
    {
        fb::ConnectionParams login;
        QString table;   // empty: every table of the scope, listed when its turn comes
        Scope scope = Scope::OwnTables;
        std::shared_ptr<IndexStatisticsRequest> request;
    };
    struct IndexTask;
    enum class Outcome { Done, Again, Left };

    void run();
    bool takeEntry(Entry &entry);
    void useLogin(const fb::ConnectionParams &login);
    void expand(const Entry &all);
    void refreshTable(const Entry &entry);
    Outcome refreshIndex(const Entry &entry, IndexTask &task);
    // false when stopped or paused meanwhile
    bool pauseUntil(std::chrono::steady_clock::time_point when);
    bool stopping();
    bool paused();
    void parkWhilePaused();   // the connection let go meanwhile
    void resume();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Entry> m_queue;
    bool m_busy = false;           // an entry is being worked on
    bool m_stopping = false;
    bool m_threadRunning = false;
    int m_pauses = 0;
    bool m_parked = false;         // the thread waits with its connection let go
    std::thread m_thread;
    fb::Connection m_connection;   // the thread's own
};

// The same for `tables`, waited for (benchmarks). Returns how many indexes got new figures.
int refreshIndexStatistics(const fb::ConnectionParams &login, const QStringList &tables);

} // namespace velto
