// The invoice import of a 5,000-line "Morvinta" file: read, staged, checked and written as
// invoice items through cdsNotaItem's rules in one transaction. Half the lines are products
// already registered, and half of those come at a new price each run, so the import must
// write them; the other half of the lines are new products. Beside it, two floors through the
// bare Firebird client, statements prepared once, one transaction:
// - bare inserts: what the import inserts (one header, the new products, one edition and one
//   item a line), with every column the import writes;
// - with the required updates: the same, plus one update of a registered product's columns
//   for every line whose product changed, as the import must do.
// Runs alternate their order; the figures are medians, with the packets each sends the server
// per line.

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
    double cpu = 0, wall = 0, user = 0;
};

template<class F>
Sample measure(F &&f)
{
    QElapsedTimer t;
    const double c0 = bench::cpuSeconds(), u0 = bench::userSeconds();
    t.start();
    f();
    return {(bench::cpuSeconds() - c0) * 1000, double(t.nsecsElapsed()) / 1e6, (bench::userSeconds() - u0) * 1000};
}

// Products 1..known are registered at 5,90; the odd ones among them come at a price of their
// own each run. A line past them names a product new to the run.
bool changes(int line, int known)
{
    return line <= known && line % 2 == 1;
}

QByteArray price(int line, int known, int run)
{
    return changes(line, known) ? QByteArray::number(5 + run) + ",90" : QByteArray("5,90");
}

