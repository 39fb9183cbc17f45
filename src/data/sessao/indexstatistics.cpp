/*
 * Keeps the server's index selectivity figures fresh from a worker thread with a connection of its
 * own. request() puts one queue entry per table on a shared deque, or one empty entry meaning the
 * whole scope, and starts the thread on first use. run() takes entries, expand() turns a
 * whole-scope entry into per-table entries, and refreshTable() issues one SET STATISTICS per
 * active index, retrying conflicts after a growing random pause. Each IndexStatisticsRequest
 * counts its pending entries and collects statements, refreshed names and the first failure under
 * its own mutex. pause() and stop() coordinate with the worker through m_mutex, m_changed and the
 * flags m_pauses, m_parked, m_stopping and m_threadRunning.
 */
#include "data/sessao/indexstatistics.h"

#include "data/dataset/sqlquerytext.h"
#include "data/firebird/client.h"
#include "data/firebird/connection.h"
#include "data/firebird/error.h"
#include "data/firebird/preparedstatementcache.h"

#include <QRandomGenerator>
#include <QScopeGuard>

#include <chrono>

namespace velto {

namespace {

using RefreshClock = std::chrono::steady_clock;

// An index that keeps meeting another attachment's work is given up after this many tries.
constexpr int kMostIndexAttempts = 10;
// Backoff bounds for a retried index: every pause is at least 50 ms and its random part is capped
// at 1000 ms, so no pause exceeds 1049 ms.
constexpr qint64 kShortestIndexPauseMs = 50;
constexpr qint64 kLongestIndexPauseMs = 1000;
constexpr int kLockWaitSeconds = 1;
// How long pause() and stop() wait for the thread to park or end before abandoning its connection.
constexpr std::chrono::seconds kStopGrace{3};

// lockTimeoutSeconds is left out because useLogin stores its own value of 1 in the connection's
// copy; comparing it would force a reattach whenever the caller gave another value.
bool sameRefreshLogin(const fb::ConnectionParams &a, const fb::ConnectionParams &b)
{
    return a.server == b.server && a.port == b.port && a.database == b.database && a.user == b.user
           && a.password == b.password;
}

std::exception_ptr refreshStopped()
{
    return std::make_exception_ptr(
        Error(QStringLiteral("A atualização das estatísticas dos índices foi interrompida.")));
}

// Keeps the server's SQL code and GDS codes of the last conflict, so the error is classified like
// the one it wraps.
fb::Error indexGivenUp(const QString &index, const fb::Error &e)
{
    return fb::Error(QStringLiteral("As estatísticas do índice %1 não foram atualizadas: outra estação o alterava ao "
                                    "mesmo tempo. Tente de novo em instantes.\n\n")
                             .arg(index)
                         + e.serverMessage(),
                     e.sqlCode(), e.gdsCodes());
}

} // namespace

// ---- a request ----

bool IndexStatisticsRequest::wait(const std::function<void(const QString &)> &line, const std::atomic_bool *cancel)
{
    // The 50 ms timeout bounds how late a raised cancel flag is noticed. Statements are swapped
    // out under the lock and handed to `line` outside it, so a slow callback never holds up the
    // refresher. Each batch is delivered before a failure is rethrown or completion is reported.
    for (;;) {
        QStringList lines;
        bool done = false;
        std::exception_ptr failure;
        {
            std::unique_lock lock(m_mutex);
            // woken by the refresher; the cancel flag is looked at between two looks
            m_changed.wait_for(lock, std::chrono::milliseconds(50),
                               [this] { return !m_lines.isEmpty() || m_pending == 0 || m_failure; });
            lines.swap(m_lines);
            done = m_pending == 0;
            failure = m_failure;
        }
        if (line)
            for (const QString &l : std::as_const(lines))
                line(l);
        // A recorded failure is thrown even while other tables of the request are still pending.
        if (failure)
            std::rethrow_exception(failure);
        if (done)
            return true;
        if (cancel && *cancel)
            return false;
    }
}

bool IndexStatisticsRequest::isDone() const
{
    const std::lock_guard lock(m_mutex);
    return m_pending == 0;
}

QStringList IndexStatisticsRequest::refreshed() const
{
    const std::lock_guard lock(m_mutex);
    return m_refreshed;
}

// Called before each execution, so an index tried three times is handed to the waiter three times.
void IndexStatisticsRequest::ran(const QString &statement)
{
    const std::lock_guard lock(m_mutex);
    m_lines << statement;
    m_changed.notify_all();
}

void IndexStatisticsRequest::indexDone(const QString &index)
{
    const std::lock_guard lock(m_mutex);
    m_refreshed << index;
}

// Only the first failure is kept and later ones are dropped; the worker goes on with the remaining
// indexes regardless.
void IndexStatisticsRequest::failed(std::exception_ptr failure)
{
    const std::lock_guard lock(m_mutex);
    if (!m_failure)
        m_failure = std::move(failure);
    m_changed.notify_all();
}

// The refresher adds N when it queues or expands entries and -1 when an entry ends; wait() and
// isDone() treat zero as done.
void IndexStatisticsRequest::tablesAdded(int count)
{
    const std::lock_guard lock(m_mutex);
    m_pending += count;
    m_changed.notify_all();
}

// ---- the refresher ----

struct IndexStatisticsRefresher::IndexTask
{
    QString name;
    int attempts = 0;
    // A default time point is the clock's epoch, so a new task is due at once.
    RefreshClock::time_point notBefore{};
};

IndexStatisticsRefresher::~IndexStatisticsRefresher()
{
    stop();
}

std::shared_ptr<IndexStatisticsRequest> IndexStatisticsRefresher::request(const fb::ConnectionParams &login,
                                                                          const QStringList &tables, Scope scope)
{
    auto request = std::make_shared<IndexStatisticsRequest>();
    const std::lock_guard lock(m_mutex);
    // Once stop() has run, every new request fails at once and nothing is queued.
    if (m_stopping) {
        request->failed(refreshStopped());
        return request;
    }
    // An empty list becomes one empty-named entry that expand() lists later. Pending is raised
    // before the entries are queued, so the worker cannot bring the count to zero early. For
    // example, tables {} gives pending 1; expand then adds N and the entry's own -1 leaves N.
    const QStringList entries = tables.isEmpty() ? QStringList{QString()} : tables;
    request->tablesAdded(int(entries.size()));
    for (const QString &table : entries)
        m_queue.push_back({login, table, scope, request});
    // The thread is started on the first request and lives until stop(). m_threadRunning is set
    // under the lock before the thread starts, so pause() and stop() always see it.
    if (!m_thread.joinable()) {
        m_threadRunning = true;
        m_thread = std::thread([this] { run(); });
    }
    m_changed.notify_all();
    return request;
}

void IndexStatisticsRefresher::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    // Idle means the queue is empty and takeEntry has cleared m_busy; a stop also ends the wait.
    m_changed.wait(lock, [this] { return m_stopping || (m_queue.empty() && !m_busy); });
}

