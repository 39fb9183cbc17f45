// The repair and tools pages of the database window against a real server: each command's
// effect read back from the database (its header through the statistics service, the
// catalogue, the rows), the disconnection's question, the compaction end to end and when
// its restore fails, and the index re-activation beside other workstations' work.
#include "admin/maintenance.h"
#include "admin/tfbancodados.h"
#include "cleanup.h"
#include "clerk.h"
#include "common/messages.h"
#include "data/firebird/connection.h"
#include "data/firebird/error.h"
#include "data/firebird/services.h"
#include "data/firebird/statement.h"
#include "data/firebird/unitofwork.h"
#include "data/sessao/indexstatistics.h"
#include "data/tdma/tdma.h"
#include "common/actioncodes.h"
#include "framework/sessaojanelas.h"
#include "heldindex.h"
#include "droppingserver.h"
#include "schemafixture.h"
#include "scriptedmessages.h"
#include "testdatabase.h"
#include "tills.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace velto;
using velto::test::Clerk;
using velto::test::HeldIndex;
using velto::test::ScriptedMessages;
using velto::test::TestDatabase;
using Services = velto::fb::Services;

namespace {

// Workstations inserting rows into one table as fast as they can, each on a connection and a
// thread of its own, one row per unit of work, until stopped; they can be held between two
// rows while the test changes the table.
class EstacoesInserindo
{
public:
    // Each thread starts at once and captures the login and the statement by value, so `inserir`
    // works on the lambda's own copies and never on the caller's arguments, whose lifetime may end
    // first.
    EstacoesInserindo(const fb::ConnectionParams &login, int estacoes, const QString &insert)
    {
        // With zero workstations no thread starts; `esperarLinhas` then waits its full 30 seconds
        // and returns false, because the row count never moves.
        for (int i = 0; i < estacoes; ++i)
            m_threads.emplace_back([this, login, insert] { inserir(login, insert); });
    }
    // Stopping and joining here means no thread outlives the mutex, the condition variable or the
    // counters it uses. A `std::thread` still joinable when destroyed would end the program.
    ~EstacoesInserindo() { parar(); }

    // `fazer` runs while no workstation is in the middle of a row.
    template<typename Fazer>
    void semEscrever(Fazer fazer)
    {
        // The hold is counted before the wait, so no workstation can start a new row (they wait
        // for `m_seguras == 0`) while rows already under way finish. Holds are counted, not
        // flagged: two holds at once both have to end before the workstations resume.
        std::unique_lock lock(m_guarda);
        ++m_seguras;
        m_mudou.wait(lock, [this] { return m_escrevendo == 0; });
        // The mutex is released before `fazer` runs, so `linhas()`, `falhas()` and the other
        // threads' bookkeeping are not blocked by the database work done while holding. The raised
        // `m_seguras` alone still keeps new rows from starting.
        lock.unlock();
        // The guard ends the hold even if `fazer` throws, and wakes the workstations waiting for
        // the hold count to fall back to zero.
        const auto soltar = qScopeGuard([this] {
            const std::lock_guard l(m_guarda);
            --m_seguras;
            m_mudou.notify_all();
        });
        fazer();
    }
    // Until `n` more rows than now were written (at most 30 s).
    bool esperarLinhas(int n)
    {
        // The target is relative to the count at the call, not an absolute number. For example,
        // with 10 rows written and `n` = 4, the wait ends at 14 rows.
        std::unique_lock lock(m_guarda);
        const int alvo = m_linhas + n;
        // A failure ends the wait early and makes the result false, as does the 30 second timeout.
        // A failure recorded before the call also makes it false at once.
        return m_mudou.wait_for(lock, std::chrono::seconds(30), [&] { return m_linhas >= alvo || !m_falhas.isEmpty(); })
               && m_falhas.isEmpty();
    }
    // `parar` can be called more than once, as the destructor does after an explicit call: joined
    // threads are no longer joinable and are skipped. A workstation in the middle of a row
    // finishes that row before it sees the flag.
    void parar()
    {
        {
            // The flag is set under the mutex so that a workstation checking its wait predicate
            // cannot miss it between the check and the sleep.
            const std::lock_guard lock(m_guarda);
            m_parar = true;
            m_mudou.notify_all();
        }
        // The threads are joined outside the mutex, because each workstation needs `m_guarda` to
        // leave its loop. Joining under the lock would wait forever.
        for (std::thread &t : m_threads)
            if (t.joinable())
                t.join();
    }
    // Both readers return a snapshot taken under the mutex. The numbers can change right after the
    // call while workstations are still running.
    int linhas() const { const std::lock_guard lock(m_guarda); return m_linhas; }
    QStringList falhas() const { const std::lock_guard lock(m_guarda); return m_falhas; }

private:
    // Each workstation makes one connection and one statement and reuses them for every row. A
    // failure to connect or prepare ends that workstation only, through the outer catch, and is
    // recorded as a failure.
    void inserir(const fb::ConnectionParams &login, const QString &insert)
    {
        try {
            fb::Connection c(login);
            fb::Statement linha(c, insert);
            for (;;) {
                {
                    std::unique_lock lock(m_guarda);
                    // The stop flag is checked before the hold count, so `parar` ends a
                    // workstation even while a hold is in force.
                    m_mudou.wait(lock, [this] { return m_parar || m_seguras == 0; });
                    if (m_parar)
                        return;
                    // The row is counted as under way in the same critical section that saw no
                    // hold. Otherwise `semEscrever` could see zero rows under way, and a row could
                    // still start right after.
                    ++m_escrevendo;
                }
                QString falha;
                try {
                    // Each row is its own unit of work. A failed row is recorded and the loop goes
                    // on to the next one, so one error does not stop the workstation.
                    fb::runUnitOfWork(c, [&](fb::Transaction &t) { linha.execute(t); });
                } catch (const std::exception &e) {
                    falha = QString::fromUtf8(e.what());
                }
                // Every row, failed or not, lowers the in-flight count and wakes all waiters:
                // `semEscrever` waits for the count to reach zero, and `esperarLinhas` waits for
                // new rows or failures.
                const std::lock_guard lock(m_guarda);
                --m_escrevendo;
                if (falha.isEmpty())
                    ++m_linhas;
                else
                    m_falhas << falha;
                m_mudou.notify_all();
            }
        } catch (const std::exception &e) {
            const std::lock_guard lock(m_guarda);
            m_falhas << QString::fromUtf8(e.what());
            m_mudou.notify_all();
        }
    }

    // One mutex guards every field below. It is mutable because the const readers lock it too.
    mutable std::mutex m_guarda;
    // One condition variable serves every wait in the class. That is why each change notifies all
    // waiters, never just one.
    std::condition_variable m_mudou;
    bool m_parar = false;
    int m_seguras = 0;      // holds asked for
    int m_escrevendo = 0;   // rows under way
    int m_linhas = 0;
    QStringList m_falhas;
    std::vector<std::thread> m_threads;
};

} // namespace

