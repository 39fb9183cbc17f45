// What the data grid repaints when rows come, the current cell moves or the bars move: only
// what changed, and the screen afterwards is what a repaint of everything would show.
#include "data/dataset/dataset.h"
#include "framework/grid/bandedscrollbar.h"
#include "framework/grid/gridheaders.h"
#include "framework/grid/tmdbgrid.h"
#include "screenpixels.h"

#include <QApplication>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWheelEvent>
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

// Three columns whose titles count how often a header measured one of them.
class MeasuredTitles : public QStandardItemModel
{
public:
    MeasuredTitles() : QStandardItemModel(2, 3)
    {
        setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Preço")});
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // a header asks for the size hint first when it measures a title
        if (orientation == Qt::Horizontal && role == Qt::SizeHintRole && section == 0)
            ++measured;
        return QStandardItemModel::headerData(section, orientation, role);
    }

    mutable int measured = 0;
};

// The areas the style was asked to draw a scroll bar in.
class DrawnBars : public QProxyStyle
{
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        if (control == CC_ScrollBar)
            drawn += painter->clipBoundingRect().toAlignedRect();
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

    mutable QRegion drawn;
};

struct Window
{
    // CODIGO and NOME, and a third column, QUANTIDADE, when asked
    explicit Window(int rows, bool third = false)
    {
        ds.addField(FieldDef(QStringLiteral("CODIGO"), FieldType::Integer, 0, QStringLiteral("Código")));
        ds.addField(FieldDef(QStringLiteral("NOME"), FieldType::String, 30, QStringLiteral("Nome")));
        if (third)
            ds.addField(FieldDef(QStringLiteral("QUANTIDADE"), FieldType::Integer, 0, QStringLiteral("Quantidade")));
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
        if (Field *quantidade = ds.findField(QStringLiteral("QUANTIDADE")))
            quantidade->setValue(codigo % 7);
        ds.post();
    }

    // The dataset read again, its rows coded 10, 20, ...; the views told once at the end, as a
    // window's search tells them, when `once`.
    void readAgain(int rows, bool once)
    {
        if (once)
            ds.disableControls();
        ds.close();
        ds.createDataSet();
        for (int i = 1; i <= rows; ++i) {
            ds.append();
            add(i * 10);
        }
        ds.first();
        if (once)
            ds.enableControls();
        settle();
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

    // the row's number, on the row numbers' own viewport
    QRect numberBand(int row) const
    {
        const QHeaderView *numbers = grid->verticalHeader();
        return QRect(0, numbers->sectionViewportPosition(row), numbers->viewport()->width(), numbers->sectionSize(row));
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
    // A row added at the end repaints that row only, its number included; one added above
    // others repaints them all from there down, as they moved, numbers too. Either way the
    // screen shows what a full repaint shows.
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
        QWidget *numbers = w.grid->verticalHeader()->viewport();
        log.watch(numbers);
        if (at < 0)
            w.ds.append();
        else
            w.ds.insert();
        w.add(100);
        w.grid->scrollTo(w.grid->model()->index(w.ds.recNo(), 0));
        Window::settle();

        const int added = w.ds.recNo();
        const QRegion painted = log.painted(w.grid->viewport());
        const QRegion numbered = log.painted(numbers);
        QVERIFY(painted.contains(w.rowBand(added)));
        QVERIFY(numbered.contains(w.numberBand(added)));
        if (at < 0) {
            // the rows above stayed where they were (the one before was the current row)
            QVERIFY2(!painted.intersects(w.rowBand(added - 2).adjusted(0, 1, 0, -1)),
                     "an appended row repainted the rows above it");
            QVERIFY2(!numbered.intersects(w.numberBand(added - 2).adjusted(0, 1, 0, -1)),
                     "an appended row repainted the numbers above it");
        } else {
            QVERIFY(painted.contains(w.rowBand(added + 1)));
            QVERIFY(painted.contains(w.rowBand(w.ds.rowCount() - 1)));
            QVERIFY(numbered.contains(w.numberBand(w.ds.rowCount() - 1)));
        }

        const QImage shown = shownPixels(w.window);
        QCOMPARE(repaintedPixels(w.window), shown);
    }

    // A row appended by Down on the last row of a grid scrolled to its end, at heights that
    // show the top row in part, and as the row numbers grow a digit: the grid follows it to
    // the new end, its row numbers with it, and shows what a full repaint shows.
    void appendedRowFollowedToTheEnd_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("height");
        for (int height : {300, 304, 309, 313})
            QTest::addRow("40 rows, %d pixels high", height) << 40 << height;
        QTest::addRow("the tenth row") << 9 << 150;
        QTest::addRow("the hundredth row") << 99 << 200;
        QTest::addRow("the first row past the bottom") << 5 << 150;
    }

