// Backup and restore of a filled database through the database window (TfBancoDados, its
// buttons and its log) against the same work done by gbak on the command line through the
// server's service manager (the floor), and by gbak writing the file itself. The password
// goes to gbak through ISC_PASSWORD, never on its command line. Prints the median and the
// best of several runs and the ratios of the medians.
//
// VELTO_BENCH_MB sets the database's size (default 256), VELTO_BENCH_RUNS the runs (4).

#include "admin/tfbancodados.h"
#include "common/messages.h"
#include "data/firebird/connection.h"
#include "data/firebird/database.h"
#include "data/firebird/error.h"
#include "data/tdma/tdma.h"
#include "scriptedmessages.h"
#include "spread.h"
#include "testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velto;

namespace {

// Seconds of each run for one way of doing the work; the median and the best are taken over all
// runs.
struct Figures
{
    std::vector<double> seconds;
    double median() const { return bench::median(seconds); }
    double best() const { return bench::spread(seconds).lowest; }
};

// Two lines per measure, the name suffixed "_median_s" and "_best_s", three decimals each.
void print(const char *name, const Figures &f)
{
    std::printf("%s_median_s: %.3f\n%s_best_s: %.3f\n", name, f.median(), name, f.best());
}

// Runs gbak with the login passed through ISC_USER and ISC_PASSWORD, timing from process start to
// exit, so gbak's own start-up counts. It waits without limit. A nonzero exit prints the last 2000
// bytes of gbak's merged output and ends the whole benchmark with 1, so a failed run never records
// a time.
double gbak(const test::ServerLogin &login, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), login.user);
    env.insert(QStringLiteral("ISC_PASSWORD"), login.password);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("gbak"), args);
    p.waitForFinished(-1);
    const double s = t.nsecsElapsed() / 1e9;
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "gbak failed: %s\n", p.readAll().right(2000).constData());
        std::exit(1);
    }
    return s;
}