// Each case gets a new data module, a new message recorder and a new window, while the test
// database lives for the whole suite. Cases read their results back over connections of their own,
// apart from the program's.
class TestTfBancoDadosFerramentas : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // The module is made and connected in `init` and destroyed in `cleanup`. Cases that need the
    // database with nobody attached reset it early.
    std::unique_ptr<TdmA> m_dm;
    // The recorder keeps every message box shown in `shown`, and answers questions from `answers`
    // in order. A case queues its answer before it triggers the command that asks.
    std::unique_ptr<ScriptedMessages> m_caixas;
    // The database file's folder, with a trailing slash, is also made the backup folder. For
    // "/tmp/x/teste.fdb" it is "/tmp/x/" and `m_base` is "teste", so the backups match
    // "teste.*.fbk".
    QString m_pasta;
    QString m_base;

    // A fresh connection is made for every call, so the value reflects what other connections have
    // committed, not the program's own session. No rows gives a null QVariant, whose `toInt()` is
    // 0.
    QVariant escalar(const QString &sql, const QVariantList &valores = {}) const
    {
        fb::Connection c(m_db->params());
        const fb::QueryResult r = c.query(sql, valores);
        return r.rows.isEmpty() ? QVariant() : r.rows.first().first();
    }

    void executar(const QString &sql) const
    {
        // This runs on a connection of its own, never on the program's, so a case can change the
        // schema while the window holds its own attachment.
        fb::Connection c(m_db->params());
        c.execute(sql);
    }

    // The database header as the server's statistics service reports it.
    QString cabecalho() const
    {
        // With no database named, the services connection goes to the server itself. The database
        // path is given to the statistics request instead.
        fb::ConnectionParams p = m_db->params();
        p.database.clear();
        Services svc(p);
        QStringList linhas;
        svc.statistics(m_db->path(), Services::StatisticsOption::HeaderPages,
                       [&](const QString &l) { linhas << l; });
        return linhas.join(u'\n');
    }

    // The page buffers in the database header, as the statistics service reports them.
    int pageBuffersNoCabecalho() const
    {
        // A failure to read the header is recorded as a test failure here and not thrown further,
        // so the pattern below runs on an empty text and the result is -1.
        QString h;
        try {
            h = cabecalho();
        } catch (const std::exception &e) {
            QTest::qFail(e.what(), __FILE__, __LINE__);
        }
        // The header line's first number is taken. For a header line "Page buffers 3333", the
        // result is 3333. With no such line, the result is -1.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Page buffers\\s+(\\d+)")).match(h);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    // The header's "Attributes" line, trimmed, or empty if there is none. Cases look in it for
    // "force write" and "multi-user maintenance".
    QString atributos() const
    {
        for (const QString &l : cabecalho().split(u'\n'))
            if (l.trimmed().startsWith(QLatin1String("Attributes")))
                return l.trimmed();
        return {};
    }

    std::unique_ptr<TfBancoDados> abrir()
    {
        // The window is shown, so its tabs can be clicked and keyboard focus can reach its
        // controls. The caller owns it, and destroying it closes it.
        auto w = std::make_unique<TfBancoDados>();
        w->show();
        return w;
    }

    // Only error boxes count. Questions and information boxes stay in `m_caixas->shown`, but are
    // left out here, in the order they were shown.
    QStringList erros() const
    {
        QStringList textos;
        for (const auto &s : m_caixas->shown)
            if (s.icon == Messages::Icon::Error)
                textos << s.text;
        return textos;
    }

    // An empty monitor gives one empty line, so `value(0)` is then an empty string, not an
    // out-of-range read.
    QStringList log(const TfBancoDados &w) const { return w.mMonitor->toPlainText().split(u'\n'); }

    // Every command's frame on the monitor: its title as the first line, a start line second, an
    // elapsed-time line last, and the monitor page brought up.
    void confereQuadro(const TfBancoDados &w, const QString &titulo)
    {
        const QStringList l = log(w);
        QCOMPARE(l.value(0), titulo);
        QVERIFY(l.value(1).endsWith(QStringLiteral(" Início")));
        QVERIFY2(l.last().endsWith(QLatin1String(" Tempo")), qPrintable(l.join(u'\n')));
        QCOMPARE(w.pcBancoDados->currentWidget(), w.tsMonitor);
    }

    // The page of `controle` brought up by a click on its tab.
    static void abrirPagina(TfBancoDados &w, QWidget *controle)
    {
        // The loop climbs from the control to the widget that is a page of the tab widget, since
        // `indexOf` is -1 for anything nested deeper. A control on no page ends with a null
        // pointer, and the check fails.
        QWidget *pagina = controle;
        while (pagina && w.pcBancoDados->indexOf(pagina) < 0)
            pagina = pagina->parentWidget();
        QVERIFY(pagina);
        QTabBar *abas = w.pcBancoDados->tabBar();
        // The tab bar is clicked at the tab's centre, as a user would click it, rather than
        // calling `setCurrentWidget`. That way the tab bar's own handling runs.
        QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(w.pcBancoDados->indexOf(pagina)).center());
        QCOMPARE(w.pcBancoDados->currentWidget(), pagina);
    }

    // A command's button as the administrator reaches it: its page, then the button.
    static void clicar(TfBancoDados &w, const char *botao)
    {
        // Buttons are found by object name. A misspelt name gives a null pointer and fails the
        // check before any click.
        auto *b = w.findChild<QPushButton *>(QLatin1String(botao));
        QVERIFY(b);
        abrirPagina(w, b);
        Clerk::click(b);
    }
    static void clicarAtivarIndice(TfBancoDados &w) { clicar(w, "bAtivarIndice"); }

    // The repair page's five boxes, in the page's order.
    static QList<QCheckBox *> caixasReparo(const TfBancoDados &w)
    {
        // These five boxes are the ones `repararCom` sets and checks. Their captions must be
        // exactly the strings used in the data rows.
        return {w.cbValidateFull, w.cbValidatePages, w.cbMendRecords, w.cbIgnoreChecksum, w.cbKillShadows};
    }

    // The boxes whose captions are in `marcadas` ticked, the others not, each changed by a
    // click on it; then "Reparar" clicked.
    static void repararCom(TfBancoDados &w, const QStringList &marcadas)
    {
        // Only boxes whose state differs from the wanted one are clicked, so each click flips a
        // box the right way. The window opens with four boxes ticked, so for `{"Mend Records"}`
        // three of them are clicked off.
        abrirPagina(w, w.cbValidateFull);
        for (QCheckBox *cb : caixasReparo(w))
            if (cb->isChecked() != marcadas.contains(cb->text()))
                Clerk::click(cb);
        // A second pass proves the clicks took effect before "Reparar" is pressed.
        for (QCheckBox *cb : caixasReparo(w))
            QCOMPARE(cb->isChecked(), marcadas.contains(cb->text()));
        clicar(w, "bReparar");
    }

    // The log's lines that introduce a request to the server.
    static QStringList pedidos(const QStringList &log)
    {
        // Only lines that begin with "Pedido " are kept, in log order. Each names one request sent
        // to the server and the options it carried.
        QStringList p;
        for (const QString &l : log)
            if (l.startsWith(QLatin1String("Pedido ")))
                p << l;
        return p;
    }

    // Taken once, after the suite's three groups and the trade data are in. Cases compare against
    // it to show that a command lost no rows, so every case that adds groups has to remove them
    // again.
    int m_grupos = 0;   // the rows of GRUPO once the suite's are in
    // The count runs on a fresh connection of its own, so it also works while the program's
    // connection is detached.
    int grupos() const { return escalar(QStringLiteral("SELECT COUNT(*) FROM GRUPO")).toInt(); }

