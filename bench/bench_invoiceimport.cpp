// The invoice import of a 5,000-line "Morvinta" file: read, staged, checked and written as
// invoice items through cdsNotaItem's rules in one transaction. Half the lines are products
// already registered, and half of those come at a new price each run, so the import must
// write them; the other half of the lines are new products. Beside it, its floor: the same
// required work through the bare Firebird client (invoiceimportfloor.h: the file read, the
// check, the lookups of the registered products and of the day's open invoice, the keys and
// codes, and the writes in one transaction), on a file of its own that names as many products
// registered for it and as many new ones, so neither finds what the other wrote. Runs
// alternate their order; the figures are medians, with the packets each sends the server per
// line.
//
// Usage: bench_invoiceimport [lines, default 5000] [runs, default 5]

#include "invoiceimportfloor.h"

#include "common/money.h"
#include "data/dataset/dataset.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/tdma/tdma.h"
#include "spread.h"
#include "stock/distributor/distributorfile.h"
#include "stock/invoiceimport.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace velto;

namespace {

using bench::measure;
using bench::Sample;

// Products 1..known are registered at 5,90; the odd ones among them come at a price of their
// own each run. A line past them names a product new to the run. `base` moves every product
// number: the floor's file names the floor's own products.
bool changes(int line, int known)
{
    return line <= known && line % 2 == 1;
}

QByteArray price(int line, int known, int run)
{
    return changes(line, known) ? QByteArray::number(5 + run) + ",90" : QByteArray("5,90");
}

QByteArray file(int rows, int known, int invoice, int run, int base)
{
    QByteArray out = "R;cabecalho\r\n";
    for (int i = 1; i <= rows; ++i) {
        const int product = base + (i <= known ? i : 1000000 * run + i);
        out += "2;77;10;" + QByteArray::number(invoice) + ";0;7891234567890;" + QByteArray::number(product)
               + ";0;REVISTA " + QByteArray::number(product) + ";" + QByteArray::number(i) + ";0;Capa;"
               + QByteArray::number(i % 1000) + ";10;0;0;" + price(i, known, run)
               + ";25;01/12/2026;31/12/2026;T;;;1;Diversos;0;capa" + QByteArray::number(i) + "\r\n";
    }
    return out;
}

// The floor's product numbers and invoice numbers, apart from the import's.
constexpr int FloorProducts = 500000000;
constexpr int FloorInvoices = 1000000;

} // namespace