IndexStatisticsPause IndexStatisticsRefresher::pause()
{
    std::unique_lock lock(m_mutex);
    ++m_pauses;
    m_changed.notify_all();
    // m_pauses is raised first so takeEntry hands out no new work. The mutex is released around
    // the interrupt and the abandon so the worker, which needs the mutex to park, is not blocked.
    // If the worker neither parks nor ends within three seconds, its connection is abandoned.
    if (m_threadRunning && !m_parked) {
        lock.unlock();
        m_connection.interruptFromAnotherThread();
        lock.lock();
        const bool letGo = m_changed.wait_for(lock, kStopGrace, [this] { return m_parked || !m_threadRunning; });
        lock.unlock();
        if (!letGo)
            m_connection.abandonFromAnotherThread();
    }
    // The returned object calls resume() when destroyed. Pauses nest, and the queue restarts only
    // when the count is back to zero.
    return IndexStatisticsPause(this);
}

void IndexStatisticsRefresher::resume()
{
    const std::lock_guard lock(m_mutex);
    --m_pauses;
    m_changed.notify_all();
}

IndexStatisticsPause::~IndexStatisticsPause()
{
    if (m_refresher)
        m_refresher->resume();
}

void IndexStatisticsRefresher::stop()
{
    std::deque<Entry> left;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        left.swap(m_queue);
        m_changed.notify_all();
    }
    // Every queued entry fails with the stop error and gives back its pending count, so waiters
    // wake and throw instead of waiting forever.
    for (const Entry &entry : left) {
        entry.request->failed(refreshStopped());
        entry.request->tablesAdded(-1);
    }
    if (!m_thread.joinable())
        return;
    // The thread looks at the flag between two statements and waits little for a lock; a
    // server that no longer answers is left without a word.
    std::unique_lock lock(m_mutex);
    // Waits up to three seconds for run() to clear m_threadRunning; the join below happens either
    // way.
    const bool ended = m_changed.wait_for(lock, kStopGrace, [this] { return !m_threadRunning; });
    lock.unlock();
    if (!ended)
        m_connection.abandonFromAnotherThread();
    m_thread.join();
}

