#include "data/dataset/dataerror.h"
#include "data/dataset/dataset.h"
#include "data/dataset/provider.h"
#include "data/firebird/connection.h"
#include "data/firebird/cursor.h"
#include "data/firebird/error.h"
#include "data/firebird/services.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "anotherworkstation.h"
#include "tcprelay.h"
#include "testdatabase.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

using namespace velto;
using velto::test::TestDatabase;

namespace {

// Runs the call on a thread of its own and says whether it returned in time. A call that
// hangs cannot be stopped: the suite ends there, loudly, instead of hanging itself.
bool returnsWithin(std::chrono::seconds limit, const std::function<void()> &call)
{
    struct Shared
    {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, call] {
        call();
        std::lock_guard lock(shared->m);
        shared->done = true;
        shared->cv.notify_all();
    }).detach();
    std::unique_lock lock(shared->m);
    if (shared->cv.wait_for(lock, limit, [&] { return shared->done; }))
        return true;
    std::fprintf(stderr, "FAIL: the call did not return within %d s\n", int(limit.count()));
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

// An attachment killed while a dataset's changes are written: the apply returns at once with
// the loss reported, nothing is half-written, every change stays pending, and the next apply
// attaches again and writes them.
class TestLostConnection : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<fb::Connection> m_admin;

    void kill(qint64 attachmentId)
    {
        m_admin->execute(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID"), {attachmentId});
    }

    int count(const QString &where = QStringLiteral("1 = 1"))
    {
        return m_admin->query(QStringLiteral("SELECT COUNT(*) FROM PRODUTO WHERE ") + where).rows[0][0].toInt();
    }

    // A modification, a delete and the given number of inserts.
    static void change(DataSet &ds, int round, int inserts = 2)
    {
        QVERIFY(ds.locate(QStringLiteral("ID"), {1}));
        ds.edit();
        ds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Mudado %1").arg(round));
        ds.post();
        QVERIFY(ds.locate(QStringLiteral("ID"), {2}));
        ds.deleteRecord();
        for (int i = 0; i < inserts; ++i) {
            ds.append();
            ds.fieldByName(QStringLiteral("ID")).setValue(100000 + round * 1000 + i);
            ds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Novo"));
            ds.post();
        }
    }

    void resetRows()
    {
        m_admin->execute(QStringLiteral("DELETE FROM PRODUTO"));
        m_admin->execute(QStringLiteral("INSERT INTO PRODUTO VALUES (1, 'Um')"));
        m_admin->execute(QStringLiteral("INSERT INTO PRODUTO VALUES (2, 'Dois')"));
    }

    // Nothing of the failed apply reached the database.
    void verifyUntouched()
    {
        QCOMPARE(count(), 2);
        QCOMPARE(count(QStringLiteral("ID = 1 AND NOME = 'Um'")), 1);
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::Schema::Empty);
        m_admin = std::make_unique<fb::Connection>(m_db->params());
        m_admin->execute(QStringLiteral("CREATE TABLE PRODUTO (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30))"));
    }

    void cleanupTestCase()
    {
        m_admin.reset();
        m_db.reset();
    }

    // A transaction that finds its attachment gone says so in Portuguese above the server's
    // text: when another transaction still counts on the attachment, and when the attachment
    // cannot be made again (the database shut down meanwhile).
    void lostAsATransactionStarts_data()
    {
        QTest::addColumn<bool>("otherOpen");
        QTest::addColumn<QString>("said");
        QTest::newRow("another transaction open") << true << QStringLiteral("A conexão com o servidor caiu durante a transação");
        QTest::newRow("not attached again") << false << QStringLiteral("A conexão com o servidor caiu e não foi possível restabelecê-la");
    }

    void lostAsATransactionStarts()
    {
        QFETCH(bool, otherOpen);
        QFETCH(QString, said);
        fb::Connection c(m_db->params());
        c.attach();
        std::unique_ptr<fb::Transaction> other;
        if (otherOpen) {
            other = velto::test::writingTransaction(c);
            kill(c.attachmentId());
        }
        fb::Services services(m_db->params());
        if (!otherOpen)
            services.shutdown(m_db->path(), fb::Services::ShutdownMode::Full);
        QString message;
        try {
            const auto t = velto::test::writingTransaction(c);
        } catch (const fb::Error &e) {
            message = e.message();
        }
        if (!otherOpen)
            services.bringOnline(m_db->path());
        QVERIFY2(message.startsWith(said), qPrintable(message));
        QVERIFY(message.contains(QStringLiteral("\n\n")));   // the server's own text below
    }

