// The point of sale under a clerk's hands: every step is a key sent to whichever widget has
// the focus, a scan typed as digits and Enter, or a click; what the clerk sees (the grid's
// rows, the status panels, the screen itself) and what the database holds afterwards are
// read back.
#include "clerk.h"
#include "isqlclient.h"
#include "registerfixture.h"
#include "salefixture.h"
#include "sales/tfvenda.h"
#include "screenpixels.h"

#include "framework/fields/radiogroup.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/lookuptargets.h"
#include "registers/tfcliente.h"
#include "registers/tfedicao.h"

#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QStatusBar>
#include <QWindow>
#include <QtTest>

#include <memory>

using namespace velto;
using velto::test::Clerk;
using velto::test::RegisterFixture;
using velto::test::repaintedPixels;
using velto::test::shownPixels;

namespace {

// Layout requests a widget received.
class LayoutLog : public QObject
{
public:
    explicit LayoutLog(QWidget *widget) { widget->installEventFilter(this); }
    int requests = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++requests;
        return false;
    }
};

} // namespace

class TestVendaClerk : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;
    QPointer<TfVenda> m_w;

    TfVenda &w() { return *m_w; }
    QString panel(int i) { return w().panelText(i); }
    int movements() { return m_fx->scalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO")).toInt(); }
    int sold(int edicao) { return m_fx->scalar(QStringLiteral("SELECT VENDA FROM EDICAO WHERE ID = ?"), {edicao}).toInt(); }

    // The rows as the grid shows them, "quantity|barcode|edition code", the fresh line too.
    QStringList shown()
    {
        QAbstractItemModel *model = w().dbgVenda->model();
        const auto column = [this](const char *field) {
            return w().cdsVenda.fieldByName(QLatin1StringView(field)).index();
        };
        QStringList rows;
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (const char *field : {"QUANTIDADE", "CODIGO_BARRAS", "EDICAO_CODIGO"})
                cells << model->index(r, column(field)).data().toString();
            rows << cells.join(u'|');
        }
        return rows;
    }

    // "edition:quantity" of every movement posted, in the order written.
    QStringList written()
    {
        const auto r = m_fx->dm().sqlcPrincipal.query(
            QStringLiteral("SELECT EDICAO_ID, QUANTIDADE FROM MOVIMENTO ORDER BY ID"));
        QStringList out;
        for (const auto &row : r.rows)
            out << row[0].toString() + u':' + row[1].toString();
        return out;
    }

    // Ready for the next scan: the grid has the focus, on a fresh empty last line, in the
    // barcode column.