int run(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QCoreApplication app(argc, argv);
    const int Rows = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int Runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const int Known = Rows / 2;
    test::TestDatabase db;
    TdmA dm;
    dm.Servidor = db.login().server;
    dm.BancoDados = db.path();
    dm.Usuario = db.login().user.toUpper();
    dm.Senha = db.login().password;
    dm.Conectar();
    dm.sqlcPrincipal.execute(QStringLiteral("INSERT INTO FORNECEDOR (CODIGO, CODIGOF, NOME) VALUES (10, 77, 'Distribuidora')"));
    // the registered products of the import's file, and as many of the floor's
    dm.sqlcPrincipal.execute(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE N INTEGER; BEGIN WHILE (I <= %1) DO BEGIN "
        "N = IIF(:I <= %2, :I, %3 + :I - %2); "
        "INSERT INTO PRODUTO (CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID, "
        "CODIGO_BARRAS, ISBN, PRECO, DESCONTO, MINIMO, LOCALIZACAO) "
        "VALUES (:I, :N, 'REVISTA ' || :N, (SELECT ID FROM FORNECEDOR WHERE CODIGO = 10), "
        "1, 1, 1, 1, '7891234567890', '', 5.9, 25, 0, ''); "
        "I = I + 1; END END").arg(2 * Known).arg(Known).arg(FloorProducts));

    bench::BareClient bare(db.connectionString(), db.login().user, db.login().password);
    bench::InvoiceFloor floorStatements(bare);
    std::vector<double> readCpu, checkCpu, writeCpu, totalCpu, totalWall, floorCpu, floorWall, floorUser;
    std::vector<double> floorReadUser, floorCheckUser, floorWriteUser, totalUser;
    std::vector<double> checkPackets, writePackets, floorPackets;
    const QDate today = QDate::currentDate();
    for (int run = 1; run <= Runs; ++run) {
        const int invoice = 1000 + run;
        const QByteArray bytes = file(Rows, Known, invoice, run, 0);
        const QByteArray floorBytes = file(Rows, Known, FloorInvoices + invoice, run, FloorProducts);
        distributor::ReadOptions options;
        options.beforeLine = [](int, const QString &) {};

        const bool floorFirst = run % 2 == 0;
        const auto floor = [&] {
            const bench::Wire before = bench::wire();
            std::vector<bench::InvoiceLine> lines;
            int written = 0;
            const Sample read = measure([&] { lines = bench::readInvoiceLines(floorBytes); });
            const Sample check = measure([&] { floorStatements.check(lines); });
            const Sample write = measure([&] {
                written = floorStatements.write(lines, unsigned(today.year()), unsigned(today.month()), unsigned(today.day()));
            });
            if (written != Rows)
                throw std::runtime_error("the floor wrote " + std::to_string(written) + " rows");
            floorPackets.push_back(double(bench::wire().out - before.out) / Rows);
            floorCpu.push_back(read.cpu + check.cpu + write.cpu);
            floorWall.push_back(read.wall + check.wall + write.wall);
            floorUser.push_back(read.user + check.user + write.user);
            floorReadUser.push_back(read.user);
            floorCheckUser.push_back(check.user);
            floorWriteUser.push_back(write.user);
        };
        if (floorFirst)
            floor();
        DataSet &staging = dm.cdsImportar;
        int written = 0;
        const Sample read = measure([&] {
            invoiceimport::prepareStaging(staging);
            const distributor::InvoiceRead r = distributor::readInvoiceFile(distributor::Format::Morvinta, bytes, options);
            invoiceimport::stageRows(staging, r.rows);
        });
        const bench::Wire beforeCheck = bench::wire();
        const Sample check = measure([&] { invoiceimport::VerificarImportacao(dm, staging, [](const QString &) {}); });
        const bench::Wire beforeWrite = bench::wire();
        const Sample write = measure([&] { written = invoiceimport::GravarImportacao(dm, staging, today, [](const QString &) {}); });
        checkPackets.push_back(double(beforeWrite.out - beforeCheck.out) / Rows);
        writePackets.push_back(double(bench::wire().out - beforeWrite.out) / Rows);
        // the statistics SYSDBA's import has worked out in the background, outside the figures
        dm.waitForIndexStatistics();
        staging.close();
        if (written != Rows) {
            std::fprintf(stderr, "import wrote %d rows of %d\n", written, Rows);
            return 1;
        }
        readCpu.push_back(read.cpu);
        checkCpu.push_back(check.cpu);
        writeCpu.push_back(write.cpu);
        totalCpu.push_back(read.cpu + check.cpu + write.cpu);
        totalWall.push_back(read.wall + check.wall + write.wall);
        totalUser.push_back(read.user + check.user + write.user);
        if (!floorFirst)
            floor();
        std::fprintf(stderr, "run %d: read %.0f, check %.0f, write %.0f ms wall; floor %.0f ms wall\n", run, read.wall,
                     check.wall, write.wall, floorWall.back());
    }

    std::printf("rows: %d (%d known products, %d of them at a new price)\n", Rows, Known, (Known + 1) / 2);
    std::printf("import_read: cpu %.1f ms\n", bench::median(readCpu));
    std::printf("import_check: cpu %.1f ms\n", bench::median(checkCpu));
    std::printf("import_write: cpu %.1f ms\n", bench::median(writeCpu));
    std::printf("import_total: cpu %.1f ms (user %.1f), wall %.1f ms\n", bench::median(totalCpu),
                bench::median(totalUser), bench::median(totalWall));
    std::printf("floor_with_required_work: cpu %.1f ms (user %.1f), wall %.1f ms\n", bench::median(floorCpu),
                bench::median(floorUser), bench::median(floorWall));
    std::printf("floor_parts: user cpu read %.1f, check %.1f, write %.1f ms\n", bench::median(floorReadUser),
                bench::median(floorCheckUser), bench::median(floorWriteUser));
    std::printf("import_vs_required_work: wall %.2f, cpu %.2f, user cpu %.2f (target user cpu <= 1.5)\n",
                bench::median(totalWall) / bench::median(floorWall), bench::median(totalCpu) / bench::median(floorCpu),
                bench::median(totalUser) / bench::median(floorUser));
    std::printf("packets_sent_per_line: check %.2f, write %.2f; floor %.2f\n", bench::median(checkPackets),
                bench::median(writePackets), bench::median(floorPackets));
    return 0;
}

int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const Firebird::FbException &e) {
        std::fprintf(stderr, "bench_invoiceimport: %s\n", bench::describe(e).c_str());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_invoiceimport: %s\n", e.what());
    }
    return 1;
}
