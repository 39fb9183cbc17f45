#include "data/firebird/preparedstatementcache.h"

#include "data/firebird/statement.h"

#include <atomic>

namespace velto::fb {

namespace {
// Counts the times new index statistics were worked out by this program.
std::atomic<quint64> statisticsRound{0};
} // namespace

void indexStatisticsChanged()
{
    statisticsRound.fetch_add(1, std::memory_order_relaxed);
}

struct PreparedStatement::Slot
{
    std::unique_ptr<Statement> statement;
    bool busy = false;
    quint64 lastUse = 0;
};

PreparedStatement::PreparedStatement(std::shared_ptr<Slot> slot) : m_slot(std::move(slot))
{
    m_slot->busy = true;
}

PreparedStatement &PreparedStatement::operator=(PreparedStatement &&other) noexcept
{
    if (this != &other) {
        giveBack();
        m_slot = std::move(other.m_slot);
    }
    return *this;
}

PreparedStatement::~PreparedStatement()
{
    giveBack();
}

void PreparedStatement::giveBack()
{
    if (m_slot)
        m_slot->busy = false;
    m_slot.reset();
}

Statement &PreparedStatement::operator*() const
{
    return *m_slot->statement;
}

PreparedStatementCache::PreparedStatementCache(Connection &connection)
    : m_connection(connection), m_statisticsSeen(statisticsRound.load(std::memory_order_relaxed))
{
}

PreparedStatementCache::~PreparedStatementCache() = default;

PreparedStatement PreparedStatementCache::take(const QString &sql)
{
    if (const quint64 round = statisticsRound.load(std::memory_order_relaxed); round != m_statisticsSeen) {
        m_statisticsSeen = round;
        clear();
    }
    std::shared_ptr<PreparedStatement::Slot> slot = find(sql);
    if (slot && slot->busy) {
        // in use further up the stack: a statement of this use's own, not cached
        auto own = std::make_shared<PreparedStatement::Slot>();
        own->statement = std::make_unique<Statement>(m_connection, sql);
        return PreparedStatement(std::move(own));
    }
    if (!slot) {
        if (m_slots.size() >= kMost)
            dropLeastRecentlyUsed();
        slot = std::make_shared<PreparedStatement::Slot>();
        slot->statement = std::make_unique<Statement>(m_connection, sql);
        const auto cached = m_slots.insert(sql, slot);
        m_byAddress.insert(cached.key().constData(), {cached.key().size(), slot});
    }
    slot->lastUse = ++m_uses;
    slot->statement->clearValues();
    return PreparedStatement(std::move(slot));
}

void PreparedStatementCache::dropLeastRecentlyUsed()
{
    // Only when a text is new, which costs a prepare at the server: a look at every slot is
    // little beside it. One in use stays: its user may still run it.
    auto oldest = m_slots.end();
    for (auto it = m_slots.begin(); it != m_slots.end(); ++it)
        if (!it.value()->busy && (oldest == m_slots.end() || it.value()->lastUse < oldest.value()->lastUse))
            oldest = it;
    if (oldest == m_slots.end())
        return;
    // another key may start at the same place (a shorter text over the same characters)
    const auto known = m_byAddress.constFind(oldest.key().constData());
    if (known != m_byAddress.constEnd() && known->slot == oldest.value())
        m_byAddress.erase(known);
    m_slots.erase(oldest);
}

std::shared_ptr<PreparedStatement::Slot> PreparedStatementCache::find(const QString &sql) const
{
    const auto known = m_byAddress.constFind(sql.constData());
    if (known != m_byAddress.constEnd() && known->size == sql.size())
        return known->slot;
    return m_slots.value(sql);
}

void PreparedStatementCache::clear()
{
    // a leased statement stays with its lease, which frees it at its end
    m_byAddress.clear();
    m_slots.clear();
}

} // namespace velto::fb
