// "Atualizar Encalhe Venda" over a return call of 2,000 items, offscreen against the local
// server: every row zeroed and settled from its edition's unsettled sales, each ending with
// other figures than it had, so every row is written. Each run goes beside its floor, the
// first of the two in turn, so a busy moment or a drift of the machine falls on both alike.
// The floor does the command's required work through the bare client, its statements
// prepared once and its values bound in their types, in one writing transaction: the items'
// stored figures and their editions' unsettled sales read, two hundred items a query, each
// row's final figures worked out from them, and written by one-row UPDATEs that return the
// key. Before each of the two the items are put back as they were. Prints the median of the
// runs of each, their ratio, the packets each sends, the client's own CPU time and the
// machine's load.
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

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <unordered_map>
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

constexpr int kBatch = 200;

// The floor's statements, prepared once.
struct FloorStatements
{
    explicit FloorStatements(bench::BareClient &client)
        : read(client, readText().constData()),
          write(client, "UPDATE CE_ITEM SET ENCALHE = ?, VENDA = ? WHERE ID = ? RETURNING ID")
    {
    }
    static QByteArray readText()
    {
        QByteArray marks;
        for (int i = 0; i < kBatch; ++i)
            marks += i ? ",?" : "?";
        return "SELECT I.ID, I.EDICAO_ID, I.REMESSA, E.VENDA - E.PAGO, I.VENDA, E.TIPO_RECOLHIMENTO FROM CE_ITEM I "
               "JOIN EDICAO E ON E.ID = I.EDICAO_ID WHERE I.ID IN (" + marks + ")";
    }
    bench::TypedStatement read, write;
};

// "Atualizar Encalhe Venda" of items 1 to `items` with the bare client: each edition's sales
// not settled once its items are zeroed, then every item settled from them in turn.
void floorUpdate(bench::BareClient &client, FloorStatements &s, int items)
{
    struct Item
    {
        qint64 id, edition, remessa;
        bool total;
    };
    std::vector<Item> listed;
    listed.reserve(std::size_t(items));
    std::unordered_map<qint64, qint64> unsettled;
    Firebird::ITransaction *tr = client.beginReadCommitted();
    for (int first = 1; first <= items; first += kBatch) {
        for (int i = 0; i < kBatch; ++i)   // the last batch repeats its last key
            s.read.setInteger(unsigned(i), std::min(first + i, items));
        s.read.each(tr, [&](const unsigned char *) {
            const qint64 edition = s.read.integer(1);
            listed.push_back({s.read.integer(0), edition, s.read.integer(2), s.read.text(5) == "T"});
            unsettled.try_emplace(edition, s.read.integer(3)).first->second += s.read.integer(4);
        });
    }
    // in the list's order, as the command settles them
    std::sort(listed.begin(), listed.end(), [](const Item &a, const Item &b) { return a.id < b.id; });
    for (const Item &i : listed) {
        qint64 &left = unsettled[i.edition];
        const qint64 venda = std::min(i.remessa, left);
        left -= venda;
        s.write.setInteger(0, i.total ? i.remessa - venda : 0);
        s.write.setInteger(1, venda);
        s.write.setInteger(2, i.id);
        if (s.write.run(tr) != 1)
            throw std::runtime_error("the floor's update found no item");
    }
    tr->commit(&client.status());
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
        FloorStatements statements(bareClient);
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
        double user = 0, bareUser = 0;   // its user part
        const auto command = [&] {
            putBack();
            bench::openReturnCall(dm);
            boxes.answers = {Messages::Ok};
            const bench::Wire before = bench::wire();
            const double cpuBefore = bench::cpuSeconds(), userBefore = bench::userSeconds();
            ms.push_back(bench::elapsedMs([] { returncall::updateReturnsAndSales(nullptr); }));
            cpu += bench::cpuSeconds() - cpuBefore;
            user += bench::userSeconds() - userBefore;
            packets += bench::wire().out - before.out;
            if (!boxes.shown.isEmpty() && boxes.shown.last().icon != Messages::Icon::Question)
                throw std::runtime_error(boxes.shown.last().text.toStdString());
            check("the command");
        };
        const auto floor = [&] {
            putBack();
            const bench::Wire before = bench::wire();
            const double cpuBefore = bench::cpuSeconds(), userBefore = bench::userSeconds();
            bareMs.push_back(bench::elapsedMs([&] { floorUpdate(bareClient, statements, items); }));
            bareCpu += bench::cpuSeconds() - cpuBefore;
            bareUser += bench::userSeconds() - userBefore;
            barePackets += bench::wire().out - before.out;
            check("the floor");
        };
        for (int run = 0; run < runs; ++run) {
            if (run % 2 == 0) {
                command();
                floor();
            } else {
                floor();
                command();
            }
        }

        const double median = bench::median(ms), bareMedian = bench::median(bareMs);
        std::printf("items: %d, runs: %d, cores: %d\n", items, runs, QThread::idealThreadCount());
        std::printf("load (1, 5, 15 min) before: %s\n", loadBefore.constData());
        std::printf("load (1, 5, 15 min) after:  %s\n", load().constData());
        std::printf("atualizar_encalhe_venda_ms: median %.0f lowest %.0f highest %.0f\n", median,
                    bench::spread(ms).lowest, bench::spread(ms).highest);
        std::printf("floor_with_required_work_ms: median %.0f lowest %.0f highest %.0f\n", bareMedian,
                    bench::spread(bareMs).lowest, bench::spread(bareMs).highest);
        std::printf("ratio command/floor: %.2f\n", median / bareMedian);
        std::printf("packets_sent_per_run: %.0f floor %.0f\n", double(packets) / runs, double(barePackets) / runs);
        std::printf("client_cpu_per_run_ms: %.0f floor %.0f\n", cpu * 1000 / runs, bareCpu * 1000 / runs);
        std::printf("client_user_cpu_per_run_ms: %.0f floor %.0f ratio %.2f\n", user * 1000 / runs,
                    bareUser * 1000 / runs, user / bareUser);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_returncall_update: %s\n", e.what());
        return 1;
    }
}
