// The return-call scan box over a real database: the four outcomes with their captions and
// the beep, the returned copies posted and stored, a refused scan keeping both texts, a
// failed save counting once on the next try, and Enter running the scan.
#include "clerk.h"
#include "returncallfixture.h"
#include "framework/tfbase.h"
#include "stock/returncallscan.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace velto;
using velto::test::Clerk;
using velto::test::FixtureItem;
using velto::test::ReturnCallFixture;

namespace {

// 1: total recall of 10 with 10 sold; 2: partial recall; 3: the book, total recall of 6.
const QList<FixtureItem> kItems{{1, 301, 10, 0, 10}, {2, 302, 10, 0, 4}, {3, 303, 6, 2, 4}};

} // namespace

class TestReturnCallScan : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReturnCallFixture> m_rc;
    std::unique_ptr<QWidget> m_window;
    ReturnCallScanBox *m_box = nullptr;
    int m_beeps = 0;
    Qt::KeyboardModifiers m_keys = Qt::NoModifier;

    // The two texts, then the Enter that scans them, with Shift while m_keys holds it.
    void scan(const QString &quantidade, const QString &text)
    {
        m_box->eQuantidade->setText(quantidade);
        m_box->eCodigoBarras->setText(text);
        QTest::keyClick(m_box->eCodigoBarras, Qt::Key_Return, m_keys);
    }
    QStringList errors() { return m_rc->fx().errors(); }

