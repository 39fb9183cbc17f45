// A return call counted at the counter through the items window's scan box, from the
// keyboard, a scanner and the mouse only: the clerk lists the return call's items, scans the
// returned copies (one by one, and several with a quantity typed first), meets an over-count,
// a partial recall and an unknown barcode, and looks around with the mouse and Shift+Tab
// between scans. The items and the editions' returned copies are read back from the database
// after each step; the window stands on a screen as large as the shop's.
#include "clerk.h"
#include "returncallfixture.h"
#include "shopscreen.h"
#include "framework/grid/tmdbgrid.h"
#include "stock/returncallscan.h"
#include "stock/tfceitem.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>

using namespace velto;
using velto::test::Clerk;
using velto::test::FixtureItem;
using velto::test::ReturnCallFixture;

namespace {

// 1: total recall of 10, all sold; 2: partial recall; 3: the book, total recall of 6.
const QList<FixtureItem> kItems{{1, 301, 10, 0, 10}, {2, 302, 10, 0, 4}, {3, 303, 6, 2, 4}};

} // namespace

class TestReturnCallCounting : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReturnCallFixture> m_rc;
    std::unique_ptr<TfCEItem> m_window;
    int m_beeps = 0;
    Qt::KeyboardModifiers m_keys = Qt::NoModifier;   // what the window reads as held down

    ReturnCallScanBox &box() { return *m_window->scanBox; }
    QStringList errors() { return m_rc->fx().errors(); }
    int editionReturns(int edicao)
    {
        return m_rc->fx().scalar(QStringLiteral("SELECT ENCALHE FROM EDICAO WHERE ID = :ID"), {edicao}).toInt();
    }
    // A key pressed with Shift held down, as the window reads Shift while the key runs.
    void pressWithShift(int key)
    {
        m_keys = Qt::ShiftModifier;
        Clerk::press(key, Qt::ShiftModifier);
        m_keys = Qt::NoModifier;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), velto::test::ShopScreen);
        m_rc = std::make_unique<ReturnCallFixture>();
        m_rc->dm().teclasModificadoras = [this] { return m_keys; };
    }
    void cleanupTestCase()
    {
        m_window.reset();
        m_rc.reset();
    }

    // The return call 40 listed as the clerk lists it, the scan box focused by its label's key.
    void init()
    {
        m_rc->fx().resetMessages();
        m_rc->load(kItems);
        m_beeps = 0;
        m_keys = Qt::NoModifier;
        m_window = std::make_unique<TfCEItem>();
        m_window->scanBox->beep = [this] { ++m_beeps; };   // the sound card
        QVERIFY(Clerk::bringUp(m_window.get()));
        Clerk::press(Qt::Key_P, Qt::AltModifier);           // "&Pesquisa"
        Clerk::click(m_window->control<QLineEdit>(QStringLiteral("eCECodigoDe")));
        Clerk::type(QStringLiteral("40"));
        Clerk::press(Qt::Key_S, Qt::AltModifier);           // "Pe&squisar"
        QCOMPARE(m_window->pcCadastro->currentWidget(), m_window->tsLista);
        QCOMPARE(m_rc->items().rowCount(), 3);
        Clerk::press(Qt::Key_N, Qt::AltModifier);           // "E&ncalhe"
        QCOMPARE(Clerk::focused(), box().eCodigoBarras);
    }
    void cleanup() { m_window.reset(); }

    // Scans one by one and with a quantity typed before, each stored at once and the focus
    // back in the box for the next one; the caption and the line beside the box tell it.
    void countedAtTheCounter()
    {
        QVERIFY(Clerk::scan(QStringLiteral("abc303")));
        QVERIFY(Clerk::scan(QStringLiteral("abc303")));
        QCOMPARE(m_rc->stored(3), QStringLiteral("4/2"));
        QCOMPARE(editionReturns(303), 2);
        QCOMPARE(Clerk::focused(), box().eCodigoBarras);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Encalhe: abc303"));
        QCOMPARE(box().outcome->text(), QStringLiteral("Encalhe: abc303"));

        // three copies at once: the quantity first, Tab to the barcode, the scan
        Clerk::press(Qt::Key_Backtab);
        QCOMPARE(Clerk::focused(), box().eQuantidade);
        Clerk::type(QStringLiteral("3"));
        Clerk::press(Qt::Key_Tab);
        QVERIFY(Clerk::scan(QStringLiteral("7891000000301")));
        QCOMPARE(m_rc->stored(1), QStringLiteral("3/7"));
        QCOMPARE(editionReturns(301), 3);
        QCOMPARE(box().eQuantidade->text(), QString());

        // an edition code moves to its row and beeps, counting nothing
        QVERIFY(Clerk::scan(QStringLiteral("302")));
        QCOMPARE(m_rc->currentId(), 2);
        QCOMPARE(m_beeps, 1);
        QCOMPARE(m_rc->stored(2), QStringLiteral("0/4"));
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'\n')));
    }

    // An over-count is refused once: clicking around afterwards (the grid, the box again)
    // does not refuse it again; a quantity corrected and Enter count the corrected copies.
    void overCountToldOnce()
    {
        Clerk::press(Qt::Key_Backtab);
        Clerk::type(QStringLiteral("9"));
        Clerk::press(Qt::Key_Tab);
        QVERIFY(Clerk::scan(QStringLiteral("abc303")));
        QCOMPARE(errors(), QStringList{QStringLiteral("Encalhe maior que remessa")});
        QCOMPARE(box().eCodigoBarras->text(), QStringLiteral("abc303"));
        QCOMPARE(box().eQuantidade->text(), QStringLiteral("9"));

        for (int i = 0; i < 3; ++i) {
            Clerk::clickCell(m_window->dbgCadastro, 0, 3);
            Clerk::click(box().eCodigoBarras);
        }
        Clerk::clickCell(m_window->dbgCadastro, 0, 3);
        QCOMPARE(errors().size(), 1);
        QCOMPARE(m_rc->stored(3), QStringLiteral("2/4"));

        // the clerk corrects the quantity and confirms the barcode still in the box
        Clerk::click(box().eQuantidade);
        Clerk::press(Qt::Key_End);
        Clerk::press(Qt::Key_Backspace);
        Clerk::type(QStringLiteral("1"));
        Clerk::click(box().eCodigoBarras);
        Clerk::press(Qt::Key_Return);
        QVERIFY2(errors().size() == 1, qPrintable(errors().join(u'\n')));
        QCOMPARE(m_rc->stored(3), QStringLiteral("3/3"));
        QCOMPARE(editionReturns(303), 1);
        QCOMPARE(box().eCodigoBarras->text(), QString());
    }

    // A refusal is told once: going back to the quantity with Shift+Tab afterwards, Shift
    // held, runs no scan and leaves the keyboard on the quantity; the Enter that scans is what
    // takes Shift as accepting a partial recall's returns, also after the box was left with
    // Shift held on a new barcode.
    void refusalToldOnce_data()
    {
        QTest::addColumn<QString>("quantidade");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<bool>("leftWithShiftTab");   // the barcode not confirmed with Enter
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("messagesAfterShiftEnter");
        QTest::addColumn<QString>("storedAfterShiftEnter");

        const QString partial = QStringLiteral("Recolhimento parcial não aceita encalhe. Pressione Shift para aceitar");
        QTest::newRow("over the copies") << "9" << "abc303" << false << 3 << "Encalhe maior que remessa" << 2 << "2/4";
        QTest::newRow("partial recall") << "" << "7891000000302" << false << 2 << partial << 1 << "1/4";
        QTest::newRow("partial recall, box left with Shift+Tab")
            << "2" << "7891000000302" << true << 2 << partial << 1 << "2/4";
    }
    void refusalToldOnce()
    {
        QFETCH(QString, quantidade);
        QFETCH(QString, barcode);
        QFETCH(bool, leftWithShiftTab);
        QFETCH(int, item);
        QFETCH(QString, message);
        QFETCH(int, messagesAfterShiftEnter);
        QFETCH(QString, storedAfterShiftEnter);
        const QString before = m_rc->stored(item);
        const int edicao = 300 + item;

        if (!quantidade.isEmpty()) {
            Clerk::press(Qt::Key_Backtab);
            Clerk::type(quantidade);
            Clerk::press(Qt::Key_Tab);
        }
        Clerk::type(barcode);
        if (leftWithShiftTab)
            pressWithShift(Qt::Key_Backtab);
        else
            Clerk::press(Qt::Key_Return);
        QCOMPARE(errors(), QStringList{message});
        QCOMPARE(Clerk::focused(), box().eCodigoBarras);
        QCOMPARE(box().eCodigoBarras->text(), barcode);
        QCOMPARE(m_rc->stored(item), before);

        // the message closed, the clerk goes back to the quantity holding Shift
        pressWithShift(Qt::Key_Backtab);
        QCOMPARE(Clerk::focused(), box().eQuantidade);
        QCOMPARE(errors().size(), 1);
        QCOMPARE(m_rc->stored(item), before);
        QCOMPARE(editionReturns(edicao), 0);
        QCOMPARE(box().eQuantidade->text(), quantidade);
        QCOMPARE(box().eCodigoBarras->text(), barcode);

        // back in the box, Shift+Enter scans the same texts again, with Shift
        Clerk::press(Qt::Key_Tab);
        QCOMPARE(Clerk::focused(), box().eCodigoBarras);
        pressWithShift(Qt::Key_Return);
        QCOMPARE(errors().size(), messagesAfterShiftEnter);
        QCOMPARE(m_rc->stored(item), storedAfterShiftEnter);
        QCOMPARE(editionReturns(edicao),
                 storedAfterShiftEnter.section(u'/', 0, 0).toInt() - before.section(u'/', 0, 0).toInt());
        QCOMPARE(Clerk::focused(), box().eCodigoBarras);
    }

    // On the shop's screen, as the window opens and maximized: after each scan, refused or
    // not, also after the clerk looked at the first columns, the counted row's Encalhe cell is
    // the grid's current cell and wholly in view.
    void countedEncalheInView_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::newRow("as it opens") << false;
        QTest::newRow("maximized") << true;
    }
    void countedEncalheInView()
    {
        QFETCH(bool, maximized);
        if (maximized) {
            m_window->showMaximized();
            QTRY_COMPARE(m_window->frameGeometry(), velto::test::ShopScreen);
        }
        QVERIFY(velto::test::ShopScreen.contains(m_window->frameGeometry()));
        TMDBGrid *grid = m_window->dbgCadastro;
        const int encalhe = m_rc->items().fieldByName(QStringLiteral("ENCALHE")).index();
        const int venda = m_rc->items().fieldByName(QStringLiteral("VENDA")).index();
        const int first = m_rc->items().fieldByName(QStringLiteral("CE_CODIGO")).index();
        // the item current, the grid's current cell its Encalhe, and that cell and the sale
        // beside it wholly in view
        const auto shown = [&](int id) {
            const QModelIndex cell = grid->currentIndex();
            const QRect rect = grid->visualRect(cell);
            const QRect sale = grid->visualRect(cell.siblingAtColumn(venda));
            const bool ok = m_rc->currentId() == id && cell.row() == m_rc->items().recNo()
                            && cell.column() == encalhe && grid->viewport()->rect().contains(rect)
                            && grid->viewport()->rect().contains(sale);
            if (!ok)
                qWarning("item %d, cell %d/%d at %d..%d of a viewport %d wide", m_rc->currentId(), cell.row(),
                         cell.column(), rect.left(), rect.right(), grid->viewport()->width());
            return ok;
        };
        QCOMPARE(Clerk::focused(), box().eCodigoBarras);
        QVERIFY(grid->visualRect(grid->model()->index(0, encalhe)).left() > grid->viewport()->width());

        QVERIFY(Clerk::scan(QStringLiteral("abc303")));
        QVERIFY(shown(3));
        QVERIFY(Clerk::scan(QStringLiteral("7891000000301")));
        QVERIFY(shown(1));

        // the clerk looks at the first columns, then scans on
        Clerk::clickCell(grid, 2, first);
        QCOMPARE(grid->horizontalScrollBar()->value(), 0);
        Clerk::press(Qt::Key_N, Qt::AltModifier);
        QVERIFY(Clerk::scan(QStringLiteral("abc303")));
        QVERIFY(shown(3));

        // a refusal shows the row it refused
        Clerk::clickCell(grid, 0, first);
        Clerk::press(Qt::Key_N, Qt::AltModifier);
        Clerk::press(Qt::Key_Backtab);
        Clerk::type(QStringLiteral("9"));
        Clerk::press(Qt::Key_Tab);
        QVERIFY(Clerk::scan(QStringLiteral("abc303")));
        QCOMPARE(errors(), QStringList{QStringLiteral("Encalhe maior que remessa")});
        QVERIFY(shown(3));
        QCOMPARE(m_rc->stored(3), QStringLiteral("4/2"));
        QCOMPARE(m_rc->stored(1), QStringLiteral("1/9"));
    }

    // An unknown barcode: said beside the box (and in the caption), nothing counted, the
    // quantity kept for the next scan.
    void unknownBarcode()
    {
        Clerk::press(Qt::Key_Backtab);
        Clerk::type(QStringLiteral("2"));
        Clerk::press(Qt::Key_Tab);
        QVERIFY(Clerk::scan(QStringLiteral("7890000000000")));
        QCOMPARE(box().outcome->text(), QStringLiteral("Não encontrou: 7890000000000"));
        QVERIFY(box().outcome->isVisible());
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Não encontrou: 7890000000000"));
        QCOMPARE(m_beeps, 1);
        QCOMPARE(box().eQuantidade->text(), QStringLiteral("2"));
        for (int id : {1, 2, 3})
            QCOMPARE(m_rc->stored(id), m_rc->inList(id));
        QCOMPARE(m_rc->stored(3), QStringLiteral("2/4"));

        // the next scan takes the quantity still there
        QVERIFY(Clerk::scan(QStringLiteral("abc303")));
        QCOMPARE(m_rc->stored(3), QStringLiteral("4/2"));
        QCOMPARE(box().outcome->text(), QStringLiteral("Encalhe: abc303"));

        // leaving the emptied box puts the window at rest, and the line beside it with it
        Clerk::press(Qt::Key_Tab);
        QCOMPARE(m_window->windowTitle(), ReturnCallScanBox::restingCaption());
        QCOMPARE(box().outcome->text(), QString());
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'\n')));
    }
};

VELTO_SHOP_SCREEN_MAIN(TestReturnCallCounting)
#include "tst_returncall_counting.moc"
