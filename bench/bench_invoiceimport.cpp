// The invoice import of a 5,000-line "Morvinta" file: read, staged, checked (one query per
// row) and written as invoice items through cdsNotaItem's rules in one transaction; half the
// lines are products already registered, half new ones. Beside it, its floor: the same rows
// (one header, the new products, one edition and one item per line) inserted through the bare
// Firebird client by prepared statements in one transaction. Runs alternate between the two;
// the figures are medians, with the packets each sends the server per line.

#include "bareclient.h"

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

struct Sample
{
    double cpu = 0, wall = 0;
};

template<class F>
Sample measure(F &&f)
{
    QElapsedTimer t;
    const double c0 = bench::cpuSeconds();
    t.start();
    f();
    return {(bench::cpuSeconds() - c0) * 1000, double(t.nsecsElapsed()) / 1e6};
}

// Products 1..known are registered; a line past them names a product new to the run.
QByteArray file(int rows, int known, int invoice, int run)
{
    QByteArray out = "R;cabecalho\r\n";
    for (int i = 1; i <= rows; ++i) {
        const int product = i <= known ? i : 1000000 * run + i;
        out += "2;77;10;" + QByteArray::number(invoice) + ";0;7891234567890;" + QByteArray::number(product)
               + ";0;REVISTA " + QByteArray::number(product) + ";" + QByteArray::number(i) + ";0;Capa;"
               + QByteArray::number(i % 1000) + ";10;0;0;5,90;25;01/12/2026;31/12/2026;T;;;1;Diversos;0;capa"
               + QByteArray::number(i) + "\r\n";
    }
    return out;
}

QByteArray money(Money m)
{
    return QByteArray::number(double(m.raw()) / 10000.0, 'f', 4);
}

QByteArray date(const QDate &d)
{
    return d.toString(Qt::ISODate).toLatin1();
}

qint64 scalar(bench::BareClient &c, Firebird::ITransaction *tr, const char *sql)
{
    bench::BareClient::Status &st = c.status();
    Firebird::IStatement *s = c.attachment()->prepare(&st, tr, 0, sql, 3, 0);
    Firebird::IMetadataBuilder *b = s->getOutputMetadata(&st)->getBuilder(&st);
    b->setType(&st, 0, SQL_INT64 + 1);
    b->setScale(&st, 0, 0);
    b->setLength(&st, 0, sizeof(qint64));
    Firebird::IMessageMetadata *out = b->getMetadata(&st);
    std::vector<unsigned char> buffer(out->getMessageLength(&st));
    Firebird::IResultSet *rs = s->openCursor(&st, tr, nullptr, nullptr, out, 0);
    rs->fetchNext(&st, buffer.data());
    qint64 v = 0;
    std::memcpy(&v, buffer.data() + out->getOffset(&st, 0), sizeof v);
    rs->close(&st);
    out->release();
    b->release();
    s->free(&st);
    return v;
}

