// The point of sale at a shop of 500,000 editions, offscreen: a barcode scanned to a shown
// line (the lookup, the line posted into the grid, the totals and the repaint), and a
// 20-line sale posted in one transaction, by SYSDBA and by an ordinary seller holding only
// the rights a till needs. Prints the median, the 99th percentile and the slowest of each,
// against the targets of 20 ms a scan and 100 ms a sale. Beside each scan runs its floor, the
// window's barcode lookup through the bare client: prepared once, its value bound in the
// declared type, in a read-only transaction of its own, every value of the row read; then the
// window's lookup alone. Prints the packets each sends the server and the client's CPU.
//
// Usage: bench_venda [editions, default 500000] [scans, default 2000] [sales, default 60]
#include "benchapplication.h"
#include "searchfloor.h"
#include "data/tdma/tdma.h"
#include "sales/editionlookup.h"
#include "isqlclient.h"
#include "sales/saleposting.h"
#include "sales/tfvenda.h"
#include "scriptedmessages.h"
#include "spread.h"
#include "testdatabase.h"

#include "framework/grid/tmdbgrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <vector>

using namespace velto;
using velto::test::ScriptedMessages;
using velto::test::ServerUser;
using velto::test::TestDatabase;

namespace {

QString barcodeOf(int edition)
{
    return QStringLiteral("%1").arg(edition, 13, 10, QLatin1Char('0'));
}

// One scan as the grid's editor gives it: the text stored into the fresh line, then Enter.
void scan(TfVenda &w, int edition)
{
    QAbstractItemModel *model = w.dbgVenda->model();
    const int column = w.cdsVenda.fieldByName(QStringLiteral("CODIGO_BARRAS")).index();
    model->setData(model->index(w.cdsVenda.recNo(), column), barcodeOf(edition));
    w.commitLine();
    QCoreApplication::processEvents();
}

// Esc on the sale, answered "Sim": the window is empty again.
void dropSale(TfVenda &w, ScriptedMessages &boxes)
{
    boxes.answers << Messages::Yes;
    w.aCancelarExecute();
    if (w.cdsVenda.recordCount() != 0)
        throw std::runtime_error("the sale on the screen was not dropped");
}

// The lines of the next sale are scanned (not timed), then the posting is; each sale is
// followed by the same kind of sale posted without the window, so a busy moment of the
// machine falls on both alike.
void postSales(TfVenda &w, int sales, int editions, std::vector<double> &windowMs, std::vector<double> &directMs)
{
    const auto timed = [](const std::function<void()> &work) {
        QElapsedTimer t;
        t.start();
        work();
        return double(t.nsecsElapsed()) / 1e6;
    };
    for (int s = 0; s < sales; ++s) {
        for (int i = 0; i < 20; ++i)
            scan(w, 1 + QRandomGenerator::global()->bounded(editions));
        windowMs.push_back(timed([&] {
            w.aAplicarExecute();
            QCoreApplication::processEvents();
        }));
        QList<sales::SoldLine> lines;
        for (int i = 0; i < 20; ++i)
            lines.append({1 + QRandomGenerator::global()->bounded(editions), 1, Money::fromRaw(99000)});
        directMs.push_back(timed([&] { sales::postSale(dmA->sqlcPrincipal, {dmA->VendedorID, 1, 1}, lines); }));
    }
}

} // namespace

