// "Atualizar Encalhe Venda" over a return call of 2,000 items, offscreen against the local
// server: every row zeroed and settled from its edition's unsettled sales, each ending with
// other figures than it had, so every row is written. Each run is followed by its floor, the
// same rows' final figures written by one-row UPDATEs prepared once through the bare client in
// one transaction, so a busy moment of the machine falls on both alike. Before each of the
// two the items are put back as they were. Prints the median of the runs of each, their
// ratio, the packets each sends, the client's own CPU time and the machine's load.
//
// Usage: bench_returncall_update [items, default 2000] [runs, default 7]
#include "benchapplication.h"
#include "bareclient.h"
#include "data/firebird/transaction.h"
#include "returncallitems.h"
#include "scriptedmessages.h"
#include "spread.h"
#include "stock/returncallbulk.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <stdexcept>
#include <vector>

using namespace velto;
using velto::test::ScriptedMessages;
using velto::test::TestDatabase;

namespace {

// Each edition sold 600 copies and has settled 1,000 (its item's): the item ends 400/600.
constexpr int kSold = 600;

QByteArray load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("?");
}

} // namespace

int main(int argc, char **argv)
{
    bench::Application app(argc, argv);
    try {
        const int items = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
        const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 7;

        TestDatabase db;
        bench::createReturnCall(db, items, kSold - 1000);
        ScriptedMessages boxes;
        TdmA dm;
        db.fillLogin(dm);
        dm.Conectar();

        bench::BareClient bareClient(db.connectionString(), db.login().user, db.login().password);
        bench::BareStatement bare(bareClient, "UPDATE CE_ITEM SET ENCALHE = ?, VENDA = ? WHERE ID = ?");
        const QByteArray encalhe = QByteArray::number(1000 - kSold), venda = QByteArray::number(kSold);
        const auto putBack = [&] {
            dm.sqlcPrincipal.execute(QStringLiteral("UPDATE CE_ITEM SET ENCALHE = 0, VENDA = 1000 WHERE CE_ID = 100"));
        };
        const auto check = [&](const char *what) {
            const auto r = dm.sqlcPrincipal.query(QStringLiteral(
                "SELECT SUM(I.ENCALHE), SUM(I.VENDA), SUM(E.PAGO), SUM(E.ENCALHE) FROM CE_ITEM I JOIN EDICAO E ON E.ID = I.EDICAO_ID"));
            const QVariantList s = r.rows.first();
            const qint64 n = items;
            if (s[0].toLongLong() != n * (1000 - kSold) || s[1].toLongLong() != n * kSold || s[2].toLongLong() != n * kSold
                || s[3].toLongLong() != n * (1000 - kSold))
                throw std::runtime_error(std::string(what) + " did not write the figures expected");
        };

        const QByteArray loadBefore = load();
        std::vector<double> ms, bareMs;
        long packets = 0, barePackets = 0;
        double cpu = 0, bareCpu = 0;   // seconds of this process: the client's own work
        for (int run = 0; run < runs; ++run) {
            putBack();
            bench::openReturnCall(dm);
            boxes.answers = {Messages::Ok};
            bench::Wire before = bench::wire();
            double cpuBefore = bench::cpuSeconds();
            ms.push_back(bench::elapsedMs([] { returncall::updateReturnsAndSales(nullptr); }));
            cpu += bench::cpuSeconds() - cpuBefore;
            packets += bench::wire().out - before.out;
            if (!boxes.shown.isEmpty() && boxes.shown.last().icon != Messages::Icon::Question)
                throw std::runtime_error(boxes.shown.last().text.toStdString());
            check("the command");

            putBack();
            before = bench::wire();
            cpuBefore = bench::cpuSeconds();
            bareMs.push_back(bench::elapsedMs([&] {
                Firebird::ITransaction *tr = bareClient.beginReadCommitted();
                for (int i = 1; i <= items; ++i)
                    bare.run({encalhe, venda, QByteArray::number(i)}, tr);
                tr->commit(&bareClient.status());
            }));
            bareCpu += bench::cpuSeconds() - cpuBefore;
            barePackets += bench::wire().out - before.out;
            check("the floor");
        }

        const double median = bench::median(ms), bareMedian = bench::median(bareMs);
        std::printf("items: %d, runs: %d, cores: %d\n", items, runs, QThread::idealThreadCount());
        std::printf("load (1, 5, 15 min) before: %s\n", loadBefore.constData());
        std::printf("load (1, 5, 15 min) after:  %s\n", load().constData());
        std::printf("atualizar_encalhe_venda_ms: median %.0f lowest %.0f highest %.0f\n", median,
                    bench::spread(ms).lowest, bench::spread(ms).highest);
        std::printf("floor_bare_updates_ms: median %.0f lowest %.0f highest %.0f\n", bareMedian,
                    bench::spread(bareMs).lowest, bench::spread(bareMs).highest);
        std::printf("ratio command/floor: %.2f\n", median / bareMedian);
        std::printf("packets_sent_per_run: %.0f floor %.0f\n", double(packets) / runs, double(barePackets) / runs);
        std::printf("client_cpu_per_run_ms: %.0f floor %.0f\n", cpu * 1000 / runs, bareCpu * 1000 / runs);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_returncall_update: %s\n", e.what());
        return 1;
    }
}
