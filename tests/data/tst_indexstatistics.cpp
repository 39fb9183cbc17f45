#include "data/firebird/connection.h"
#include "data/firebird/statement.h"
#include "data/sessao/indexstatistics.h"
#include "data/tdma/tdma.h"
#include "heldindex.h"
#include "testdatabase.h"

#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

using namespace velto;
using velto::test::HeldIndex;
using velto::test::TestDatabase;

namespace {

// The invoice items window's search by a range of edition codes.
const QString kItemsByEditionCode = QStringLiteral(
    "SELECT I.ID, E.CODIGO FROM NOTA_ITEM I JOIN EDICAO E ON E.ID = I.EDICAO_ID JOIN NOTA N ON N.ID = I.NOTA_ID "
    "WHERE E.CODIGO >= :EDICAO_CODIGO_DE AND E.CODIGO <= :EDICAO_CODIGO_ATE ORDER BY N.CODIGO, I.ITEM");

// Items written after the indexes were made over empty tables, as an import leaves them: one
// edition per item, 100 items to an invoice.
const QString kItems = QStringLiteral(
    "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
    "  INSERT INTO FORNECEDOR (ID, CODIGO, NOME) VALUES (1, 1, 'F');\n"
    "  INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)\n"
    "  VALUES (1, 1, 'P', 1, 1, 1, 1, 1);\n"
    "  WHILE (I < 20000) DO BEGIN\n"
    "    IF (MOD(I, 100) = 0) THEN\n"
    "      INSERT INTO NOTA (ID, CODIGO, CODIGOF, FECHADA) VALUES (:I / 100 + 1, :I / 100 + 1, :I / 100 + 1, 'S');\n"
    "    INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA) VALUES (:I + 1, :I + 1, 1, :I + 1);\n"
    "    INSERT INTO NOTA_ITEM (ID, ITEM, REMESSA, NOTA_ID, EDICAO_ID) VALUES (:I + 1, MOD(:I, 100) + 1, 1, :I / 100 + 1, :I + 1);\n"
    "    I = I + 1;\n"
    "  END\n"
    "END");

const QStringList kTables{QStringLiteral("NOTA"), QStringLiteral("NOTA_ITEM"), QStringLiteral("EDICAO")};
// what an invoice import asks for
const QStringList kImportTables{QStringLiteral("NOTA"), QStringLiteral("NOTA_ITEM"), QStringLiteral("PRODUTO"),
                                QStringLiteral("EDICAO")};
// an index the whole refresh reaches, of none of the import's tables
const QString kHeldIndex = QStringLiteral("PK_FORNECEDOR");

// Follows a request on a thread of its own, as the database window does, counting the times
// the refresh ran the statement of one index.
class Follower
{
public:
    Follower(std::shared_ptr<IndexStatisticsRequest> request, const QString &index)
        : m_thread([this, request, statement = QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(index)] {
              try {
                  request->wait([this, &statement](const QString &line) {
                      if (line == statement)
                          ++runs;
                  });
              } catch (const std::exception &e) {
                  const std::lock_guard lock(m_mutex);
                  m_failure = QString::fromUtf8(e.what());
              }
              ended = true;
          })
    {
    }
    ~Follower() { m_thread.join(); }
    QString failure()
    {
        const std::lock_guard lock(m_mutex);
        return m_failure;
    }

    std::atomic_int runs{0};
    std::atomic_bool ended{false};

private:
    std::mutex m_mutex;
    QString m_failure;
    std::thread m_thread;
};

} // namespace