QByteArray file(int rows, int known, int invoice, int run)
{
    QByteArray out = "R;cabecalho\r\n";
    for (int i = 1; i <= rows; ++i) {
        const int product = i <= known ? i : 1000000 * run + i;
        out += "2;77;10;" + QByteArray::number(invoice) + ";0;7891234567890;" + QByteArray::number(product)
               + ";0;REVISTA " + QByteArray::number(product) + ";" + QByteArray::number(i) + ";0;Capa;"
               + QByteArray::number(i % 1000) + ";10;0;0;" + price(i, known, run)
               + ";25;01/12/2026;31/12/2026;T;;;1;Diversos;0;capa" + QByteArray::number(i) + "\r\n";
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

// A floor: what the import inserts (one header, the new products, one edition and one item a
// line, each with the columns the import writes), and with `updates` one update of a
// registered product's columns for each line whose product changed, through the bare client
// by statements prepared once, in one transaction, keys and codes taken in blocks first. A
// line of a registered product takes one of the floor's own, updated at a price of the run,
// so the import still finds its products as the run before left them.
void bareInserts(bench::BareClient &c, const QList<distributor::InvoiceStagingRow> &rows, int known, int invoice,
                 const std::vector<qint64> &registered, bool updates, int run)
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

    const auto num = [](qint64 v) { return QByteArray::number(v); };
    bench::BareStatement nota(c, "INSERT INTO NOTA (ID, CODIGO, CODIGOF) VALUES (?, ?, ?)");
    nota.run({num(notaId), num(notaCode), num(invoice + 1000000)}, tr);
    bench::BareStatement product(c,
        "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID, "
        "CODIGO_BARRAS, ISBN, PRECO, DESCONTO, MINIMO, LOCALIZACAO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    bench::BareStatement update(c,
        "UPDATE PRODUTO SET CODIGOF = ?, NOME = ?, FORNECEDOR_ID = ?, EDITORA_ID = ?, AUTOR_ID = ?, ASSUNTO_ID = ?, "
        "GRUPO_ID = ?, CODIGO_BARRAS = ?, ISBN = ?, PRECO = ?, DESCONTO = ?, MINIMO = ?, LOCALIZACAO = ? WHERE ID = ?");
    bench::BareStatement edition(c,
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, CODIGO_BARRAS, ISBN, PRECO, "
        "LANCAMENTO, RECOLHIMENTO, TIPO_RECOLHIMENTO, NOTA_ID, CAPA, OBSERVACAO) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    bench::BareStatement item(c, "INSERT INTO NOTA_ITEM (ID, ITEM, REMESSA, NOTA_ID, EDICAO_ID) VALUES (?, ?, ?, ?, ?)");
    for (int i = 0; i < n; ++i) {
        const distributor::InvoiceStagingRow &r = rows.at(i);
        qint64 pid = registered[std::size_t(i) % registered.size()];
        if (i >= known) {
            pid = productId++;
            product.run({num(pid), num(productCode++), num(r.produtoCodigoF + 500000000), r.produtoNome.toUtf8(),
                         num(supplierId), "1", "1", "1", "1", r.codigoBarras.toUtf8(), "", money(r.preco),
                         money(r.desconto), "0", ""},
                        tr);
        } else if (updates && changes(i + 1, known)) {
            update.run({num(900000000 + known + i + 1), "FLOOR " + num(i + 1), num(supplierId), "1", "1", "1", "1",
                        r.codigoBarras.toUtf8(), "", QByteArray::number(5 + run) + ".9000", money(r.desconto), "0", "",
                        num(pid)},
                       tr);
        }
        const qint64 eid = editionId++;
        edition.run({num(eid), num(editionCode++), num(r.edicaoCodigoF), num(pid), r.tituloCapa.toUtf8(),
                     r.edicaoCapa.toUtf8(), r.codigoBarras.toUtf8(), "", money(r.preco), date(r.lancamento),
                     date(r.recolhimento), r.tipoRecolhimento.toUtf8(), num(notaId), r.capa.toUtf8(), ""},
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
    // the import's registered products as the file gives them, and as many again for the floor's updates
    dm.sqlcPrincipal.execute(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
        "INSERT INTO PRODUTO (CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID, "
        "CODIGO_BARRAS, ISBN, PRECO, DESCONTO, MINIMO, LOCALIZACAO) "
        "VALUES (:I, IIF(:I <= %2, :I, 900000000 + :I), 'REVISTA ' || :I, (SELECT ID FROM FORNECEDOR WHERE CODIGO = 10), "
        "1, 1, 1, 1, '7891234567890', '', 5.9, 25, 0, ''); "
        "I = I + 1; END END").arg(2 * Known).arg(Known));
    std::vector<qint64> floorProducts;
    for (const QVariantList &r :
         dm.sqlcPrincipal.query(QStringLiteral("SELECT ID FROM PRODUTO WHERE CODIGOF > 900000000 ORDER BY ID")).rows)
        floorProducts.push_back(r.value(0).toLongLong());

    bench::BareClient bare(db.connectionString(), db.login().user, db.login().password);
    std::vector<double> readCpu, checkCpu, writeCpu, totalCpu, totalWall, floorCpu, floorWall, fullCpu, fullWall;
    std::vector<double> totalUser, floorUser, fullUser;
    std::vector<double> checkPackets, writePackets, floorPackets, fullPackets;
    for (int run = 1; run <= Runs; ++run) {
        const int invoice = 1000 + run;
        const QByteArray bytes = file(Rows, Known, invoice, run);
        distributor::ReadOptions options;
        options.beforeLine = [](int, const QString &) {};
        // the floors' rows: the file as the reader stages it
        const QList<distributor::InvoiceStagingRow> rows = distributor::readInvoiceFile(distributor::Format::Morvinta, bytes, options).rows;

        const bool floorFirst = run % 2 == 0;
        const auto floor = [&](bool withUpdates) {
            const bench::Wire before = bench::wire();
            const Sample s = measure([&] {
                bareInserts(bare, rows, Known, invoice, floorProducts, withUpdates, run);
            });
            (withUpdates ? fullPackets : floorPackets).push_back(double(bench::wire().out - before.out) / Rows);
            (withUpdates ? fullCpu : floorCpu).push_back(s.cpu);
            (withUpdates ? fullWall : floorWall).push_back(s.wall);
            (withUpdates ? fullUser : floorUser).push_back(s.user);
        };
        const auto floors = [&] {
            floor(floorFirst);
            floor(!floorFirst);
        };
        if (floorFirst)
            floors();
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
        totalUser.push_back(read.user + check.user + write.user);
        if (!floorFirst)
            floors();
        std::fprintf(stderr, "run %d: read %.0f, check %.0f, write %.0f ms wall; floors %.0f, %.0f ms wall\n", run,
                     read.wall, check.wall, write.wall, floorWall.back(), fullWall.back());
    }

    std::printf("rows: %d (%d known products, %d of them at a new price)\n", Rows, Known, (Known + 1) / 2);
    std::printf("import_read: cpu %.1f ms\n", bench::median(readCpu));
    std::printf("import_check: cpu %.1f ms\n", bench::median(checkCpu));
    std::printf("import_write: cpu %.1f ms\n", bench::median(writeCpu));
    std::printf("import_total: cpu %.1f ms (user %.1f), wall %.1f ms\n", bench::median(totalCpu),
                bench::median(totalUser), bench::median(totalWall));
    std::printf("floor_bare_inserts: cpu %.1f ms (user %.1f), wall %.1f ms\n", bench::median(floorCpu),
                bench::median(floorUser), bench::median(floorWall));
    std::printf("floor_with_required_updates: cpu %.1f ms (user %.1f), wall %.1f ms\n", bench::median(fullCpu),
                bench::median(fullUser), bench::median(fullWall));
    std::printf("import_vs_bare_inserts: wall %.2f, cpu %.2f\n", bench::median(totalWall) / bench::median(floorWall),
                bench::median(totalCpu) / bench::median(floorCpu));
    std::printf("import_vs_required_writes: wall %.2f, cpu %.2f\n", bench::median(totalWall) / bench::median(fullWall),
                bench::median(totalCpu) / bench::median(fullCpu));
    std::printf("packets_sent_per_line: check %.2f, write %.2f; floors %.2f, %.2f\n", bench::median(checkPackets),
                bench::median(writePackets), bench::median(floorPackets), bench::median(fullPackets));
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