#define EXPECT_FRESH_LINE()                                                                        \
    do {                                                                                           \
        expectFreshLine();                                                                         \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)
    void expectFreshLine()
    {
        QCOMPARE(Clerk::focused(), w().dbgVenda);
        const QModelIndex current = w().dbgVenda->currentIndex();
        QCOMPARE(current.row(), w().dbgVenda->model()->rowCount() - 1);
        QCOMPARE(w().dbgVenda->selectedField()->name(), QStringLiteral("CODIGO_BARRAS"));
        QCOMPARE(shown().constLast(), QStringLiteral("||"));
    }

    // What the clerk saw in the edition picker F7 opened.
    struct Pick
    {
        bool up = false;
        bool onList = false;          // the list page, the keyboard on the grid's current row
        int currentRow = -1;
        QStringList codes;            // the CODIGO of each row listed, in the list's order
        QMap<QString, int> stock;     // the ESTOQUE listed, by CODIGO
        bool closedByKeys = false;
    };

    // F7, then `keys` in the picker, each to whichever widget has the focus. A picker the keys
    // left open is closed here (closedByKeys false), so the test goes on.
    Pick pickWithKeys(const QList<int> &keys)
    {
        Pick seen;
        Clerk::whenModal([&seen, keys](QWidget *modal) {
            auto *pick = qobject_cast<TfCadastro *>(modal);
            if (!pick) {
                modal->close();
                return;
            }
            seen.up = true;
            TMDBGrid *list = pick->dbgCadastro;
            const DataSet &cds = *pick->dsCadastro();
            seen.currentRow = list->currentIndex().row();
            seen.onList = pick->pcCadastro->currentWidget() == pick->tsLista && Clerk::focused() == list
                          && seen.currentRow == cds.recNo();
            const QAbstractItemModel *model = list->model();
            const int codigo = cds.fieldByName(QStringLiteral("CODIGO")).index();
            const int estoque = cds.fieldByName(QStringLiteral("ESTOQUE")).index();
            for (int r = 0; r < model->rowCount(); ++r) {
                const QString code = model->index(r, codigo).data().toString();
                seen.codes << code;
                seen.stock.insert(code, model->index(r, estoque).data().toInt());
            }
            for (int key : keys)
                Clerk::press(key);
            seen.closedByKeys = !pick->isVisible();
            if (!seen.closedByKeys)
                pick->close();
        });
        static_cast<void>(Clerk::press(Qt::Key_F7));
        return seen;
    }

    // The stock the database holds.
    int stock(int edicao)
    {
        return m_fx->scalar(QStringLiteral("SELECT REMESSA - ENCALHE - MAXVALUE(VENDA, PAGO) FROM EDICAO WHERE ID = ?"),
                            {edicao}).toInt();
    }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        VELTO_NO_THROW(m_fx->db().isql(velto::test::saleShopScript()));
        // a second edition in stock of the product sold by its own barcode, so the picker
        // lists two rows to move between
        VELTO_NO_THROW(m_fx->db().isql(QStringLiteral(
            "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, CODIGO_BARRAS, PRECO, REMESSA)"
            " VALUES (106, 106, 102, 'GAMA 2', '2', '666', 25, 6);\nCOMMIT;\n")));
        m_fx->dm().VendedorID = 1;
        // F7 opens the real edition register, as the program's catalog does
        registerWindows().insert(QStringLiteral("aEdicao"), []() -> TfCadastro * { return new TfEdicao(nullptr); });
        registerWindows().insert(QStringLiteral("aCliente"), []() -> TfCadastro * { return new TfCliente(nullptr); });
    }

    void cleanupTestCase()
    {
        registerWindows().clear();
        m_fx.reset();
    }

    void init()
    {
        m_fx->resetMessages();
        m_fx->exec(QStringLiteral("DELETE FROM MOVIMENTO"));   // the triggers give the stock back
        m_w = new TfVenda;
        QVERIFY(Clerk::bringUp(m_w));
    }

    void cleanup()
    {
        delete m_w;
        m_fx->dm().cdsEdicao.close();
    }

    // Barcodes typed one after the other, each ended with Enter (as a scanner does) or Tab,
    // each on the fresh line the last one left; F2 writes one movement per line and the stock
    // follows.
    void barcodesRungUpAndPosted_data()
    {
        QTest::addColumn<int>("key");
        QTest::addRow("Enter") << int(Qt::Key_Return);
        QTest::addRow("Tab") << int(Qt::Key_Tab);
    }

    void barcodesRungUpAndPosted()
    {
        QFETCH(int, key);
        const auto ringUp = [key](const char *barcode) {
            return Clerk::type(QString::fromLatin1(barcode)) && Clerk::press(key);
        };
        EXPECT_FRESH_LINE();
        QVERIFY(ringUp("111"));
        EXPECT_FRESH_LINE();
        QVERIFY(ringUp("444"));
        QVERIFY(ringUp("444"));
        QCOMPARE(shown(), (QStringList{"1|111|100", "1|444|104", "1|444|104", "||"}));
        QCOMPARE(panel(0), QStringLiteral("3"));
        QCOMPARE(panel(1), QStringLiteral("Conta 38,70"));
        EXPECT_FRESH_LINE();

        QVERIFY(Clerk::press(Qt::Key_F2));
        QCOMPARE(written(), (QStringList{"100:1", "104:1", "104:1"}));
        QCOMPARE(sold(100), 1);
        QCOMPARE(sold(104), 2);
        QCOMPARE(shown(), QStringList{"||"});
        QCOMPARE(QStringList({panel(0), panel(1), panel(2), panel(3)}),
                 QStringList({"Qtde", "Conta", "Troco", "Mensagem"}));
        EXPECT_FRESH_LINE();

        // the next sale starts at once
        QVERIFY(ringUp("555"));
        QCOMPARE(shown(), (QStringList{"1|555|105", "||"}));
    }

    // A quantity typed in the fresh line before the scan stays. Enter or Tab would post the
    // line, which has no edition yet: the clerk stays on its quantity, and Right goes on.
    void quantityTypedBeforeScan_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addRow("Tab, Right") << QList<int>{Qt::Key_Tab, Qt::Key_Right};
        QTest::addRow("Enter, Right") << QList<int>{Qt::Key_Return, Qt::Key_Right};
    }

    void quantityTypedBeforeScan()
    {
        QFETCH(QList<int>, keys);
        QVERIFY(Clerk::press(Qt::Key_Left));
        QVERIFY(Clerk::type(QStringLiteral("3")));
        for (int key : keys)
            QVERIFY(Clerk::press(key));
        QCOMPARE(shown(), QStringList{"3||"});
        QCOMPARE(w().dbgVenda->selectedField()->name(), QStringLiteral("CODIGO_BARRAS"));
        QVERIFY(Clerk::scan(QStringLiteral("444")));
        QCOMPARE(shown(), (QStringList{"3|444|104", "||"}));
        QCOMPARE(panel(1), QStringLiteral("Conta 42,30"));
        QVERIFY(Clerk::press(Qt::Key_F2));
        QCOMPARE(written(), QStringList{"104:3"});
        QCOMPARE(sold(104), 3);
    }

    // A barcode nobody has, ended with Enter or Tab: the message, the line stays open (the key
    // again changes nothing) and takes the next scan.
    void unknownBarcode_data() { barcodesRungUpAndPosted_data(); }

    void unknownBarcode()
    {
        QFETCH(int, key);
        QVERIFY(Clerk::type(QStringLiteral("999")) && Clerk::press(key));
        QCOMPARE(panel(3), QStringLiteral("999 Não encontrou"));
        QCOMPARE(shown(), QStringList{"||"});
        QCOMPARE(Clerk::focused(), w().dbgVenda);
        QCOMPARE(w().dbgVenda->selectedField()->name(), QStringLiteral("CODIGO_BARRAS"));
        QVERIFY(Clerk::press(key));   // nothing to commit
        QCOMPARE(shown(), QStringList{"||"});
        QCOMPARE(w().dbgVenda->selectedField()->name(), QStringLiteral("CODIGO_BARRAS"));
        QVERIFY(Clerk::scan(QStringLiteral("111")));
        QCOMPARE(shown(), (QStringList{"1|111|100", "||"}));
        QVERIFY(Clerk::press(Qt::Key_F2));
        QCOMPARE(written(), QStringList{"100:1"});
        QCOMPARE(sold(100), 1);
    }

    // Moving about the fresh line with the arrow keys (or Insert) and typing there never
    // lands on the line already rung up: the bill stays until the new line has its edition.
    void arrowsOnTheFreshLine_data()
    {
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QString>("typed");       // then Enter
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QList<int>>("after");    // then a scan of 444
        QTest::addColumn<QStringList>("lines");
        QTest::addRow("Left, quantity")
            << QList<int>{Qt::Key_Left} << "25" << "Conta 10,50" << QList<int>{Qt::Key_Right}
            << QStringList{"1|111|100", "25|444|104", "||"};
        QTest::addRow("Left, Right, barcode")
            << QList<int>{Qt::Key_Left, Qt::Key_Right} << "555" << "Conta 13,00" << QList<int>{}
            << QStringList{"1|111|100", "1|555|105", "1|444|104", "||"};
        QTest::addRow("Right, Left, Left, quantity")
            << QList<int>{Qt::Key_Right, Qt::Key_Left, Qt::Key_Left} << "2" << "Conta 10,50" << QList<int>{Qt::Key_Right}
            << QStringList{"1|111|100", "2|444|104", "||"};
        QTest::addRow("Up, Down, barcode")
            << QList<int>{Qt::Key_Up, Qt::Key_Down} << "555" << "Conta 13,00" << QList<int>{}
            << QStringList{"1|111|100", "1|555|105", "1|444|104", "||"};
        // Insert opens the new line before the one it stands on
        QTest::addRow("Insert, barcode")
            << QList<int>{Qt::Key_Insert} << "555" << "Conta 13,00" << QList<int>{}
            << QStringList{"1|555|105", "1|111|100", "1|444|104", "||"};
        // a line typed into but without its edition stays where it is
        QTest::addRow("quantity, then Up and Down")
            << QList<int>{Qt::Key_Left} << "4" << "Conta 10,50" << QList<int>{Qt::Key_Up, Qt::Key_Down, Qt::Key_Right}
            << QStringList{"1|111|100", "4|444|104", "||"};
    }

    void arrowsOnTheFreshLine()
    {
        QFETCH(QList<int>, before);
        QFETCH(QString, typed);
        QFETCH(QString, bill);
        QFETCH(QList<int>, after);
        QFETCH(QStringList, lines);
        QVERIFY(Clerk::scan(QStringLiteral("111")));
        for (int key : before)
            QVERIFY(Clerk::press(key));
        QVERIFY(Clerk::scan(typed));
        QVERIFY(shown().contains(QStringLiteral("1|111|100")));
        QCOMPARE(panel(1), bill);
        for (int key : after)
            QVERIFY(Clerk::press(key));
        QVERIFY(Clerk::scan(QStringLiteral("444")));
        QCOMPARE(shown(), lines);
        QVERIFY(Clerk::press(Qt::Key_F2));
        QCOMPARE(sold(100), 1);
        QCOMPARE(movements(), lines.size() - 1);
    }

    // Up to a line rung up, Left to its quantity, the new quantity and Enter: that line
    // changes, the totals follow, and the clerk is back on a fresh line.
    void lineCorrectedWithTheArrows()
    {
        QVERIFY(Clerk::scan(QStringLiteral("111")));
        QVERIFY(Clerk::scan(QStringLiteral("444")));
        QVERIFY(Clerk::press(Qt::Key_Up));
        QVERIFY(Clerk::press(Qt::Key_Up));
        QVERIFY(Clerk::press(Qt::Key_Left));
        QVERIFY(Clerk::scan(QStringLiteral("2")));
        QCOMPARE(shown(), (QStringList{"2|111|100", "1|444|104", "||"}));
        QCOMPARE(panel(0), QStringLiteral("3"));
        QCOMPARE(panel(1), QStringLiteral("Conta 35,10"));
        EXPECT_FRESH_LINE();
        QVERIFY(Clerk::scan(QStringLiteral("555")));
        QCOMPARE(shown(), (QStringList{"2|111|100", "1|444|104", "1|555|105", "||"}));
        QVERIFY(Clerk::press(Qt::Key_F2));
        QCOMPARE(written(), (QStringList{"100:2", "104:1", "105:1"}));
        QCOMPARE(sold(100), 2);
    }

    // Visiting the customer edit and coming back to the grid finds the fresh line again.
    void freshLineAfterTheCustomerEdit_data()
    {
        QTest::addColumn<bool>("byMouse");
        QTest::addRow("F5") << false;
        QTest::addRow("click below the lines") << true;
    }

    void freshLineAfterTheCustomerEdit()
    {
        QFETCH(bool, byMouse);
        QVERIFY(Clerk::scan(QStringLiteral("111")));
        Clerk::click(w().eClienteCodigo);
        QCOMPARE(Clerk::focused(), w().eClienteCodigo);
        if (byMouse) {
            QWidget *viewport = w().dbgVenda->viewport();
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier,
                              QPoint(viewport->width() / 2, viewport->height() - 5));
            Clerk::settle();
        } else {
            QVERIFY(Clerk::press(Qt::Key_F5));
        }
        QCOMPARE(Clerk::focused(), w().dbgVenda);
        QVERIFY(Clerk::scan(QStringLiteral("444")));
        QCOMPARE(shown(), (QStringList{"1|111|100", "1|444|104", "||"}));
    }

    // A product's own barcode, then F7: the picker lists that product's editions with the
    // keyboard on the current row; Down and Enter ring up the next one. After that sale is
    // posted and another till sold too, F7 lists them again with the stock the database holds
    // now, on the row picked.
    void editionPickedByKeyboard()
    {
        QVERIFY(Clerk::scan(QStringLiteral("7890000000017")));
        QCOMPARE(panel(3), QStringLiteral("7890000000017 Edição F7"));
        const Pick first = pickWithKeys({Qt::Key_Down, Qt::Key_Return});
        QVERIFY(first.up);
        QVERIFY(first.onList);
        QCOMPARE(first.currentRow, 0);
        QCOMPARE(first.codes.size(), 2);
        QVERIFY(first.codes.contains(QStringLiteral("103")) && first.codes.contains(QStringLiteral("106")));
        QVERIFY(first.closedByKeys);
        const QString picked = first.codes.at(1);
        const QString barcode = picked == u"103" ? QStringLiteral("333") : QStringLiteral("666");
        QCOMPARE(shown(), (QStringList{"1|" + barcode + u'|' + picked, "||"}));
        EXPECT_FRESH_LINE();
        QVERIFY(Clerk::press(Qt::Key_F2));
        QCOMPARE(written(), QStringList{picked + ":1"});
        // meanwhile another till sells two copies of the other edition
        const QString other = first.codes.at(0);
        VELTO_NO_THROW(m_fx->db().isql(QStringLiteral(
            "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR)"
            " VALUES (1, 1, %1, 1, 2, 20);\nCOMMIT;\n").arg(other)));

        const Pick second = pickWithKeys({Qt::Key_Return});
        QVERIFY(second.onList);
        QCOMPARE(second.codes, first.codes);
        QCOMPARE(second.currentRow, 1);
        QCOMPARE(second.stock.value(picked), first.stock.value(picked) - 1);
        QCOMPARE(second.stock.value(other), first.stock.value(other) - 2);
        for (const QString &code : second.codes)
            QCOMPARE(second.stock.value(code), stock(code.toInt()));
        QVERIFY(second.closedByKeys);
        QCOMPARE(shown(), (QStringList{"1|" + barcode + u'|' + picked, "||"}));
        // the line takes the stock the picker showed
        QCOMPARE(w().cdsVenda.rowCount(), 2);
        const int estoque = w().cdsVenda.fieldByName(QStringLiteral("ESTOQUE")).index();
        QCOMPARE(w().dbgVenda->model()->index(0, estoque).data().toInt(), stock(picked.toInt()));
        QVERIFY(Clerk::press(Qt::Key_F2));
        QCOMPARE(written(), (QStringList{picked + ":1", other + ":2", picked + ":1"}));
        QCOMPARE(sold(picked.toInt()), 2);
    }

    // F4, the amount, and leaving it with Tab or Enter: the change (or what is missing) and
    // back to the grid.
    void amountPaidAndChange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("change");
        const int none = Qt::NoModifier;
        QTest::addRow("change, Tab") << "30" << int(Qt::Key_Tab) << none << "30,00" << "Troco 5,40";
        QTest::addRow("missing, Tab") << "20" << int(Qt::Key_Tab) << none << "20,00" << "Falta -4,60";
        QTest::addRow("thousands, Tab") << "1234,5" << int(Qt::Key_Tab) << none << "1.234,50" << "Troco 1.209,90";
        QTest::addRow("letters dropped, Tab") << "3x0" << int(Qt::Key_Tab) << none << "30,00" << "Troco 5,40";
        QTest::addRow("change, Enter") << "60" << int(Qt::Key_Return) << none << "60,00" << "Troco 35,40";
        QTest::addRow("missing, Enter") << "20" << int(Qt::Key_Return) << none << "20,00" << "Falta -4,60";
        QTest::addRow("change, keypad Enter") << "60" << int(Qt::Key_Enter) << int(Qt::KeypadModifier)
                                              << "60,00" << "Troco 35,40";
    }

    void amountPaidAndChange()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, amount);
        QFETCH(QString, change);
        QVERIFY(Clerk::scan(QStringLiteral("111")));
        QVERIFY(Clerk::scan(QStringLiteral("444")));
        QCOMPARE(panel(1), QStringLiteral("Conta 24,60"));
        QVERIFY(Clerk::press(Qt::Key_F4));
        QCOMPARE(Clerk::focused(), w().eTotal);
        QVERIFY(Clerk::type(typed));
        QVERIFY(Clerk::press(key, Qt::KeyboardModifiers(modifiers)));
        QCOMPARE(w().eTotal->text(), amount);
        QCOMPARE(panel(2), change);
        EXPECT_FRESH_LINE();
        QVERIFY(Clerk::scan(QStringLiteral("555")));
        QCOMPARE(shown(), (QStringList{"1|111|100", "1|444|104", "1|555|105", "||"}));
        QVERIFY(Clerk::press(Qt::Key_F2));
        QCOMPARE(written(), (QStringList{"100:1", "104:1", "105:1"}));
    }

    // Esc and the window's close button with lines ask "Cancelar venda?" with "Sim" and "Não";
    // "Não" keeps the sale and the window, "Sim" clears or closes it; nothing is written either
    // way.
    void leavingASaleWithLines_data()
    {
        QTest::addColumn<bool>("closing");
        QTest::addColumn<bool>("confirmed");
        QTest::addRow("Esc, Não") << false << false;
        QTest::addRow("Esc, Sim") << false << true;
        QTest::addRow("close, Não") << true << false;
        QTest::addRow("close, Sim") << true << true;
    }

    void leavingASaleWithLines()
    {
        QFETCH(bool, closing);
        QFETCH(bool, confirmed);
        QVERIFY(Clerk::scan(QStringLiteral("111")));
        QVERIFY(Clerk::scan(QStringLiteral("444")));
        m_fx->messages().answers << (confirmed ? Messages::Yes : Messages::No);
        if (closing)
            Clerk::closeWindow(m_w);
        else
            QVERIFY(Clerk::press(Qt::Key_Escape));
        QCOMPARE(m_fx->messages().shown.size(), 1);
        const auto &asked = m_fx->messages().shown[0];
        QCOMPARE(asked.caption, QStringLiteral("Cancelar"));
        QCOMPARE(asked.text, QStringLiteral("Cancelar venda?"));
        QCOMPARE(asked.buttons, Messages::Yes | Messages::No);
        if (closing && confirmed) {
            QVERIFY(!m_w || !m_w->isVisible());
        } else {
            QVERIFY(m_w && m_w->isVisible());
            QCOMPARE(shown(), confirmed ? QStringList{"||"}
                                        : (QStringList{"1|111|100", "1|444|104", "||"}));
            EXPECT_FRESH_LINE();
        }
        QCOMPARE(movements(), 0);
        QCOMPARE(sold(100), 0);
        if (!m_w || confirmed)
            return;
        // the sale kept is the one posted
        QVERIFY(Clerk::press(Qt::Key_F2));
        QCOMPARE(written(), (QStringList{"100:1", "104:1"}));
    }

    // Without lines the window closes without a word.
    void closingAnEmptySale()
    {
        Clerk::closeWindow(m_w);
        QVERIFY(m_fx->messages().shown.isEmpty());
        QVERIFY(!m_w || !m_w->isVisible());
    }

    // The customer code typed over the consumer's "1", reached by the mouse or the label's
    // key, or selected again with Ctrl+A; the sale is charged to that customer.
    void customerCodeRetyped_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addRow("click, type") << "click" << "202" << "ANA EM DIA";
        QTest::addRow("click, a digit, Ctrl+A, type") << "retype" << "202" << "ANA EM DIA";
        QTest::addRow("Alt+C, type") << "alt" << "202" << "ANA EM DIA";
        QTest::addRow("unknown") << "click" << "99" << "Consumidor";
    }

    void customerCodeRetyped()
    {
        QFETCH(QString, how);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QVERIFY(Clerk::scan(QStringLiteral("111")));
        if (how == u"alt") {
            QVERIFY(Clerk::press(Qt::Key_C, Qt::AltModifier));
        } else {
            Clerk::click(w().eClienteCodigo);
        }
        QCOMPARE(Clerk::focused(), w().eClienteCodigo);
        if (how == u"retype")
            QVERIFY(Clerk::type(QStringLiteral("5")) && Clerk::retype(typed));   // Ctrl+A selects it all again
        else
            QVERIFY(Clerk::type(typed));
        QCOMPARE(w().eClienteCodigo->text(), typed);
        QVERIFY(Clerk::press(Qt::Key_Return));
        QCOMPARE(w().eClienteNome->text(), name);
        if (name == u"Consumidor") {
            QCOMPARE(m_fx->errors(), QStringList{"Não encontrou"});
            QCOMPARE(Clerk::focused(), w().eClienteCodigo);
            return;
        }
        QVERIFY(m_fx->errors().isEmpty());
        QVERIFY(Clerk::press(Qt::Key_F2));
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT CLIENTE_ID FROM MOVIMENTO")).toInt(), typed.toInt());
    }

    // F3, the customer register's search page, a part of the name typed and Enter until the
    // list shows: it lists the customers of that name, and Enter there charges the sale to
    // the one chosen.
    void customerFoundByNameInTheLookup()
    {
        QVERIFY(Clerk::scan(QStringLiteral("111")));
        bool up = false;
        int presses = 0;
        QString typed;
        QList<int> listed;
        bool closedByEnter = false;
        Clerk::whenModal([&](QWidget *modal) {
            auto *pick = qobject_cast<TfCadastro *>(modal);
            up = pick;
            if (!pick) {
                modal->close();
                return;
            }
            Clerk::press(Qt::Key_P, Qt::AltModifier);   // "&Pesquisa"
            Clerk::press(Qt::Key_N, Qt::AltModifier);   // "&Nome"
            Clerk::type(QStringLiteral("ATRAS"));
            while (pick->pcCadastro->currentWidget() != pick->tsLista && presses < 15) {
                Clerk::press(Qt::Key_Return);
                ++presses;
            }
            typed = pick->eNome->text();
            listed = RegisterFixture::codes(*pick->dsCadastro());
            Clerk::press(Qt::Key_Return);
            closedByEnter = !pick->isVisible();
            if (!closedByEnter)
                pick->close();
        });
        QVERIFY(Clerk::press(Qt::Key_F3));
        QVERIFY(up);
        QCOMPARE(presses, 2);
        QCOMPARE(typed, QStringLiteral("ATRAS"));
        QCOMPARE(listed, QList<int>{201});
        QVERIFY(closedByEnter);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join(u'\n')));
        QCOMPARE(w().ClienteID, 201);
        QCOMPARE(w().eClienteCodigo->text(), QStringLiteral("201"));
        QCOMPARE(w().eClienteNome->text(), QStringLiteral("JOAO ATRASADO"));
    }

    // Scans past the lines the grid shows: after each one the screen is what a full repaint
    // gives, and the new figures relay out nothing.
    void everyScanShownAsAFullRepaint()
    {
        auto *status = w().findChild<QStatusBar *>(QStringLiteral("sbVenda"));
        QVERIFY(status);
        const int shownRows = w().dbgVenda->viewport()->height() / w().dbgVenda->rowHeight(0);
        for (int line = 1; line <= shownRows + 3; ++line) {
            LayoutLog layouts(status);
            QVERIFY(Clerk::scan(QStringLiteral("555")));
            QCOMPARE(w().panelText(0), QString::number(line));
            // (the first scan clears the message panel's caption, which may)
            QVERIFY2(line == 1 || layouts.requests == 0, qPrintable(QStringLiteral("line %1 relaid out the status bar").arg(line)));
            const QImage shown = shownPixels(w());
            QVERIFY2(repaintedPixels(w()) == shown, qPrintable(QStringLiteral("line %1 shown stale").arg(line)));
        }
        QCOMPARE(w().cdsVenda.recordCount(), shownRows + 3);
    }

    // A figure wider than its panel widens the panel: nothing of it is cut.
    void wideFigureWidensItsPanel()
    {
        QVERIFY(Clerk::press(Qt::Key_Left));
        QVERIFY(Clerk::type(QStringLiteral("9999999")));
        QVERIFY(Clerk::press(Qt::Key_Tab));
        QVERIFY(Clerk::press(Qt::Key_Right));
        QVERIFY(Clerk::scan(QStringLiteral("333")));
        QCOMPARE(w().panelText(1), QStringLiteral("Conta 199.999.980,00"));
        for (QLabel *panel : w().findChild<QStatusBar *>(QStringLiteral("sbVenda"))->findChildren<QLabel *>()) {
            Clerk::focused();   // the status bar laid out again
            QVERIFY2(panel->width() >= panel->sizeHint().width(), qPrintable(panel->text()));
        }
    }
};

QTEST_MAIN(TestVendaClerk)
#include "tst_venda_clerk.moc"