void IndexStatisticsRefresher::run()
{
    Entry entry;
    while (takeEntry(entry)) {
        try {
            useLogin(entry.login);
            if (entry.table.isEmpty())
                expand(entry);
            else
                refreshTable(entry);
        } catch (...) {
            if (!stopping() && paused()) {
                // interrupted before any index of it: all of it again once the pause ends
                const std::lock_guard lock(m_mutex);
                // Putting the entry back with `continue` skips the -1 below, so its pending count
                // still stands while it waits for the pause to end.
                m_queue.push_front(std::move(entry));
                entry = {};
                continue;
            }
            // Any other throw, including one caused by a stop, ends the entry as failed.
            entry.request->failed(stopping() ? refreshStopped() : std::current_exception());
        }
        entry.request->tablesAdded(-1);
        entry = {};
    }
    // The loop ends only on stop. The connection is let go before m_threadRunning is cleared,
    // which is what stop() and pause() wait on.
    m_connection.detach();
    const std::lock_guard lock(m_mutex);
    m_threadRunning = false;
    m_changed.notify_all();
}

bool IndexStatisticsRefresher::takeEntry(Entry &entry)
{
    std::unique_lock lock(m_mutex);
    const auto workToDo = [this] { return m_stopping || (!m_queue.empty() && m_pauses == 0); };
    if (!workToDo()) {
        // not counted among the database's users while there is nothing to do
        lock.unlock();
        m_connection.detach();
        lock.lock();
    }
    // Clearing m_busy and setting m_parked before the wait wakes waitUntilIdle and pause(). On
    // stop this returns false even if entries remain, and stop() has already failed those.
    m_busy = false;
    m_parked = true;
    m_changed.notify_all();
    m_changed.wait(lock, workToDo);
    m_parked = false;
    if (m_stopping)
        return false;
    entry = std::move(m_queue.front());
    m_queue.pop_front();
    m_busy = true;
    return true;
}

void IndexStatisticsRefresher::useLogin(const fb::ConnectionParams &login)
{
    if (sameRefreshLogin(m_connection.params(), login))
        return;
    // Detaches the current attachment before taking the new parameters.
    m_connection.detach();
    fb::ConnectionParams own = login;
    // An index another attachment holds is waited for a moment only: it is tried again later,
    // and a stop is never kept waiting longer.
    own.lockTimeoutSeconds = kLockWaitSeconds;
    m_connection.setParams(own);
}

void IndexStatisticsRefresher::expand(const Entry &all)
{
    // the catalogue's own tables are of the system; views, external, virtual and temporary
    // tables have no figures to work out
    const QString own = all.scope == Scope::OwnTables ? QStringLiteral("AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ")
                                                      : QString();
    const fb::QueryResult tables = m_connection.query(
        QStringLiteral("SELECT TRIM(R.RDB$RELATION_NAME) FROM RDB$RELATIONS R "
                       "WHERE COALESCE(R.RDB$RELATION_TYPE, 0) = 0 ")
        + own
        + QStringLiteral("AND EXISTS (SELECT 1 FROM RDB$INDICES I WHERE I.RDB$RELATION_NAME = R.RDB$RELATION_NAME) "
                         "ORDER BY 1"));
    const std::lock_guard lock(m_mutex);
    // The stop check runs under the same lock as the inserts below, so nothing is queued after
    // stop() has emptied the queue.
    if (m_stopping)
        std::rethrow_exception(refreshStopped());
    // in the place of the request, ahead of what was asked after it
    all.request->tablesAdded(int(tables.rows.size()));
    // Walking the rows backwards while pushing to the front leaves them in name order at the head:
    // rows A, B, C are pushed C, B, A and taken A, B, C.
    for (auto row = tables.rows.crbegin(); row != tables.rows.crend(); ++row)
        m_queue.push_front({all.login, row->value(0).toString(), all.scope, all.request});
}