// The session's refresh of index statistics: a statement a connection caches is planned
// again after it; requests queue up without waiting for one another, and meeting another
// attachment's work on the same index costs a retry, never an index.
class TestIndexStatistics : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

    QVariant scalar(const QString &sql, const QVariantList &values = {}) const
    {
        fb::Connection c(m_db->params());
        const fb::QueryResult r = c.query(sql, values);
        return r.rows.isEmpty() ? QVariant() : r.rows.first().first();
    }

    // The active indexes of the database's own tables (temporary ones left out) and their
    // tables, those whose figures are still an empty table's only when `staleOnly`.
    fb::QueryResult ownIndexRows(bool staleOnly) const
    {
        fb::Connection c(m_db->params());
        return c.query(QStringLiteral(
                           "SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME) FROM RDB$INDICES I "
                           "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = I.RDB$RELATION_NAME "
                           "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(R.RDB$RELATION_TYPE, 0) = 0 "
                           "AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0 AND (? = 0 OR COALESCE(I.RDB$STATISTICS, 0) = 0) "
                           "ORDER BY 1"),
                       {staleOnly ? 1 : 0});
    }

    QStringList ownIndexes() const
    {
        QStringList names;
        for (const auto &row : ownIndexRows(false).rows)
            names << row.value(0).toString();
        return names;
    }

    // The indexes of tables holding rows whose figures are still those of an empty table.
    QStringList staleIndexes() const
    {
        fb::Connection c(m_db->params());
        QStringList stale;
        for (const auto &row : ownIndexRows(true).rows) {
            if (!c.query(QStringLiteral("SELECT FIRST 1 1 FROM \"%1\"").arg(row.value(1).toString())).rows.isEmpty())
                stale << row.value(0).toString();
        }
        return stale;
    }

    // The data module with a login whose writers wait ten minutes for a locked row: its
    // refresh must not wait that long for another workstation.
    std::unique_ptr<TdmA> patientModule() const
    {
        auto dm = std::make_unique<TdmA>();
        m_db->fillLogin(*dm);
        dm->Conectar();
        fb::ConnectionParams p = dm->sqlcPrincipal.params();
        p.lockTimeoutSeconds = 600;
        dm->sqlcPrincipal.setParams(p);
        return dm;
    }