    // A read still going on when the attachment is lost (a list loading in slices, a reader
    // between two statements) has nothing the loss could take: the next operation attaches
    // again and runs, and the reader is told of the loss when it reads on, without taking the
    // new attachment down with it.
    void readerDoesNotHoldALostAttachment_data()
    {
        QTest::addColumn<bool>("list");
        QTest::newRow("list loading") << true;
        QTest::newRow("reader between statements") << false;
    }

    void readerDoesNotHoldALostAttachment()
    {
        QFETCH(bool, list);
        resetRows();
        fb::Connection c(m_db->params());
        const QString sql = QStringLiteral("SELECT R.RDB$RELATION_ID FROM RDB$RELATIONS R, RDB$RELATIONS S");
        fb::QueryResult rows;
        std::optional<fb::Cursor> cursor;
        std::optional<fb::Transaction> reader;
        fb::Statement statement(c, sql);
        if (list) {
            cursor.emplace(c.prepared(sql), rows);
            QCOMPARE(cursor->fetch(rows, 10), 10);
        } else {
            reader.emplace(c, fb::Transaction::Access::ReadOnly);
            statement.fetch(*reader, rows);
        }
        kill(c.attachmentId());

        // another operation: attached again, it runs
        int count = -1;
        QString failure;
        QVERIFY(returnsWithin(std::chrono::seconds(20), [&] {
            try {
                count = c.query(QStringLiteral("SELECT COUNT(*) FROM PRODUTO")).rows[0][0].toInt();
            } catch (const fb::Error &e) {
                failure = e.message();
            }
        }));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(count, 2);
        const qint64 attached = c.attachmentId();

        // the reader hears of the loss
        QString said;
        try {
            if (list)
                cursor->fetch(rows, 1000000);
            else
                statement.fetch(*reader, rows);
        } catch (const fb::Error &e) {
            QVERIFY(e.isConnectionLost());
            said = e.message();
        }
        QVERIFY2(said.startsWith(QStringLiteral("A conexão com o servidor caiu")), qPrintable(said));
        cursor.reset();
        reader.reset();
        // and the new attachment goes on
        QCOMPARE(c.query(QStringLiteral("SELECT COUNT(*) FROM PRODUTO")).rows[0][0].toInt(), 2);
        QCOMPARE(c.attachmentId(), attached);
    }

    // Killed before a given row is written (the hook runs in the apply's transaction).
    // A detach that waits for a server that stopped answering does not hold up another thread:
    // an interrupt returns at once, and an abandon (the statistics refresher's pause and stop,
    // when the window closes the data module) returns at once and ends the detach's wait.
    void detachFromAServerThatStoppedAnsweringIsAbandonedAtOnce()
    {
        velto::test::TcpRelay relay(m_db->params().server, quint16(m_db->params().port));
        fb::ConnectionParams viaRelay = m_db->params();
        viaRelay.port = relay.port();
        fb::Connection c(viaRelay);
        QCOMPARE(c.query(QStringLiteral("SELECT COUNT(*) FROM PRODUTO")).rows.size(), 1);

        relay.hold();
        std::atomic_bool detached = false;
        std::thread detaching([&] {
            c.detach();
            detached = true;
        });
        QTest::qWait(300);
        QVERIFY2(!detached, "the detach did not wait for the server");

        QElapsedTimer clock;
        clock.start();
        QVERIFY(returnsWithin(std::chrono::seconds(20), [&] { c.interruptFromAnotherThread(); }));
        QVERIFY(returnsWithin(std::chrono::seconds(20), [&] { c.abandonFromAnotherThread(); }));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(detached, 5000);
        detaching.join();
        QVERIFY(!c.isAttached());

        // the server itself was never stuck: it answers a connection of its own
        fb::Connection direct(m_db->params());
        QCOMPARE(direct.query(QStringLiteral("SELECT COUNT(*) FROM PRODUTO")).rows.size(), 1);
    }

