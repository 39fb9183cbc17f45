// The invoice items window at a shop of 500,000 invoice items, offscreen: a search by one
// invoice's code and by one edition's code, run as the window's Filtro runs it into its grid,
// and a line typed on a new item (the invoice's and the product's code looked up, the cover
// number and copies typed, the post that gives the keys and codes and writes invoice,
// product, edition and item at once). Prints the median and the slowest run of each against
// the targets of 50 ms a search and 30 ms a line. The searches run twice: first with the
// index statistics the fill leaves (those of the empty tables the indexes were made over, as
// after an import), then with statistics worked out again; each beside its floors through the
// bare client: the same cached statement and run again with its values bound, as the
// window runs it (and the old floor, its values written in, prepared at every run).
//
// The items are made on the server by PSQL blocks, each a new edition batch of one of 2,000
// products, 100 to an invoice, with the database's writes asynchronous.
//
// Usage: bench_notaitem [items, default 500000] [lines, default 60]
#include "data/firebird/connection.h"
#include "data/firebird/services.h"
#include "data/tdma/tdma.h"
#include "data/sessao/indexstatistics.h"
#include "scriptedmessages.h"
#include "searchfloor.h"
#include "spread.h"
#include "stock/tfnotaitem.h"
#include "testdatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velto;
using velto::test::ScriptedMessages;
using velto::test::TestDatabase;

