// The data grid over 100,000 rows of an edition-like register: setting the dataset (model
// reset and column setup), scrolling from top to bottom a page at a time with every page
// painted, sorting by one title click and adding a second column with Shift, and filling a
// column. Figures are the median of three runs, in milliseconds; "sort_two_columns" is a
// plain click followed by a Shift click.

#include "common/money.h"
#include "data/dataset/dataset.h"
#include "framework/grid/gridfill.h"
#include "framework/grid/tmdbgrid.h"
#include "spread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velto;

namespace {

// Row count of the dataset; it also bounds the name scramble in makeEditions.
constexpr int Rows = 100000;
constexpr int Runs = 3;

// Builds seven fields and loads Rows rows through DataSet::Loader, with setValue indexes following
// the addField order.
std::unique_ptr<DataSet> makeEditions()
{
    auto ds = std::make_unique<DataSet>(QStringLiteral("cdsEdicao"));
    ds->addField(FieldDef(QStringLiteral("CODIGO"), FieldType::Integer, 0, QStringLiteral("Código")));
    ds->addField(FieldDef(QStringLiteral("PRODUTO_NOME"), FieldType::String, 40, QStringLiteral("Produto")));
    ds->addField(FieldDef(QStringLiteral("EDITORA_NOME"), FieldType::String, 30, QStringLiteral("Editora")));
    ds->addField(FieldDef(QStringLiteral("PRECO"), FieldType::Money, 0, QStringLiteral("Preço"))
                     .withDisplayFormat(QStringLiteral(",##0.00")));
    ds->addField(FieldDef(QStringLiteral("REMESSA"), FieldType::Integer, 0, QStringLiteral("Remessa")));
    ds->addField(FieldDef(QStringLiteral("LANCAMENTO"), FieldType::Date, 0, QStringLiteral("Lançamento")));
    ds->addField(FieldDef(QStringLiteral("ERRO"), FieldType::String, 40, QStringLiteral("Erro")));
    ds->createDataSet();
    DataSet::Loader load(*ds);
    const QDate start(2020, 1, 1);
    for (int i = 0; i < Rows; ++i) {
        load.beginRow();
        load.setValue(0, i + 1);
        // The numbers are scrambled so name order differs from row order: i=1 gives 7919 and i=2
        // gives 15838. The largest product, 99999*7919, still fits in an int.
        load.setValue(1, QStringLiteral("Revista número %1").arg((i * 7919) % Rows));
        load.setValue(2, QStringLiteral("Editora %1").arg(i % 50));
        load.setValue(3, QVariant::fromValue(Money::fromRaw(qint64(i % 5000) * 100)));
        load.setValue(4, i % 97);
        load.setValue(5, start.addDays(i % 2000));
        // One row in every 100 carries an error text; the rest are null.
        load.setValue(6, i % 100 == 0 ? QVariant(QStringLiteral("Código inválido")) : QVariant());
    }
    return ds;
}

// prepare runs outside the timer. processEvents runs inside it, so updates queued by work are
// counted.
double timed(const std::function<void()> &prepare, const std::function<void()> &work)
{
    std::vector<double> runs;
    for (int r = 0; r < Runs; ++r) {
        if (prepare)
            prepare();
        QElapsedTimer t;
        t.start();
        work();
        QApplication::processEvents();
        runs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return bench::median(runs);
}

} // namespace

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless one is already chosen, so the benchmark needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto ds = makeEditions();
    QWidget window;
    window.setObjectName(QStringLiteral("fEdicao"));
    TMDBGrid grid(&window);
    grid.setObjectName(QStringLiteral("dbgCadastro"));
    window.resize(1200, 800);
    // A fixed size fixes the visible row count, and with it the page step and the number of pages
    // scrolled.
    grid.resize(1200, 800);
    window.show();
    QApplication::processEvents();

    std::printf("rows: %d\n", Rows);
    // Detaching first makes each run a full set of the dataset: model reset and column setup.
    std::printf("set_dataset_ms: %.1f\n", timed([&] { grid.setDataSet(nullptr); }, [&] {
        grid.setDataSet(ds.get());
        grid.viewport()->repaint();
    }));

    QScrollBar *bar = grid.verticalScrollBar();
    int pages = 0;
    const double scroll = timed([&] { bar->setValue(0); }, [&] {
        pages = 0;
        // std::max guards against a zero page step, which would never advance v. pages ends as
        // maximum/pageStep + 1 with integer division.
        for (int v = 0; v <= bar->maximum(); v += std::max(1, bar->pageStep())) {
            bar->setValue(v);
            grid.viewport()->repaint();
            ++pages;
        }
    });
    std::printf("scroll_pages: %d\n", pages);
    std::printf("scroll_through_ms: %.1f\n", scroll);
    // std::max(1, pages) keeps the division defined if no page was visited.
    std::printf("scroll_per_page_ms: %.3f\n", scroll / std::max(1, pages));

    const int nome = grid.positionOfField(QStringLiteral("PRODUTO_NOME"));
    const int editora = grid.positionOfField(QStringLiteral("EDITORA_NOME"));
    // Clears the grid's marks and drops the index named INDEX only when it exists, so every run
    // starts from the loading order.
    const auto unsorted = [&] {
        grid.clearSortMarks();
        if (ds->findIndex(QStringLiteral("INDEX")))
            ds->deleteIndex(QStringLiteral("INDEX"));
    };
    // the dataset's own sort alone, without the grid, for comparison
    std::printf("dataset_sort_one_column_ms: %.1f\n", timed(unsorted, [&] {
        // Named INDEX so that unsorted finds and removes it before the next run.
        IndexDef index;
        index.name = QStringLiteral("INDEX");
        index.fields = QStringList{QStringLiteral("PRODUTO_NOME")};
        index.caseInsensitive = true;
        ds->addIndex(index);
        ds->setIndexName(index.name);
    }));
    std::printf("sort_one_column_ms: %.1f\n", timed(unsorted, [&] {
        // false is the plain title click; true, used below, is the Shift click that adds a column.
        grid.sortByTitle(nome, false);
        grid.viewport()->repaint();
    }));
    std::printf("sort_two_columns_ms: %.1f\n", timed(unsorted, [&] {
        grid.sortByTitle(editora, false);
        grid.sortByTitle(nome, true);
        grid.viewport()->repaint();
    }));
    // The first-column sort happens in prepare, untimed, so only the Shift click and its repaint
    // are measured.
    std::printf("sort_add_second_column_ms: %.1f\n", timed([&] { unsorted(); grid.sortByTitle(editora, false); }, [&] {
        grid.sortByTitle(nome, true);
        grid.viewport()->repaint();
    }));

    Field &remessa = ds->fieldByName(QStringLiteral("REMESSA"));
    // There is no prepare, so every run after the first writes "5" over values already set to "5".
    std::printf("fill_column_ms: %.1f\n", timed({}, [&] {
        grid::writeColumn(*ds, remessa, [] { return QStringLiteral("5"); });
        grid.viewport()->repaint();
    }));
    return 0;
}
