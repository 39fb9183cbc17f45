// The editions register's searches over 500,000 editions of 20,000 products: one edition code,
// one barcode (a saved search's condition) and a range of product codes, each run through the
// window as the user runs it, against the 50 ms target; then "Todos" over every edition, with
// the time until the list is open and the longest stretch the event loop went without turning
// (a 5 ms timer's largest gap), against the 200 ms target, and the time until its last row was
// read (the list shows its first rows at once and reads the rest in slices). Prints the median
// and the slowest of several runs; a search is timed until its list is open and until it is
// painted. The three
// searches run twice: first with the index statistics the fill leaves (those of the empty
// tables the indexes were made over, as after an import), then with statistics worked out
// again; each beside its floor through the bare client: the same cached statement and
// run again with its values bound, as the window runs it (and the old floor, the statement
// with its values written in, prepared at every run).
//
// The editions are made on the server by PSQL blocks with the database's writes asynchronous:
// 25 editions a product, a barcode each, one in ten with an invoice.
//
// Usage: bench_edicao [editions, default 500000] [runs of each search, default 31]
#include "data/firebird/connection.h"
#include "data/firebird/services.h"
#include "data/tdma/tdma.h"
#include "data/sessao/indexstatistics.h"
#include "registers/tfedicao.h"
#include "searchfloor.h"
#include "spread.h"
#include "testdatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace velto;
using velto::test::TestDatabase;

