// The return-call scan box on a return call of 2,000 items, offscreen against the local
// server: 1,000 barcodes scanned, each one found in the list, validated, posted and stored
// (the scan box's whole run). Prints the median, the 99th percentile and the slowest against
// the target of 30 ms a scan, beside the floor and the packets and client CPU of each; then
// the time of "Atualizar Encalhe Venda" over all the items in one transaction. The floor is the
// save's own write through the bare client: one copy more returned and one fewer sold on an
// item of a second return call of as many items (so the edition's figures move, as the save
// moves them), prepared once, the values bound in their types, the key returned, in a writing
// transaction of its own.
//
// Usage: bench_returncall_scan [items, default 2000] [scans, default 1000]
#include "benchapplication.h"
#include "bareclient.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/tdma/tdma.h"
#include "returncallitems.h"
#include "scriptedmessages.h"
#include "spread.h"
#include "stock/returncallbulk.h"
#include "stock/returncallscan.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <utility>
#include <cstdio>
#include <vector>

using namespace velto;
using velto::test::ScriptedMessages;
using velto::test::TestDatabase;

int main(int argc, char **argv)
{
    bench::Application app(argc, argv);
    try {
        const int items = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
        const int scans = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000;

        TestDatabase db;
        // one edition per item, each with its own barcode, all total recalls of 1,000 copies; a
        // second return call alike for the floor
        bench::createReturnCall(db, items, 5, 2);

        ScriptedMessages boxes;
        TdmA dm;
        db.fillLogin(dm);
        dm.Conectar();
        bench::openReturnCall(dm);

        QWidget window;
        ReturnCallScanBox box(dm.cdsCEItem, &window);
        box.beep = [] {};
        window.show();

        // Each scan goes beside the least its save can cost, the same write of another item, the
        // first of the two in turn, so a busy moment of the machine falls on both alike and
        // their ratio holds.
        bench::BareClient bareClient(db.connectionString(), db.login().user, db.login().password);
        bench::TypedStatement bare(bareClient, "UPDATE CE_ITEM SET ENCALHE = ?, VENDA = ? WHERE ID = ? RETURNING ID");
        std::vector<int> floorReturned(std::size_t(items), 0);
        std::vector<double> ms, bareMs;
        long scanPackets = 0, barePackets = 0;
        double scanCpu = 0, bareCpu = 0;   // seconds of this process: the client's own work
        double scanUser = 0, bareUser = 0;   // its user part
        const auto scan = [&] {
            const int edition = 1 + QRandomGenerator::global()->bounded(items);
            box.eCodigoBarras->setText(QStringLiteral("%1").arg(edition, 13, 10, QLatin1Char('0')));
            const bench::Wire before = bench::wire();
            const double cpu = bench::cpuSeconds(), user = bench::userSeconds();
            QElapsedTimer t;
            t.start();
            box.eCodigoBarrasExit();
            QCoreApplication::processEvents();
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            scanCpu += bench::cpuSeconds() - cpu;
            scanUser += bench::userSeconds() - user;
            scanPackets += bench::wire().out - before.out;
        };
        const auto floor = [&] {
            const int other = QRandomGenerator::global()->bounded(items);
            const int returned = ++floorReturned[std::size_t(other)];
            const bench::Wire before = bench::wire();
            const double cpu = bench::cpuSeconds(), user = bench::userSeconds();
            QElapsedTimer t;
            t.start();
            Firebird::ITransaction *tr = bareClient.beginReadCommitted();
            bare.setInteger(0, returned);
            bare.setInteger(1, 1000 - returned);
            bare.setInteger(2, items + 1 + other);
            const int written = bare.run(tr);
            tr->commit(&bareClient.status());
            bareMs.push_back(double(t.nsecsElapsed()) / 1e6);
            bareCpu += bench::cpuSeconds() - cpu;
            bareUser += bench::userSeconds() - user;
            barePackets += bench::wire().out - before.out;
            if (written != 1)
                throw std::runtime_error("the floor's update found no item");
        };
        for (int i = 0; i < scans; ++i) {   // the first of the two in turn
            if (i % 2 == 0) {
                scan();
                floor();
            } else {
                floor();
                scan();
            }
        }
        if (!boxes.shown.isEmpty())
            throw std::runtime_error(boxes.shown.first().text.toStdString());
        const int returned =
            dm.sqlcPrincipal.query(QStringLiteral("SELECT SUM(ENCALHE) FROM CE_ITEM WHERE CE_ID = 100")).rows.first().first().toInt();
        if (returned != scans)
            throw std::runtime_error("the scans were not all stored");

        const bench::Spread f = bench::spread(ms);
        std::printf("items: %d\n", items);
        const bench::Spread b = bench::spread(bareMs);
        std::printf("scan_ms: median %.2f p99 %.2f slowest %.2f (%d scans; target p99 < 30)\n", f.median, f.p99,
                    f.highest, scans);
        std::printf("floor_bare_update_ms: median %.2f p99 %.2f slowest %.2f\n", b.median, b.p99, b.highest);
        std::printf("ratio scan/floor: median %.2f p99 %.2f (target median <= 2)\n", f.median / b.median, f.p99 / b.p99);
        std::printf("packets_sent_per_scan: %.2f floor %.2f\n", double(scanPackets) / scans, double(barePackets) / scans);
        std::printf("client_cpu_per_scan_ms: %.3f floor %.3f\n", scanCpu * 1000 / scans, bareCpu * 1000 / scans);
        std::printf("client_user_cpu_per_scan_ms: %.3f floor %.3f ratio %.2f\n", scanUser * 1000 / scans,
                    bareUser * 1000 / scans, scanUser / bareUser);

        // where a scan's time goes: the find in the list, the post in memory, the save
        {
            DataSet &cds = dm.cdsCEItem;
            const DataSet::Hook salvar = std::exchange(cds.afterPost, nullptr);
            std::vector<double> findMs, postMs, saveMs;
            const auto timed = [](std::vector<double> &into, const std::function<void()> &work) {
                QElapsedTimer t;
                t.start();
                work();
                into.push_back(double(t.nsecsElapsed()) / 1e6);
            };
            for (int i = 0; i < scans / 4; ++i) {
                const int edition = 1 + QRandomGenerator::global()->bounded(items);
                const QString text = QStringLiteral("%1").arg(edition, 13, 10, QLatin1Char('0'));
                timed(findMs, [&] { returncall::findScanned(cds, text); });
                timed(postMs, [&] {
                    cds.edit();
                    cds.fieldByName(QStringLiteral("ENCALHE")).setValue(cds.fieldByName(QStringLiteral("ENCALHE")).asInteger() + 1);
                    cds.post();
                });
                timed(saveMs, [&] { dm.Aplicar(cds); });
            }
            cds.afterPost = salvar;
            for (const auto &[name, ms] : {std::pair<const char *, std::vector<double> *>{"find", &findMs},
                                           {"post", &postMs}, {"save", &saveMs}}) {
                const bench::Spread p = bench::spread(*ms);
                std::printf("  %s_ms: median %.2f p99 %.2f slowest %.2f\n", name, p.median, p.p99, p.highest);
            }
        }

        boxes.answers = {Messages::Ok};
        QElapsedTimer bulk;
        bulk.start();
        returncall::updateReturnsAndSales(nullptr);
        std::printf("atualizar_encalhe_venda_ms: %.0f (%d items, one transaction)\n", double(bulk.nsecsElapsed()) / 1e6,
                    items);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_returncall_scan: %s\n", e.what());
        return 1;
    }
}
