#pragma once

#include "data/firebird/connectionparams.h"

#include <QStringList>

#include <atomic>
#include <thread>

namespace velto {

namespace fb { class Connection; }

// The server plans a search by the selectivity it keeps for each index, worked out when the
// index is made (a restore makes them all again) or when asked. Indexes made over empty
// tables keep an empty table's figures through every later import, and the server then
// finds one product's items by reading every item. Only the owner of the tables (SYSDBA)
// may ask for new figures; the server refuses anybody else.

// New figures for every active index of `tables` (of every table of the database's own when
// empty), one index at a time, stopping between two when `cancel` is raised. Returns how
// many indexes got them. Every connection of the program then plans its kept statements again.
int refreshIndexStatistics(fb::Connection &connection, const QStringList &tables = {},
                           const std::atomic_bool *cancel = nullptr);

// refreshIndexStatistics on a connection and a thread of its own, so nobody waits for it.
// A failure leaves the figures as they were. Destroying it stops it between two indexes and
// waits for it.
class BackgroundIndexStatistics
{
public:
    explicit BackgroundIndexStatistics(fb::ConnectionParams params, QStringList tables = {});
    ~BackgroundIndexStatistics();
    BackgroundIndexStatistics(const BackgroundIndexStatistics &) = delete;
    BackgroundIndexStatistics &operator=(const BackgroundIndexStatistics &) = delete;

    void wait();   // until it has ended

private:
    std::atomic_bool m_cancel{false};
    std::thread m_thread;
};

} // namespace velto