private slots:
    void init()
    {
        m_db = std::make_unique<TestDatabase>();
        fb::Connection c(m_db->params());
        c.execute(kItems);
    }

    void cleanup() { m_db.reset(); }

    void keptSearchIsPlannedAgain_data()
    {
        QTest::addColumn<bool>("refresher");
        QTest::newRow("by the refresh, on another attachment") << true;
        QTest::newRow("index by index on the search's own attachment") << false;
    }

    void keptSearchIsPlannedAgain()
    {
        QFETCH(bool, refresher);
        fb::Connection c(m_db->params());
        const auto keptPlan = [&c] {
            fb::PreparedStatement search = c.prepared(kItemsByEditionCode);
            search->setValues({500, 500});
            fb::QueryResult rows;
            search->fetch(rows);
            if (rows.rows.size() != 1 || rows.rows[0].value(1).toInt() != 500)
                throw std::runtime_error("wrong rows");
            return search->plan();
        };
        const QString stale = keptPlan();

        if (refresher) {
            QCOMPARE(refreshIndexStatistics(m_db->params(), kTables),
                     scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$RELATION_NAME IN "
                                           "('NOTA', 'NOTA_ITEM', 'EDICAO')")).toInt());
        } else {
            const fb::QueryResult indexes = c.query(QStringLiteral(
                "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME IN ('NOTA', 'NOTA_ITEM', 'EDICAO')"));
            QVERIFY(!indexes.rows.isEmpty());
            for (const auto &row : indexes.rows)
                c.execute(QStringLiteral("SET STATISTICS INDEX ") + row.value(0).toString());
        }

        // what a statement prepared now, on an attachment of its own, is planned by
        fb::Connection fresh(m_db->params());
        const QString current = fb::Statement(fresh, kItemsByEditionCode).plan();
        QVERIFY2(current != stale, qPrintable(current));
        QCOMPARE(keptPlan(), current);
    }

    // SYSDBA's start asks for every table; an import soon after asks for its own four while the
    // first refresh waits for an index another workstation holds. The import's request returns
    // at once, and once the index is let go every table of both ends refreshed.
    void newRequestJoinsTheQueue()
    {
        QVERIFY(staleIndexes().contains(kHeldIndex));
        QVERIFY(staleIndexes().contains(QStringLiteral("PK_NOTA_ITEM")));
        auto dm = patientModule();
        auto held = std::make_unique<HeldIndex>(m_db->params(), kHeldIndex);
        const auto start = dm->refreshIndexStatisticsInBackground();
        QVERIFY(start);
        Follower startFollower(start, kHeldIndex);
        QTRY_VERIFY_WITH_TIMEOUT(startFollower.runs > 0, 30000);

        const auto import = dm->refreshIndexStatisticsInBackground(kImportTables);
        // the window's thread was not kept waiting for the index being refreshed
        QVERIFY(held->isHeld());
        QVERIFY(!start->isDone());
        QVERIFY(!import->isDone());
        bool turned = false;
        QTimer::singleShot(0, this, [&turned] { turned = true; });
        QTRY_VERIFY(turned);

        held.reset();
        QVERIFY(import->wait());
        QVERIFY(start->wait());
        QVERIFY2(startFollower.failure().isEmpty(), qPrintable(startFollower.failure()));
        QCOMPARE(staleIndexes(), QStringList());
        QVERIFY(start->refreshed().contains(kHeldIndex));
        for (const QString &index : {QStringLiteral("PK_NOTA_ITEM"), QStringLiteral("PK_EDICAO")}) {
            QVERIFY(start->refreshed().contains(index));
            QVERIFY(import->refreshed().contains(index));
        }
        // nothing attached once there is nothing to do: the database counts one user
        dm->waitForIndexStatistics();
        QCOMPARE(dm->ConexaoAtiva(), 1);
    }

    // Closing the data module (the program, a logout) stops the refresh while it waits for an
    // index another workstation holds, without waiting for that workstation.
    void closingTheModuleStopsTheRefresh()
    {
        auto dm = patientModule();
        HeldIndex held(m_db->params(), kHeldIndex);
        const auto start = dm->refreshIndexStatisticsInBackground();
        Follower follower(start, kHeldIndex);
        QTRY_VERIFY_WITH_TIMEOUT(follower.runs > 0, 30000);
        dm.reset();
        QVERIFY(held.isHeld());
        QTRY_VERIFY(follower.ended);
        QVERIFY2(follower.failure().contains(QStringLiteral("interrompida")), qPrintable(follower.failure()));
        QVERIFY(!start->refreshed().contains(kHeldIndex));
    }

    // Two workstations refreshing every table at once meet on the same indexes: here on one
    // that a third holds until both have met it and tried it again. Each retries what met
    // another's work, and every request of both refreshes every index.
    void twoWorkstationsAtOnce()
    {
        const QStringList expected = ownIndexes();
        IndexStatisticsRefresher first, second;
        QList<std::shared_ptr<IndexStatisticsRequest>> requests;
        {
            HeldIndex held(m_db->params(), kHeldIndex);
            requests << first.request(m_db->params()) << second.request(m_db->params());
            Follower one(requests[0], kHeldIndex), other(requests[1], kHeldIndex);
            QTRY_VERIFY_WITH_TIMEOUT(one.runs >= 2 && other.runs >= 2, 30000);
            held.release();
            for (int round = 0; round < 2; ++round)
                requests << first.request(m_db->params()) << second.request(m_db->params());
            QTRY_VERIFY_WITH_TIMEOUT(one.ended && other.ended, 60000);
            QVERIFY2(one.failure().isEmpty(), qPrintable(one.failure()));
            QVERIFY2(other.failure().isEmpty(), qPrintable(other.failure()));
        }
        for (const auto &request : std::as_const(requests)) {
            QVERIFY(request->wait());
            QStringList refreshed = request->refreshed();
            refreshed.sort();
            QCOMPARE(refreshed, expected);
        }
        QCOMPARE(staleIndexes(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestIndexStatistics)
#include "tst_indexstatistics.moc"