    void appendedRowFollowedToTheEnd()
    {
        QFETCH(int, rows);
        QFETCH(int, height);
        Window w(rows);
        w.window.resize(500, height);
        w.grid->setFocus();
        w.ds.last();
        Window::settle();
        QScrollBar *bar = w.grid->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(w.grid, Qt::Key_Down);
        Window::settle();
        QCOMPARE(w.ds.state(), DataSetState::Insert);
        QCOMPARE(w.ds.recNo(), rows);
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(w.grid->currentIndex().row(), rows);
        QVERIFY(w.grid->viewport()->rect().contains(w.rowBand(rows)));
        const QImage shown = shownPixels(w.window);
        QCOMPARE(repaintedPixels(w.window), shown);
    }

    // The current cell moves along its row, down its column, or to another row and column,
    // by the keys and the mouse; a window's style hook colours the dataset's current row.
    // What changed look is repainted (the screen is a full repaint's); a move along the row
    // repaints the two cells that traded their look and leaves the rest of the row alone.
    void movingTheCurrentCellRepaintsWhatChangedLook_data()
    {
        QTest::addColumn<QString>("move");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addRow("right along the row") << QStringLiteral("right") << 2 << 1;
        QTest::addRow("down the column") << QStringLiteral("down") << 3 << 0;
        QTest::addRow("a click on another row") << QStringLiteral("click") << 5 << 2;
    }