private slots:
    void initTestCase()
    {
        // The test database is made for the whole suite. Its folder and file name decide where
        // backups go and which files the suite removes at the end.
        m_db = std::make_unique<TestDatabase>();
        const QFileInfo arquivo(m_db->path());
        m_pasta = arquivo.absolutePath() + QLatin1Char('/');
        m_base = arquivo.completeBaseName();
        // The backup folder is set to the database's own folder, so compaction backups land where
        // `cleanupTestCase` removes them. The group names with accents are read back after
        // compaction, and the generator case expects 902 to be the highest group ID.
        m_db->isql(QStringLiteral("UPDATE CONFIGURAR SET PASTA_BACKUP = '%1' WHERE ID = 1;\n"
                                  "INSERT INTO GRUPO (ID, CODIGO, NOME) VALUES (900, 900, 'Revistas Ação');\n"
                                  "INSERT INTO GRUPO (ID, CODIGO, NOME) VALUES (901, 901, 'Jornais');\n"
                                  "INSERT INTO GRUPO (ID, CODIGO, NOME) VALUES (902, 902, 'Álbuns');\n"
                                  "COMMIT;\n")
                       .arg(m_pasta));
        m_db->isql(tradeFixture());   // what the tills sell
        // they sell on credit for as long as a test runs: the customer's limit must not end it
        m_db->isql(QStringLiteral("UPDATE CLIENTE SET LIMITE = 100000000 WHERE ID = 100;\nCOMMIT;\n"));
        // The baseline is taken only after all the setup is committed.
        m_grupos = grupos();
    }

    void cleanupTestCase()
    {
        // Every file named after the database is removed except the database file itself (backups
        // and any restore copies), which `m_db` then disposes of.
        for (const QString &f : QDir(m_pasta).entryList({m_base + QStringLiteral("*")}, QDir::Files))
            if (!f.endsWith(QLatin1String(".fdb")))
                QFile::remove(m_pasta + f);
        m_db.reset();
    }

    void init()
    {
        // A fresh recorder for each case means `erros()` and the queued answers never carry over
        // from an earlier case.
        m_caixas = std::make_unique<ScriptedMessages>();
        maintenance::setLocalSwapAllowed(true);
        m_dm = std::make_unique<TdmA>();
        // The module gets the test database's login before it connects.
        m_db->fillLogin(*m_dm);
        // a database a failed case left unusable fails the next case, not the whole suite
        QVERIFY_THROWS_NO_EXCEPTION(m_dm->Conectar());
    }

    void cleanup()
    {
        // The module goes first, so its connection is gone before the shutdown mode is checked and
        // the database is brought back online.
        m_dm.reset();
        m_caixas.reset();
        // a failed case leaves no shut down database to the next
        const auto religar = test::cleanUp([this] {
            // A shutdown mode of 0 is online. Anything else is brought back through the services
            // connection, since a shut down database refuses ordinary connections.
            if (escalar(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).toInt() != 0) {
                fb::ConnectionParams p = m_db->params();
                p.database.clear();
                Services(p).bringOnline(m_db->path());
            }
        });
    }

    // The two unticked boxes leave only the validations. The command is reached through its action
    // here, not through the page's button.
    void reparoSoValidandoBancoSadio()
    {
        auto w = abrir();
        // shown with every box but "Ignore Checksum" ticked
        QVERIFY(w->cbValidateFull->isChecked() && w->cbValidatePages->isChecked() && w->cbMendRecords->isChecked()
                && w->cbKillShadows->isChecked());
        QVERIFY(!w->cbIgnoreChecksum->isChecked());
        w->cbMendRecords->setChecked(false);
        w->cbKillShadows->setChecked(false);
        // The repair detaches the program's connection first, which the checks below rely on.
        w->aReparar->trigger();
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
        confereQuadro(*w, QStringLiteral("Reparar"));
        // the program's connection stays closed until "&Open"
        QVERIFY(!m_dm->sqlcPrincipal.isAttached());
        w->aOpen->trigger();
        QVERIFY(m_dm->sqlcPrincipal.isAttached());
        // "Open" is a command of its own with its own frame, and it replaces the repair's frame on
        // the monitor.
        confereQuadro(*w, QStringLiteral("Open"));
        QVERIFY(log(*w).contains(QStringLiteral("Open Database")));
        // The validation left every group row in place.
        QCOMPARE(grupos(), m_grupos);
    }

    // Every way the repair page's boxes can be set runs: each ticked box's work is sent in
    // the requests the server takes (it refuses the mend together with a validation), each
    // request named in the log inside the frame; with no box ticked the administrator is
    // told before anything reaches the server.
    void reparoComAsCaixas_data()
    {
        // Each row gives the captions to tick and the exact request lines the log must show, in
        // order.
        QTest::addColumn<QStringList>("marcadas");
        QTest::addColumn<QStringList>("esperados");   // the log's request lines
        const QString f = QStringLiteral("Validate Full"), p = QStringLiteral("Validate Pages"),
                      m = QStringLiteral("Mend Records"), i = QStringLiteral("Ignore Checksum"),
                      k = QStringLiteral("Kill Shadows");
        // As the window opens, there are three requests: the shadows first, then both validations
        // together, then the mend alone.
        QTest::newRow("como a janela abre")
            << QStringList{f, p, m, k}
            << QStringList{"Pedido 1 de 3: Kill Shadows", "Pedido 2 de 3: Validate Full, Validate Pages",
                           "Pedido 3 de 3: Mend Records"};
        QTest::newRow("Validate Full") << QStringList{f} << QStringList{"Pedido 1 de 1: Validate Full"};
        QTest::newRow("Validate Pages") << QStringList{p} << QStringList{"Pedido 1 de 1: Validate Pages"};
        QTest::newRow("Mend Records") << QStringList{m} << QStringList{"Pedido 1 de 1: Mend Records"};
        QTest::newRow("Ignore Checksum") << QStringList{i} << QStringList{"Pedido 1 de 1: Ignore Checksum"};
        QTest::newRow("Kill Shadows") << QStringList{k} << QStringList{"Pedido 1 de 1: Kill Shadows"};
        QTest::newRow("Mend Records e Ignore Checksum")
            << QStringList{m, i} << QStringList{"Pedido 1 de 1: Mend Records, Ignore Checksum"};
        // With every box ticked, "Ignore Checksum" goes with the validations and with the mend,
        // but not with the shadows' request.
        QTest::newRow("todas")
            << QStringList{f, p, m, i, k}
            << QStringList{"Pedido 1 de 3: Kill Shadows", "Pedido 2 de 3: Validate Full, Validate Pages, Ignore Checksum",
                           "Pedido 3 de 3: Mend Records, Ignore Checksum"};
    }

    void reparoComAsCaixas()
    {
        // `marcadas` holds the captions to tick, and `esperados` holds the request lines the log
        // must show, in order.
        QFETCH(QStringList, marcadas);
        QFETCH(QStringList, esperados);
        auto w = abrir();
        repararCom(*w, marcadas);
        // On failure, the message shows the monitor's text along with the error boxes, so the
        // server's answer can be seen.
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n') + u'\n' + w->mMonitor->toPlainText()));
        confereQuadro(*w, QStringLiteral("Reparar"));
        QCOMPARE(pedidos(log(*w)), esperados);
        // the database is whole and online; the program's connection comes back with "&Open"
        QCOMPARE(escalar(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).toInt(), 0);
        QCOMPARE(grupos(), m_grupos);
        QVERIFY(!m_dm->sqlcPrincipal.isAttached());
        // The program reconnects through the button on its page, as the administrator would.
        clicar(*w, "bOpen");
        QVERIFY(m_dm->sqlcPrincipal.isAttached());
    }

    // Every combination of the five boxes the page allows is taken by the server: the
    // requests of each carry every ticked option, and never the mend with a validation.
    void todaCombinacaoDeCaixasOServidorAceita()
    {
        using O = Services::RepairOption;
        // Bit `b` of the loop counter stands for `opcoes[b]`.
        const QList<O> opcoes = {O::ValidateFull, O::ValidatePages, O::MendRecords, O::IgnoreChecksum, O::KillShadows};
        // The validation wants the database alone.
        m_dm.reset();   // the validation wants the database alone
        // With no database named, the services connection goes to the server, as in `cabecalho`.
        fb::ConnectionParams servidor = m_db->params();
        servidor.database.clear();
        Services svc(servidor);
        // An empty selection yields no request at all.
        QVERIFY(maintenance::repairRequests({}).isEmpty());
        // Counters 1 to 31 give every non-empty subset of the five options. For example, 5 (binary
        // 00101) is Validate Full with Mend Records, which must be split into two requests.
        for (int bits = 1; bits < 32; ++bits) {
            Services::RepairOptions marcadas;
            for (int b = 0; b < opcoes.size(); ++b)
                if (bits & (1 << b))
                    marcadas |= opcoes[b];
            // The case's name shows the option flags' own value in hex, so a failure names the
            // exact selection.
            const QString nome = QStringLiteral("opções 0x%1").arg(marcadas.toInt(), 2, 16, QLatin1Char('0'));
            Services::RepairOptions enviadas;
            for (const Services::RepairOptions pedido : maintenance::repairRequests(marcadas)) {
                // No single request may carry the mend together with either validation.
                QVERIFY2(!(pedido & O::MendRecords) || !(pedido & (O::ValidateFull | O::ValidatePages)), qPrintable(nome));
                enviadas |= pedido;
            }
            // The requests together carry exactly the ticked options: none dropped, none added.
            QVERIFY2(enviadas == marcadas, qPrintable(nome));
            QStringList linhas;
            try {
                // Each combination is also sent to the real server. A refusal fails the case with
                // the combination's name and the output received up to then.
                maintenance::repair(svc, m_db->path(), marcadas, [&](const QString &l) { linhas << l; });
            } catch (const std::exception &e) {
                QFAIL(qPrintable(nome + u' ' + QString::fromUtf8(e.what()) + u'\n' + linhas.join(u'\n')));
            }
        }
        // After 31 repairs, the group rows are all still there.
        QCOMPARE(grupos(), m_grupos);
    }

    void reparoSemCaixaMarcadaNaoPedeNada()
    {
        auto w = abrir();
        // This preset text is the proof that nothing ran: any command would clear the monitor and
        // write its frame.
        w->mMonitor->setPlainText(QStringLiteral("o log de antes"));
        repararCom(*w, {});
        // The refusal is the only box shown, and it tells where to tick an option.
        QCOMPARE(erros(), QStringList{QStringLiteral("Nenhuma opção de reparo marcada.\n\n"
                                                      "Marque ao menos uma opção em \"Configuração Avançada\" para reparar.")});
        // nothing reached the server: no frame, and the program's connection was not closed for it
        QCOMPARE(w->mMonitor->toPlainText(), QStringLiteral("o log de antes"));
        QCOMPARE(w->pcBancoDados->currentWidget(), w->tsReparar);
        QVERIFY(m_dm->sqlcPrincipal.isAttached());
        // The program's connection still answers a query, not just reports being attached.
        QCOMPARE(m_dm->sqlcPrincipal.query(QStringLiteral("SELECT COUNT(*) FROM GRUPO")).rows[0][0].toInt(), m_grupos);
    }

    // By the keyboard alone: the page by its Alt key, the boxes by Tab and Space, the button
    // by Space once Tab has reached it.
    void reparoPeloTeclado()
    {
        auto w = abrir();
        // The window must have real keyboard focus for the simulated keys to reach it.
        QVERIFY(Clerk::bringUp(w.get()));
        // Alt+E is the page's accelerator; the check below proves it brought up the repair page.
        QVERIFY(Clerk::press(Qt::Key_E, Qt::AltModifier));
        QCOMPARE(w->pcBancoDados->currentWidget(), w->tsReparar);
        // Mend Records and Ignore Checksum: the other three unticked
        const QSet<QCheckBox *> marcar = {w->cbMendRecords, w->cbIgnoreChecksum};
        QWidget *botao = w->findChild<QPushButton *>(QStringLiteral("bReparar"));
        // At most 20 steps of Tab. On each box that gains focus, Space is pressed only if its
        // state is not the wanted one. The limit stops the loop if the button is never reached by
        // Tab.
        for (int passo = 0; passo < 20 && Clerk::focused() != botao; ++passo) {
            if (auto *cb = qobject_cast<QCheckBox *>(Clerk::focused()); cb && cb->isChecked() != marcar.contains(cb))
                QVERIFY(Clerk::press(Qt::Key_Space));
            QVERIFY(Clerk::press(Qt::Key_Tab));
        }
        QCOMPARE(Clerk::focused(), botao);
        for (QCheckBox *cb : caixasReparo(*w))
            QCOMPARE(cb->isChecked(), marcar.contains(cb));
        // Space on the focused button starts the repair.
        QVERIFY(Clerk::press(Qt::Key_Space));
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
        confereQuadro(*w, QStringLiteral("Reparar"));
        QCOMPARE(pedidos(log(*w)), QStringList{QStringLiteral("Pedido 1 de 1: Mend Records, Ignore Checksum")});
    }

    // On a database with a damaged record: the validation's findings are logged and the mend
    // still runs after them; the mend is what takes the damaged record out of the table's rows,
    // a validation alone leaves it there.
    void reparoDeRegistroDanificado_data()
    {
        // An empty list means the button is clicked with the boxes as the window shows them.
        QTest::addColumn<QStringList>("marcadas");   // empty: as the window shows them
        QTest::addColumn<QStringList>("esperados");
        // The table starts with 50 rows. The mend removes the damaged one, leaving 49, while a
        // validation alone leaves 50.
        QTest::addColumn<int>("linhas");             // the table's rows afterwards
        QTest::newRow("como a janela abre")
            << QStringList()
            << QStringList{"Pedido 1 de 3: Kill Shadows", "Pedido 2 de 3: Validate Full, Validate Pages",
                           "Pedido 3 de 3: Mend Records"}
            << 49;
        QTest::newRow("Validate Full") << QStringList{"Validate Full"} << QStringList{"Pedido 1 de 1: Validate Full"} << 50;
        QTest::newRow("Mend Records") << QStringList{"Mend Records"} << QStringList{"Pedido 1 de 1: Mend Records"} << 49;
    }

    void reparoDeRegistroDanificado()
    {
        QFETCH(QStringList, marcadas);
        QFETCH(QStringList, esperados);
        QFETCH(int, linhas);
        // The program's attachment is dropped, so nothing holds the file open while it is edited
        // on disk.
        m_dm.reset();
        // A separate database is damaged, so the suite's own database stays whole.
        TestDatabase danificado;
        // The rows' texts run from 'ZQZQZQ1001' to 'ZQZQZQ1050', so row 20's text 'ZQZQZQ1020' is
        // found once in the file.
        danificado.isql(QStringLiteral(
            "CREATE TABLE DANO (ID INTEGER NOT NULL PRIMARY KEY, N VARCHAR(30));\nCOMMIT;\n"
            "SET TERM ^;\nEXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 50) DO BEGIN"
            " INSERT INTO DANO (ID, N) VALUES (:I, 'ZQZQZQ' || (1000 + :I)); I = I + 1; END END^\nSET TERM ;^\nCOMMIT;\n"));
        // The count runs on a fresh connection to the damaged database, not the suite's.
        const auto contar = [&danificado] {
            fb::Connection c(danificado.params());
            return c.query(QStringLiteral("SELECT COUNT(*) FROM DANO")).rows[0][0].toInt();
        };
        QCOMPARE(contar(), 50);
        {
            // nobody is attached: the server has closed the file, and reads the damage from it
            QFile arquivo(danificado.path());
            QVERIFY(arquivo.open(QIODevice::ReadWrite));
            // The whole file is read and searched for the first occurrence of row 20's text. The
            // result must be past the file's start for the seek below to stay in range.
            const qint64 registro = arquivo.readAll().indexOf("ZQZQZQ1020");
            QVERIFY(registro > 0);
            // Four bytes set to 0xFF are written twelve bytes before the text, inside the stored
            // record. The QFile is closed at the end of the block, so the bytes are on disk before
            // the server reads the file.
            QVERIFY(arquivo.seek(registro - 12));
            QCOMPARE(arquivo.write(QByteArray(4, char(0xFF))), 4);
        }
        // A new module is connected to the damaged database, so the window works on it and not on
        // the suite's.
        m_dm = std::make_unique<TdmA>();
        danificado.fillLogin(*m_dm);
        m_dm->Conectar();
        auto w = abrir();
        if (marcadas.isEmpty())
            clicar(*w, "bReparar");
        else
            repararCom(*w, marcadas);
        const QStringList l = log(*w);
        QCOMPARE(pedidos(l), esperados);
        // The damage produces exactly one error box, and it reports that the server found errors.
        QVERIFY2(erros().size() == 1
                     && erros().first().startsWith(QStringLiteral("O servidor encontrou erros no banco de dados")),
                 qPrintable(erros().join(u'\n')));
        // each request's findings in the log, whole, after its line and before the next one
        for (qsizetype n = 0; n < esperados.size(); ++n) {
            if (esperados[n].endsWith(QLatin1String("Kill Shadows")))
                continue;
            const qsizetype onde = l.indexOf(esperados[n]);
            const qsizetype proximo = n + 1 < esperados.size() ? l.indexOf(esperados[n + 1]) : l.size();
            const QStringList achados = l.mid(onde, proximo - onde);
            QVERIFY2(achados.contains(QStringLiteral("Summary of validation errors")), qPrintable(l.join(u'\n')));
            QVERIFY2(std::any_of(achados.cbegin(), achados.cend(),
                                 [](const QString &a) { return a.contains(QLatin1String("Number of record level errors")); }),
                     qPrintable(l.join(u'\n')));
        }
        // The window and the module are released before the rows are counted.
        w.reset();
        m_dm.reset();
        QCOMPARE(contar(), linhas);
    }

    void pageBuffersESweep_data()
    {
        // `buffers` and `sweep` are the texts typed into the two edits. The expected columns give
        // the values the server must then hold.
        QTest::addColumn<QString>("buffers");
        QTest::addColumn<QString>("sweep");
        QTest::addColumn<int>("buffersEsperado");
        QTest::addColumn<int>("sweepEsperado");
        QTest::addColumn<bool>("executarGC");
        QTest::newRow("digitados") << "4321" << "1234" << 4321 << 1234 << true;
        // Empty edits fall back to 10000 page buffers and a sweep interval of 20000. The
        // question's Cancel skips the garbage collection.
        QTest::newRow("vazios e sem GC") << "" << "" << 10000 << 20000 << false;
    }

    void pageBuffersESweep()
    {
        QFETCH(QString, buffers);
        QFETCH(QString, sweep);
        QFETCH(int, buffersEsperado);
        QFETCH(int, sweepEsperado);
        QFETCH(bool, executarGC);
        auto w = abrir();
        w->ePageBuffers->setText(buffers);
        w->eSweep->setText(sweep);
        w->aPageBuffers->trigger();
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
        confereQuadro(*w, QStringLiteral("Page Buffers"));
        QVERIFY(log(*w).contains(QStringLiteral("Page Buffers: %1").arg(buffersEsperado)));

        // The sweep asks before collecting, so its answer is queued first: Ok runs the collection
        // section, Cancel leaves it out of the log.
        m_caixas->answers << (executarGC ? Messages::Ok : Messages::Cancel);
        w->aSweep->trigger();
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
        QCOMPARE(m_caixas->shown.last().caption, QStringLiteral("Sweep Garbage Collection"));
        QCOMPARE(m_caixas->shown.last().text, QStringLiteral("Executar?"));
        const QString texto = w->mMonitor->toPlainText();
        QVERIFY(texto.startsWith(QStringLiteral("Sweep\n")));
        QVERIFY(texto.contains(QStringLiteral("Sweep Intervalo: %1").arg(sweepEsperado)));
        // The collection section's separator and title appear only when Ok was given.
        QCOMPARE(texto.contains(QStringLiteral("\n------------------------\nSweep Garbage Collection\n")), executarGC);

        // The sweep interval is read from the monitoring table, and the page buffers from the
        // header, both after the commands ran.
        QCOMPARE(escalar(QStringLiteral("SELECT MON$SWEEP_INTERVAL FROM MON$DATABASE")).toInt(), sweepEsperado);
        const QString h = cabecalho();
        // The `\b` keeps, for example, a header value of 43210 from passing for 4321.
        QVERIFY2(QRegularExpression(QStringLiteral("Page buffers\\s+%1\\b").arg(buffersEsperado)).match(h).hasMatch(),
                 qPrintable(h));
    }

    // "Page Buffers" typed and clicked: a value the server cannot hold is refused before any
    // request, with the focus back on the edit; an empty edit keeps 10000. A value to be refused
    // is typed with the window pointed at a server that only counts and drops connections, so
    // no request with it can reach the real one.
    void pageBuffersForaDaFaixaRecusado_data()
    {
        // 50 and 131072 are the edges that are accepted, while 49 and 131073 are refused.
        // 9999999999 is past a 32-bit integer, zero is refused, and an empty edit stores 10000.
        QTest::addColumn<QString>("digitado");
        // 0 means the value is refused.
        QTest::addColumn<int>("gravado");   // 0: refused
        QTest::newRow("49") << "49" << 0;
        QTest::newRow("50") << "50" << 50;
        QTest::newRow("131072") << "131072" << 131072;
        QTest::newRow("131073") << "131073" << 0;
        QTest::newRow("2000000000") << "2000000000" << 0;
        QTest::newRow("maior que um inteiro") << "9999999999" << 0;
        QTest::newRow("vazio") << "" << 10000;
        QTest::newRow("zero") << "0" << 0;
    }

    void pageBuffersForaDaFaixaRecusado()
    {
        QFETCH(QString, digitado);
        QFETCH(int, gravado);
        fb::ConnectionParams servidor = m_db->params();
        servidor.database.clear();
        // A known value of 3333 is written first, so a refusal can be seen to leave the header
        // untouched. The guard puts back 10000 whatever the case's outcome.
        QVERIFY_THROWS_NO_EXCEPTION(Services(servidor).setPageBuffers(m_db->path(), 3333));
        const auto voltar = test::cleanUp([&] { Services(servidor).setPageBuffers(m_db->path(), 10000); });
        test::DroppingServer surdo;
        auto w = abrir();
        QVERIFY(Clerk::bringUp(w.get()));
        if (gravado == 0)
            m_dm->Servidor = QStringLiteral("127.0.0.1/%1").arg(surdo.port());
        abrirPagina(*w, w->ePageBuffers);
        Clerk::click(w->ePageBuffers);
        // The edit's text is replaced by typing, and the check below proves the exact text
        // arrived, even for an empty string.
        QVERIFY(Clerk::retype(digitado));
        QCOMPARE(w->ePageBuffers->text(), digitado);
        clicar(*w, "bPageBuffers");
        if (gravado == 0) {
            // A refused value shows one error with the accepted range, opens no connection, writes
            // nothing to the monitor, and puts the focus back on the edit.
            QCOMPARE(erros(), QStringList{QStringLiteral("Page Buffers deve estar entre 50 e 131072.")});
            QCOMPARE(surdo.connections(), 0);
            QVERIFY(w->mMonitor->toPlainText().isEmpty());
            QCOMPARE(QApplication::focusWidget(), w->ePageBuffers);
            QCOMPARE(pageBuffersNoCabecalho(), 3333);
            return;
        }
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
        // An accepted value runs on the real server, logs the stored value and lands in the
        // header.
        confereQuadro(*w, QStringLiteral("Page Buffers"));
        QVERIFY(log(*w).contains(QStringLiteral("Page Buffers: %1").arg(gravado)));
        QCOMPARE(pageBuffersNoCabecalho(), gravado);
    }

    void shutdownEStart()
    {
        auto w = abrir();
        // The shutdown detaches the program's connection, and leaves the database in multi-user
        // maintenance, which shows as mode 1.
        w->aShutdown->trigger();
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
        confereQuadro(*w, QStringLiteral("Shutdown"));
        QVERIFY(log(*w).contains(QStringLiteral("Shutdown Database")));
        QVERIFY(!m_dm->sqlcPrincipal.isAttached());
        QVERIFY2(atributos().contains(QStringLiteral("multi-user maintenance")), qPrintable(atributos()));
        QCOMPARE(escalar(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).toInt(), 1);

        // "Start" brings the database back online: mode 0, and no maintenance in the attributes.
        // The program's connection only comes back with "Open".
        w->aStart->trigger();
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
        confereQuadro(*w, QStringLiteral("Start"));
        QVERIFY2(!atributos().contains(QStringLiteral("maintenance")), qPrintable(atributos()));
        QCOMPARE(escalar(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).toInt(), 0);
        w->aOpen->trigger();
        QVERIFY(m_dm->sqlcPrincipal.isAttached());
    }

    void shutdownComOutroUsuarioNaoDesliga()
    {
        // A second attachment, besides the program's, makes the count in the refusal 2.
        fb::Connection outro(m_db->params());
        outro.attach();
        auto w = abrir();
        w->aShutdown->trigger();
        QCOMPARE(erros(), QStringList{QStringLiteral("Total de usuários conectados ao banco de dados: 2\n\n"
                                                     "Todos os usuários devem sair do Velto")});
        // The database stays online, and the program stays attached.
        QCOMPARE(escalar(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).toInt(), 0);
        QVERIFY(m_dm->sqlcPrincipal.isAttached());
    }

    void escritaBufferizadaEForcada()
    {
        auto w = abrir();
        // "Buffer Write" turns forced writes off and "Force Write" turns them back on, as both the
        // header and the monitoring table show.
        w->aBufferWrite->trigger();
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
        confereQuadro(*w, QStringLiteral("Buffer Write"));
        QVERIFY2(!atributos().contains(QStringLiteral("force write")), qPrintable(atributos()));
        QCOMPARE(escalar(QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")).toInt(), 0);
        w->aForceWrite->trigger();
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
        confereQuadro(*w, QStringLiteral("Force Write"));
        QVERIFY2(atributos().contains(QStringLiteral("force write")), qPrintable(atributos()));
    }

    void ativarIndicesETriggers()
    {
        // a mixed-case name only works quoted
        executar(QStringLiteral("CREATE INDEX \"IN_Grupo_Nome\" ON GRUPO (NOME)"));
        executar(QStringLiteral("ALTER INDEX \"IN_Grupo_Nome\" INACTIVE"));
        executar(QStringLiteral("CREATE TRIGGER \"TR_Grupo_Teste\" FOR GRUPO INACTIVE BEFORE INSERT AS BEGIN END"));
        executar(QStringLiteral("CREATE TRIGGER TR_AUDIT_GRUPO_TESTE FOR GRUPO INACTIVE BEFORE INSERT AS BEGIN END"));
        // The guard drops the index and both triggers once the case ends, pass or fail.
        const auto fim = test::cleanUp([this] {
            executar(QStringLiteral("DROP INDEX \"IN_Grupo_Nome\""));
            executar(QStringLiteral("DROP TRIGGER \"TR_Grupo_Teste\""));
            executar(QStringLiteral("DROP TRIGGER TR_AUDIT_GRUPO_TESTE"));
        });
        auto w = abrir();
        w->aAtivarIndice->trigger();
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
        confereQuadro(*w, QStringLiteral("Ativar Índice"));
        const QStringList l = log(*w);
        QVERIFY(l.contains(QStringLiteral("ALTER INDEX \"IN_Grupo_Nome\" ACTIVE")));
        QVERIFY(l.contains(QStringLiteral("SET STATISTICS INDEX \"IN_Grupo_Nome\"")));
        QVERIFY(l.contains(QStringLiteral("Índice ativado IN_Grupo_Nome")));
        QVERIFY(l.filter(QStringLiteral("Erro: índice desativado")).isEmpty());
        // The catalogue stores the name with its case kept, so the lookup uses the exact
        // mixed-case text.
        QCOMPARE(escalar(QStringLiteral("SELECT RDB$INDEX_INACTIVE FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IN_Grupo_Nome'")).toInt(), 0);
        // the statistics were taken again
        QVERIFY(escalar(QStringLiteral("SELECT RDB$STATISTICS FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IN_Grupo_Nome'")).toDouble() > 0);

        // "Ativar Trigger" activates the mixed-case trigger and leaves TR_AUDIT_GRUPO_TESTE
        // inactive.
        w->aAtivarTrigger->trigger();
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
        confereQuadro(*w, QStringLiteral("Ativar Trigger"));
        QVERIFY(log(*w).contains(QStringLiteral("ALTER TRIGGER \"TR_Grupo_Teste\" ACTIVE")));
        const QString inativo = QStringLiteral("SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?");
        QCOMPARE(escalar(inativo, {QStringLiteral("TR_Grupo_Teste")}).toInt(), 0);
        QCOMPARE(escalar(inativo, {QStringLiteral("TR_AUDIT_GRUPO_TESTE")}).toInt(), 1);
    }

    // The refresh of "Ativar Índice" meets an index another workstation is refreshing: the
    // window keeps answering and shows the statements as they run, the index is tried again
    // once the other is done, and the command ends without an error.
    void ativarIndiceNaoPrendeAJanela()
    {
        // The other workstation holds the group table's primary key index until it is released
        // below.
        HeldIndex outraEstacao(m_db->params(), QStringLiteral("PK_GRUPO"));
        auto w = abrir();
        const QString linha = QStringLiteral("SET STATISTICS INDEX \"PK_GRUPO\"");
        bool respondia = false;
        // On every change to the monitor, the log is counted for the statement. While the index is
        // held and the statement has been logged once, this records whether the window is running
        // with Cancel enabled; these changes arrive while the command runs, so the window is still
        // answering. Once the statement is logged a second time, the hold is released so the retry
        // can succeed.
        connect(w->mMonitor, &QPlainTextEdit::textChanged, this, [&] {
            const qsizetype vezes = log(*w).count(linha);
            if (vezes >= 1 && outraEstacao.isHeld())
                respondia = respondia || (w->executando() && w->bCancelar->isEnabled());
            if (vezes >= 2)
                outraEstacao.release();
        });
        clicarAtivarIndice(*w);
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
        QVERIFY(respondia);
        // At least two lines for the statement prove it was tried again after the wait.
        QVERIFY(log(*w).count(linha) >= 2);
        confereQuadro(*w, QStringLiteral("Ativar Índice"));
        QVERIFY(log(*w).filter(QStringLiteral("Erro: índice desativado")).isEmpty());
        // After the command, the window is no longer running, and Cancel is disabled again.
        QVERIFY(!w->executando());
        QVERIFY(!w->bCancelar->isEnabled());
    }

    // The refresh of "Ativar Índice" covers the catalogue's indexes and the tables', leaves the
    // temporary tables out, and a statement another connection of the program caches is
    // planned again by the new figures. A temporary table's index is activated like any other
    // (the server refuses to reserve such a table).
    void ativarIndiceAtualizaEstatisticasEReplaneja()
    {
        // The guard drops both tables once the case ends.
        const auto fim = test::cleanUp([this] {
            executar(QStringLiteral("DROP TABLE TEMPORARIA"));
            executar(QStringLiteral("DROP TABLE PLANO"));
        });
        // The temporary table's index must be activated but not refreshed.
        executar(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE TEMPORARIA (A INTEGER) ON COMMIT DELETE ROWS"));
        executar(QStringLiteral("CREATE INDEX IN_TEMPORARIA ON TEMPORARIA (A)"));
        // indexes made over an empty table: by their figures both look as good
        executar(QStringLiteral("CREATE TABLE PLANO (ID INTEGER NOT NULL PRIMARY KEY, A INTEGER, B INTEGER)"));
        executar(QStringLiteral("CREATE INDEX IX_PLANO_A ON PLANO (A)"));
        executar(QStringLiteral("CREATE INDEX IX_PLANO_B ON PLANO (B)"));
        // PLANO gets 5000 rows, where A holds 5000 different values and B only 0 and 1. With new
        // figures, A's index is far more selective than B's, so the plan for the search below
        // should change.
        executar(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 5000) DO BEGIN "
                                "INSERT INTO PLANO (ID, A, B) VALUES (:I, :I, MOD(:I, 2)); I = I + 1; END END"));
        const QString busca = QStringLiteral("SELECT ID FROM PLANO WHERE A = :A AND B = :B");
        {
            fb::Connection outra(m_db->params());
            // The statement is prepared and run on `outra`, which stays open across the command,
            // and its plan is returned. Calling this again after the command shows whether that
            // connection's statement was planned again.
            const auto planoGuardado = [&outra, &busca] {
                fb::PreparedStatement s = outra.prepared(busca);
                s->setValues({10, 0});
                fb::QueryResult linhas;
                s->fetch(linhas);
                return s->plan();
            };
            const QString antigo = planoGuardado();

            auto w = abrir();
            clicarAtivarIndice(*w);
            QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
            confereQuadro(*w, QStringLiteral("Ativar Índice"));
            const QStringList l = log(*w);
            QVERIFY(l.contains(QStringLiteral("SET STATISTICS INDEX \"IX_PLANO_A\"")));
            // The catalogue's own indexes, whose names start with RDB$, are refreshed too.
            QVERIFY(!l.filter(QStringLiteral("SET STATISTICS INDEX \"RDB$")).isEmpty());
            QVERIFY(!l.contains(QStringLiteral("SET STATISTICS INDEX \"IN_TEMPORARIA\"")));
            QVERIFY(l.contains(QStringLiteral("ALTER INDEX \"IN_TEMPORARIA\" ACTIVE")));
            QVERIFY(l.contains(QStringLiteral("Índice ativado IN_TEMPORARIA")));

            fb::Connection nova(m_db->params());
            // A brand-new connection plans the search with the new figures. `outra`'s statement
            // must now give the same plan, and it must differ from the old one.
            const QString atual = fb::Statement(nova, busca).plan();
            QVERIFY2(atual != antigo, qPrintable(atual));
            QCOMPARE(planoGuardado(), atual);
        }
    }

    // "Ativar Índice" fifteen times, each after another workstation's command left an index of
    // the movements inactive, while this session's refresh and another workstation's run all the
    // time and tills sell: every run, every till and every refresh succeeds.
    void ativarIndiceAoLadoDeAtualizacoesECaixas()
    {
        // The starting count of movements. At the end, it must have grown by exactly the sales the
        // tills reported.
        const int movimentos = escalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO")).toInt();
        std::atomic_bool parar{false};
        std::mutex guarda;
        QStringList falhas;
        // Failures come from both threads, so the list is only touched under `guarda`.
        const auto anotar = [&](const QString &quem, const std::exception &e) {
            const std::lock_guard lock(guarda);
            falhas << quem + QStringLiteral(": ") + QString::fromUtf8(e.what());
        };
        // A refresher of its own stands for the other workstation, and requests refresh after
        // refresh until told to stop.
        IndexStatisticsRefresher outraEstacao;
        std::thread atualizando([&] {
            while (!parar) {
                try {
                    outraEstacao.request(m_db->params())->wait();
                } catch (const std::exception &e) {
                    anotar(QStringLiteral("atualização da outra estação"), e);
                }
            }
        });
        std::atomic_int vendas{0};
        std::thread caixas([&] {
            while (!parar) {
                // Each round's sales are added to the total, and each failure reported by the
                // tills is recorded.
                const velto::test::TillsRun r = velto::test::postSalesFromTills(m_db->params(), 2, 10);
                vendas += r.sales;
                for (const QString &f : r.failures)
                    anotar(QStringLiteral("caixa"), Error(f));
            }
        });
        // The flag stops both loops, and joining waits for their last round. This runs explicitly
        // before the failures are checked, and again through the guard if a check returns early,
        // so the threads never outlive the locals they use. `joinable` keeps the second call from
        // joining twice.
        const auto encerrar = [&] {
            parar = true;
            for (std::thread *t : {&atualizando, &caixas})
                if (t->joinable())
                    t->join();
        };
        const auto juntar = qScopeGuard(encerrar);

        auto w = abrir();
        // A connection of its own, kept for all 15 runs, stands for another workstation's command.
        fb::Connection comandos(m_db->params());
        for (int i = 0; i < 15; ++i) {
            // Dropping an index's tree beside tills that split it makes their sales fail as
            // "database file appears corrupt" (the server's doing, not the command's): the
            // movements are reserved, so the tills wait for that moment.
            fb::runUnitOfWork(comandos, [&comandos](fb::Transaction &t) {
                // Each run starts with the index inactive, as the check below confirms. The
                // statement runs with a 30 second retry policy and the movements table reserved.
                fb::Statement(comandos, QStringLiteral("ALTER INDEX IN_MOVIMENTO_DATA INACTIVE")).execute(t);
            }, fb::RetryPolicy{std::chrono::seconds(30)}, fb::ReservedTables{{QStringLiteral("MOVIMENTO")}});
            QCOMPARE(escalar(QStringLiteral("SELECT RDB$INDEX_INACTIVE FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IN_MOVIMENTO_DATA'")).toInt(), 1);
            // This session's own refresh is started beside the command in every run.
            m_dm->refreshIndexStatisticsInBackground();
            clicarAtivarIndice(*w);
            // The message names the run that failed, counting from 1.
            QVERIFY2(erros().isEmpty(), qPrintable(QStringLiteral("run %1: ").arg(i + 1) + erros().join(u'\n')));
            confereQuadro(*w, QStringLiteral("Ativar Índice"));
            const QStringList l = log(*w);
            QVERIFY(l.contains(QStringLiteral("Índice ativado IN_MOVIMENTO_DATA")));
            QVERIFY(l.filter(QStringLiteral("Erro: índice desativado")).isEmpty());
        }
        encerrar();
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join(u'\n')));
        QVERIFY(vendas > 0);
        // Every sale the tills counted is in the table, and the index ends active.
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO")).toInt(), movimentos + vendas);
        QCOMPARE(escalar(QStringLiteral("SELECT RDB$INDEX_INACTIVE FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IN_MOVIMENTO_DATA'")).toInt(), 0);
    }

    // "Ativar Índice" runs ALTER INDEX ... ACTIVE also on an index that is active, which the
    // server takes as "rebuild it": the old tree goes, a new one is built. Workstations keep
    // inserting into the index's table, their wide keys splitting its pages: no insert may fail
    // (the server's "database file appears corrupt" when the tree goes under a split).
    void ativarIndiceReconstroiAoLadoDeQuemInsere()
    {
        // Three indexes, one on each 1000-character column. The table's name is matched by the
        // data below.
        const QStringList indices{QStringLiteral("IN_LARGO_A"), QStringLiteral("IN_LARGO_B"), QStringLiteral("IN_LARGO_C")};
        // Declared before the workstations, so they are destroyed first: their threads are stopped
        // and joined before the table is dropped. An error dropping it is ignored.
        const auto fim = qScopeGuard([this] {
            try {
                executar(QStringLiteral("DROP TABLE LARGO"));
            } catch (const std::exception &) {
            }
        });
        executar(QStringLiteral("CREATE TABLE LARGO (A VARCHAR(1000) CHARACTER SET ASCII, B VARCHAR(1000) CHARACTER SET ASCII, "
                                "C VARCHAR(1000) CHARACTER SET ASCII)"));
        for (const QString &indice : indices)
            executar(QStringLiteral("CREATE INDEX %1 ON LARGO (%2)").arg(indice, indice.right(1)));
        // Each key is a UUID's text padded to 1000 characters with another UUID's text. Every key
        // is distinct and wide, so few fit on a page and pages split often.
        const QString chave = QStringLiteral("LPAD(UUID_TO_CHAR(GEN_UUID()), 1000, UUID_TO_CHAR(GEN_UUID()))");
        EstacoesInserindo estacoes(m_db->params(), 6,
                                   QStringLiteral("INSERT INTO LARGO (A, B, C) VALUES (%1, %1, %1)").arg(chave));
        // At least four rows must be in before the window opens, so inserts are already running
        // when the first rebuild comes.
        QVERIFY2(estacoes.esperarLinhas(4), qPrintable(estacoes.falhas().join(u'\n')));
        auto w = abrir();
        // As the command logs the statement of one of them, the table is emptied and the index
        // made again, a single page whose top the workstations' next rows split, at a moment
        // that moves from one rebuild to the next.
        int esvaziada = 0;
        QStringList falhasAoEsvaziar;   // an exception must not leave a slot
        // On each change to the monitor, only its last line is compared. When it is one index's
        // activation statement, the workstations are held while the table is emptied and the index
        // made again; then a pause of 0 to 59 ms shifts when their next rows arrive.
        connect(w->mMonitor, &QPlainTextEdit::textChanged, this, [&] {
            const QString linha = w->mMonitor->document()->lastBlock().text();
            for (const QString &indice : indices)
                if (linha == QStringLiteral("ALTER INDEX \"%1\" ACTIVE").arg(indice)) {
                    // No workstation writes while the table is emptied and the index remade.
                    // Failures are kept in the list, so nothing escapes from inside the slot.
                    estacoes.semEscrever([&] {
                        try {
                            executar(QStringLiteral("DELETE FROM LARGO"));
                            executar(QStringLiteral("ALTER INDEX %1 INACTIVE").arg(indice));
                            executar(QStringLiteral("ALTER INDEX %1 ACTIVE").arg(indice));
                        } catch (const std::exception &e) {
                            falhasAoEsvaziar << QString::fromUtf8(e.what());
                        }
                    });
                    ++esvaziada;
                    QThread::msleep(QRandomGenerator::global()->bounded(60));
                }
        });
        // Twelve runs over three indexes make 36 rebuild moments.
        const int vezes = 12;
        for (int i = 0; i < vezes; ++i) {
            clicarAtivarIndice(*w);
            QVERIFY2(erros().isEmpty(), qPrintable(QStringLiteral("run %1: ").arg(i + 1) + erros().join(u'\n')));
            const QStringList l = log(*w);
            for (const QString &indice : indices)
                QVERIFY(l.contains(QStringLiteral("Índice ativado ") + indice));
        }
        // Each activation statement was seen exactly once per run: 12 × 3 = 36.
        QCOMPARE(esvaziada, vezes * int(indices.size()));
        QVERIFY2(falhasAoEsvaziar.isEmpty(), qPrintable(falhasAoEsvaziar.join(u'\n')));
        // The workstations are stopped before their failures are read, so the list is final.
        estacoes.parar();
        QVERIFY2(estacoes.falhas().isEmpty(), qPrintable(estacoes.falhas().join(u'\n')));
        QVERIFY(estacoes.linhas() > 0);
    }

    // A command that needs the database to itself, clicked while this session's refresh works
    // through a long queue: the refresh is no other user and waits, the command succeeds, and
    // afterwards the refresh ends every table it was asked for.
    void comandoExclusivoAoLadoDaAtualizacao_data()
    {
        // `botao` is the button's object name, and `primeiraLinha` is the first line its log must
        // show. A compaction's log starts with its "Buffer Write" step.
        QTest::addColumn<QString>("botao");
        QTest::addColumn<QString>("primeiraLinha");
        QTest::newRow("shutdown") << "bShutdown" << "Shutdown";
        QTest::newRow("reparar") << "bReparar" << "Reparar";
        QTest::newRow("compactar") << "bCompactar" << "Buffer Write";
    }

    void comandoExclusivoAoLadoDaAtualizacao()
    {
        QFETCH(QString, botao);
        QFETCH(QString, primeiraLinha);
        // The module goes first, so its refresh is stopped before the table is dropped. An error
        // dropping the table is ignored.
        const auto fim = qScopeGuard([this] {
            m_dm.reset();   // its refresh stopped
            try {
                executar(QStringLiteral("DROP TABLE GRANDE"));
            } catch (const std::exception &) {
            }
        });
        // GRANDE gets 20000 rows and three indexes: its primary key and two more.
        executar(QStringLiteral("CREATE TABLE GRANDE (ID INTEGER NOT NULL PRIMARY KEY, A INTEGER, B INTEGER)"));
        executar(QStringLiteral("CREATE INDEX IX_GRANDE_A ON GRANDE (A)"));
        executar(QStringLiteral("CREATE INDEX IX_GRANDE_B ON GRANDE (B)"));
        executar(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 20000) DO BEGIN "
                                "INSERT INTO GRANDE (ID, A, B) VALUES (:I, :I, MOD(:I, 7)); I = I + 1; END END"));
        const int vezes = 300;
        // The queue names GRANDE 300 times, and each entry refreshes the table's three indexes, so
        // 900 refreshes are expected.
        const auto pedido = m_dm->refreshIndexStatisticsInBackground(QStringList(vezes, QStringLiteral("GRANDE")));
        QVERIFY(pedido);
        // The command is clicked only once the refresh has finished at least one index, so it is
        // already under way.
        QTRY_VERIFY(!pedido->refreshed().isEmpty());

        auto w = abrir();
        // The compaction asks before it starts, so Ok is queued for it.
        if (botao == QLatin1String("bCompactar"))
            m_caixas->answers << Messages::Ok;
        clicar(*w, qPrintable(botao));
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
        QCOMPARE(log(*w).value(0), primeiraLinha);
        QVERIFY2(log(*w).last().endsWith(QLatin1String(" Tempo")), qPrintable(log(*w).join(u'\n')));
        // The shutdown leaves the database in mode 1, and "Start" brings it back before the common
        // check.
        if (botao == QLatin1String("bShutdown")) {
            QCOMPARE(escalar(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).toInt(), 1);
            clicar(*w, "bStart");
            QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
        }
        QCOMPARE(escalar(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).toInt(), 0);
        // The refresh waited through the command and then finished every index it was asked for.
        QVERIFY(pedido->wait());
        QCOMPARE(pedido->refreshed().size(), 3 * vezes);
        QCOMPARE(grupos(), m_grupos);
    }

    void generatorVoltaAoMaiorIdDaTabela()
    {
        // VAZIA has no rows, so SEQ_VAZIA must come back to 0. No table matches SEQ_SUMIDA, so it
        // must be kept at 77. SEQ_GRUPO starts at 5 and must come back to 902, the highest group
        // ID.
        executar(QStringLiteral("CREATE TABLE VAZIA (ID INTEGER)"));
        executar(QStringLiteral("CREATE SEQUENCE SEQ_VAZIA"));
        executar(QStringLiteral("CREATE SEQUENCE SEQ_SUMIDA"));
        executar(QStringLiteral("ALTER SEQUENCE SEQ_VAZIA RESTART WITH 40"));
        executar(QStringLiteral("ALTER SEQUENCE SEQ_SUMIDA RESTART WITH 77"));
        executar(QStringLiteral("ALTER SEQUENCE SEQ_GRUPO RESTART WITH 5"));
        const auto fim = test::cleanUp([this] {
            executar(QStringLiteral("DROP SEQUENCE SEQ_VAZIA"));
            executar(QStringLiteral("DROP SEQUENCE SEQ_SUMIDA"));
            executar(QStringLiteral("DROP TABLE VAZIA"));
        });
        // SEQ_POSICAO is checked in the catalogue before it is read, so a database without it does
        // not fail the case. Its value must come through the command unchanged.
        const bool temPosicao = escalar(QStringLiteral(
            "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'SEQ_POSICAO'")).toInt() > 0;
        const qint64 posicao = temPosicao ? escalar(QStringLiteral("SELECT GEN_ID(SEQ_POSICAO, 0) FROM RDB$DATABASE")).toLongLong() : 0;

        auto w = abrir();
        w->aGenerator->trigger();
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
        confereQuadro(*w, QStringLiteral("Generator"));
        const auto valor = [this](const char *g) {
            return escalar(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(QLatin1String(g))).toLongLong();
        };
        QCOMPARE(valor("SEQ_GRUPO"), 902);
        QCOMPARE(valor("SEQ_VAZIA"), 0);
        QCOMPARE(valor("SEQ_SUMIDA"), 77);
        if (temPosicao)
            QCOMPARE(valor("SEQ_POSICAO"), posicao);
        const QStringList l = log(*w);
        // The log names each generator it set, with the value, and each it kept, with the reason.
        QVERIFY2(l.contains(QStringLiteral("Generator SEQ_GRUPO 902")), qPrintable(l.join(u'\n')));
        QVERIFY(l.contains(QStringLiteral("Generator SEQ_SUMIDA mantido: não encontrou a tabela SUMIDA")));
    }

    void propriedades()
    {
        auto w = abrir();
        w->aPropriedades->trigger();
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
        confereQuadro(*w, QStringLiteral("Propriedades"));
        const QStringList l = log(*w);
        const QString texto = l.join(u'\n');
        // The connection table's heading. Its fixed widths place the attachment ID in the first 10
        // characters and the user in the 15 after a space.
        const QString cabecaConexao = QStringLiteral("ID         Usuário         IP                         Data       Hora       "
                                                     "Client Version                 Aplicativo");
        // The heading must exist, and must not be the first line, since "Conexão:" is above it.
        const int i = int(l.indexOf(cabecaConexao));
        QVERIFY2(i > 0, qPrintable(texto));
        QCOMPARE(l.value(i - 1), QStringLiteral("Conexão:"));
        // our own attachment, its columns where the heading puts them
        const QString propria = l.value(i + 1);
        // The first row under the heading is this program's own attachment. Its ID and its user,
        // in upper case, sit in the heading's columns.
        QCOMPARE(propria.left(10).trimmed(), m_dm->sqlcPrincipal.query(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE")).rows[0][0].toString());
        QCOMPARE(propria.mid(11, 15).trimmed(), m_db->login().user.toUpper());
        QVERIFY(texto.contains(QStringLiteral("Transação:\nID         Conexão         Início")));
        // The transaction count the window reports is at least 1, and it appears on its own line
        // in the log.
        QVERIFY(w->TotalTransaction >= 1);
        QVERIFY(l.contains(QStringLiteral("Transação: %1").arg(w->TotalTransaction)));
        QVERIFY(l.filter(QRegularExpression(QStringLiteral("^Conexão: \\d+$"))).size() == 1);
        QVERIFY(l.filter(QRegularExpression(QStringLiteral("^Versão Servidor: .+"))).size() == 1);
        QVERIFY(l.filter(QRegularExpression(QStringLiteral("^Pasta Servidor: .+"))).size() == 1);
        QVERIFY2(texto.contains(m_db->path()), qPrintable(texto));
        // the header, from the statistics service
        QVERIFY2(texto.contains(QStringLiteral("Database header page information")), qPrintable(texto));
        QVERIFY(l.filter(QRegularExpression(QStringLiteral("^\\s*Attributes"))).size() == 1);
    }

    void desconectar_data()
    {
        // `comOutro` adds a second attachment, and `resposta` is the answer given to the question
        // it brings up.
        QTest::addColumn<bool>("comOutro");
        QTest::addColumn<int>("resposta");
        // With nobody else attached there is no question, only a box reporting 0 disconnected.
        QTest::newRow("sozinho") << false << 0;
        QTest::newRow("outro, cancelado") << true << int(Messages::Cancel);
        QTest::newRow("outro, confirmado") << true << int(Messages::Ok);
    }

    void desconectar()
    {
        QFETCH(bool, comOutro);
        QFETCH(int, resposta);
        // The connection is only attached in the rows with another user, and it is released at the
        // case's end.
        fb::Connection outro(m_db->params());
        qint64 idOutro = 0;
        if (comOutro) {
            outro.attach();
            idOutro = outro.attachmentId();
            // The answer is queued before the command asks.
            m_caixas->answers << Messages::Button(resposta);
        }
        auto w = abrir();
        w->aDesconectar->trigger();
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n')));
        QVERIFY(w->mMonitor->toPlainText().isEmpty());
        const auto &caixas = m_caixas->shown;
        if (!comOutro) {
            QCOMPARE(caixas.size(), 1);
            QCOMPARE(caixas[0].caption, QStringLiteral("Desconectou"));
            QCOMPARE(caixas[0].text, QStringLiteral("0"));
            return;
        }
        QCOMPARE(caixas[0].icon, Messages::Icon::Question);
        QVERIFY2(caixas[0].text.contains(QStringLiteral("Desconectar 1 conexões")), qPrintable(caixas[0].text));
        QVERIFY(caixas[0].text.contains(m_db->login().user.toUpper()));
        // Only user attachments are counted, and only the other one's, by its attachment ID.
        const QString outros = QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 "
                                              "AND MON$ATTACHMENT_ID = ?");
        const QVariantList id = {idOutro};
        // With Cancel, the question is the only box, and the other user is still attached.
        if (resposta == Messages::Cancel) {
            QCOMPARE(caixas.size(), 1);
            QCOMPARE(m_dm->sqlcPrincipal.query(outros, id).rows[0][0].toInt(), 1);
            return;
        }
        // With Ok, a second box reports 1 disconnected, the other user is gone, and the program's
        // own connection is kept.
        QCOMPARE(caixas.size(), 2);
        QCOMPARE(caixas[1].caption, QStringLiteral("Desconectou"));
        QCOMPARE(caixas[1].text, QStringLiteral("1"));
        QCOMPARE(m_dm->sqlcPrincipal.query(outros, id).rows[0][0].toInt(), 0);
        QVERIFY(m_dm->sqlcPrincipal.isAttached());
        QCOMPARE(m_dm->ConexaoAtiva(), 1);
    }

    void compactacao()
    {
        auto w = abrir();
        // Forced writes are turned off first, so the compaction's "Force Write" step can be seen
        // to turn them back on.
        w->aBufferWrite->trigger();
        // The compaction asks before it starts, and Ok is its answer.
        m_caixas->answers << Messages::Ok;
        w->aCompactar->trigger();
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join(u'\n') + w->mMonitor->toPlainText()));
        const QString texto = w->mMonitor->toPlainText();
        // The log shows the steps in their sections: buffer write, shutdown, backup and restore,
        // force write, and then the elapsed time.
        QVERIFY(texto.startsWith(QStringLiteral("Buffer Write\n")));
        QVERIFY(texto.contains(QStringLiteral("\nShutdown\n")));
        QVERIFY(texto.contains(QStringLiteral("Compactar (Close Database, Backup e Restaurar)")));
        QVERIFY(texto.contains(QStringLiteral("\nForce Write\n")));
        QVERIFY(texto.endsWith(QLatin1String(" Tempo")));
        QCOMPARE(w->windowTitle(), QStringLiteral("Banco Dados"));
        QVERIFY(w->bClear);
        // the rows came through, the database is online with forced writes and the program attached
        QCOMPARE(grupos(), m_grupos);
        // Accented text came through the backup and restore unchanged.
        QCOMPARE(escalar(QStringLiteral("SELECT NOME FROM GRUPO WHERE ID = 900")).toString(), QStringLiteral("Revistas Ação"));
        QCOMPARE(escalar(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).toInt(), 0);
        QVERIFY2(atributos().contains(QStringLiteral("force write")), qPrintable(atributos()));
        QVERIFY(m_dm->sqlcPrincipal.isAttached());
        QCOMPARE(m_dm->sqlcPrincipal.query(QStringLiteral("SELECT COUNT(*) FROM GRUPO")).rows[0][0].toInt(), m_grupos);
        // The restore's working copy is gone, and at least one backup file is kept.
        QVERIFY(QDir(m_pasta).entryList({m_base + QStringLiteral(".restaurar.*")}, QDir::Files).isEmpty());
        QVERIFY(!QDir(m_pasta).entryList({m_base + QStringLiteral(".*.fbk")}, QDir::Files).isEmpty());
    }

    void compactacaoQueFalhaNaRestauracaoMantemOBanco()
    {
        auto w = abrir();
        w->aBufferWrite->trigger();
        // This row exists only in the database as it was before the compaction, so finding it
        // afterwards shows the database was kept.
        m_dm->sqlcPrincipal.execute(QStringLiteral("INSERT INTO GRUPO (ID, CODIGO, NOME) VALUES (903, 903, 'Mantido')"));
        // the backup file is damaged between the backup and the restore
        bool danificou = false;
        // Once the log ends with the restore's title, after the backup and before the restore, the
        // newest backup file is cut to half its size. The flag makes this happen only once.
        connect(w->mMonitor, &QPlainTextEdit::textChanged, this, [&] {
            if (danificou || !w->mMonitor->toPlainText().endsWith(QLatin1String("\nRestaurar")))
                return;
            // Sorting by time puts the newest file first.
            const QStringList fbk = QDir(m_pasta).entryList({m_base + QStringLiteral(".*.fbk")}, QDir::Files, QDir::Time);
            QFile f(m_pasta + fbk.value(0));
            const qint64 tamanho = f.size();
            QVERIFY(f.resize(tamanho / 2));
            danificou = true;
        });
        m_caixas->answers << Messages::Ok;
        w->aCompactar->trigger();
        // The damage happened, and the failed restore produced a single error.
        QVERIFY(danificou);
        QCOMPARE(erros().size(), 1);
        QVERIFY(w->mMonitor->toPlainText().contains(QStringLiteral("o banco de dados atual não foi alterado")));
        QCOMPARE(w->windowTitle(), QStringLiteral("Banco Dados - Restaurar"));
        QVERIFY(w->bClear);
        // The database is the old one: the row inserted before is there, the database is online
        // with forced writes, the program is attached, and the restore's copy is gone.
        QCOMPARE(escalar(QStringLiteral("SELECT NOME FROM GRUPO WHERE ID = 903")).toString(), QStringLiteral("Mantido"));
        QCOMPARE(escalar(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).toInt(), 0);
        QVERIFY2(atributos().contains(QStringLiteral("force write")), qPrintable(atributos()));
        QVERIFY(m_dm->sqlcPrincipal.isAttached());
        QVERIFY(QDir(m_pasta).entryList({m_base + QStringLiteral(".restaurar.*")}, QDir::Files).isEmpty());
        // The row is removed, so later cases' group counts match `m_grupos` again.
        m_dm->sqlcPrincipal.execute(QStringLiteral("DELETE FROM GRUPO WHERE ID = 903"));
    }

    // The compaction's restored copy the server will not let be read (shut down by another
    // hand just then): a Portuguese line above the server's text, and the database as it was.
    void compactacaoComCopiaIlegivelDizPorque()
    {
        // The guard clears the stage hook when the case ends, so later compactions run without it.
        const auto semGancho = test::cleanUp([] { maintenance::setRestoreStageHook({}); });
        std::atomic_bool desligou = false;
        QString falhaAoDesligar;
        // At the check stage only, the hook shuts the restored copy down in full. The server then
        // refuses to read it, and a failure to shut it down is kept for the message below.
        maintenance::setRestoreStageHook([&](maintenance::RestoreStage e) {
            if (e != maintenance::RestoreStage::Check)
                return;
            const QStringList copia = QDir(m_pasta).entryList({m_base + QStringLiteral(".restaurar.*")}, QDir::Files);
            try {
                fb::ConnectionParams p = m_db->params();
                p.database.clear();
                Services(p).shutdown(m_pasta + copia.value(0), Services::ShutdownMode::Full, 0);
                desligou = true;
            } catch (const std::exception &x) {
                falhaAoDesligar = QString::fromUtf8(x.what());
            }
        });
        auto w = abrir();
        m_caixas->answers << Messages::Ok;
        w->aCompactar->trigger();
        QVERIFY2(desligou, qPrintable(falhaAoDesligar));
        QCOMPARE(erros().size(), 1);
        // The error's first line is the Portuguese explanation, its third line carries the
        // server's text about the shutdown, and its last line says the database was not changed.
        const QStringList linhas = erros().first().split(u'\n');
        QVERIFY2(linhas.value(0).startsWith(QStringLiteral("Não foi possível restaurar: o banco de dados restaurado do backup "))
                     && linhas.value(0).endsWith(QStringLiteral(" não pôde ser lido.")),
                 qPrintable(erros().first()));
        QVERIFY2(linhas.value(2).contains(QStringLiteral("shutdown")), qPrintable(erros().first()));
        QCOMPARE(linhas.last(), QStringLiteral("O banco de dados atual não foi alterado."));
        // The database is untouched and online, the program is attached, and no restore copy is
        // left.
        QCOMPARE(grupos(), m_grupos);
        QCOMPARE(escalar(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).toInt(), 0);
        QVERIFY(m_dm->sqlcPrincipal.isAttached());
        QVERIFY(QDir(m_pasta).entryList({m_base + QStringLiteral(".restaurar.*")}, QDir::Files).isEmpty());
    }

    void compactacaoComPassoNegadoNaoComeca_data()
    {
        // `negada` is the action denied to this user, and `comando` is the name the refusal must
        // give for it.
        QTest::addColumn<QString>("negada");
        QTest::addColumn<QString>("comando");
        QTest::newRow("buffer write") << "aBufferWrite" << "Buffer Write";
        QTest::newRow("shutdown") << "aShutdown" << "Shutdown";
        QTest::newRow("force write") << "aForceWrite" << "Force Write";
    }

    void compactacaoComPassoNegadoNaoComeca()
    {
        QFETCH(QString, negada);
        QFETCH(QString, comando);
        // The denial is applied to the window's action as the window is set up. The guard clears
        // it for later cases.
        sessaoJanelas().configurarPermissao = [negada](QObject *w) { codes::deny(w->findChild<QAction *>(negada)); };
        const auto fim = qScopeGuard([] { sessaoJanelas().configurarPermissao = {}; });
        // The backups are counted before, so the case can show no new backup was made.
        const int backups = int(QDir(m_pasta).entryList({m_base + QStringLiteral(".*.fbk")}, QDir::Files).size());
        auto w = abrir();
        QVERIFY(!w->findChild<QAction *>(negada)->isEnabled());
        m_caixas->answers << Messages::Ok;
        w->aCompactar->trigger();
        // The compaction refuses before doing anything, and names the step the user may not run.
        QCOMPARE(erros(), QStringList{QStringLiteral("Compactação não iniciada: o comando \"%1\" não é permitido a este usuário.")
                                          .arg(comando)});
        // Nothing ran: the monitor is empty, the program is attached, the database is online with
        // forced writes, and the backup count is unchanged.
        QVERIFY(w->mMonitor->toPlainText().isEmpty());
        QVERIFY(w->bClear);
        QVERIFY(m_dm->sqlcPrincipal.isAttached());
        QCOMPARE(escalar(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).toInt(), 0);
        QVERIFY(atributos().contains(QStringLiteral("force write")));
        QCOMPARE(QDir(m_pasta).entryList({m_base + QStringLiteral(".*.fbk")}, QDir::Files).size(), backups);
    }

    void compactacaoComOutroUsuarioNaoComeca()
    {
        // A second attachment, besides the program's, brings up the refusal with a total of 2.
        fb::Connection outro(m_db->params());
        outro.attach();
        auto w = abrir();
        m_caixas->answers << Messages::Ok;
        w->aCompactar->trigger();
        QCOMPARE(erros().size(), 1);
        QVERIFY(erros().first().startsWith(QStringLiteral("Total de usuários conectados ao banco de dados: 2")));
        // The refusal comes before the first step, so the monitor stays empty and forced writes
        // stay on.
        QVERIFY(w->mMonitor->toPlainText().isEmpty());
        QVERIFY(w->bClear);
        QVERIFY(atributos().contains(QStringLiteral("force write")));
    }
};

QTEST_MAIN(TestTfBancoDadosFerramentas)
#include "tst_tfbancodadosferramentas.moc"