// The floor: what the import writes (one header, the new products, one edition and one
// item a line), inserted through the bare client by statements prepared once, in one
// transaction, keys and codes taken in blocks first.
void bareInserts(bench::BareClient &c, const QList<distributor::InvoiceStagingRow> &rows, int known, int invoice)
{
    const int n = int(rows.size());
    Firebird::ITransaction *tr = c.beginReadCommitted();
    const auto block = [&](const char *gen, int count) {
        return scalar(c, tr, QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(QLatin1String(gen)).arg(count)
                                 .toLatin1().constData()) - count + 1;
    };
    qint64 itemId = block("SEQ_NOTA_ITEM", n), editionId = block("SEQ_EDICAO", n), productId = block("SEQ_PRODUTO", n);
    const qint64 notaId = block("SEQ_NOTA", 1);
    qint64 productCode = scalar(c, tr, "SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM PRODUTO");
    qint64 editionCode = scalar(c, tr, "SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM EDICAO");
    const qint64 notaCode = scalar(c, tr, "SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM NOTA");
    const qint64 supplierId = scalar(c, tr, "SELECT ID FROM FORNECEDOR WHERE CODIGO = 10");
    const qint64 registered = scalar(c, tr, "SELECT MIN(ID) FROM PRODUTO");   // any will do for the floor

    const auto num = [](qint64 v) { return QByteArray::number(v); };
    bench::BareStatement nota(c, "INSERT INTO NOTA (ID, CODIGO, CODIGOF) VALUES (?, ?, ?)");
    nota.run({num(notaId), num(notaCode), num(invoice + 1000000)}, tr);
    bench::BareStatement product(c,
        "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID, "
        "CODIGO_BARRAS, PRECO, DESCONTO) VALUES (?, ?, ?, ?, ?, 1, 1, 1, 1, ?, ?, ?)");
    bench::BareStatement edition(c,
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, CODIGO_BARRAS, PRECO, LANCAMENTO, "
        "RECOLHIMENTO, TIPO_RECOLHIMENTO, NOTA_ID, CAPA) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    bench::BareStatement item(c, "INSERT INTO NOTA_ITEM (ID, ITEM, REMESSA, NOTA_ID, EDICAO_ID) VALUES (?, ?, ?, ?, ?)");
    for (int i = 0; i < n; ++i) {
        const distributor::InvoiceStagingRow &r = rows.at(i);
        qint64 pid = registered;
        if (i >= known) {
            pid = productId++;
            product.run({num(pid), num(productCode++), num(r.produtoCodigoF + 500000000), r.produtoNome.toUtf8(),
                         num(supplierId), r.codigoBarras.toUtf8(), money(r.preco), money(r.desconto)},
                        tr);
        }
        const qint64 eid = editionId++;
        edition.run({num(eid), num(editionCode++), num(r.edicaoCodigoF), num(pid), r.tituloCapa.toUtf8(),
                     r.edicaoCapa.toUtf8(), r.codigoBarras.toUtf8(), money(r.preco), date(r.lancamento),
                     date(r.recolhimento), r.tipoRecolhimento.toUtf8(), num(notaId), r.capa.toUtf8()},
                    tr);
        item.run({num(itemId++), num(i + 1), num(r.remessa), num(notaId), num(eid)}, tr);
    }
    tr->commit(&c.status());
}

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
    dm.sqlcPrincipal.execute(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
        "INSERT INTO PRODUTO (CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID) "
        "VALUES (:I, :I, 'REVISTA ' || :I, (SELECT ID FROM FORNECEDOR WHERE CODIGO = 10), 1, 1, 1, 1); "
        "I = I + 1; END END").arg(Known));

    bench::BareClient bare(db.connectionString(), db.login().user, db.login().password);
    std::vector<double> readCpu, checkCpu, writeCpu, totalCpu, totalWall, floorCpu, floorWall;
    std::vector<double> checkPackets, writePackets, floorPackets;
    for (int run = 1; run <= Runs; ++run) {
        const int invoice = 1000 + run;
        const QByteArray bytes = file(Rows, Known, invoice, run);
        distributor::ReadOptions options;
        options.beforeLine = [](int, const QString &) {};
        // the floor's rows: the file as the reader stages it
        const QList<distributor::InvoiceStagingRow> rows = distributor::readInvoiceFile(distributor::Format::Morvinta, bytes, options).rows;

        const bool floorFirst = run % 2 == 0;
        const auto floor = [&] {
            const bench::Wire before = bench::wire();
            const Sample s = measure([&] { bareInserts(bare, rows, Known, invoice); });
            floorPackets.push_back(double(bench::wire().out - before.out) / Rows);
            floorCpu.push_back(s.cpu);
            floorWall.push_back(s.wall);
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
        const Sample write = measure([&] { written = invoiceimport::GravarImportacao(dm, staging, QDate::currentDate(), [](const QString &) {}); });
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
        if (!floorFirst)
            floor();
        std::fprintf(stderr, "run %d: read %.0f, check %.0f, write %.0f ms wall; floor %.0f ms wall\n", run, read.wall,
                     check.wall, write.wall, floorWall.back());
    }

    std::printf("rows: %d (%d known products)\n", Rows, Known);
    std::printf("import_read_cpu_ms: %.1f\n", bench::median(readCpu));
    std::printf("import_check_cpu_ms: %.1f\n", bench::median(checkCpu));
    std::printf("import_write_cpu_ms: %.1f\n", bench::median(writeCpu));
    std::printf("import_total: cpu %.1f ms, wall %.1f ms\n", bench::median(totalCpu), bench::median(totalWall));
    std::printf("bare_insert_floor: cpu %.1f ms, wall %.1f ms\n", bench::median(floorCpu), bench::median(floorWall));
    std::printf("import_vs_floor_wall: %.2f\n", bench::median(totalWall) / bench::median(floorWall));
    std::printf("import_vs_floor_cpu: %.2f\n", bench::median(totalCpu) / bench::median(floorCpu));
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
