#pragma once

#include <QHash>
#include <QString>

#include <memory>

namespace velto::fb {

class Connection;
class Statement;

// New index statistics were worked out, on whichever attachment of this program: a cached
// statement keeps the plan it was prepared with, so every connection lets its cached statements
// go as it next takes one, and each is planned again by the new figures. Any thread may call it.
void indexStatisticsChanged();

// One use of a statement the connection caches. While the lease lives nobody else gets
// that statement: a query run inside another of the same text (a hook, a nested lookup) gets a
// statement of its own instead of reopening a cursor that is still open.
class PreparedStatement
{
public:
    struct Slot;

    PreparedStatement() = default;
    explicit PreparedStatement(std::shared_ptr<Slot> slot);
    PreparedStatement(PreparedStatement &&other) noexcept = default;
    PreparedStatement &operator=(PreparedStatement &&other) noexcept;
    ~PreparedStatement();

    Statement &operator*() const;
    Statement *operator->() const { return &**this; }
    explicit operator bool() const { return bool(m_slot); }   // a statement is held

private:
    void giveBack();
    std::shared_ptr<Slot> m_slot;
};

// The statements of one connection, prepared once per SQL text and cached while the attachment
// lives, at most kMost of them: past that the one least recently taken and not in use goes.
// A statement prepared on an attachment that was lost is prepared again by itself on the next
// one (see Statement); the connection empties this store whenever it detaches.
class PreparedStatementCache
{
public:
    // Texts built from data (a batch of keys, a saved search) would grow the store without end.
    static constexpr qsizetype kMost = 400;

    explicit PreparedStatementCache(Connection &connection);
    ~PreparedStatementCache();
    PreparedStatementCache(const PreparedStatementCache &) = delete;
    PreparedStatementCache &operator=(const PreparedStatementCache &) = delete;

    // The statement of `sql`, its values cleared.
    PreparedStatement take(const QString &sql);
    // Idle statements are freed now; leased ones when their lease ends.
    void clear();
    qsizetype size() const { return m_slots.size(); }

private:
    std::shared_ptr<PreparedStatement::Slot> find(const QString &sql) const;
    void dropLeastRecentlyUsed();

    Connection &m_connection;
    quint64 m_statisticsSeen;   // the figures the cached statements were planned by
    quint64 m_uses = 0;         // counts takes: a slot's last one orders the slots by use
    QHash<QString, std::shared_ptr<PreparedStatement::Slot>> m_slots;
    // The same slots by where their key's characters are: a text written once (a literal)
    // and asked for again at every row is found without hashing it. Only the keys' own
    // characters are listed, and the store holds them, so no other text can come to stand there.
    struct ByAddress
    {
        qsizetype size;
        std::shared_ptr<PreparedStatement::Slot> slot;
    };
    QHash<const QChar *, ByAddress> m_byAddress;
};

} // namespace velto::fb
