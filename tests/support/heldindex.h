#pragma once

#include "data/firebird/connection.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "anotherworkstation.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace velto::test {

// New figures for one index asked for and not committed, as another workstation's refresh in
// the middle of that index: whoever asks for the same index, or alters it, waits for it (up
// to the lock time-out of its login, then meets a conflict). Let go by release(), or after a
// minute whatever happens, so a command that waits for it cannot hang the suite; a check of
// isHeld() after such a command tells whether it waited. Header-only.
class HeldIndex
{
public:
    HeldIndex(const fb::ConnectionParams &login, const QString &index)
        : m_connection(login)
    {
        m_transaction = velto::test::writingTransaction(m_connection);
        fb::Statement(m_connection, QStringLiteral("SET STATISTICS INDEX ") + index).execute(*m_transaction);
        m_watchdog = std::thread([this] {
            std::unique_lock lock(m_mutex);
            if (!m_released.wait_for(lock, std::chrono::minutes(1), [this] { return !m_transaction; }))
                m_transaction.reset();
        });
    }
    ~HeldIndex()
    {
        release();
        m_watchdog.join();
    }
    HeldIndex(const HeldIndex &) = delete;
    HeldIndex &operator=(const HeldIndex &) = delete;

    void release()
    {
        const std::lock_guard lock(m_mutex);
        if (m_transaction)
            m_transaction->commit();
        m_transaction.reset();
        m_released.notify_all();
    }
    bool isHeld()
    {
        const std::lock_guard lock(m_mutex);
        return m_transaction != nullptr;
    }

private:
    fb::Connection m_connection;
    std::unique_ptr<fb::Transaction> m_transaction;
    std::mutex m_mutex;
    std::condition_variable m_released;
    std::thread m_watchdog;
};

} // namespace velto::test