    void movingTheCurrentCellRepaintsWhatChangedLook()
    {
        QFETCH(QString, move);
        QFETCH(int, row);
        QFETCH(int, column);
        Window w(8, true);
        w.grid->setCellStyle([](const DataSet &ds, const Field &, DataSetModel::CellStyle &style) {
            if (ds.valueAt(ds.recNo(), 0) == ds.field(0).value())
                style.foreground = QColor(200, 0, 0);
        });
        w.grid->setFocus();
        QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          w.grid->visualRect(w.grid->model()->index(2, 0)).center());
        Window::settle();
        QCOMPARE(w.ds.recNo(), 2);
        PaintLog log;
        log.watch(w.grid->viewport());
        if (move == QLatin1String("right"))
            QTest::keyClick(w.grid, Qt::Key_Right);
        else if (move == QLatin1String("down"))
            QTest::keyClick(w.grid, Qt::Key_Down);
        else
            QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                              w.grid->visualRect(w.grid->model()->index(row, column)).center());
        Window::settle();
        QCOMPARE(w.grid->currentIndex(), w.grid->model()->index(row, column));
        QCOMPARE(w.ds.recNo(), row);
        if (move == QLatin1String("right")) {
            const QRect untouched = w.grid->visualRect(w.grid->model()->index(2, 2)).adjusted(1, 1, -1, -1);
            QVERIFY2(!log.painted(w.grid->viewport()).intersects(untouched),
                     "a move along the row repainted a cell whose look stayed");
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

    // A search run as the windows run it (the dataset closed and read again with its views told
    // once, at the end) after the clerk put the cursor on a row's Nome, maybe typing into it:
    // the grid shows the new rows from the first, on the dataset's row, the clerk's column kept,
    // what was typed dropped, and the screen is a full repaint's.
    void searchShowsItsRowsFromTheFirst_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("clicked");   // the row clicked, -1 none
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("wheeled");   // scrolled away from the clicked row by the wheel
        QTest::addRow("as many rows") << 6 << 6 << 3 << QString() << false;
        QTest::addRow("fewer rows") << 6 << 2 << 4 << QString() << false;
        QTest::addRow("more rows") << 2 << 6 << 1 << QString() << false;
        QTest::addRow("no rows") << 6 << 0 << 2 << QString() << false;
        QTest::addRow("rows where there were none") << 0 << 3 << -1 << QString() << false;
        QTest::addRow("a grid scrolled to its end") << 40 << 40 << 39 << QString() << false;
        QTest::addRow("typed into a cell") << 6 << 6 << 1 << QStringLiteral("DIGITADO") << false;
        QTest::addRow("a grid wheeled away from its first row") << 40 << 40 << 0 << QString() << true;
        QTest::addRow("typed into a cell of a row gone") << 6 << 1 << 4 << QStringLiteral("DIGITADO") << false;
    }

    void searchShowsItsRowsFromTheFirst()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(int, clicked);
        QFETCH(QString, typed);
        QFETCH(bool, wheeled);
        Window w(before);
        const int nome = w.ds.fieldByName(QStringLiteral("NOME")).index();
        const auto editorOpen = [&w] {
            for (const QWidget *editor : w.grid->viewport()->findChildren<QWidget *>())
                if (editor->isVisible())
                    return true;
            return false;
        };
        w.grid->setFocus();
        if (clicked >= 0) {
            const QModelIndex cell = w.grid->model()->index(clicked, nome);
            w.grid->scrollTo(cell);
            Window::settle();
            QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, Qt::NoModifier, w.grid->visualRect(cell).center());
            QCOMPARE(w.ds.recNo(), clicked);
        }
        if (wheeled) {
            QScrollBar *bar = w.grid->verticalScrollBar();
            const QPoint at = w.grid->viewport()->rect().center();
            for (int turn = 0; turn < 20 && bar->value() < bar->maximum(); ++turn) {
                QWheelEvent down(at, w.grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                                 Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(w.grid->viewport(), &down);
            }
            QCOMPARE(bar->value(), bar->maximum());
            QCOMPARE(w.ds.recNo(), clicked);
        }
        if (!typed.isEmpty()) {
            QTest::keyClicks(QApplication::focusWidget(), typed);
            QVERIFY(editorOpen());
        }
        Window::settle();

        w.readAgain(after, true);

        QCOMPARE(w.grid->model()->rowCount(), after);
        QVERIFY(!editorOpen());
        QCOMPARE(w.ds.state(), DataSetState::Browse);
        for (int row = 0; row < after; ++row)
            QCOMPARE(w.ds.valueAt(row, nome).toString(), QStringLiteral("LINHA %1").arg((row + 1) * 10));
        if (after > 0) {
            QCOMPARE(w.ds.recNo(), 0);
            QCOMPARE(w.grid->currentIndex().row(), 0);
            QCOMPARE(w.grid->currentIndex().column(), clicked >= 0 ? nome : 0);
            QCOMPARE(w.grid->verticalScrollBar()->value(), 0);
        }
        const QImage shown = shownPixels(w.window);
        QCOMPARE(repaintedPixels(w.window), shown);
    }

    // A search gives the grid new rows: the titles stay as they were, so none is repainted,
    // unless the search cleared a sort mark. The screen shows what a full repaint shows.
    void newRowsRepaintNoTitle()
    {
        Window w(8);
        PaintLog log;
        QWidget *titles = w.grid->horizontalHeader()->viewport();
        log.watch(titles);
        // as the window's search: the marks and the dataset's sort dropped, then the rows read
        const auto search = [&w](int rows) {
            w.grid->clearSortMarks();
            w.ds.setIndexName(QString());
            w.readAgain(rows, false);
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

    // A changed cell measures no title again: the titles show none of the cells. A changed
    // title is measured, and the titles stay as wide as the stock header's.
    void changedCellsMeasureNoTitle()
    {
        MeasuredTitles model;
        grid::Titles titles;
        titles.setModel(&model);
        QHeaderView stock(Qt::Horizontal);
        stock.setModel(&model);
        QCOMPARE(titles.sizeHint(), stock.sizeHint());

        model.measured = 0;
        model.setData(model.index(1, 2), QStringLiteral("UM TEXTO BEM MAIS LONGO QUE O TÍTULO"));
        model.setData(model.index(0, 0), 12345);
        QCOMPARE(titles.sizeHint(), stock.sizeHint());
        QCOMPARE(model.measured, 1);   // the stock header's, once

        QFont larger = titles.font();
        larger.setPointSize(larger.pointSize() * 3);
        model.setHeaderData(1, Qt::Horizontal, larger, Qt::FontRole);
        QCOMPARE(titles.sizeHint(), stock.sizeHint());
        QVERIFY(titles.sizeHint().height() > QHeaderView(Qt::Horizontal).sizeHint().height());
    }

    // The lines between cells fall on the pixels of Qt's own lines, in every arrangement of
    // the grid: scrolled either way, a column hidden, titles or row numbers hidden, right to
    // left; the current cell and the row's colours drawn alike.
    void linesDrawAsTheStockLines_data()
    {
        QTest::addColumn<QString>("arrangement");
        for (const char *arrangement : {"plain", "scrolled", "column hidden", "titles hidden", "numbers hidden",
                                         "both hidden", "right to left"})
            QTest::addRow("%s", arrangement) << QString::fromLatin1(arrangement);
    }

    void linesDrawAsTheStockLines()
    {
        QFETCH(QString, arrangement);
        Window w(40);
        w.window.resize(260, 200);
        if (arrangement == QLatin1String("column hidden"))
            w.grid->setColumnHidden(0, true);
        if (arrangement.startsWith(QLatin1String("titles")) || arrangement.startsWith(QLatin1String("both")))
            w.grid->horizontalHeader()->hide();
        if (arrangement.startsWith(QLatin1String("numbers")) || arrangement.startsWith(QLatin1String("both")))
            w.grid->verticalHeader()->hide();
        if (arrangement == QLatin1String("right to left"))
            w.window.setLayoutDirection(Qt::RightToLeft);
        w.ds.setRecNo(6);
        Window::settle();
        if (arrangement == QLatin1String("scrolled")) {
            w.grid->verticalScrollBar()->setValue(5);
            w.grid->horizontalScrollBar()->setValue(w.grid->horizontalScrollBar()->maximum());
        }
        Window::settle();
        const QImage filled = w.grid->viewport()->grab().toImage();
        w.grid->setGridStyle(Qt::SolidLine);   // Qt's own lines
        Window::settle();
        const QImage stroked = w.grid->viewport()->grab().toImage();
        QCOMPARE(filled, stroked);
    }

    // The cells draw the pixels the style's own item drawing draws: texts aligned either way,
    // cut short, coloured, bold, on a coloured column, the current and a selected cell, rows
    // in alternating colours, right to left, scrolled, and in a grid that is disabled.
    void cellsDrawAsTheStockCells_data()
    {
        QTest::addColumn<QString>("arrangement");
        for (const char *arrangement : {"plain", "scrolled", "narrow", "styled", "coloured column", "selected",
                                         "alternating rows", "disabled", "right to left"})
            QTest::addRow("%s", arrangement) << QString::fromLatin1(arrangement);
    }

    void cellsDrawAsTheStockCells()
    {
        QFETCH(QString, arrangement);
        Window w(40);
        w.window.resize(360, 220);
        w.ds.first();
        w.ds.edit();
        w.ds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("AÇÃO, UMA LINHA LONGA QUE NÃO CABE"));
        w.ds.post();
        if (arrangement == QLatin1String("narrow"))
            w.grid->setColumnWidth(1, 40);
        if (arrangement == QLatin1String("styled"))
            w.grid->setCellStyle([](const DataSet &ds, const Field &field, DataSetModel::CellStyle &style) {
                if (ds.fieldByName(QStringLiteral("CODIGO")).asInteger() % 3 == 0)
                    style.foreground = QColor(0, 100, 0);
                if (field.name() == QLatin1String("CODIGO") && ds.fieldByName(QStringLiteral("CODIGO")).asInteger() % 2)
                    style.background = QColor(255, 255, 200);
                if (ds.fieldByName(QStringLiteral("CODIGO")).asInteger() % 5 == 0) {
                    QFont bold;
                    bold.setBold(true);
                    style.font = bold;
                }
            });
        if (arrangement == QLatin1String("coloured column"))
            w.grid->setColumns({GridColumn{QStringLiteral("CODIGO"), QString(), 0, true, QColor(255, 240, 200)},
                                GridColumn{QStringLiteral("NOME"), QString(), 0, false, QColor()}});
        if (arrangement == QLatin1String("selected"))
            w.grid->selectionModel()->select(w.grid->model()->index(4, 1), QItemSelectionModel::Select);
        if (arrangement == QLatin1String("alternating rows"))
            w.grid->setAlternatingRowColors(true);
        if (arrangement == QLatin1String("disabled"))
            w.grid->setEnabled(false);
        if (arrangement == QLatin1String("right to left"))
            w.window.setLayoutDirection(Qt::RightToLeft);
        w.ds.setRecNo(2);
        Window::settle();
        if (arrangement == QLatin1String("scrolled")) {
            w.grid->verticalScrollBar()->setValue(5);
            w.grid->horizontalScrollBar()->setValue(w.grid->horizontalScrollBar()->maximum());
        }
        Window::settle();
        const QImage drawn = w.grid->viewport()->grab().toImage();
        w.grid->setItemDelegate(new QStyledItemDelegate(w.grid));   // the style's own drawing of every cell
        Window::settle();
        const QImage stock = w.grid->viewport()->grab().toImage();
        QCOMPARE(drawn, stock);
    }

    // The view lays its bars out again at every row added, which repaints them whole: a bar
    // draws anew only where its slider was and is, nothing at all when it did not change, and
    // only the slider's ends when a long slider grew, shrank or moved a little; it shows the
    // stock bar's pixels all the same, arrows at either end included.
    void barDrawsAnewWhereTheSliderMoved_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("startPage");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("pageStep");
        QTest::addColumn<QString>("drawn");   // what is drawn anew: nothing, part or all of the bar, the ends
        // each from 0 to 30 at the end, a page of 10 (a short slider) or 100 (a long one)
        QTest::addRow("unchanged") << int(Qt::Vertical) << 10 << 30 << 30 << 10 << QStringLiteral("nothing");
        QTest::addRow("a row more, kept at the end") << int(Qt::Vertical) << 10 << 31 << 31 << 10 << QStringLiteral("part");
        QTest::addRow("a row more, no longer at the end") << int(Qt::Vertical) << 10 << 31 << 30 << 10 << QStringLiteral("part");
        QTest::addRow("a step back") << int(Qt::Vertical) << 10 << 30 << 29 << 10 << QStringLiteral("part");
        QTest::addRow("a longer page") << int(Qt::Vertical) << 10 << 30 << 30 << 20 << QStringLiteral("part");
        QTest::addRow("back to the start") << int(Qt::Vertical) << 10 << 30 << 0 << 10 << QStringLiteral("all");
        QTest::addRow("nothing left to scroll") << int(Qt::Vertical) << 10 << 0 << 0 << 10 << QStringLiteral("all");
        QTest::addRow("wide, a column more") << int(Qt::Horizontal) << 10 << 31 << 31 << 10 << QStringLiteral("part");
        QTest::addRow("long, a row more, kept at the end") << int(Qt::Vertical) << 100 << 31 << 31 << 100 << QStringLiteral("ends");
        QTest::addRow("long, a row more, no longer at the end") << int(Qt::Vertical) << 100 << 31 << 30 << 100 << QStringLiteral("ends");
        QTest::addRow("long, a step back") << int(Qt::Vertical) << 100 << 30 << 29 << 100 << QStringLiteral("ends");
        QTest::addRow("long, a shorter page") << int(Qt::Vertical) << 100 << 30 << 30 << 90 << QStringLiteral("ends");
        QTest::addRow("long, to the start") << int(Qt::Vertical) << 100 << 30 << 0 << 100 << QStringLiteral("all");
        QTest::addRow("long and wide, a column more") << int(Qt::Horizontal) << 100 << 31 << 31 << 100 << QStringLiteral("ends");
    }

    void barDrawsAnewWhereTheSliderMoved()
    {
        QFETCH(int, orientation);
        QFETCH(int, startPage);
        QFETCH(int, maximum);
        QFETCH(int, value);
        QFETCH(int, pageStep);
        QFETCH(QString, drawn);
        DrawnBars style;
        QWidget window;
        auto *bar = new BandedScrollBar(Qt::Orientation(orientation), &window);
        bar->setStyle(&style);
        bar->setGeometry(QRect(QPoint(5, 5), orientation == Qt::Vertical ? QSize(14, 310) : QSize(310, 14)));
        window.resize(330, 330);
        QScrollBar stock{Qt::Orientation(orientation)};
        stock.resize(bar->size());
        for (QScrollBar *b : {static_cast<QScrollBar *>(bar), &stock}) {
            b->setRange(0, 30);
            b->setPageStep(startPage);
            b->setValue(30);
        }
        window.move(QCursor::pos() + QPoint(40, 40));   // away from the mouse: the bar is drawn at rest
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Window::settle();
        QVERIFY(!bar->underMouse());
        style.drawn = QRegion();
        for (QScrollBar *b : {static_cast<QScrollBar *>(bar), &stock}) {
            b->setRange(0, maximum);
            b->setPageStep(pageStep);
            b->setValue(value);
        }
        bar->update();   // as the view's layout does
        Window::settle();
        const QRegion anew = style.drawn;
        if (drawn == QLatin1String("nothing"))
            QVERIFY2(anew.isEmpty(), "an unchanged bar was drawn again");
        if (drawn == QLatin1String("part") || drawn == QLatin1String("ends")) {
            QVERIFY(!anew.isEmpty());
            QVERIFY2(!QRegion(bar->rect()).subtracted(anew).isEmpty(), "the whole bar was drawn again");
        }
        if (drawn == QLatin1String("ends")) {
            QStyleOptionSlider option;
            option.initFrom(bar);
            option.orientation = bar->orientation();
            option.minimum = bar->minimum();
            option.maximum = bar->maximum();
            option.sliderPosition = option.sliderValue = bar->value();
            option.pageStep = bar->pageStep();
            option.singleStep = bar->singleStep();
            const QRect slider = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
            const QRect middle = orientation == Qt::Vertical ? slider.adjusted(0, 10, 0, -10) : slider.adjusted(10, 0, -10, 0);
            QVERIFY(middle.isValid());
            QVERIFY2(!anew.intersects(middle), "the slider's middle was drawn again");
        }
        const QImage shown = shownPixels(window).copy(bar->geometry());
        QCOMPARE(shown, stock.grab().toImage());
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
