#include "data/firebird/connection.h"
#include "data/firebird/error.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/firebird/unitofwork.h"
#include "testdatabase.h"
#include "anotherworkstation.h"

#include <QtTest>

#include <type_traits>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>

using namespace velto;
using velto::test::TestDatabase;

// The program opens a transaction that may write only through the unit of work: there is no
// other way to construct one (the test support's own door aside).
static_assert(!std::is_constructible_v<fb::Transaction, fb::Connection &>);

// Read-committed transactions and units of work: all or nothing, and run again when another
// workstation wrote the same row at the same moment.
class TestFirebirdTransactions : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

    int counter(fb::Connection &c)
    {
        return c.query(QStringLiteral("SELECT N FROM CONTADOR WHERE ID = 1")).rows[0][0].toInt();
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::Schema::Empty);
        fb::Connection c(m_db->params());
        c.execute(QStringLiteral("CREATE TABLE CONTADOR (ID INTEGER NOT NULL PRIMARY KEY, N INTEGER NOT NULL)"));
    }

    void init()
    {
        fb::Connection c(m_db->params());
        c.execute(QStringLiteral("DELETE FROM CONTADOR"));
        c.execute(QStringLiteral("INSERT INTO CONTADOR VALUES (1, 0)"));
    }

    void cleanupTestCase() { m_db.reset(); }

    void unitOfWorkIsAllOrNothing()
    {
        fb::Connection c(m_db->params());
        fb::runUnitOfWork(c, [&](fb::Transaction &t) {
            fb::Statement(c, QStringLiteral("UPDATE CONTADOR SET N = N + 1")).execute(t);
            fb::Statement(c, QStringLiteral("INSERT INTO CONTADOR VALUES (2, 0)")).execute(t);
        });
        QCOMPARE(counter(c), 1);

        int attempts = 0;
        QVERIFY_THROWS_EXCEPTION(fb::Error, fb::runUnitOfWork(c, [&](fb::Transaction &t) {
            ++attempts;
            fb::Statement(c, QStringLiteral("UPDATE CONTADOR SET N = N + 1")).execute(t);
            fb::Statement(c, QStringLiteral("INSERT INTO CONTADOR VALUES (2, 0)")).execute(t);   // PK violation
        }));
        QCOMPARE(attempts, 1);   // not a conflict: not run again
        QCOMPARE(counter(c), 1);

        {
            const auto tHeld = velto::test::writingTransaction(c);
            fb::Transaction &t = *tHeld;
            fb::Statement(c, QStringLiteral("UPDATE CONTADOR SET N = 50")).execute(t);
        }   // dropped uncommitted
        QCOMPARE(counter(c), 1);
    }

    void readCommittedSeesOtherCommits()
    {
        fb::Connection a(m_db->params());
        fb::Connection b(m_db->params());
        const auto tHeld = velto::test::writingTransaction(a);
        fb::Transaction &t = *tHeld;
        fb::Statement read(a, QStringLiteral("SELECT N FROM CONTADOR WHERE ID = 1"));
        fb::QueryResult r;
        read.fetch(t, r);
        QCOMPARE(r.rows[0][0].toInt(), 0);
        b.execute(QStringLiteral("UPDATE CONTADOR SET N = 7"));
        read.fetch(t, r);
        QCOMPARE(r.rows[0][0].toInt(), 7);
    }

    void concurrentIncrementsBothSucceed()
    {
        fb::Connection a(m_db->params());
        const auto holderHeld = velto::test::writingTransaction(a);
        fb::Transaction &holder = *holderHeld;
        fb::Statement(a, QStringLiteral("UPDATE CONTADOR SET N = N + 1")).execute(holder);

        // The second workstation's unit of work waits for the row, meets an update conflict
        // when the first commits, and is run again.
        std::atomic<int> attempts{0};
        QString failure;
        std::thread other([&] {
            try {
                fb::Connection b(m_db->params());
                fb::runUnitOfWork(b, [&](fb::Transaction &t) {
                    ++attempts;
                    fb::Statement(b, QStringLiteral("UPDATE CONTADOR SET N = N + 1")).execute(t);
                });
            } catch (const fb::Error &e) {
                failure = e.message();
            }
        });
        QTRY_COMPARE(attempts.load(), 1);
        QThread::msleep(500);   // let it reach the locked row
        holder.commit();
        other.join();

        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(attempts.load(), 2);
        QCOMPARE(counter(a), 2);
    }

    // A row another workstation keeps locked: the unit of work waits briefly, tries again for
    // as long as its budget lasts, then says in Portuguese what happened, the server's text after.
    void lockedRowRetriedWithinTheBudgetThenExplained()
    {
        fb::Connection a(m_db->params());
        const auto holderHeld = velto::test::writingTransaction(a);
        fb::Transaction &holder = *holderHeld;
        fb::Statement(a, QStringLiteral("UPDATE CONTADOR SET N = 100")).execute(holder);

        fb::ConnectionParams p = m_db->params();
        p.lockTimeoutSeconds = 1;
        fb::Connection b(p);
        fb::RetryPolicy policy;
        policy.budget = std::chrono::milliseconds(2500);
        int attempts = 0;
        QElapsedTimer clock;
        clock.start();
        try {
            fb::runUnitOfWork(b, [&](fb::Transaction &t) {
                ++attempts;
                fb::Statement(b, QStringLiteral("UPDATE CONTADOR SET N = N + 1")).execute(t);
            }, policy);
            QFAIL("the locked row was written");
        } catch (const fb::Error &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Outra estação")), e.what());
            QVERIFY2(e.message().contains(QStringLiteral("Nada foi gravado")), e.what());
            // after the time-out the server reports the row's other writer
            QVERIFY2(e.message().contains(QStringLiteral("update conflicts with concurrent update")), e.what());
            QVERIFY(e.isTransient());
        }
        QVERIFY(attempts >= 2);
        QVERIFY2(clock.elapsed() < 2500 + 1000 + 1000, qPrintable(QString::number(clock.elapsed())));
        holder.rollback();
        QCOMPARE(counter(b), 0);
    }

    // A unit of work that reserves a table: another workstation still reads it, but its write
    // waits until the unit ends, then lands.
    void reservedTableHoldsOtherWritersBack()
    {
        fb::Connection a(m_db->params());
        fb::Connection b(m_db->params());
        std::atomic<int> read{-1};
        std::atomic<bool> wrote{false};
        QString failure;
        std::optional<std::thread> other;
        bool heldBack = false;
        fb::runUnitOfWork(a, [&](fb::Transaction &t) {
            fb::Statement(a, QStringLiteral("UPDATE CONTADOR SET N = 10")).execute(t);
            other.emplace([&] {
                try {
                    read = counter(b);
                    fb::runUnitOfWork(b, [&](fb::Transaction &tb) {
                        fb::Statement(b, QStringLiteral("INSERT INTO CONTADOR VALUES (2, 0)")).execute(tb);
                    }, fb::RetryPolicy{std::chrono::seconds(30)});
                    wrote = true;
                } catch (const std::exception &e) {
                    failure = QString::fromUtf8(e.what());
                }
            });
            QTRY_VERIFY(read >= 0);
            QThread::msleep(500);   // time enough for the insert, were it not held back
            heldBack = !wrote;
        }, {}, fb::ReservedTables{{QStringLiteral("CONTADOR")}});
        other->join();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(read.load(), 0);   // the read was not held back, and saw nothing uncommitted
        QVERIFY(heldBack);
        QVERIFY(wrote);
        QCOMPARE(a.query(QStringLiteral("SELECT COUNT(*) FROM CONTADOR")).rows[0][0].toInt(), 2);
        QCOMPARE(counter(a), 10);
    }

    // The reservation waits for a write under way; when that outlasts the lock time-out it is
    // a conflict like any other: tried again within the budget, then said in Portuguese.
    void reservationWaitsForWritersUnderWay()
    {
        fb::Connection h(m_db->params());
        auto holder = velto::test::writingTransaction(h);
        fb::Statement(h, QStringLiteral("UPDATE CONTADOR SET N = 5")).execute(*holder);

        fb::ConnectionParams p = m_db->params();
        p.lockTimeoutSeconds = 1;
        fb::Connection a(p);
        fb::RetryPolicy policy;
        policy.budget = std::chrono::milliseconds(2500);
        int attempts = 0;
        const auto increment = [&](fb::Transaction &t) {
            ++attempts;
            fb::Statement(a, QStringLiteral("UPDATE CONTADOR SET N = N + 1")).execute(t);
        };
        const fb::ReservedTables contador{{QStringLiteral("CONTADOR")}};
        try {
            fb::runUnitOfWork(a, increment, policy, contador);
            QFAIL("reserved beside a write under way");
        } catch (const fb::Error &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Outra estação")), e.what());
            QVERIFY2(e.message().contains(QStringLiteral("Nada foi gravado")), e.what());
            QVERIFY(e.isTransient());
        }
        QCOMPARE(attempts, 0);   // the work never ran without the table
        holder->commit();
        fb::runUnitOfWork(a, increment, policy, contador);
        QCOMPARE(attempts, 1);
        QCOMPARE(counter(a), 6);
    }

    // Ending a transaction twice is a mistake of the program's, never silently ignored.
    void secondCommitOrRollbackIsAProgrammingError_data()
    {
        QTest::addColumn<bool>("commitFirst");
        QTest::addColumn<bool>("commitThen");
        QTest::newRow("commit, commit") << true << true;
        QTest::newRow("commit, rollback") << true << false;
        QTest::newRow("rollback, rollback") << false << false;
        QTest::newRow("rollback, commit") << false << true;
    }

    void secondCommitOrRollbackIsAProgrammingError()
    {
        QFETCH(bool, commitFirst);
        QFETCH(bool, commitThen);
        fb::Connection c(m_db->params());
        const auto tHeld = velto::test::writingTransaction(c);
        fb::Transaction &t = *tHeld;
        fb::Statement(c, QStringLiteral("UPDATE CONTADOR SET N = 5")).execute(t);
        commitFirst ? t.commit() : t.rollback();
        QVERIFY(!t.isActive());
        try {
            commitThen ? t.commit() : t.rollback();
            QFAIL("ended twice without a word");
        } catch (const std::logic_error &e) {
            QVERIFY2(QByteArray(e.what()).contains("already ended"), e.what());
        }
        QCOMPARE(counter(c), commitFirst ? 5 : 0);
        QCOMPARE(c.openTransactions(), 0);
    }

    // A search's transaction reads and nothing else.
    void readOnlyTransactionRefusesWrites()
    {
        fb::Connection c(m_db->params());
        fb::Transaction t(c, fb::Transaction::Access::ReadOnly);
        QCOMPARE(counter(c), 0);
        try {
            fb::Statement(c, QStringLiteral("UPDATE CONTADOR SET N = 9")).execute(t);
            QFAIL("a read-only transaction wrote");
        } catch (const fb::Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("read-only")), e.what());
        }
        fb::QueryResult r;
        fb::Statement(c, QStringLiteral("SELECT N FROM CONTADOR")).fetch(t, r);
        QCOMPARE(r.rows[0][0].toInt(), 0);
        t.commit();
    }
};

QTEST_GUILESS_MAIN(TestFirebirdTransactions)
#include "tst_firebirdtransactions.moc"
