// What the data grid repaints when rows come, the current cell moves or the bars move: only
// what changed, and the screen afterwards is what a repaint of everything would show.
#include "data/dataset/dataset.h"
#include "framework/grid/bandedscrollbar.h"
#include "framework/grid/tmdbgrid.h"
#include "screenpixels.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QVBoxLayout>
#include <QtTest>

using namespace velto;
using velto::grid::BandedScrollBar;
using velto::test::repaintedPixels;
using velto::test::shownPixels;

namespace {

// The area each watched widget was asked to paint, and how often.
class PaintLog : public QObject
{
public:
    void watch(QWidget *widget) { widget->installEventFilter(this); }
    QRegion painted(QWidget *widget) const { return m_regions.value(widget); }
    int paints(QWidget *widget) const { return m_counts.value(widget); }
    void clear()
    {
        m_regions.clear();
        m_counts.clear();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *widget = static_cast<QWidget *>(watched);
            m_regions[widget] += static_cast<QPaintEvent *>(event)->region();
            ++m_counts[widget];
        }
        return false;
    }

private:
    QHash<QWidget *, QRegion> m_regions;
    QHash<QWidget *, int> m_counts;
};

struct Window
{
    explicit Window(int rows)
    {
        ds.addField(FieldDef(QStringLiteral("CODIGO"), FieldType::Integer, 0, QStringLiteral("Código")));
        ds.addField(FieldDef(QStringLiteral("NOME"), FieldType::String, 30, QStringLiteral("Nome")));
        ds.createDataSet();
        for (int i = 1; i <= rows; ++i) {
            ds.append();
            add(i);
        }
        ds.first();
        grid = new TMDBGrid(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        window.resize(500, 300);
        grid->setDataSet(&ds);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the window never showed");
        settle();
    }

    void add(int codigo)
    {
        ds.fieldByName(QStringLiteral("CODIGO")).setValue(codigo);
        ds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("LINHA %1").arg(codigo));
        ds.post();
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }


    QRect rowBand(int row) const
    {
        return QRect(0, grid->rowViewportPosition(row), grid->viewport()->width(), grid->rowHeight(row));
    }

    DataSet ds;
    QWidget window;
    TMDBGrid *grid = nullptr;
};

} // namespace