// Drops a database, ignoring fb::Error, so clearing a restored copy that does not exist yet (as
// before the first run) does not stop the benchmark.
void drop(const fb::ConnectionParams &p)
{
    try {
        fb::dropDatabase(p);
    } catch (const fb::Error &) {
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Line buffering, so each figure appears as soon as it is printed even when stdout is a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A missing, zero or negative value falls back to the default: 256 MB and 4 runs.
    const int megabytes = qEnvironmentVariableIntValue("VELTO_BENCH_MB") > 0 ? qEnvironmentVariableIntValue("VELTO_BENCH_MB") : 256;
    const int runs = qEnvironmentVariableIntValue("VELTO_BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("VELTO_BENCH_RUNS") : 4;

    test::TestDatabase db;
    const test::ServerLogin &login = db.login();
    // The test database's folder with a trailing slash; every backup file and restored copy is put
    // beside it.
    const QString pasta = QFileInfo(db.path()).absolutePath() + QLatin1Char('/');
    const QString base = QFileInfo(db.path()).completeBaseName();
    {
        // Scoped, so this connection is closed before the window and gbak do their work.
        fb::Connection c(db.params());
        c.execute(QStringLiteral("CREATE TABLE BENCH_DADOS (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(36), "
                                 "VALOR NUMERIC(18,4), DATA TIMESTAMP, TEXTO VARCHAR(200))"));
        c.execute(QStringLiteral("CREATE INDEX IN_BENCH_DADOS_NOME ON BENCH_DADOS (NOME)"));
        // About 280 bytes a row once stored; hex text barely compresses.
        const int rows = int(qint64(megabytes) * 1024 * 1024 / 280);
        // Rows are inserted by EXECUTE BLOCKs of 100,000 each. At 256 MB that is 268435456 / 280 =
        // 958698 rows: ten blocks, the last running from 900000 to 958698 through qMin.
        const int chunk = 100000;
        for (int from = 0; from < rows; from += chunk) {
            c.execute(QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN WHILE (I < %2) DO BEGIN "
                "INSERT INTO BENCH_DADOS VALUES (:I, UUID_TO_CHAR(GEN_UUID()), :I * 1.5, CURRENT_TIMESTAMP, "
                "UUID_TO_CHAR(GEN_UUID()) || UUID_TO_CHAR(GEN_UUID()) || UUID_TO_CHAR(GEN_UUID()) || "
                "UUID_TO_CHAR(GEN_UUID()) || UUID_TO_CHAR(GEN_UUID())); I = I + 1; END END")
                          .arg(from).arg(qMin(rows, from + chunk)));
        }
        // Sets the configured backup folder to the folder the benchmark's files go in.
        c.execute(QStringLiteral("UPDATE CONFIGURAR SET PASTA_BACKUP = ? WHERE ID = 1"), {pasta});
        std::printf("rows: %d\n", rows);
    }
    std::printf("database_mb: %.1f\n", QFileInfo(db.path()).size() / 1048576.0);

    // Connected with the same login before any window is created; the user name is upper-cased.
    TdmA dm;
    dm.Servidor = login.server;
    dm.BancoDados = db.path();
    dm.Usuario = login.user.toUpper();
    dm.Senha = login.password;
    dm.Conectar();
    // Records every message box shown and answers them from its queued answers.
    test::ScriptedMessages boxes;

    // With "-se" and this address, gbak has the server do the work through its service manager.
    // The client backup instead names "server:path", so gbak reads over the wire and writes the
    // file itself.
    const QString serviceManager = login.server + QStringLiteral(":service_mgr");
    const QString fileWindow = pasta + base + QStringLiteral("-janela.fbk");
    const QString fileGbak = pasta + base + QStringLiteral("-gbak.fbk");
    const QString fileClient = pasta + base + QStringLiteral("-cliente.fbk");
    // Restored copies beside the test database, dropped again at the start of each run.
    fb::ConnectionParams restoredWindow = db.params(), restoredGbak = db.params();
    restoredWindow.database = pasta + base + QStringLiteral("-janela.fdb");
    restoredGbak.database = pasta + base + QStringLiteral("-gbak.fdb");

    Figures backupWindow, backupGbak, backupClient, restoreWindow, restoreGbak;
    for (int run = 0; run < runs; ++run) {
        // Old backup files are removed so that every run writes its files anew.
        for (const QString &f : {fileWindow, fileGbak, fileClient})
            QFile::remove(f);
        drop(restoredWindow);
        drop(restoredGbak);

        // Each side goes first every other run, so neither always meets a cold cache.
        const auto windowBackup = [&] {
            TfBancoDados w;
            w.show();
            w.eBackupDestino->setText(fileWindow);
            QElapsedTimer t;
            t.start();
            w.aBackup->trigger();
            backupWindow.seconds.push_back(t.nsecsElapsed() / 1e9);
            // Success means no message box was shown and the log holds gbak's closing line.
            if (!boxes.shown.isEmpty() || !w.mMonitor->toPlainText().contains(QStringLiteral("closing file, committing, and finishing"))) {
                std::fprintf(stderr, "window backup failed: %s\n", qPrintable(w.mMonitor->toPlainText().right(2000)));
                std::exit(1);
            }
        };
        const auto gbakBackup = [&] {
            backupGbak.seconds.push_back(gbak(login, {"-b", "-v", "-se", serviceManager, db.path(), fileGbak}));
        };
        if (run % 2 == 0) {
            windowBackup();
            gbakBackup();
        } else {
            gbakBackup();
            windowBackup();
        }
        // The client-side gbak backup always runs third and is not alternated with the others.
        backupClient.seconds.push_back(
            gbak(login, {"-b", "-v", login.server + QLatin1Char(':') + db.path(), fileClient}));
        // File sizes are printed once, from the first run.
        if (run == 0)
            std::printf("backup_file_mb_window: %.1f\nbackup_file_mb_gbak: %.1f\n", QFileInfo(fileWindow).size() / 1048576.0,
                        QFileInfo(fileGbak).size() / 1048576.0);

        const auto windowRestore = [&] {
            TfBancoDados w;
            w.show();
            // The window restores gbak's file from the same run with the same page size (8192) and
            // buffers (10000) as gbak's "-p" and "-bu".
            w.eRestaurarOrigem->setText(fileGbak);
            w.eRestaurarDestino->setText(restoredWindow.database);
            w.cbPageSize->setCurrentText(QStringLiteral("8192"));
            w.eRestaurarPageBufers->setText(QStringLiteral("10000"));
            // One Ok is queued for the question the window asks before restoring.
            boxes.answers << Messages::Ok;
            QElapsedTimer t;
            t.start();
            w.aRestaurar->trigger();
            restoreWindow.seconds.push_back(t.nsecsElapsed() / 1e9);
            if (boxes.shown.size() != 1) {   // the one question asked before the restore
                std::fprintf(stderr, "window restore failed: %s\n", qPrintable(boxes.shown.last().text));
                std::exit(1);
            }
            // Cleared so the next run's backup check and restore count start from no boxes.
            boxes.shown.clear();
        };
        const auto gbakRestore = [&] {
            restoreGbak.seconds.push_back(gbak(login, {"-c", "-v", "-p", "8192", "-bu", "10000", "-se", serviceManager,
                                                       fileGbak, restoredGbak.database}));
        };
        if (run % 2 == 0) {
            windowRestore();
            gbakRestore();
        } else {
            gbakRestore();
            windowRestore();
        }
    }
    {
        // The row count of the window's last restore checks that its copy is whole.
        fb::Connection c(restoredWindow);
        std::printf("restored_rows_window: %lld\n",
                    c.query(QStringLiteral("SELECT COUNT(*) FROM BENCH_DADOS")).rows[0][0].toLongLong());
    }
    for (const QString &f : {fileWindow, fileGbak, fileClient})
        QFile::remove(f);
    drop(restoredWindow);
    drop(restoredGbak);

    print("backup_window", backupWindow);
    print("backup_gbak_service", backupGbak);
    print("backup_gbak_client", backupClient);
    print("restore_window", restoreWindow);
    print("restore_gbak_service", restoreGbak);
    // Ratios of medians: above 1 means the window was slower than that floor.
    std::printf("backup_ratio_window_to_gbak_service: %.3f\n", backupWindow.median() / backupGbak.median());
    std::printf("backup_ratio_window_to_gbak_client: %.3f\n", backupWindow.median() / backupClient.median());
    std::printf("restore_ratio_window_to_gbak_service: %.3f\n", restoreWindow.median() / restoreGbak.median());
    return 0;
}
