#include "data/firebird/connection.h"
#include "data/firebird/statement.h"
#include "data/sessao/indexstatistics.h"
#include "testdatabase.h"

#include <QtTest>

using namespace velto;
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

} // namespace

// A statement a connection keeps prepared keeps the plan it was prepared with: new index
// statistics, worked out on that attachment or on another one of the program, make it
// planned again at its next use.
class TestIndexStatistics : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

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
        QTest::addColumn<bool>("background");
        QTest::newRow("in the background, on another attachment") << true;
        QTest::newRow("index by index on the search's own attachment") << false;
    }

    void keptSearchIsPlannedAgain()
    {
        QFETCH(bool, background);
        fb::Connection c(m_db->params());
        const auto keptPlan = [&c] {
            fb::StatementLease search = c.prepared(kItemsByEditionCode);
            search->setValues({500, 500});
            fb::QueryResult rows;
            search->fetch(rows);
            if (rows.rows.size() != 1 || rows.rows[0].value(1).toInt() != 500)
                throw std::runtime_error("wrong rows");
            return search->plan();
        };
        const QString stale = keptPlan();

        if (background) {
            BackgroundIndexStatistics refresh(m_db->params(), kTables);
            refresh.wait();
        } else {
            // as the database window's command does it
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
};

QTEST_GUILESS_MAIN(TestIndexStatistics)
#include "tst_indexstatistics.moc"