void IndexStatisticsRefresher::refreshTable(const Entry &entry)
{
    const fb::QueryResult indexes = m_connection.query(
        QStringLiteral("SELECT TRIM(I.RDB$INDEX_NAME) FROM RDB$INDICES I "
                       "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = I.RDB$RELATION_NAME "
                       "WHERE I.RDB$RELATION_NAME = ? AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0 "
                       "AND COALESCE(R.RDB$RELATION_TYPE, 0) = 0 ORDER BY 1"),
        {entry.table});
    std::deque<IndexTask> tasks;
    for (const auto &row : indexes.rows)
        tasks.push_back({row.value(0).toString()});
    bool any = false;
    // the statements every connection caches are planned again, by whatever was done
    const auto replan = qScopeGuard([&any] {
        if (any)
            fb::indexStatisticsChanged();
    });
    while (!tasks.empty()) {
        // A paused worker parks here. pauseUntil then sleeps out a retry's delay and returns false
        // if a pause or stop comes first; in that case the task goes back to the front unchanged.
        parkWhilePaused();
        IndexTask task = std::move(tasks.front());
        tasks.pop_front();
        if (!pauseUntil(task.notBefore)) {
            if (stopping())
                std::rethrow_exception(refreshStopped());
            tasks.push_front(std::move(task));
            continue;
        }
        switch (refreshIndex(entry, task)) {
        case Outcome::Done:
            any = true;
            break;
        case Outcome::Again:
            tasks.push_back(std::move(task));   // the others first, then this one again
            break;
        case Outcome::Left:
            break;
        }
    }
}

IndexStatisticsRefresher::Outcome IndexStatisticsRefresher::refreshIndex(const Entry &entry, IndexTask &task)
{
    // the name comes from the catalogue and goes into the statement quoted as an identifier
    const QString sql = QStringLiteral("SET STATISTICS INDEX ") + quoteIdentifier(task.name);
    entry.request->ran(sql);
    try {
        // Once: an index that met a conflict goes behind the others and is tried again later
        // (Outcome::Again), without holding up a pause or a stop meanwhile.
        m_connection.execute(sql, {}, fb::RetryPolicy::once());
        entry.request->indexDone(task.name);
        return Outcome::Done;
    } catch (const fb::Error &e) {
        if (stopping())
            std::rethrow_exception(refreshStopped());
        if (paused()) {
            task.notBefore = {};
            return Outcome::Again;   // interrupted for a pause: not counted as a try
        }
        if (e.hasGdsCode(isc_dyn_index_not_found))
            return Outcome::Left;   // dropped meanwhile: nothing left to do
        // Transient errors, lost connections and cancellations are retried. Anything else is
        // recorded on the request and this index is skipped while the table goes on.
        if (!e.isTransient() && !e.isConnectionLost() && !e.hasGdsCode(isc_cancelled)) {
            entry.request->failed(std::make_exception_ptr(e));
            return Outcome::Left;
        }
        if (++task.attempts >= kMostIndexAttempts) {
            entry.request->failed(std::make_exception_ptr(indexGivenUp(task.name, e)));
            return Outcome::Left;
        }
        // a random pause, growing with the tries, so two refreshes that met part
        const qint64 ceiling = qMin(kLongestIndexPauseMs, kShortestIndexPauseMs << task.attempts);
        const qint64 ms = kShortestIndexPauseMs + QRandomGenerator::global()->bounded(ceiling);
        task.notBefore = RefreshClock::now() + std::chrono::milliseconds(ms);
        return Outcome::Again;
    }
}

bool IndexStatisticsRefresher::stopping()
{
    const std::lock_guard lock(m_mutex);
    return m_stopping;
}

bool IndexStatisticsRefresher::paused()
{
    const std::lock_guard lock(m_mutex);
    return m_pauses > 0;
}

void IndexStatisticsRefresher::parkWhilePaused()
{
    if (!paused())
        return;
    // Detaches before waiting so no attachment is held during the pause; setting m_parked is what
    // releases pause() from its wait.
    m_connection.detach();
    std::unique_lock lock(m_mutex);
    m_parked = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_stopping || m_pauses == 0; });
    m_parked = false;
}

bool IndexStatisticsRefresher::pauseUntil(RefreshClock::time_point when)
{
    std::unique_lock lock(m_mutex);
    // A past or default time returns at once. The result is true only if neither a stop nor a
    // pause is in force when the wait ends.
    m_changed.wait_until(lock, when, [this] { return m_stopping || m_pauses > 0; });
    return !m_stopping && m_pauses == 0;
}

int refreshIndexStatistics(const fb::ConnectionParams &login, const QStringList &tables)
{
    // A refresher of its own, so its destructor's stop() joins the thread on return. A failure
    // throws from wait(), and then no count is returned.
    IndexStatisticsRefresher refresher;
    const auto request = refresher.request(login, tables);
    request->wait();
    return int(request->refreshed().size());
}

} // namespace velto
