#include "common/money.h"
#include "data/firebird/client.h"
#include "data/firebird/connection.h"
#include "data/firebird/database.h"
#include "data/firebird/error.h"
#include "data/firebird/services.h"
#include "tcprelay.h"
#include "testdatabase.h"

#include <QtTest>

using namespace velto;
using velto::test::TcpRelay;
using velto::test::TestDatabase;
using Services = velto::fb::Services;

// The server's services: backup and restore with progress lines, database properties and
// statistics, validation, server information and server users.
class TestFirebirdServices : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

    QString siblingPath(const QString &suffix) const
    {
        return m_db->path().chopped(4) + suffix;   // beside the test database, on the server
    }

    QStringList headerLines()
    {
        QStringList lines;
        Services(m_db->params()).statistics(m_db->path(), Services::StatisticsOption::HeaderPages,
                                            [&](const QString &l) { lines << l; });
        return lines;
    }

    static constexpr qint64 kSummary = 335740952;   // gfix's "Summary of validation errors"
    static constexpr qint64 kCount = 335740953;     // a count under it: any other code will do

    static fb::Error summary() { return fb::Error(QStringLiteral("Summary of validation errors"), 0, {kSummary}); }

    static bool anyContains(const QStringList &lines, const QString &text)
    {
        return std::any_of(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.contains(text); });
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::Schema::Empty);
        fb::Connection c(m_db->params());
        c.execute(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30), VALOR NUMERIC(18,4))"));
        c.execute(QStringLiteral("INSERT INTO T VALUES (1, 'Convênio', 1234.5678)"));
        c.execute(QStringLiteral("INSERT INTO T VALUES (2, '€ e ç', -0.0001)"));
    }

    void cleanupTestCase() { m_db.reset(); }

    void backupThenRestoreGivesTheSameRows()
    {
        const QString backupFile = siblingPath(QStringLiteral(".fbk"));
        fb::ConnectionParams restored = m_db->params();
        restored.database = siblingPath(QStringLiteral("-restored.fdb"));
        auto cleanup = qScopeGuard([&] {
            try { fb::dropDatabase(restored); } catch (const fb::Error &) {}
            QFile::remove(backupFile);
        });

        Services svc(m_db->params());
        QStringList backupLines;
        svc.backup(m_db->path(), backupFile, Services::BackupOption::NoGarbageCollect,
                   [&](const QString &l) { backupLines << l; });
        QVERIFY(backupLines.size() > 5);
        QVERIFY2(anyContains(backupLines, QStringLiteral("writing data for table T")), qPrintable(backupLines.join(u'\n')));

        QStringList restoreLines;
        Services::RestoreSettings settings;
        settings.pageSize = 8192;
        settings.pageBuffers = 2000;
        svc.restore(backupFile, restored.database, settings, [&](const QString &l) { restoreLines << l; });
        QVERIFY(restoreLines.size() > 5);

        fb::Connection original(m_db->params());
        fb::Connection copy(restored);
        const QString sql = QStringLiteral("SELECT ID, NOME, VALOR FROM T ORDER BY ID");
        const auto expected = original.query(sql);
        const auto got = copy.query(sql);
        QCOMPARE(got.rows.size(), 2);
        QCOMPARE(got.rows[0][1].toString(), QStringLiteral("Convênio"));
        QCOMPARE(got.rows[1][2].value<Money>().raw(), -1);
        for (int r = 0; r < 2; ++r)
            for (int col = 0; col < 2; ++col)
                QCOMPARE(got.rows[r][col], expected.rows[r][col]);
        copy.detach();

        // Without "replace" an existing database is left alone and the server says why.
        try {
            svc.restore(backupFile, restored.database, {}, {});
            QFAIL("restored over an existing database");
        } catch (const fb::Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("exists")), e.what());
        }
        settings.options = Services::RestoreOption::Replace;
        svc.restore(backupFile, restored.database, settings, {});
    }

    void failureIsTheServicesStatus()
    {
        Services svc(m_db->params());
        try {
            svc.backup(siblingPath(QStringLiteral("-missing.fdb")), siblingPath(QStringLiteral("-missing.fbk")), {}, {});
            QFAIL("backed up a missing database");
        } catch (const fb::Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("Error while trying to open file")), e.what());
        }
        // The service manager is still usable afterwards.
        QVERIFY(!svc.serverInfo().serverVersion.isEmpty());
    }

    // A request the server ends at once (often already at its start) leaves no status for
    // the next question or request on the same service manager: rounds of a failed request
    // followed at once by others. The server says a failed request's status again to a later
    // question on the same attachment: the wait for the request's end takes it when it comes
    // at once, but it can come later (it did in full runs on a loaded machine), so the next
    // question goes on a fresh attachment, which has nothing to say; the relay in between
    // sees it. An attachment whose connection was lost can say nothing more at all.
    void aFailedRequestLeavesNothingToTheNext_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("backup of a missing database") << 0;
        QTest::newRow("repair without options") << 1;
        QTest::newRow("mend with a validation") << 2;
        QTest::newRow("connection lost") << 3;
    }

    void aFailedRequestLeavesNothingToTheNext()
    {
        QFETCH(int, kind);
        const test::ServerLogin login = test::serverLogin();
        TcpRelay relay(login.server.section(u'/', 0, 0), quint16(login.server.section(u'/', 1, 1).toUInt()));
        fb::ConnectionParams viaRelay = m_db->params();
        viaRelay.server = QStringLiteral("127.0.0.1");
        viaRelay.port = relay.port();
        Services svc(viaRelay);
        for (int round = 0; round < 40; ++round) {
            const int attachments = relay.connections();
            try {
                if (kind == 0)
                    svc.backup(siblingPath(QStringLiteral("-missing.fdb")), siblingPath(QStringLiteral("-missing.fbk")), {}, {});
                else if (kind == 1)
                    svc.repair(m_db->path(), {}, {});
                else if (kind == 2)
                    svc.repair(m_db->path(), Services::RepairOption::ValidatePages | Services::RepairOption::MendRecords, {});
                else {
                    relay.cut();
                    svc.repair(m_db->path(), Services::RepairOption::ValidatePages, {});
                }
                QFAIL("a request that must fail went through");
            } catch (const fb::Error &e) {
                QVERIFY(!e.message().isEmpty());
            }
            try {
                QVERIFY(!svc.serverInfo().serverVersion.isEmpty());
                QStringList lines;
                svc.statistics(m_db->path(), Services::StatisticsOption::HeaderPages, [&](const QString &l) { lines << l; });
                QVERIFY(anyContains(lines, QStringLiteral("Database header page information")));
            } catch (const fb::Error &e) {
                QFAIL(qPrintable(QStringLiteral("round %1: %2").arg(round).arg(e.message())));
            }
            QCOMPARE(relay.connections(), attachments + 1);
        }
    }

    // The server writes a validation's failure in steps (its summary, then each count) and
    // answers a question with what it holds: under load a mend's summary came alone, was said
    // again alone, and its count came by itself to the next question. What reaches the
    // administrator is the whole failure, its first code the summary's.
    void aFailureSaidInStepsIsPutTogether_data()
    {
        QTest::addColumn<QList<fb::Error>>("saidAfter");
        QTest::addColumn<QStringList>("lines");
        const fb::Error summary = this->summary();
        const fb::Error count(QStringLiteral("Number of record level errors\t: 1"), 0, {kCount});
        const fb::Error whole(summary.message() + QStringLiteral("\n-\n") + count.message(), 0, {kSummary, kCount});
        const fb::Error lost(QStringLiteral("Error writing data to the connection."), -902, {isc_network_error});
        const QStringList both{QStringLiteral("Summary of validation errors"), QStringLiteral("-"),
                               QStringLiteral("Number of record level errors\t: 1")};
        QTest::newRow("said whole to the next question") << QList<fb::Error>{whole} << both;
        QTest::newRow("summary again, then its count") << QList<fb::Error>{summary, count} << both;
        QTest::newRow("count alone, then whole again") << QList<fb::Error>{count, whole, whole} << both;
        QTest::newRow("nothing more said") << QList<fb::Error>{} << QStringList{summary.message()};
        QTest::newRow("attachment lost before the count")
            << QList<fb::Error>{lost, count} << QStringList{summary.message()};
        // each part once: the count said again after the whole, or twice by itself
        QTest::newRow("whole, then its count again") << QList<fb::Error>{whole, count} << both;
        QTest::newRow("count twice") << QList<fb::Error>{count, count} << both;
        // an error of the engine said meanwhile is none of the validation's
        const fb::Error other(QStringLiteral("I/O error during \"open\" operation for file \"x.fdb\""), -902,
                              {isc_io_error});
        QTest::newRow("whole, then another error") << QList<fb::Error>{whole, other} << both;
        QTest::newRow("another error, then the count") << QList<fb::Error>{other, count} << both;
    }

    void aFailureSaidInStepsIsPutTogether()
    {
        QFETCH(QList<fb::Error>, saidAfter);
        QFETCH(QStringList, lines);
        const fb::Error e = fb::failureAsSaid(summary(), saidAfter);
        QCOMPARE(e.message().split(u'\n'), lines);
        QCOMPARE(e.gdsCode(), kSummary);
    }

    void propertiesShowInTheHeaderStatistics()
    {
        Services svc(m_db->params());
        svc.setSweepInterval(m_db->path(), 12345);
        svc.setPageBuffers(m_db->path(), 3000);
        svc.setWriteMode(m_db->path(), Services::WriteMode::Asynchronous);
        QStringList lines = headerLines();
        QVERIFY2(anyContains(lines, QStringLiteral("Sweep interval:")) && anyContains(lines, QStringLiteral("12345")),
                 qPrintable(lines.join(u'\n')));
        QVERIFY2(anyContains(lines, QStringLiteral("3000")), qPrintable(lines.join(u'\n')));
        QVERIFY(!anyContains(lines, QStringLiteral("force write")));

        svc.setWriteMode(m_db->path(), Services::WriteMode::Synchronous);
        QVERIFY(anyContains(headerLines(), QStringLiteral("force write")));
    }

    void shutdownRefusesAttachmentsUntilOnline()
    {
        Services svc(m_db->params());
        fb::Connection c(m_db->params());
        c.attach();
        svc.shutdown(m_db->path(), Services::ShutdownMode::Full, 0);
        auto online = qScopeGuard([&] { svc.bringOnline(m_db->path()); });

        fb::Connection other(m_db->params());
        try {
            other.attach();
            QFAIL("attached to a database that is shut down");
        } catch (const fb::Error &e) {
            QVERIFY2(e.message().contains(QStringLiteral("shutdown")), e.what());
        }
        online.dismiss();
        svc.bringOnline(m_db->path());
        other.attach();
        QCOMPARE(other.query(QStringLiteral("SELECT COUNT(*) FROM T")).rows[0][0].toInt(), 2);
        // The connection cut by the shutdown comes back for its next statement.
        QCOMPARE(c.query(QStringLiteral("SELECT COUNT(*) FROM T")).rows[0][0].toInt(), 2);
    }

    void validationAndSweepOfAHealthyDatabase()
    {
        Services svc(m_db->params());
        QStringList lines;
        svc.repair(m_db->path(), Services::RepairOption::ValidateFull | Services::RepairOption::IgnoreChecksum,
                   [&](const QString &l) { lines << l; });
        QVERIFY2(!anyContains(lines, QStringLiteral("error")), qPrintable(lines.join(u'\n')));
        svc.sweep(m_db->path());
    }

    void serverInformation()
    {
        fb::Connection c(m_db->params());
        c.attach();
        const Services::ServerInfo info = Services(m_db->params()).serverInfo();
        QVERIFY(info.attachments >= 1);
        QVERIFY(info.databaseCount >= 1);
        QVERIFY2(info.databases.contains(m_db->path()), qPrintable(info.databases.join(u',')));
        QVERIFY(info.serverVersion.contains(QStringLiteral("Firebird")));
        QVERIFY(!info.implementation.isEmpty());
        QVERIFY(!info.rootDirectory.isEmpty());
        QVERIFY(!info.securityDatabase.isEmpty());
        QVERIFY(info.serviceVersion > 0);
    }

    void serverUsers()
    {
        const QString name = QStringLiteral("VELTO_T%1").arg(QCoreApplication::applicationPid());
        Services svc(m_db->params());
        auto cleanup = qScopeGuard([&] { try { svc.deleteUser(name); } catch (const fb::Error &) {} });

        svc.addUser(name, QStringLiteral("first"));
        QVERIFY(svc.users().contains(name));
        try {
            svc.addUser(name, QStringLiteral("again"));
            QFAIL("added the same user twice");
        } catch (const fb::Error &e) {
            QVERIFY(!e.message().isEmpty());
        }

        fb::ConnectionParams asUser = m_db->params();
        asUser.user = name;
        asUser.password = QStringLiteral("first");
        fb::Connection(asUser).attach();

        svc.changePassword(name, QStringLiteral("second"));
        QVERIFY_THROWS_EXCEPTION(fb::Error, fb::Connection(asUser).attach());
        asUser.password = QStringLiteral("second");
        fb::Connection(asUser).attach();

        svc.deleteUser(name);
        QVERIFY(!svc.users().contains(name));
        QVERIFY(svc.users().contains(m_db->login().user.toUpper()));
    }
};

QTEST_GUILESS_MAIN(TestFirebirdServices)
#include "tst_firebirdservices.moc"
