/*
 * Tests the free-form SQL support: the script splitter, the rule that merges a saved text into a
 * base query, the choice of run kind from text and modifier flags, runFreeSql against a real
 * Firebird test database, and the timing note. The pure helpers are checked with data-driven
 * slots, where each `_data` slot fills rows that the matching slot reads with QFETCH. Before each
 * database test, `init` opens a fresh TdmA connection and resets ASSUNTO to four known rows.
 * Results are then read back either from `cdsGenerico` after a run or through `nomesAssunto`.
 */
#include "data/dataset/dataerror.h"
#include "data/firebird/error.h"
#include "data/freesql/freesqlrunner.h"
#include "data/freesql/savedsearchtext.h"
#include "data/freesql/statementsplitter.h"
#include "data/tdma/tdma.h"
#include "isqlclient.h"
#include "scriptedmessages.h"
#include "testdatabase.h"

#include <QtTest>

using namespace velto;
using velto::test::TestDatabase;

// Registers FreeSqlKind with Qt's meta-type system so it can be used as a QTest column type in
// `freeSqlKind_data`.
Q_DECLARE_METATYPE(velto::FreeSqlKind)

// Saved texts run free-form: the script splitter, the Personalizada rule and the runner
// against a real database.
class TestFreeSql : public QObject
{
    Q_OBJECT

private:
    // Test database, shared by every test and released last in `cleanupTestCase`.
    std::unique_ptr<TestDatabase> m_db;
    // Connection used by the tests and by `nomesAssunto`; `init` replaces it before each test,
    // which destroys the previous connection.
    std::unique_ptr<TdmA> m_dm;
    std::unique_ptr<velto::test::ScriptedMessages> m_caixas;

    // Opens a new connection to the test database's server and path with the given credentials and
    // returns it to the caller, who owns it. The user name is upper-cased before connecting.
    std::unique_ptr<TdmA> conectar(const QString &usuario, const QString &senha)
    {
        auto dm = std::make_unique<TdmA>();
        dm->Servidor = m_db->login().server;
        dm->BancoDados = m_db->path();
        dm->Usuario = usuario.toUpper();
        dm->Senha = senha;
        dm->Conectar();
        return dm;
    }

    // Snapshot of ASSUNTO names in ID order, joined by '|'. Right after `init` it reads
    // "Diversos|Esporte|Esporte|Cinema". It always reads through `m_dm`, even in tests that run
    // SQL through another connection.
    QString nomesAssunto()
    {
        const fb::QueryResult r = m_dm->sqlcPrincipal.query(QStringLiteral("SELECT NOME FROM ASSUNTO ORDER BY ID"));
        QStringList nomes;
        for (const auto &row : r.rows)
            nomes << row.first().toString();
        return nomes.join(u'|');
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        m_caixas = std::make_unique<velto::test::ScriptedMessages>();
    }

    void cleanupTestCase()
    {
        // The connection is released before the database object it points to.
        m_dm.reset();
        m_db.reset();
    }

    void init()
    {
        m_dm = conectar(m_db->login().user, m_db->login().password);
        // Keeps row 1 and rebuilds rows 2 to 4. Rows 2 and 3 share the name 'Esporte', which the
        // script test and the edited-row test depend on.
        m_dm->sqlcPrincipal.execute(QStringLiteral("DELETE FROM ASSUNTO WHERE ID > 1"));
        m_dm->sqlcPrincipal.execute(QStringLiteral("INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (2, 2, 'Esporte')"));
        m_dm->sqlcPrincipal.execute(QStringLiteral("INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (3, 3, 'Esporte')"));
        m_dm->sqlcPrincipal.execute(QStringLiteral("INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (4, 4, 'Cinema')"));
    }

    // Expected splitting: ';' ends a statement only outside string literals, q-strings, quoted
    // names and comments. Each piece is trimmed, a last piece without ';' is kept, and comments
    // stay inside the statement they belong to.
    void splitStatements_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");