class TestTMDBGridRepaint : public QObject
{
    Q_OBJECT

private slots:
    // A row added at the end repaints that row only; one added above others repaints them all
    // from there down, as they moved. Either way the screen shows what a full repaint shows.
    void addedRowsRepaintWhatMoved_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("at");   // -1: appended
        QTest::addRow("appended to a few rows") << 3 << -1;
        QTest::addRow("appended to more rows than shown") << 40 << -1;
        QTest::addRow("inserted above the last") << 5 << 3;
        QTest::addRow("inserted at the top") << 5 << 0;
    }

    void addedRowsRepaintWhatMoved()
    {
        QFETCH(int, rows);
        QFETCH(int, at);
        Window w(rows);
        w.ds.setRecNo(at < 0 ? rows - 1 : at);
        Window::settle();
        PaintLog log;
        log.watch(w.grid->viewport());
        if (at < 0)
            w.ds.append();
        else
            w.ds.insert();
        w.add(100);
        w.grid->scrollTo(w.grid->model()->index(w.ds.recNo(), 0));
        Window::settle();

        const int added = w.ds.recNo();
        const QRegion painted = log.painted(w.grid->viewport());
        QVERIFY(painted.contains(w.rowBand(added)));
        if (at < 0) {
            // the rows above stayed where they were (the one before was the current row)
            QVERIFY2(!painted.intersects(w.rowBand(added - 2).adjusted(0, 1, 0, -1)),
                     "an appended row repainted the rows above it");
        } else {
            QVERIFY(painted.contains(w.rowBand(added + 1)));
            QVERIFY(painted.contains(w.rowBand(w.ds.rowCount() - 1)));
        }

        const QImage shown = shownPixels(w.window);
        QCOMPARE(repaintedPixels(w.window), shown);
    }

    // The current cell moves: the titles never show it, so none is repainted; a sort mark
    // still repaints them.
    void movingTheCurrentCellRepaintsNoTitle()
    {
        Window w(8);
        PaintLog log;
        QWidget *titles = w.grid->horizontalHeader()->viewport();
        log.watch(titles);
        for (int row : {3, 6, 1}) {
            w.grid->setCurrentIndex(w.grid->model()->index(row, row % 2));
            Window::settle();
        }
        QCOMPARE(w.ds.recNo(), 1);
        QCOMPARE(log.paints(titles), 0);
        const QImage shown = shownPixels(w.window);
        QCOMPARE(repaintedPixels(w.window), shown);

        w.grid->sortByTitle(1, false);
        Window::settle();
        QVERIFY(log.paints(titles) > 0);
    }

    // A search gives the grid new rows: the titles stay as they were, so none is repainted,
    // unless the search cleared a sort mark. The screen shows what a full repaint shows.
    void newRowsRepaintNoTitle()
    {
        Window w(8);
        PaintLog log;
        QWidget *titles = w.grid->horizontalHeader()->viewport();
        log.watch(titles);
        const auto search = [&w](int rows) {
            w.grid->clearSortMarks();
            w.ds.close();
            w.ds.createDataSet();
            for (int i = 1; i <= rows; ++i) {
                w.ds.append();
                w.add(i * 10);
            }
            w.ds.first();
            Window::settle();
        };
        // as many rows as leave the bars and the row numbers' width as they were
        for (int rows : {3, 7, 1, 5})
            search(rows);
        QCOMPARE(w.ds.rowCount(), 5);
        QCOMPARE(log.paints(titles), 0);
        QImage shown = shownPixels(w.window);
        QCOMPARE(repaintedPixels(w.window), shown);

        w.grid->sortByTitle(1, false);
        Window::settle();
        log.clear();
        search(4);
        QVERIFY(log.paints(titles) > 0);
        QCOMPARE(w.grid->sortMark(QStringLiteral("NOME")), grid::SortMark::None);
        shown = shownPixels(w.window);
        QCOMPARE(repaintedPixels(w.window), shown);
    }

    // The row numbers' width, kept between rows added, is always the stock header's for the
    // same rows: rows added one at a time past 9 and 99, rows removed, another font.
    void rowNumbersAsWideAsTheStockHeader()
    {
        Window w(1);
        QHeaderView stock(Qt::Vertical);
        stock.setModel(w.grid->model());
        QHeaderView *numbers = w.grid->verticalHeader();
        QCOMPARE(numbers->sizeHint(), stock.sizeHint());
        for (int codigo = 2; codigo <= 120; ++codigo) {
            w.ds.append();
            w.add(codigo);
            if (codigo % 7 == 0 || codigo == 10 || codigo == 100)
                QCOMPARE(numbers->sizeHint(), stock.sizeHint());
        }
        QCOMPARE(numbers->sizeHint(), stock.sizeHint());
        for (int i = 0; i < 30; ++i) {
            w.ds.last();
            w.ds.deleteRecord();
        }
        QCOMPARE(w.ds.rowCount(), 90);
        QCOMPARE(numbers->sizeHint(), stock.sizeHint());
        QFont larger = numbers->font();
        larger.setPointSize(larger.pointSize() * 2);
        numbers->setFont(larger);
        stock.setFont(larger);
        QCOMPARE(numbers->sizeHint(), stock.sizeHint());
        Window::settle();
        QCOMPARE(numbers->width(), stock.sizeHint().width());
    }

    // The bars draw the stock bar's pixels, in either direction and anywhere along it.
    void barsDrawAsTheStockBar_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("value");
        QTest::addRow("tall, at the top") << int(Qt::Vertical) << QSize(14, 310) << 0;
        QTest::addRow("tall, in the middle") << int(Qt::Vertical) << QSize(14, 310) << 37;
        QTest::addRow("tall, at the end") << int(Qt::Vertical) << QSize(14, 310) << 100;
        QTest::addRow("short") << int(Qt::Vertical) << QSize(14, 40) << 50;
        QTest::addRow("wide") << int(Qt::Horizontal) << QSize(862, 14) << 3;
    }

    void barsDrawAsTheStockBar()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        QFETCH(int, value);
        QScrollBar stock{Qt::Orientation(orientation)};
        BandedScrollBar banded{Qt::Orientation(orientation)};
        for (QScrollBar *bar : {&stock, static_cast<QScrollBar *>(&banded)}) {
            bar->resize(size);
            bar->setRange(0, 100);
            bar->setPageStep(14);
            bar->setValue(value);
        }
        QCOMPARE(banded.grab().toImage(), stock.grab().toImage());
    }
};

QTEST_MAIN(TestTMDBGridRepaint)
#include "tst_tmdbgrid_repaint.moc"