private slots:
    void initTestCase()
    {
        m_rc = std::make_unique<ReturnCallFixture>();
        m_rc->dm().teclasModificadoras = [this] { return m_keys; };
    }
    void cleanupTestCase()
    {
        m_window.reset();
        m_rc.reset();
    }

    void init()
    {
        m_rc->fx().resetMessages();
        m_rc->items().setIndexFieldNames(QString());
        m_rc->load(kItems);
        m_keys = Qt::NoModifier;
        m_beeps = 0;
        m_window = std::make_unique<QWidget>();
        m_window->setWindowTitle(ReturnCallScanBox::restingCaption());
        auto *layout = new QVBoxLayout(m_window.get());
        layout->addWidget(new QLineEdit(m_window.get()));   // somewhere else to go
        m_box = new ReturnCallScanBox(m_rc->items(), m_window.get());
        layout->addWidget(m_box);
        m_box->beep = [this] { ++m_beeps; };
    }

    void controls()
    {
        QCOMPARE(m_box->lEncalhe->text(), QStringLiteral("E&ncalhe"));
        QCOMPARE(m_box->lEncalhe->buddy(), m_box->eCodigoBarras);
        QCOMPARE(m_box->eCodigoBarras->maxLength(), 18);
        QCOMPARE(m_box->eCodigoBarras->placeholderText(), QStringLiteral("Código Barras"));
        QCOMPARE(m_box->eQuantidade->placeholderText(), QStringLiteral("Qtde"));
        QCOMPARE(m_box->eQuantidade->toolTip(), QStringLiteral("Quantidade"));
    }

    // Each outcome: the caption, the row made current, the beep, what is left in the two
    // edits, and the figures in the list and in the database.
    void outcomes_data()
    {
        QTest::addColumn<QString>("quantidade");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("current");        // the item made current (1 when none moved)
        QTest::addColumn<bool>("beep");
        QTest::addColumn<QString>("quantidadeAfter");
        QTest::addColumn<QString>("item3");      // ENCALHE/VENDA of item 3, list and database
        QTest::addColumn<QString>("item1");

        QTest::newRow("barcode, one copy") << "" << "abc303" << "Encalhe: abc303" << 3 << false << "" << "3/3" << "0/10";
        QTest::newRow("barcode, typed copies") << "3" << "abc303" << "Encalhe: abc303" << 3 << false << "" << "5/1" << "0/10";
        QTest::newRow("barcode, not a number") << "x" << "abc303" << "Encalhe: abc303" << 3 << false << "" << "3/3" << "0/10";
        QTest::newRow("barcode, total recall all sold") << "" << "7891000000301" << "Encalhe: 7891000000301" << 1
                                                        << false << "" << "2/4" << "1/9";
        QTest::newRow("barcode is case-sensitive") << "2" << "ABC303" << "Não encontrou: ABC303" << 1 << true << "2"
                                                   << "2/4" << "0/10";
        QTest::newRow("edition code") << "2" << "302" << "Localizou: 302" << 2 << true << "2" << "2/4" << "0/10";
        QTest::newRow("product name, any case") << "2" << "livro av" << "Localizou: livro av" << 3 << true << "2"
                                                << "2/4" << "0/10";
        QTest::newRow("name begins only") << "" << "Semanal" << "Não encontrou: Semanal" << 1 << true << "" << "2/4"
                                          << "0/10";
        QTest::newRow("nothing") << "4" << "zzz" << "Não encontrou: zzz" << 1 << true << "4" << "2/4" << "0/10";
        QTest::newRow("empty box") << "4" << "" << "Chamada Encalhe Item" << 1 << false << "" << "2/4" << "0/10";
    }
    void outcomes()
    {
        QFETCH(QString, quantidade);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(int, current);
        QFETCH(bool, beep);
        QFETCH(QString, quantidadeAfter);
        QFETCH(QString, item3);
        QFETCH(QString, item1);

        m_window->setWindowTitle(QStringLiteral("Encalhe: anterior"));
        scan(quantidade, text);
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
        QCOMPARE(m_window->windowTitle(), caption);
        QCOMPARE(m_rc->currentId(), current);
        QCOMPARE(m_beeps, beep ? 1 : 0);
        QCOMPARE(m_box->eQuantidade->text(), quantidadeAfter);
        QCOMPARE(m_box->eCodigoBarras->text(), QString());
        QCOMPARE(m_rc->inList(3), item3);
        QCOMPARE(m_rc->stored(3), item3);
        QCOMPARE(m_rc->inList(1), item1);
        QCOMPARE(m_rc->stored(1), item1);
        QCOMPARE(m_rc->items().changeCount(), 0);
        // the edition's returned copies follow the item in the database
        QCOMPARE(m_rc->fx().scalar(QStringLiteral("SELECT ENCALHE FROM EDICAO WHERE ID = 303")).toInt(),
                 item3.section('/', 0, 0).toInt() - 2);
    }

    void threeScansAddThree()
    {
        for (int i = 0; i < 3; ++i)
            scan(QString(), QStringLiteral("abc303"));
        QCOMPARE(m_rc->stored(3), QStringLiteral("5/1"));
        QCOMPARE(m_beeps, 0);
    }

    // A refusal of the ENCALHE validator: its message, the row still being edited with its
    // old figures, nothing stored, both texts kept and the caption already set.
    void refused_data()
    {
        QTest::addColumn<QString>("quantidade");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("figures");

        QTest::newRow("partial recall without Shift")
            << "" << "7891000000302" << 2 << "Recolhimento parcial não aceita encalhe. Pressione Shift para aceitar" << "0/4";
        QTest::newRow("above the copies") << "5" << "abc303" << 3 << "Encalhe maior que remessa" << "2/4";
        QTest::newRow("partial recall above the rest") << "7" << "7891000000302" << 2 << "" << "0/4";
    }
    void refused()
    {
        QFETCH(QString, quantidade);
        QFETCH(QString, text);
        QFETCH(int, item);
        QFETCH(QString, message);
        QFETCH(QString, figures);
        if (message.isEmpty()) {   // with Shift held, the sum is what refuses
            m_keys = Qt::ShiftModifier;
            message = QStringLiteral("Encalhe + venda maior que remessa");
        }

        scan(quantidade, text);
        QCOMPARE(errors(), QStringList{message});
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Encalhe: ") + text);
        QCOMPARE(m_box->eQuantidade->text(), quantidade);
        QCOMPARE(m_box->eCodigoBarras->text(), text);
        QCOMPARE(m_rc->items().state(), DataSetState::Edit);
        QCOMPARE(m_rc->currentId(), item);
        QCOMPARE(m_rc->inList(item), figures);
        QCOMPARE(m_rc->stored(item), figures);
        QCOMPARE(m_beeps, 0);
    }

    void partialRecallWithShift()
    {
        m_keys = Qt::ShiftModifier;
        scan(QStringLiteral("6"), QStringLiteral("7891000000302"));
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
        QCOMPARE(m_rc->stored(2), QStringLiteral("6/4"));
        QCOMPARE(m_box->eQuantidade->text(), QString());
    }

    // A refused scan followed by a good one: the row refused is left untouched.
    void scanAfterRefusal()
    {
        scan(QStringLiteral("9"), QStringLiteral("abc303"));
        QCOMPARE(errors().size(), 1);
        scan(QString(), QStringLiteral("abc303"));
        QCOMPARE(errors().size(), 1);
        QCOMPARE(m_rc->stored(3), QStringLiteral("3/3"));
    }

    // The row was deleted by another workstation: the save fails, its message is shown, the
    // texts stay for another try and the list row is as stored, so nothing counts twice.
    void failedSave()
    {
        m_rc->fx().exec(QStringLiteral("DELETE FROM CE_ITEM WHERE ID = 3"));
        scan(QStringLiteral("2"), QStringLiteral("abc303"));
        QCOMPARE(errors().size(), 1);
        QVERIFY2(errors().first().contains(QStringLiteral("Registro não encontrado")), qPrintable(errors().first()));
        QCOMPARE(m_box->eQuantidade->text(), QStringLiteral("2"));
        QCOMPARE(m_box->eCodigoBarras->text(), QStringLiteral("abc303"));
        QCOMPARE(m_rc->inList(3), QStringLiteral("2/4"));
        QCOMPARE(m_rc->items().changeCount(), 0);
        QVERIFY(!m_rc->items().isEditing());
    }

    // Enter in the barcode edit runs the scan and types nothing; Tab leaves the box, runs it,
    // and the focus comes back for the next scan.
    void keys()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_box->eCodigoBarras->setFocus();
        QTRY_VERIFY(m_box->eCodigoBarras->hasFocus());
        QTest::keyClicks(m_box->eCodigoBarras, QStringLiteral("abc303"));
        QTest::keyClick(m_box->eCodigoBarras, Qt::Key_Return);
        QCOMPARE(m_rc->stored(3), QStringLiteral("3/3"));
        QCOMPARE(m_box->eCodigoBarras->text(), QString());

        QTest::keyClicks(m_box->eCodigoBarras, QStringLiteral("302"));
        QTest::keyClick(m_box->eCodigoBarras, Qt::Key_Tab);
        QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("Localizou: 302"));
        QTRY_VERIFY(m_box->eCodigoBarras->hasFocus());
        QCOMPARE(m_rc->currentId(), 2);

        // leaving it empty gives the caption back and the focus goes on
        QTest::keyClick(m_box->eCodigoBarras, Qt::Key_Tab);
        QTRY_COMPARE(m_window->windowTitle(), ReturnCallScanBox::restingCaption());
        QVERIFY(!m_box->eCodigoBarras->hasFocus());
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
    }

    // The item a scan finds follows the list as it changes after the first scan: of two items
    // of one edition the first in the order shown, also after a re-sort; an item deleted is
    // not found, its twin is; a barcode or an edition code changed on the edition is found once
    // its row is read again (the navigator's refresh) or the list searched again, and the old
    // one no longer; a new item is found at once. Each scan is typed into the box and Enter
    // pressed, as a scanner sends it.
    void scanFollowsTheListAsItChanges_data()
    {
        QTest::addColumn<QList<int>>("listed");   // of kItems, and 4: a second item of edition 303
        QTest::addColumn<QStringList>("steps");   // done to the list after a first scan
        QTest::addColumn<QStringList>("scans");   // text=caption, in turn
        QTest::addColumn<int>("current");         // the item current at the end; 0 for the new one
        QTest::addColumn<QString>("figures");     // its ENCALHE/VENDA, in the list and stored
        QTest::addColumn<QString>("twin");        // the other item of edition 303 in the list after

        const QList<int> all{1, 2, 3}, twins{1, 2, 3, 4};
        const QStringList countsTheBook{QStringLiteral("abc303=Encalhe: abc303")};
        QTest::newRow("the first of two items of one edition")
            << twins << QStringList{} << countsTheBook << 3 << "3/3" << "0/6";
        QTest::newRow("the first of two once sorted")
            << twins << QStringList{"sort ENCALHE"} << countsTheBook << 4 << "1/5" << "2/4";
        QTest::newRow("the first of two deleted")
            << twins << QStringList{"delete 3"} << countsTheBook << 4 << "1/5" << "missing";
        QTest::newRow("the only one deleted")
            << all << QStringList{"delete 3"} << QStringList{"abc303=Não encontrou: abc303"} << 2 << "0/4" << "";
        const QString newBarcode = QStringLiteral("UPDATE EDICAO SET CODIGO_BARRAS = 'novo303' WHERE ID = 303");
        const QStringList newBarcodeScans{"abc303=Não encontrou: abc303", "novo303=Encalhe: novo303"};
        QTest::newRow("barcode changed, row read again")
            << all << QStringList{newBarcode, "refresh 3"} << newBarcodeScans << 3 << "3/3" << "";
        QTest::newRow("barcode changed, list searched again")
            << twins << QStringList{newBarcode, "search"} << newBarcodeScans << 3 << "3/3" << "0/6";
        QTest::newRow("edition code changed, row read again")
            << all << QStringList{"UPDATE EDICAO SET CODIGO = 333 WHERE ID = 303", "refresh 3"}
            << QStringList{"303=Não encontrou: 303", "333=Localizou: 333"} << 3 << "2/4" << "";
        QTest::newRow("a new item")
            << QList<int>{1, 2} << QStringList{"UPDATE EDICAO SET REMESSA = 5, VENDA = 5 WHERE ID = 303", "new 303"}
            << countsTheBook << 0 << "1/4" << "";
    }
    void scanFollowsTheListAsItChanges()
    {
        QFETCH(QList<int>, listed);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, scans);
        QFETCH(int, current);
        QFETCH(QString, figures);
        QFETCH(QString, twin);
        const auto book = [this] {
            m_rc->fx().exec(QStringLiteral("UPDATE EDICAO SET CODIGO = 303, CODIGO_BARRAS = 'abc303' WHERE ID = 303"));
        };
        const auto putBack = qScopeGuard(book);
        QList<FixtureItem> items;
        for (const int id : listed)
            items << (id == 4 ? FixtureItem{4, 303, 6, 0, 6} : kItems[id - 1]);
        m_rc->load(items);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_box->eCodigoBarras->setFocus();
        QTRY_VERIFY(m_box->eCodigoBarras->hasFocus());
        const auto scanned = [this](const QString &text) {
            return Clerk::type(text) && Clerk::press(Qt::Key_Return);
        };
        QVERIFY(scanned(QStringLiteral("302")));   // the keys are taken from the list as it is now
        QCOMPARE(m_rc->currentId(), 2);

        DataSet &list = m_rc->items();
        int newId = -1;
        for (const QString &step : steps) {
            const QString what = step.section(u' ', 0, 0), arg = step.section(u' ', 1);
            if (what == u"sort") {   // a click on the grid's title
                list.setIndexFieldNames(arg);
            } else if (what == u"delete") {
                QVERIFY(list.locate(QStringLiteral("ID"), {arg.toInt()}));
                list.deleteRecord();
            } else if (what == u"refresh") {   // the navigator's refresh on the row
                QVERIFY(list.locate(QStringLiteral("ID"), {arg.toInt()}));
                m_rc->dm().provedor(list).refreshRow(list);
            } else if (what == u"search") {
                m_rc->dm().Abrir(list);
            } else if (what == u"new") {   // typed in the form: the return call and the edition
                // the sequence past the numbers the fixture gave its items
                m_rc->fx().scalar(QStringLiteral("SELECT GEN_ID(SEQ_CE_ITEM, 100) FROM RDB$DATABASE"));
                list.append();
                list.fieldByName(QStringLiteral("CE_CODIGO")).setEditText(QStringLiteral("40"));
                list.fieldByName(QStringLiteral("EDICAO_CODIGO")).setEditText(arg);
                list.post();
                newId = m_rc->currentId();
            } else {
                m_rc->fx().exec(step);
            }
        }
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));

        for (const QString &scan : scans) {
            m_beeps = 0;
            QVERIFY(scanned(scan.section(u'=', 0, 0)));
            QCOMPARE(m_window->windowTitle(), scan.section(u'=', 1));
            QCOMPARE(m_beeps, scan.contains(QStringLiteral("=Encalhe: ")) ? 0 : 1);
        }
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
        if (current == 0)
            current = newId;
        QCOMPARE(m_rc->currentId(), current);
        QCOMPARE(m_rc->inList(current), figures);
        QCOMPARE(m_rc->stored(current), figures);
        if (!twin.isEmpty())
            QCOMPARE(m_rc->inList(current == 3 ? 4 : 3), twin);
    }

    // In a window whose Enter moves the focus (the items window's key handling), Enter still
    // runs the scan once, and the focus comes back for the next one.
    void enterInAWindowThatMovesTheFocus()
    {
        TfBase host;
        auto *layout = new QVBoxLayout(&host);
        layout->addWidget(new QLineEdit(&host));
        auto *box = new ReturnCallScanBox(m_rc->items(), &host);
        layout->addWidget(box);
        box->beep = [this] { ++m_beeps; };
        host.bindFormKeyDown();
        host.show();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        box->eCodigoBarras->setFocus();
        QTRY_VERIFY(box->eCodigoBarras->hasFocus());

        box->eQuantidade->setText(QStringLiteral("2"));
        QTest::keyClicks(box->eCodigoBarras, QStringLiteral("abc303"));
        QTest::keyClick(box->eCodigoBarras, Qt::Key_Return);
        QTRY_COMPARE(host.windowTitle(), QStringLiteral("Encalhe: abc303"));
        QTRY_VERIFY(box->eCodigoBarras->hasFocus());
        QCOMPARE(m_rc->stored(3), QStringLiteral("4/2"));
        QCOMPARE(box->eCodigoBarras->text(), QString());

        box->eQuantidade->setText(QStringLiteral("3"));
        QTest::keyClicks(box->eCodigoBarras, QStringLiteral("302"));
        QTest::keyClick(box->eCodigoBarras, Qt::Key_Return);
        QTRY_COMPARE(host.windowTitle(), QStringLiteral("Localizou: 302"));
        QTRY_VERIFY(box->eCodigoBarras->hasFocus());
        QCOMPARE(box->eQuantidade->text(), QStringLiteral("3"));   // not run a second time on empty text
        QCOMPARE(m_beeps, 1);
        QVERIFY2(errors().isEmpty(), qPrintable(errors().join('\n')));
    }
};

QTEST_MAIN(TestReturnCallScan)
#include "tst_returncall_scan.moc"