        QTest::newRow("each ended") << "UPDATE A SET X = 1; UPDATE B SET Y = 2;"
                                    << QStringList{"UPDATE A SET X = 1", "UPDATE B SET Y = 2"};
        QTest::newRow("last without ;") << "UPDATE A SET X = 1;\nUPDATE B SET Y = 2\n"
                                        << QStringList{"UPDATE A SET X = 1", "UPDATE B SET Y = 2"};
        QTest::newRow("no ; at all") << "  DELETE FROM A  " << QStringList{"DELETE FROM A"};
        QTest::newRow("; in a string") << "UPDATE A SET N = 'a;b'; DELETE FROM B"
                                       << QStringList{"UPDATE A SET N = 'a;b'", "DELETE FROM B"};
        QTest::newRow("doubled quote") << "UPDATE A SET N = 'it''s; x';X"
                                       << QStringList{"UPDATE A SET N = 'it''s; x'", "X"};
        QTest::newRow("q-string") << "UPDATE A SET N = q'{a;'b}';X" << QStringList{"UPDATE A SET N = q'{a;'b}'", "X"};
        QTest::newRow("quoted name") << "UPDATE \"A;B\" SET X = 1;X" << QStringList{"UPDATE \"A;B\" SET X = 1", "X"};
        // The ';' inside the line comment does not split; the one after the newline does, and the
        // trailing newline is trimmed away.
        QTest::newRow("line comment") << "UPDATE A SET X = 1 -- not; here\n;X"
                                      << QStringList{"UPDATE A SET X = 1 -- not; here", "X"};
        QTest::newRow("block comment") << "/* a; b */ UPDATE A SET X = 1;X"
                                       << QStringList{"/* a; b */ UPDATE A SET X = 1", "X"};
        // Empty pieces, blank pieces and pieces holding only a comment are all dropped, so only
        // "X" survives.
        QTest::newRow("empty and comment-only statements") << "X;; ;\n-- the end;\n/* ; */"
                                                       << QStringList{"X"};
        QTest::newRow("blank") << " \n " << QStringList{};
    }

    void splitStatements()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(velto::splitStatements(script), statements);
    }

    // Expected rule: a saved text beginning exactly with upper-case "SELECT" or "EXECUTE BLOCK"
    // replaces the base query. Any other text is appended to it, so case and a leading blank both
    // matter.
    void personalizedCommand_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("command");

        const QString todos = QStringLiteral("SELECT ID, NOME FROM ASSUNTO ");
        QTest::newRow("select replaces") << "SELECT ID FROM GRUPO" << "SELECT ID FROM GRUPO";
        QTest::newRow("block replaces") << "EXECUTE BLOCK RETURNS (ID INT) AS BEGIN SUSPEND; END"
                                        << "EXECUTE BLOCK RETURNS (ID INT) AS BEGIN SUSPEND; END";
        QTest::newRow("condition appended") << "WHERE NOME LIKE 'A%' ORDER BY NOME"
                                            << todos + "WHERE NOME LIKE 'A%' ORDER BY NOME";
        QTest::newRow("lower case appended") << "select ID from GRUPO" << todos + "select ID from GRUPO";
        QTest::newRow("leading blank appended") << " SELECT ID FROM GRUPO" << todos + " SELECT ID FROM GRUPO";
    }

    void personalizedCommand()
    {
        QFETCH(QString, saved);
        QFETCH(QString, command);
        QCOMPARE(velto::personalizedCommand(QStringLiteral("SELECT ID, NOME FROM ASSUNTO "), saved), command);
    }

    // Expected choices: alt forces Statement even when ctrl is also set. Upper-case UPDATE and
    // DELETE, or INSERT with ctrl, give Script. Lower-case "update" gives Query. An EXECUTE BLOCK
    // is Query only when it contains SUSPEND, otherwise Statement.
    void freeSqlKind_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<FreeSqlKind>("kind");

        QTest::newRow("select") << "SELECT 1 FROM RDB$DATABASE" << false << false << FreeSqlKind::Query;
        QTest::newRow("lower-case update") << "update A set X = 1" << false << false << FreeSqlKind::Query;
        QTest::newRow("update") << "UPDATE A SET X = 1" << false << false << FreeSqlKind::Script;
        QTest::newRow("delete") << "DELETE FROM A" << false << false << FreeSqlKind::Script;
        QTest::newRow("insert with ctrl") << "INSERT INTO A VALUES (1)" << false << true << FreeSqlKind::Script;
        QTest::newRow("block") << "EXECUTE BLOCK AS BEGIN END" << false << false << FreeSqlKind::Statement;
        QTest::newRow("block that suspends") << "EXECUTE BLOCK RETURNS (N INT) AS BEGIN SUSPEND; END" << false
                                             << false << FreeSqlKind::Query;
        QTest::newRow("select with alt") << "SELECT 1 FROM RDB$DATABASE" << true << false << FreeSqlKind::Statement;
        QTest::newRow("alt over ctrl") << "UPDATE A SET X = 1" << true << true << FreeSqlKind::Statement;
    }

    void freeSqlKind()
    {
        QFETCH(QString, text);
        QFETCH(bool, alt);
        QFETCH(bool, ctrl);
        QFETCH(FreeSqlKind, kind);
        QCOMPARE(velto::freeSqlKind(text, alt, ctrl), kind);
    }

    // Worked count: the first statement renames ID 2 to 'A;B' (1 row). The second then matches
    // only ID 3, because ID 2 is no longer 'Esporte' (1 row). The delete removes 'Cinema' (1 row),
    // for 3 in all, which shows the statements run once each and in order.
    void scriptRunsEveryStatementOnce()
    {
        const QString script = QStringLiteral(
            "UPDATE ASSUNTO SET NOME = 'A;B' WHERE ID = 2; -- the first; with a comment\n"
            "/* ; between */ UPDATE ASSUNTO SET NOME = 'it''s;' WHERE NOME = 'Esporte';\n"
            "DELETE FROM ASSUNTO WHERE NOME = 'Cinema'");
        const FreeSqlRun run = runFreeSql(*m_dm, script, false, false, false);
        QCOMPARE(run.kind, FreeSqlKind::Script);
        QCOMPARE(run.rowsAffected, 3);
        QCOMPARE(nomesAssunto(), QStringLiteral("Diversos|A;B|it's;"));
        QVERIFY(run.start <= run.end);
    }

    // The ';' characters inside the block must not split it; the block is sent whole, so both
    // inner updates land.
    void executeBlockRunsWhole()
    {
        const FreeSqlRun run = runFreeSql(
            *m_dm, QStringLiteral("EXECUTE BLOCK AS BEGIN UPDATE ASSUNTO SET NOME = 'X' WHERE ID = 2; "
                                  "UPDATE ASSUNTO SET NOME = 'Y' WHERE ID = 3; END"),
            false, false, false);
        QCOMPARE(run.kind, FreeSqlKind::Statement);
        QCOMPARE(nomesAssunto(), QStringLiteral("Diversos|X|Y|Cinema"));
    }

    // The INSERT reuses primary key 3 and fails. The expected result is that the UPDATE before it
    // is not kept and the DELETE after it has no effect.
    void failingStatementLeavesDatabaseUnchanged()
    {
        const QString antes = nomesAssunto();
        QString erro;
        try {
            runFreeSql(*m_dm,
                       QStringLiteral("UPDATE ASSUNTO SET NOME = 'Mudou' WHERE ID = 2;\n"
                                      "INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (3, 99, 'Repetido');\n"
                                      "DELETE FROM ASSUNTO WHERE ID = 4;"),
                       false, true, false);
        } catch (const fb::Error &e) {
            erro = e.message();
        }
        QVERIFY2(erro.contains(QLatin1String("PK_ASSUNTO")), qPrintable(erro));
        QCOMPARE(nomesAssunto(), antes);
    }

    // The first pass already draws four values from SEQ_POSICAO, yet the second pass must again
    // start at P = 1, so each run is expected to restart that sequence.
    void positionStartsAgainOnEveryRun()
    {
        const QString sql = QStringLiteral("SELECT NEXT VALUE FOR SEQ_POSICAO AS P, NOME FROM ASSUNTO ORDER BY ID");
        for (int vez = 0; vez < 2; ++vez) {
            runFreeSql(*m_dm, sql, false, false, false);
            DataSet &cds = m_dm->cdsGenerico;
            QCOMPARE(cds.recordCount(), 4);
            cds.first();
            QCOMPARE(cds.fieldByName(QStringLiteral("P")).asInteger(), 1);
        }
    }

    // The first run checks that the dataset takes exactly the query's columns. The later runs
    // check that the last flag gives NUMERIC and DOUBLE columns the four-decimal formats but
    // leaves text columns alone, and that a run without the flag does not keep the earlier
    // formats.
    void queryTakesItsColumnsAndFourDecimalsWithShift()
    {
        runFreeSql(*m_dm, QStringLiteral("SELECT ID, NOME FROM ASSUNTO"), false, false, false);
        QCOMPARE(m_dm->cdsGenerico.fieldCount(), 2);

        const QString sql = QStringLiteral("SELECT CAST(1234.5 AS NUMERIC(18,4)) AS VALOR, "
                                           "CAST(2.5 AS DOUBLE PRECISION) AS REAL_, 'x' AS T FROM RDB$DATABASE");
        runFreeSql(*m_dm, sql, false, false, true);
        DataSet &cds = m_dm->cdsGenerico;
        QCOMPARE(cds.fieldCount(), 3);
        QCOMPARE(cds.fieldByName(QStringLiteral("VALOR")).def().displayFormat, QStringLiteral(",##0.0000"));
        QCOMPARE(cds.fieldByName(QStringLiteral("VALOR")).def().editFormat, QStringLiteral("0.0000"));
        QCOMPARE(cds.fieldByName(QStringLiteral("REAL_")).def().displayFormat, QStringLiteral(",##0.0000"));
        QVERIFY(cds.fieldByName(QStringLiteral("T")).def().displayFormat.isEmpty());

        runFreeSql(*m_dm, sql, false, false, false);
        QVERIFY(m_dm->cdsGenerico.fieldByName(QStringLiteral("VALOR")).def().displayFormat.isEmpty());
    }

    // Without a key in the select list the row is found by every value it was read with.
    void editedResultAppliedToTheRightRow()
    {
        runFreeSql(*m_dm, QStringLiteral("SELECT CODIGO, NOME FROM ASSUNTO WHERE NOME = 'Esporte' ORDER BY CODIGO"),
                   false, false, false);
        DataSet &cds = m_dm->cdsGenerico;
        // Ordered by CODIGO, the last row is CODIGO 3. Its name alone would also match row 2, so
        // the expected result checks that only row 3 changed.
        cds.last();
        QCOMPARE(cds.fieldByName(QStringLiteral("CODIGO")).asInteger(), 3);
        cds.edit();
        cds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Futebol"));
        cds.post();
        m_dm->Aplicar(cds);
        QCOMPARE(nomesAssunto(), QStringLiteral("Diversos|Esporte|Futebol|Cinema"));
    }

    void userWithoutRightsGetsTheServersRefusal()
    {
        // Connects as a separate server user. The check after the runs reads through `m_dm`, not
        // through this user's connection.
        velto::test::ServerUser usuario(*m_db);
        auto dm = conectar(usuario.name(), usuario.password());
        const QString antes = nomesAssunto();
        // The refusal may arrive as either error type; a run that raises nothing yields a marker
        // text that then appears in the failure message.
        const auto erroDe = [&](const QString &sql, bool ctrl) {
            try {
                runFreeSql(*dm, sql, false, ctrl, false);
            } catch (const fb::Error &e) {
                return e.message();
            } catch (const DataError &e) {
                return e.message();
            }
            return QStringLiteral("(no error)");
        };
        const QString update = erroDe(QStringLiteral("UPDATE ASSUNTO SET NOME = 'x'"), false);
        QVERIFY2(update.contains(QLatin1String("no permission")), qPrintable(update));
        const QString select = erroDe(QStringLiteral("SELECT * FROM ASSUNTO"), false);
        QVERIFY2(select.contains(QLatin1String("no permission")), qPrintable(select));
        QCOMPARE(nomesAssunto(), antes);
    }

    // Worked timing: 61001 ms after 09:08:07.006 ends at 09:09:08.007. The elapsed time is shown
    // as 00:01:01.001, and both stamps use day/month/year.
    void timingNote()
    {
        FreeSqlRun run;
        run.start = QDateTime(QDate(2026, 3, 4), QTime(9, 8, 7, 6));
        run.end = run.start.addMSecs(61001);
        QCOMPARE(freeSqlTimingNote(QStringLiteral("Vendas"), run),
                 QStringLiteral("Vendas\n04/03/2026 09:08:07.006 Início\n04/03/2026 09:09:08.007 Fim\n"
                                "00:01:01.001 Tempo"));
    }
};

// Generates a `main` without a GUI application. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestFreeSql)
#include "tst_freesql.moc"