int main(int argc, char **argv)
{
    bench::Application app(argc, argv);
    try {
        const int editions = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500000;
        const int scans = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2000;
        const int sales = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 60;

        TestDatabase db;
        QElapsedTimer fill;
        fill.start();
        // 1,000 products, each edition in stock with its own 13-digit barcode
        db.isql(QStringLiteral(
            "INSERT INTO FORNECEDOR (ID, CODIGO, NOME) VALUES (100, 100, 'F');\n"
            "SET TERM ^;\n"
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
            "  WHILE (I < 1000) DO BEGIN\n"
            "    INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID, MINIMO)"
            "      VALUES (100 + :I, 100 + :I, 'PRODUTO ' || :I, 100, 1, 1, 1, 1, 2);\n"
            "    I = I + 1;\n"
            "  END\n"
            "END^\n"
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN\n"
            "  WHILE (I <= %1) DO BEGIN\n"
            "    INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, CODIGO_BARRAS, PRECO, REMESSA)"
            "      VALUES (:I, :I, 100 + MOD(:I, 1000), 'CAPA ' || :I, '1', LPAD(:I, 13, '0'), 9.9, 1000000);\n"
            "    I = I + 1;\n"
            "  END\n"
            "END^\n"
            "SET TERM ;^\n"
            "COMMIT;\n").arg(editions));
        std::printf("editions: %d (filled in %.0f s)\n", editions, double(fill.elapsed()) / 1000);

        ServerUser seller(db);
        db.isql(QStringLiteral(
            "INSERT INTO VENDEDOR (ID, CODIGO, NOME) VALUES (2, 2, '%1');\n"
            "GRANT SELECT ON EDICAO TO USER %1;\nGRANT SELECT ON PRODUTO TO USER %1;\n"
            "GRANT SELECT ON CLIENTE TO USER %1;\nGRANT INSERT ON MOVIMENTO TO USER %1;\nCOMMIT;\n")
                    .arg(seller.name()));

        ScriptedMessages boxes;
        TdmA dm;
        std::vector<double> scanMs, lookupMs, bareMs, adminPostMs, adminDirectMs, sellerPostMs, directPostMs;
        bench::BareClient bare(db.connectionString(), db.login().user, db.login().password);
        bench::CachedSearch bareLookup(bare, sales::editionLookupSql(sales::LookupColumn::Barcode, true));
        long scanPackets = 0, barePackets = 0;
        double scanCpu = 0, bareCpu = 0;   // seconds of this process: the client's own work
        double scanUser = 0, bareUser = 0, lookupUser = 0;   // its user part, without the kernel's
        {
            dm.sqlcPrincipal.setParams(db.params());
            dm.sqlcPrincipal.attach();
            dm.Usuario = QStringLiteral("SYSDBA");
            dm.VendedorID = 1;
            TfVenda w;
            w.show();
            QCoreApplication::processEvents();
            for (int i = 0; i < 50; ++i)   // warm up: statements prepared, caches filled
                scan(w, 1 + QRandomGenerator::global()->bounded(editions));
            dropSale(w, boxes);
            for (int i = 0; i < scans; ++i) {
                const int lines = w.cdsVenda.recordCount();
                const int edition = 1 + QRandomGenerator::global()->bounded(editions);
                const bench::Wire before = bench::wire();
                double cpu = bench::cpuSeconds();
                double user = bench::userSeconds();
                QElapsedTimer t;
                t.start();
                scan(w, edition);
                scanMs.push_back(double(t.nsecsElapsed()) / 1e6);
                scanCpu += bench::cpuSeconds() - cpu;
                scanUser += bench::userSeconds() - user;
                if (w.cdsVenda.recordCount() != lines + 1)
                    throw std::runtime_error("a scan rang up no line");
                scanPackets += bench::wire().out - before.out;
                // the floor and the lookup alone, each for another edition, the first of the two
                // in turn: neither always runs right after the scan
                const auto floorRun = [&] {
                    const QVariantMap code{{QStringLiteral("CODIGO_BARRAS"),
                                            barcodeOf(1 + QRandomGenerator::global()->bounded(editions))}};
                    const bench::Wire start = bench::wire();
                    const double c0 = bench::cpuSeconds(), u0 = bench::userSeconds();
                    t.restart();
                    if (bareLookup.run(code) != 1)
                        throw std::runtime_error("the bare lookup found nothing");
                    bareMs.push_back(double(t.nsecsElapsed()) / 1e6);
                    bareCpu += bench::cpuSeconds() - c0;
                    bareUser += bench::userSeconds() - u0;
                    barePackets += bench::wire().out - start.out;
                };
                const auto lookupRun = [&] {
                    const QString other = barcodeOf(1 + QRandomGenerator::global()->bounded(editions));
                    const double u0 = bench::userSeconds();
                    t.restart();
                    sales::findEdition(dm, sales::LookupColumn::Barcode, other, true);
                    lookupMs.push_back(double(t.nsecsElapsed()) / 1e6);
                    lookupUser += bench::userSeconds() - u0;
                };
                if (i % 2 == 0) {
                    floorRun();
                    lookupRun();
                } else {
                    lookupRun();
                    floorRun();
                }
                if (w.cdsVenda.recordCount() == 20)   // a sale is 20 lines long, then cleared
                    dropSale(w, boxes);
            }
            if (w.cdsVenda.recordCount() != 0)
                dropSale(w, boxes);
            postSales(w, sales, editions, adminPostMs, adminDirectMs);
            w.close();
            dm.sqlcPrincipal.detach();
        }
        {
            fb::ConnectionParams login = db.params();
            login.user = seller.name();
            login.password = seller.password();
            dm.sqlcPrincipal.setParams(login);
            dm.sqlcPrincipal.attach();
            dm.Usuario = seller.name();
            dm.VendedorID = 2;
            TfVenda w;
            w.show();
            QCoreApplication::processEvents();
            std::vector<double> warm, warmDirect;
            postSales(w, 3, editions, warm, warmDirect);
            postSales(w, sales, editions, sellerPostMs, directPostMs);
            w.close();
        }

        const QStringList errors = [&] {
            QStringList out;
            for (const auto &s : boxes.shown)
                if (s.icon == Messages::Icon::Error)
                    out << s.text;
            return out;
        }();
        const bench::Spread scan = bench::spread(scanMs);
        const bench::Spread admin = bench::spread(adminPostMs);
        const bench::Spread user = bench::spread(sellerPostMs);
        std::printf("scan_to_line_ms: median %.2f p99 %.2f slowest %.2f (%d scans)\n", scan.median, scan.p99, scan.highest,
                    int(scanMs.size()));
        const bench::Spread lookup = bench::spread(lookupMs);
        std::printf("barcode_lookup_alone_ms: median %.2f p99 %.2f slowest %.2f\n", lookup.median, lookup.p99,
                    lookup.highest);
        const bench::Spread floor = bench::spread(bareMs);
        std::printf("floor_read_only_typed_lookup_ms: median %.2f p99 %.2f slowest %.2f\n", floor.median, floor.p99,
                    floor.highest);
        std::printf("scan_to_floor: median %.2f p99 %.2f (target median <= 2)\n", scan.median / floor.median,
                    scan.p99 / floor.p99);
        std::printf("lookup_to_floor: median %.2f\n", lookup.median / floor.median);
        std::printf("packets_sent_per_scan: %.2f floor %.2f\n", double(scanPackets) / scans, double(barePackets) / scans);
        std::printf("client_cpu_per_scan_ms: %.3f floor %.3f\n", scanCpu * 1000 / scans, bareCpu * 1000 / scans);
        std::printf("client_user_cpu_per_scan_ms: %.3f floor %.3f lookup_alone %.3f\n", scanUser * 1000 / scans,
                    bareUser * 1000 / scans, lookupUser * 1000 / scans);
        std::printf("user_cpu_to_floor: scan %.2f lookup %.2f\n", scanUser / bareUser, lookupUser / bareUser);
        std::printf("scan_p99_to_target_20ms: %.2f\n", scan.p99 / 20);
        std::printf("post_20_lines_sysdba_ms: median %.2f p99 %.2f slowest %.2f (%d sales)\n", admin.median, admin.p99,
                    admin.highest, int(adminPostMs.size()));
        std::printf("post_20_lines_seller_ms: median %.2f p99 %.2f slowest %.2f (%d sales)\n", user.median, user.p99,
                    user.highest, int(sellerPostMs.size()));
        const bench::Spread direct = bench::spread(directPostMs);
        const bench::Spread adminDirect = bench::spread(adminDirectMs);
        std::printf("post_20_lines_sysdba_without_window_ms: median %.2f p99 %.2f slowest %.2f\n", adminDirect.median,
                    adminDirect.p99, adminDirect.highest);
        std::printf("post_20_lines_seller_without_window_ms: median %.2f p99 %.2f slowest %.2f\n", direct.median,
                    direct.p99, direct.highest);
        std::printf("post_seller_p99_to_target_100ms: %.2f\n", user.p99 / 100);
        std::printf("post_seller_to_sysdba_median_ratio: %.2f\n", user.median / admin.median);
        std::printf("errors_shown: %d%s%s\n", int(errors.size()), errors.isEmpty() ? "" : " first: ",
                    errors.isEmpty() ? "" : qPrintable(errors.first()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