namespace {

int Runs = 31;   // each search, beside its floors
constexpr int Products = 20000;
constexpr double SearchTargetMs = 50;
constexpr double StallTargetMs = 200;
constexpr int TodosRuns = 3;

QString registers()
{
    return QStringLiteral(
               "SET TERM ^;\n"
               "EXECUTE BLOCK AS\n"
               "DECLARE I INTEGER = 1;\n"
               "BEGIN\n"
               "  INSERT INTO FORNECEDOR (ID, CODIGO, NOME) VALUES (1, 1, 'F');\n"
               "  INSERT INTO NOTA (ID, CODIGO, EMISSAO) VALUES (1, 1, CURRENT_DATE);\n"
               "  WHILE (I <= %1) DO BEGIN\n"
               "    INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID,"
               " GRUPO_ID, CODIGO_BARRAS) VALUES (:I, :I, :I, 'Produto ' || :I, 1, 1, 1, 1, 1, 977000000000 + :I);\n"
               "    I = I + 1;\n"
               "  END\n"
               "END^\n"
               "SET TERM ;^\n"
               "COMMIT;\n")
        .arg(Products);
}

// Editions [from, to): product I mod 20,000 + 1, barcode its product's followed by the cover.
QString editions(int from, int to)
{
    return QStringLiteral(
               "EXECUTE BLOCK AS\n"
               "DECLARE I INTEGER = %1;\n"
               "DECLARE P INTEGER;\n"
               "BEGIN\n"
               "  WHILE (I < %2) DO BEGIN\n"
               "    P = MOD(I, %3) + 1;\n"
               "    INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, CODIGO_BARRAS, PRECO,"
               " LANCAMENTO, RECOLHIMENTO, NOTA_ID)\n"
               "    VALUES (:I + 1, :I + 1, :I + 1, :P, 'Capa ' || :I, MOD(:I / %3, 100000),"
               " (977000000000 + :P) || LPAD(:I / %3, 5, '0'), 5, DATEADD(DAY, MOD(:I, 700), DATE '2025-01-01'),"
               " DATEADD(DAY, MOD(:I, 700) + 30, DATE '2025-01-01'), IIF(MOD(:I, 10) = 0, 1, NULL));\n"
               "    I = I + 1;\n"
               "  END\n"
               "END")
        .arg(from)
        .arg(to)
        .arg(Products);
}

void fillEditions(const TestDatabase &db, int count)
{
    fb::Connection c(db.params());
    c.attach();
    constexpr int Step = 100000;
    for (int from = 0; from < count; from += Step)
        c.execute(editions(from, std::min(count, from + Step)));
    c.execute(QStringLiteral("ALTER SEQUENCE SEQ_EDICAO RESTART WITH %1").arg(count + 1));
}

struct Figures
{
    bench::Spread ms;
    int rows = 0;
};

void print(const char *name, const Figures &f, double target)
{
    std::printf("%s_ms: median %.1f floor %.1f rows %d ratio_to_target %.2f\n", name, f.ms.median, f.ms.highest,
                f.rows, f.ms.median / target);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500000;
        if (argc > 2)
            Runs = QString::fromLocal8Bit(argv[2]).toInt();
        TestDatabase db;
        fb::Services(db.params()).setWriteMode(db.path(), fb::Services::WriteMode::Asynchronous);
        QElapsedTimer fill;
        fill.start();
        db.isql(registers());
        fillEditions(db, count);
        db.isql(QStringLiteral("INSERT INTO PESQUISA (ID, NOME, JANELA, SQL) VALUES (1, 'BARRAS', 'Edição', "
                               "'WHERE E.CODIGO_BARRAS = ''97700000123400003''');\nCOMMIT;\n"));
        std::printf("editions: %d\nproducts: %d\nfill_seconds: %.1f\n", count, Products,
                    double(fill.elapsed()) / 1000);

        TdmA dm;
        db.fillLogin(dm);
        dm.Conectar();
        dm.Usuario = QStringLiteral("SYSDBA");
        TfEdicao w;
        w.show();
        DataSet &cds = dm.cdsEdicao;

        // the filters typed (not timed), then the search run and the list painted
        const auto filter = [&](const char *from, const char *to, const std::function<std::pair<int, int>()> &range) {
            return [&w, from, to, range] {
                const auto [a, b] = range();
                w.rbTodos->click();   // a click that switches modes empties every filter
                w.rbFiltro->click();
                w.control<QLineEdit>(QLatin1String(from))->setText(QString::number(a));
                w.control<QLineEdit>(QLatin1String(to))->setText(QString::number(b));
            };
        };
        const auto search = [&] {
            w.aPesquisarExecute();
            return cds.rowCount();
        };
        const auto show = [] { QCoreApplication::processEvents(); };
        // Each search beside its floors (bench::compareWithFloors), which run the window's
        // statement with other values, so they find no page the window read: `other` gives
        // them from the window's.
        const auto searches = [&](const char *statistics) {
            bench::BareClient bare(db.connectionString(), db.login().user, db.login().password);
            const auto measureWithFloor = [&](const char *name, const std::function<void()> &prepare,
                                              const std::function<QVariantMap(const QVariantMap &)> &other,
                                              std::optional<bench::FirstRead> first = std::nullopt) {
                const QByteArray label = QByteArray(name) + '_' + statistics + "_statistics";
                bench::compareWithFloors(bare, label.constData(), Runs, SearchTargetMs, {prepare, search, show}, [&] {
                    const Provider &dsp = dm.provedor(cds);
                    return bench::FloorSearch{dsp.sql(), other(dsp.params())};
                }, first);
            };
            int code = 1000;
            const auto shifted = [&](int step, int modulo) {
                return [&code, step, modulo](const QVariantMap &values) {
                    QVariantMap out = values;
                    code += step;
                    // from and to: a range of the same width
                    for (auto v = out.begin(); v != out.end(); ++v)
                        *v = code % modulo + (v.key().endsWith(QLatin1String("_ATE")) ? 2 : 1);
                    return out;
                };
            };
            measureWithFloor("edition_code", filter("eEdicaoCodigoDe", "eEdicaoCodigoAte", [&] {
                code += 45631;
                return std::pair{code % count + 1, code % count + 1};
            }), [&](const QVariantMap &values) {
                QVariantMap out = values;
                code += 45631;
                for (QVariant &v : out)
                    v = code % count + 1;
                return out;
            });
            measureWithFloor("product_code_range_2", filter("eProdutoCodigoDe", "eProdutoCodigoAte", [&] {
                code += 3571;
                const int p = code % (Products - 2) + 1;
                return std::pair{p, p + 1};
            }), shifted(3571, Products - 2));
            measureWithFloor("barcode_saved_search", [&] {
                w.rbPersonalizada->setChecked(true);
                w.cbPersonalizada->clear();
                w.cbPersonalizada->addItem(QStringLiteral("BARRAS"), 1);
                w.cbPersonalizada->setCurrentIndex(0);
            }, [](const QVariantMap &values) { return values; },
               bench::FirstRead{QStringLiteral("SELECT SQL FROM PESQUISA WHERE ID = :ID"), {{QStringLiteral("ID"), 1}}});
        };
        searches("stale");
        refreshIndexStatistics(db.params(), {QStringLiteral("EDICAO"), QStringLiteral("PRODUTO")});
        // on another attachment, as the program's own refresh: the window's cached statements are
        // planned again by the new figures
        searches("current");

        // Todos: the time the list takes to open, the longest the event loop stood still while
        // the rest of the rows came, and the time until the last row was there
        std::vector<double> opens;
        std::vector<double> stalls;
        std::vector<double> totals;
        int firstRows = 0;
        int rows = 0;
        for (int run = 0; run < TodosRuns; ++run) {
            cds.close();
            double longestGap = 0;
            QElapsedTimer gap;
            QTimer ticker;
            ticker.setInterval(5);
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                longestGap = std::max(longestGap, double(gap.nsecsElapsed()) / 1e6);
                gap.restart();
            });
            QEventLoop loop;
            QElapsedTimer total;
            const auto finished = QObject::connect(&cds, &DataSet::loadFinished, &loop, [&] {
                totals.push_back(double(total.nsecsElapsed()) / 1e6);
                QTimer::singleShot(100, &loop, &QEventLoop::quit);
            });
            QTimer::singleShot(20, [&] {
                total.start();
                w.rbTodos->setChecked(true);
                w.aPesquisarExecute();
                opens.push_back(double(total.nsecsElapsed()) / 1e6);
                firstRows = cds.rowCount();
                if (!cds.isLoading()) {
                    totals.push_back(opens.back());
                    QTimer::singleShot(100, &loop, &QEventLoop::quit);
                }
            });
            gap.start();
            ticker.start();
            loop.exec();
            QObject::disconnect(finished);
            stalls.push_back(longestGap);
            rows = cds.rowCount();
        }
        print("todos_open", {bench::spread(opens), firstRows}, StallTargetMs);
        print("todos_longest_stall", {bench::spread(stalls), rows}, StallTargetMs);
        const bench::Spread total = bench::spread(totals);
        std::printf("todos_total_ms: median %.1f floor %.1f rows %d\n", total.median, total.highest, rows);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
