#include "data/firebird/connection.h"
#include "data/firebird/cursor.h"
#include "data/firebird/error.h"
#include "data/firebird/generators.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "testdatabase.h"
#include "anotherworkstation.h"

#include <QtTest>

using namespace velto;
using velto::test::TestDatabase;

// Attaching, the server's error texts, rows affected, generators, the statements a connection
// caches, and what happens when the server drops the attachment.
class TestFirebirdConnection : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

    void kill(qint64 attachmentId)
    {
        fb::Connection admin(m_db->params());
        QCOMPARE(admin.execute(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID"), {attachmentId}), 1);
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::Schema::Empty);
        fb::Connection c(m_db->params());
        c.execute(QStringLiteral("CREATE TABLE PAI (ID INTEGER NOT NULL, CODIGO INTEGER, "
                                 "CONSTRAINT PK_PAI PRIMARY KEY (ID), CONSTRAINT UK_PAI_CODIGO UNIQUE (CODIGO))"));
        c.execute(QStringLiteral("CREATE TABLE FILHO (ID INTEGER NOT NULL PRIMARY KEY, PAI_ID INTEGER, "
                                 "CONSTRAINT FK_FILHO_PAI FOREIGN KEY (PAI_ID) REFERENCES PAI (ID))"));
        c.execute(QStringLiteral("CREATE SEQUENCE SEQ_PAI"));
        c.execute(QStringLiteral("CREATE SEQUENCE SEQ_POSICAO"));
        c.execute(QStringLiteral("INSERT INTO PAI VALUES (1, 10)"));
        c.execute(QStringLiteral("INSERT INTO FILHO VALUES (1, 1)"));
    }

    void cleanupTestCase() { m_db.reset(); }

    void attachFailuresCarryTheServersText_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wrong password") << "127.0.0.1" << QString() << "not-the-password" << "user name and password";
        QTest::newRow("unknown host") << "no-such-host.invalid" << QString() << QString() << "host";
        QTest::newRow("missing database") << "127.0.0.1" << "/var/lib/firebird/3.0/data/velto-tests/missing.fdb"
                                          << QString() << "Error while trying to open file";
    }

    void attachFailuresCarryTheServersText()
    {
        QFETCH(QString, server);
        QFETCH(QString, database);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        fb::ConnectionParams p = m_db->params();
        p.server = server;
        if (!database.isEmpty())
            p.database = database;
        if (!password.isEmpty())
            p.password = password;
        fb::Connection c(p);
        try {
            c.attach();
            QFAIL("attached");
        } catch (const fb::Error &e) {
            QVERIFY2(e.message().contains(expected), e.what());
            QVERIFY(e.gdsCode() != 0);
        }
        QVERIFY(!c.isAttached());
    }

    void constraintViolationsNameTheConstraint_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("constraint");
        QTest::newRow("primary key") << "INSERT INTO PAI VALUES (1, 11)" << "PK_PAI";
        QTest::newRow("unique key") << "INSERT INTO PAI VALUES (2, 10)" << "UK_PAI_CODIGO";
        QTest::newRow("missing parent") << "INSERT INTO FILHO VALUES (2, 99)" << "FK_FILHO_PAI";
        QTest::newRow("referenced parent") << "DELETE FROM PAI WHERE ID = 1" << "FK_FILHO_PAI";
    }

    void constraintViolationsNameTheConstraint()
    {
        QFETCH(QString, sql);
        QFETCH(QString, constraint);
        fb::Connection c(m_db->params());
        try {
            c.execute(sql);
            QFAIL("the server accepted the violation");
        } catch (const fb::Error &e) {
            QVERIFY2(e.message().contains(u'"' + constraint + u'"'), e.what());
            QVERIFY(e.sqlCode() < 0);
            QVERIFY(!e.isConnectionLost());
        }
        QCOMPARE(c.query(QStringLiteral("SELECT COUNT(*) FROM PAI")).rows[0][0].toInt(), 1);
    }

    void rowsAffectedAndReturnedValues()
    {
        fb::Connection c(m_db->params());
        fb::Statement ins(c, QStringLiteral("INSERT INTO PAI (ID, CODIGO) VALUES (:ID, :ID * 100) RETURNING CODIGO"));
        for (int id = 100; id < 103; ++id) {
            ins.setValues({id});
            ins.execute();
            QCOMPARE(ins.rowsAffected(), 1);
            QCOMPARE(ins.returned(), (QVariantList{id * 100}));
        }
        QCOMPARE(c.execute(QStringLiteral("UPDATE PAI SET CODIGO = CODIGO + 1 WHERE ID >= 100")), 3);
        QCOMPARE(c.execute(QStringLiteral("DELETE FROM PAI WHERE ID = -1")), 0);
        QCOMPARE(c.execute(QStringLiteral("DELETE FROM PAI WHERE ID >= 100")), 3);
    }

    void generators()
    {
        fb::Connection c(m_db->params());
        const qint64 first = fb::nextKey(c, QStringLiteral("PAI"));
        QCOMPARE(fb::nextValue(c, QStringLiteral("SEQ_PAI")), first + 1);

        fb::setGenerator(c, QStringLiteral("SEQ_POSICAO"), 0);
        QCOMPARE(fb::currentValue(c, QStringLiteral("SEQ_POSICAO")), 0);
        const auto tHeld = velto::test::writingTransaction(c);
        fb::Transaction &t = *tHeld;
        QCOMPARE(fb::nextValue(t, QStringLiteral("SEQ_POSICAO")), 1);
        t.commit();

        // A name is checked before it goes into the text.
        QVERIFY_THROWS_EXCEPTION(fb::Error, fb::nextValue(c, QStringLiteral("SEQ_PAI FROM RDB$DATABASE; --")));
    }

    void killedAttachmentReconnectsForTheNextStatement()
    {
        fb::Connection c(m_db->params());
        fb::Statement prepared(c, QStringLiteral("SELECT CODIGO FROM PAI WHERE ID = :ID"));
        prepared.setValues({1});
        fb::QueryResult before;
        prepared.fetch(before);
        const qint64 id = c.attachmentId();

        kill(id);

        QCOMPARE(c.query(QStringLiteral("SELECT COUNT(*) FROM PAI")).rows[0][0].toInt(), 1);
        QVERIFY(c.attachmentId() != id);
        // A statement prepared before the loss is prepared again on the new attachment.
        fb::QueryResult after;
        prepared.fetch(after);
        QCOMPARE(after.rows, before.rows);
    }

    void attachmentLostInsideATransactionIsAnErrorThatSaysSo()
    {
        fb::Connection c(m_db->params());
        {
            const auto tHeld = velto::test::writingTransaction(c);
            fb::Transaction &t = *tHeld;
            fb::Statement ins(c, QStringLiteral("INSERT INTO PAI VALUES (200, 200)"));
            ins.execute(t);
            kill(c.attachmentId());
            try {
                fb::Statement(c, QStringLiteral("INSERT INTO PAI VALUES (201, 201)")).execute(t);
                QFAIL("the statement ran on a dead attachment");
            } catch (const fb::Error &e) {
                QVERIFY(e.isConnectionLost());
                QVERIFY(e.isLostInTransaction());
                QVERIFY2(e.message().contains(QStringLiteral("durante a transação")), e.what());
            }
            QVERIFY_THROWS_EXCEPTION(fb::Error, t.commit());
        }
        // Outside the transaction the connection comes back, and nothing of it was kept.
        QCOMPARE(c.query(QStringLiteral("SELECT COUNT(*) FROM PAI WHERE ID >= 200")).rows[0][0].toInt(), 0);
    }

    // The statements a connection caches: one per text, in use by one caller at a time (a
    // query nested in an open one of the same text gets its own), let go for a change of the
    // schema (which they would hold up), prepared again on a new attachment after a loss,
    // and usable again after a query that failed while its rows were read.
    void cachedStatementsNestAndGiveWayToTheSchema()
    {
        fb::Connection c(m_db->params());
        const QString sql = QStringLiteral("SELECT ID FROM PAI WHERE ID >= :ID");
        fb::QueryResult outer;
        fb::Cursor open(c.prepared(sql), outer);
        {
            fb::PreparedStatement inner = c.prepared(sql);
            inner->setValues({1});
            fb::QueryResult rows;
            inner->fetch(rows);   // the cursor above is still open
            QCOMPARE(rows.rows.size(), 1);
        }
        open.close();
        // a table read by a cached statement is dropped by the same connection
        c.execute(QStringLiteral("CREATE TABLE AVULSA (ID INTEGER)"));
        c.prepared(QStringLiteral("SELECT ID FROM AVULSA"))->fetch(outer);
        c.execute(QStringLiteral("DROP TABLE AVULSA"));
        fb::PreparedStatement again = c.prepared(sql);
        again->setValues({1});
        fb::QueryResult rows;
        again->fetch(rows);
        QCOMPARE(rows.rows.size(), 1);
    }

    // A cached statement is the one of the very text asked for: a shorter text whose characters
    // start at the same place is another statement, and an equal text built anew is the same one.
    void cachedStatementIsFoundByItsText()
    {
        fb::Connection c(m_db->params());
        static const char16_t text[] = u"SELECT ID FROM PAI WHERE ID = 1 AND ID = 0";
        const auto chars = reinterpret_cast<const QChar *>(text);
        const qsizetype whole = qsizetype(std::size(text)) - 1;
        const qsizetype prefix = QStringView(text).indexOf(u" AND");
        const auto rows = [&](const QString &sql) {
            fb::QueryResult r;
            c.prepared(sql)->fetch(r);
            return r.rows.size();
        };
        QCOMPARE(rows(QString::fromRawData(chars, whole)), 0);
        QCOMPARE(rows(QString::fromRawData(chars, prefix)), 1);
        QCOMPARE(rows(QString::fromRawData(chars, whole)), 0);
        QCOMPARE(rows(QStringLiteral("SELECT ID FROM PAI WHERE ID = ") + QString::number(1) + QStringLiteral(" AND ID = 0")), 0);
        QCOMPARE(c.preparedStatementCount(), 2);
    }

    // Past the bound a new text lets go of the statement taken least recently, and only of
    // that one: those taken since stay prepared on the server (the same statement, not
    // prepared again), and one in use is never let go under its user, however long ago it
    // was taken.
    void cachedStatementsPastTheBoundAreTheMostRecentlyUsed()
    {
        fb::Connection c(m_db->params());
        constexpr int most = int(fb::PreparedStatementCache::kMost);
        constexpr int past = 10;
        const auto text = [](int n) { return QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(n); };
        const auto run = [](const fb::PreparedStatement &st) {
            fb::QueryResult r;
            st->fetch(r);
            return r.rows.at(0).at(0).toInt();
        };
        // the server's id of each statement of this attachment, by its text
        const auto onServer = [&] {
            QHash<QString, qint64> ids;
            const fb::QueryResult r = c.query(QStringLiteral(
                "SELECT MON$SQL_TEXT, MON$STATEMENT_ID FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
            for (const QVariantList &row : r.rows)
                ids.insert(row.at(0).toString(), row.at(1).toLongLong());
            return ids;
        };

        fb::PreparedStatement held = c.prepared(text(0));
        QCOMPARE(run(held), 0);
        for (int n = 1; n < most; ++n)
            QCOMPARE(run(c.prepared(text(n))), n);
        QCOMPARE(run(c.prepared(text(1))), 1);
        const QHash<QString, qint64> before = onServer();
        QVERIFY(before.contains(text(0)));
        QVERIFY(before.contains(text(1)));

        for (int n = most; n < most + past; ++n)
            QCOMPARE(run(c.prepared(text(n))), n);
        QCOMPARE(c.preparedStatementCount(), most);
        const QHash<QString, qint64> after = onServer();
        QCOMPARE(after.value(text(0)), before.value(text(0)));
        QCOMPARE(after.value(text(1)), before.value(text(1)));
        for (int n = 2; n < 2 + past; ++n)
            QVERIFY2(!after.contains(text(n)), qPrintable(text(n)));
        for (int n = 2 + past; n < most + past; ++n)
            QVERIFY2(after.contains(text(n)), qPrintable(text(n)));

        // the statement in use still runs, and stays cached once given back
        QCOMPARE(run(held), 0);
        held = {};
        QCOMPARE(run(c.prepared(text(0))), 0);
        QCOMPARE(onServer().value(text(0)), before.value(text(0)));
    }

    // A cached statement taken again starts with every value null, however the last use set them
    // and however this one sets its own.
    void cachedStatementTakenAgainHasItsValuesCleared_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("one value set by name") << 0;
        QTest::newRow("one value set by index") << 1;
        QTest::newRow("one value moved in") << 2;
        QTest::newRow("none set") << 3;
    }

    void cachedStatementTakenAgainHasItsValuesCleared()
    {
        QFETCH(int, how);
        fb::Connection c(m_db->params());
        const QString sql = QStringLiteral("SELECT CAST(:A AS INTEGER), CAST(:B AS INTEGER) FROM RDB$DATABASE");
        const auto run = [](const fb::PreparedStatement &st) {
            fb::QueryResult r;
            st->fetch(r);
            return r.rows.at(0);
        };
        {
            fb::PreparedStatement st = c.prepared(sql);
            st->setValues({1, 2});
            QCOMPARE(run(st), (QVariantList{1, 2}));
        }
        fb::PreparedStatement st = c.prepared(sql);
        QVariant three(3);
        switch (how) {
        case 0: st->setValue(QStringLiteral("B"), three); break;
        case 1: st->setValue(1, three); break;
        case 2: st->setValue(1, std::move(three)); break;
        default: break;
        }
        const QVariantList row = run(st);
        QVERIFY(row.at(0).isNull());
        QCOMPARE(row.at(1).isNull(), how == 3);
        if (how != 3)
            QCOMPARE(row.at(1).toInt(), 3);
    }

    void cachedStatementSurvivesALostAttachment()
    {
        fb::Connection c(m_db->params());
        const QString sql = QStringLiteral("SELECT CODIGO FROM PAI WHERE ID = :ID");
        const auto run = [&] {
            fb::PreparedStatement st = c.prepared(sql);
            st->setValues({1});
            fb::QueryResult r;
            st->fetch(r);
            return r.rows;
        };
        const QList<QVariantList> before = run();
        kill(c.attachmentId());
        QCOMPARE(run(), before);
        QCOMPARE(run(), before);
    }

    void statementUsableAfterAFailureWhileReading()
    {
        fb::Connection c(m_db->params());
        c.execute(QStringLiteral("INSERT INTO PAI VALUES (300, 300)"));
        // the second row divides by zero, after the first was read
        const QString sql = QStringLiteral("SELECT 1 / (ID - CAST(:ZERO AS INTEGER)) FROM PAI WHERE ID IN (1, 300) ORDER BY ID");
        for (int attempt = 0; attempt < 2; ++attempt) {
            fb::PreparedStatement st = c.prepared(sql);
            st->setValues({300});
            fb::QueryResult r;
            QVERIFY_THROWS_EXCEPTION(fb::Error, st->fetch(r));
        }
        fb::PreparedStatement st = c.prepared(sql);
        st->setValues({0});
        fb::QueryResult r;
        st->fetch(r);
        QCOMPARE(r.rows.size(), 2);
        c.execute(QStringLiteral("DELETE FROM PAI WHERE ID = 300"));
    }
};

QTEST_GUILESS_MAIN(TestFirebirdConnection)
#include "tst_firebirdconnection.moc"