namespace {

constexpr int Products = 2000;
constexpr int ItemsPerInvoice = 100;

QString registers()
{
    return QStringLiteral(
        "SET TERM ^;\n"
        "EXECUTE BLOCK AS\n"
        "DECLARE I INTEGER = 1;\n"
        "BEGIN\n"
        "  INSERT INTO FORNECEDOR (ID, CODIGO, CODIGOF, NOME, ATIVO) VALUES (1, 1, 1, 'F', 'S');\n"
        "  WHILE (I <= %1) DO BEGIN\n"
        "    INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID,"
        " CODIGO_BARRAS, PRECO, DESCONTO) VALUES (:I, :I, :I, 'Produto ' || :I, 1, 1, 1, 1, 1,"
        " '977' || LPAD(:I, 10, '0'), 5, 25);\n"
        "    I = I + 1;\n"
        "  END\n"
        "END^\n"
        "SET TERM ;^\n"
        "COMMIT;\n")
        .arg(Products);
}

// Items [from, to): item I on invoice I / 100 + 1, a new edition I of product I mod 2000 + 1.
QString items(int from, int to)
{
    return QStringLiteral(
               "EXECUTE BLOCK AS\n"
               "DECLARE I INTEGER = %1;\n"
               "BEGIN\n"
               "  WHILE (I < %2) DO BEGIN\n"
               "    IF (MOD(I, %3) = 0) THEN\n"
               "      INSERT INTO NOTA (ID, CODIGO, CODIGOF, EMISSAO, FECHADA)\n"
               "      VALUES (:I / %3 + 1, :I / %3 + 1, :I / %3 + 1, DATEADD(DAY, :I / %3, DATE '2024-01-01'), 'S');\n"
               "    INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, LANCAMENTO, RECOLHIMENTO)\n"
               "    VALUES (:I + 1, :I + 1, :I + 1, MOD(:I, %4) + 1, :I + 1, 5, DATE '2024-01-01', DATE '2024-02-01');\n"
               "    INSERT INTO NOTA_ITEM (ID, ITEM, REMESSA, NOTA_ID, EDICAO_ID)\n"
               "    VALUES (:I + 1, MOD(:I, %3) + 1, 10, :I / %3 + 1, :I + 1);\n"
               "    I = I + 1;\n"
               "  END\n"
               "END")
        .arg(from)
        .arg(to)
        .arg(ItemsPerInvoice)
        .arg(Products);
}

void fill(const TestDatabase &db, int count)
{
    fb::Connection c(db.params());
    c.attach();
    constexpr int Step = 50000;
    for (int from = 0; from < count; from += Step)
        c.execute(items(from, std::min(count, from + Step)));
    const int invoices = (count - 1) / ItemsPerInvoice + 1;
    c.execute(QStringLiteral("ALTER SEQUENCE SEQ_EDICAO RESTART WITH %1").arg(count));
    c.execute(QStringLiteral("ALTER SEQUENCE SEQ_NOTA_ITEM RESTART WITH %1").arg(count));
    c.execute(QStringLiteral("ALTER SEQUENCE SEQ_NOTA RESTART WITH %1").arg(invoices));
    c.execute(QStringLiteral("ALTER SEQUENCE SEQ_PRODUTO RESTART WITH %1").arg(Products));
    // the invoice the lines are typed on is open
    c.execute(QStringLiteral("UPDATE NOTA SET FECHADA = 'N' WHERE ID = %1").arg(invoices));
}

void print(const char *name, const bench::Spread &f, double target, int rows)
{
    std::printf("%s_ms: median %.1f floor %.1f rows %d ratio_to_target %.2f\n", name, f.median, f.highest, rows,
                f.median / target);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
    try {
        const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500000;
        const int lines = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 60;
        const int invoices = (count - 1) / ItemsPerInvoice + 1;
        TestDatabase db;
        fb::Services(db.params()).setWriteMode(db.path(), fb::Services::WriteMode::Asynchronous);
        QElapsedTimer filling;
        filling.start();
        db.isql(registers());
        fill(db, count);
        std::printf("items: %d\nfill_seconds: %.1f\n", count, double(filling.elapsed()) / 1000);

        TdmA dm;
        db.fillLogin(dm);
        dm.Conectar();
        dm.Usuario = QStringLiteral("SYSDBA");
        ScriptedMessages boxes;
        TfNotaItem w;
        w.show();
        QCoreApplication::processEvents();
        DataSet &cds = dm.cdsNotaItem;

        // one code in a range's two edits (typed, not timed), then the search as the window's
        // search button runs it, and the list painted
        const auto fill = [&](const char *range, int code) {
            w.rbTodos->click();
            w.rbFiltro->click();   // a click that switches modes empties the other filters
            for (const char *end : {"De", "Ate"})
                w.control<QLineEdit>(QStringLiteral("e%1%2").arg(QLatin1String(range), QLatin1String(end)))
                    ->setText(QString::number(code));
            w.updateActions();
        };
        const auto search = [&] {
            w.aPesquisar->trigger();
            return cds.rowCount();
        };
        const auto show = [] { QCoreApplication::processEvents(); };
        // each beside its floors (bench::compareWithFloors): the window's statement for another
        // code, so they find no page the window read
        const auto searches = [&](const char *statistics) {
            bench::BareClient bare(db.connectionString(), db.login().user, db.login().password);
            for (const auto &[name, range, spread] : {std::tuple{"search_invoice_code", "NotaCodigo", invoices},
                                                       std::tuple{"search_edition_code", "EdicaoCodigo", count}}) {
                int i = 0;
                const QByteArray label = QByteArray(name) + '_' + statistics + "_statistics";
                bench::compareWithFloors(bare, label.constData(), 15, 50, {[&] {
                    // a different code each run, so no run finds its pages cached by the one before
                    fill(range, 1 + int((qint64(i) * 7919 + 13) % spread));
                }, search, show}, [&] {
                    const Provider &dsp = dm.provedor(cds);
                    QVariantMap values = dsp.params();
                    // half the codes away from the window's: the pages it reads are not the
                    // window's (codes a few apart share their index and data pages)
                    for (QVariant &v : values)
                        v = 1 + int((qint64(i) * 7919 + 13 + spread / 2) % spread);
                    ++i;
                    return bench::FloorSearch{dsp.sql(), values};
                });
            }
        };
        searches("stale");
        refreshIndexStatistics(db.params(), {QStringLiteral("NOTA"), QStringLiteral("NOTA_ITEM"), QStringLiteral("EDICAO"),
                                             QStringLiteral("PRODUTO")});
        // on another attachment, as the program's own refresh: the window's cached statements are
        // planned again by the new figures, on the same attachment
        searches("current");

        // Lines typed on the open invoice: its code, a product's code, the cover number and the
        // copies, then the post, which writes the line at once.
        w.rbTodos->setChecked(true);
        cds.close();
        dm.provedor(cds).clearParams();
        dm.provedor(cds).setSql(w.definition().SelectNenhum);
        dm.Abrir(cds);
        std::vector<double> ms, typed, posted;
        for (int i = 0; i < lines; ++i) {
            const double typing = bench::elapsedMs([&] {
                cds.append();
                cds.fieldByName(QStringLiteral("NOTA_CODIGO")).setEditText(QString::number(invoices));
                cds.fieldByName(QStringLiteral("EDICAO_CAPA")).setEditText(QString::number(9000 + i));
                cds.fieldByName(QStringLiteral("PRODUTO_CODIGO")).setEditText(QString::number(1 + (i * 37) % Products));
                cds.fieldByName(QStringLiteral("REMESSA")).setEditText(QStringLiteral("12"));
                QCoreApplication::processEvents();
            });
            const double posting = bench::elapsedMs([&] {
                cds.post();
                QCoreApplication::processEvents();
            });
            typed.push_back(typing);
            posted.push_back(posting);
            ms.push_back(typing + posting);
        }
        if (!boxes.shown.isEmpty())
            std::printf("box: %s\n", qPrintable(boxes.shown.first().text));
        print("line_typed", bench::spread(ms), 30, cds.rowCount());
        // where a line's time goes: the lookups as typed, the post with its write
        std::printf("line_lookups_ms: median %.1f\nline_post_and_write_ms: median %.1f\n", bench::spread(typed).median,
                    bench::spread(posted).median);
        w.close();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