    void killedAtEachStepOfAnApply_data()
    {
        QTest::addColumn<int>("step");
        for (int step = 0; step < 4; ++step)
            QTest::addRow("before change %d", step) << step;
    }

    void killedAtEachStepOfAnApply()
    {
        QFETCH(int, step);
        fb::Connection c(m_db->params());
        Provider provider(c, QStringLiteral("SELECT ID, NOME FROM PRODUTO ORDER BY ID"));
        for (int round = 0; round < 10; ++round) {
            resetRows();
            DataSet ds;
            provider.open(ds);
            change(ds, round);
            int calls = 0;
            provider.beforeUpdateRecord = [&](const UpdateRecord &, fb::Transaction &) {
                if (calls++ == step)
                    kill(c.attachmentId());
            };
            QString message;
            provider.reconcileError = [&](const UpdateRecord &, const QString &m) { message = m; };
            int failed = -1;
            QVERIFY(returnsWithin(std::chrono::seconds(20), [&] { failed = provider.apply(ds); }));
            QCOMPARE(failed, 1);
            QVERIFY2(message.contains(QStringLiteral("conexão")), qPrintable(message));
            QCOMPARE(ds.changeCount(), 4);
            verifyUntouched();
            // the next apply attaches again and writes every change
            provider.beforeUpdateRecord = nullptr;
            QVERIFY(returnsWithin(std::chrono::seconds(20), [&] { failed = provider.apply(ds); }));
            QCOMPARE(failed, 0);
            QCOMPARE(ds.changeCount(), 0);
            QCOMPARE(count(), 3);
        }
    }

    // Killed from another workstation at any moment of an apply of a few hundred rows: every
    // call returns, and each apply is either all written or not at all, its changes then
    // still pending and written by the next apply.
    void killedAtRandomMoments()
    {
        constexpr int Inserts = 200;
        constexpr int Rounds = 40;
        fb::Connection c(m_db->params());
        Provider provider(c, QStringLiteral("SELECT ID, NOME FROM PRODUTO ORDER BY ID"));
        QString message;
        provider.reconcileError = [&](const UpdateRecord &, const QString &m) { message = m; };

        // how long one apply takes here, for the killer to aim inside it
        resetRows();
        DataSet sample;
        provider.open(sample);
        change(sample, Rounds, Inserts);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(provider.apply(sample), 0);
        const qint64 applyUs = qMax<qint64>(1000, clock.nsecsElapsed() / 1000);

        std::mt19937 random(20);
        int lost = 0;
        for (int round = 0; round < Rounds; ++round) {
            resetRows();
            DataSet ds;
            provider.open(ds);
            change(ds, round, Inserts);
            const qint64 id = c.attachmentId();
            fb::Connection killerConnection(m_db->params());
            killerConnection.attach();
            const auto delay = std::chrono::microseconds(qint64(random() % quint64(applyUs)));
            std::thread killer([&] {
                std::this_thread::sleep_for(delay);
                killerConnection.execute(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID"), {id});
            });
            int failed = -1;
            message.clear();
            QVERIFY(returnsWithin(std::chrono::seconds(20), [&] { failed = provider.apply(ds); }));
            killer.join();
            if (failed == 1) {
                ++lost;
                QVERIFY2(message.contains(QStringLiteral("conexão")), qPrintable(message));
                QCOMPARE(ds.changeCount(), Inserts + 2);
                verifyUntouched();
                QVERIFY(returnsWithin(std::chrono::seconds(20), [&] { failed = provider.apply(ds); }));
                QCOMPARE(failed, 0);
            }
            QCOMPARE(ds.changeCount(), 0);
            QCOMPARE(count(), Inserts + 1);
            QCOMPARE(count(QStringLiteral("NOME = 'Mudado %1'").arg(round)), 1);
        }
        qInfo("applies that met the kill: %d of %d", lost, Rounds);
        QVERIFY(lost > 0);
    }
};

QTEST_GUILESS_MAIN(TestLostConnection)
#include "tst_lostconnection.moc"
