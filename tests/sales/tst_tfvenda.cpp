// The point of sale over a fresh database, offscreen: the four edition lookups with and
// without the stock filter, the product-barcode fallback, the aggregates and the change, the
// customer edits and the paste, the credit-sale checks, a payment on account, posting all
// lines in one transaction (and nothing when one fails), and the clearing.
#include "registerfixture.h"
#include "salefixture.h"
#include "sales/tfvenda.h"

#include "framework/fields/radiogroup.h"
#include "framework/errorguard.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/lookuptargets.h"
#include "isqlclient.h"
#include "registers/tfassunto.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace velto;
using velto::test::RegisterFixture;

// Each test function, and each data row, gets a new TfVenda from init() and loses it in cleanup(),
// while the fixture and its database live for the whole run. init() deletes every MOVIMENTO row
// and resets three customer balances, so no test sees another's postings.
class TestTfVenda : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;
    std::unique_ptr<TfVenda> m_w;

    TdmA &dm() { return m_fx->dm(); }
    TfVenda &w() { return *m_w; }

    // Typed into the fresh line's cell, as the grid's editor stores it.
    void type(const QString &field, const QString &text)
    {
        // The row is the dataset's current record number, so the text always lands in the line
        // being edited. If the model refuses it, QVERIFY marks the test failed but returns only
        // from this helper.
        QAbstractItemModel *model = w().dbgVenda->model();
        const int column = w().cdsVenda.fieldByName(field).index();
        QVERIFY(model->setData(model->index(w().cdsVenda.recNo(), column), text));
    }
    // Return on the grid commits the current line. A fresh insert line then follows, as lookups
    // checks after each found edition.
    void enter() { QTest::keyClick(w().dbgVenda, Qt::Key_Return); }
    void scan(const QString &barcode)
    {
        // Typing the barcode runs the lookup at once, and the Return then commits whatever line
        // the lookup produced.
        type(QStringLiteral("CODIGO_BARRAS"), barcode);
        enter();
    }
    // Panels 0 to 3 hold quantity, account, change and message. startsEmpty shows their empty
    // captions.
    QString panel(int i) { return w().panelText(i); }
    // The current line's value of a field.
    QVariant line(const QString &field) { return w().cdsVenda.fieldByName(field).value(); }
    // Counts committed lines only. The open insert line is not included, which is why a refused
    // lookup leaves the count at 0 while the state is Insert.
    int posted() { return w().cdsVenda.recordCount(); }
    // Reads the database rather than the window, so it shows what posting actually wrote and what
    // a failed posting rolled back.
    int movements() { return m_fx->scalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO")).toInt(); }
    void trigger(QAction *a) { RegisterFixture::trigger(w(), a); }
    // Sets the text without keystrokes and then calls the matching exit handler, as if focus had
    // left the edit. Any edit other than the two customer ones is treated as the amount.
    void leave(QLineEdit *e, const QString &text)
    {
        e->setText(text);
        if (e == w().eClienteCodigo)
            w().eClienteCodigoExit();
        else if (e == w().eClienteNome)
            w().eClienteNomeExit();
        else
            w().eTotalExit();
    }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        // The shop script loads the editions, products and customers that every test relies on.
        // VendedorID 1 is what the posting tests expect in MOVIMENTO.VENDEDOR_ID.
        VELTO_NO_THROW(m_fx->db().isql(velto::test::saleShopScript()));
        dm().VendedorID = 1;
    }

    void cleanupTestCase() { m_fx.reset(); }

    void init()
    {
        // Empties the recorded errors, shown messages and queued answers. Counts such as "exactly
        // one question" then start from zero.
        m_fx->resetMessages();
        // the triggers give the stock and the balances back as the movements go
        m_fx->exec(QStringLiteral("DELETE FROM MOVIMENTO"));
        // These balances drive the credit rows: customer 200 owes 80 of a 100 limit, 201 owes 10
        // and 202 owes nothing. paymentOnAccount expects -80 + 100 = 20 afterwards.
        m_fx->exec(QStringLiteral("UPDATE CLIENTE SET SALDO = -80 WHERE ID = 200"));
        m_fx->exec(QStringLiteral("UPDATE CLIENTE SET SALDO = -10 WHERE ID = 201"));
        m_fx->exec(QStringLiteral("UPDATE CLIENTE SET SALDO = 0 WHERE ID = 202"));
        m_w = std::make_unique<TfVenda>();
        // With the attribute off, close() hides the window without deleting it. unique_ptr stays
        // its only owner, and savedStates can close and then replace it.
        m_w->setAttribute(Qt::WA_DeleteOnClose, false);
        m_w->show();
        m_w->activateWindow();
        // Waiting for activation lets the focus-dependent checks, such as the paste and the focus
        // returned after a failed customer lookup, see real focus.
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        // Puts the grid on the barcode cell of the fresh line, the selected field startsEmpty
        // expects.
        m_w->focusBarcode();
    }

    void cleanup()
    {
        // Clearing before the window goes also drops any factory lambda that captured a test's
        // local by reference.
        registerWindows().clear();   // a stand-in register must not outlive its test
        m_w.reset();
        // The edition and customer datasets are shared with the data module. Closing them lets the
        // next test start from an inactive dataset, which the twelve-character fallback row
        // checks.
        dm().cdsEdicao.close();
        dm().cdsCliente.close();
    }

    void startsEmpty()
    {
        QCOMPARE(w().windowTitle(), QStringLiteral("Venda"));
        QCOMPARE(w().HelpContext(), 790);
        QCOMPARE(w().eClienteCodigo->text(), QStringLiteral("1"));
        QCOMPARE(w().eClienteNome->text(), QStringLiteral("Consumidor"));
        QCOMPARE(w().rgHistorico->itemIndex(), 0);
        QCOMPARE(QStringList({panel(0), panel(1), panel(2), panel(3)}),
                 QStringList({"Qtde", "Conta", "Troco", "Mensagem"}));
        QCOMPARE(w().cdsVenda.state(), DataSetState::Insert);
        QCOMPARE(w().dbgVenda->selectedField()->name(), QStringLiteral("CODIGO_BARRAS"));
        QVERIFY(w().aEstoque->isChecked());
        QVERIFY(w().aPintarVenda->isChecked());
        QVERIFY(!w().aCapa->isChecked());
        // Applying and cancelling both start disabled. cancelAsksWhenLinesExist shows that
        // cancelling becomes enabled once a customer or history is chosen, even with no line.
        QVERIFY(!w().aAplicar->isEnabled());
        QVERIFY(!w().aCancelar->isEnabled());
        // the receipts: no line and no amount yet
        QCOMPARE(w().aRecibo->shortcut(), QKeySequence(Qt::Key_F11));
        QCOMPARE(w().aReciboBobina->shortcut(), QKeySequence(Qt::Key_F12));
        // The Tag property carries a number per receipt action alongside its F11 and F12
        // shortcuts.
        QCOMPARE(w().aRecibo->property("Tag").toInt(), 797);
        QCOMPARE(w().aReciboBobina->property("Tag").toInt(), 798);
        QVERIFY(!w().aRecibo->isEnabled());
        QVERIFY(!w().aReciboBobina->isEnabled());
    }

    void lookups_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("inStock");
        QTest::addColumn<int>("edition");   // 0: not found
        // Barcode 111 matches editions 100 and 101. With the stock filter on only 100 qualifies,
        // and without it the newest, 101, is taken.
        QTest::addRow("barcode in stock: the older edition") << "CODIGO_BARRAS" << "111" << true << 100;
        QTest::addRow("barcode, no filter: the newest") << "CODIGO_BARRAS" << "111" << false << 101;
        QTest::addRow("barcode out of stock") << "CODIGO_BARRAS" << "222" << true << 0;
        QTest::addRow("barcode out of stock, no filter") << "CODIGO_BARRAS" << "222" << false << 102;
        QTest::addRow("barcode unknown") << "CODIGO_BARRAS" << "999" << false << 0;
        // A code lookup finds edition 102 even with the filter on, although 102 fails the filter
        // when sought by barcode or title.
        QTest::addRow("code ignores the filter") << "EDICAO_CODIGO" << "102" << true << 102;
        QTest::addRow("code unknown") << "EDICAO_CODIGO" << "999" << false << 0;
        // Text that is no number finds nothing and raises no error, like an unknown code.
        QTest::addRow("code that is no number") << "EDICAO_CODIGO" << "abc" << false << 0;
        QTest::addRow("name prefix") << "PRODUTO_NOME" << "REVISTA" << true << 100;
        QTest::addRow("name prefix, no filter") << "PRODUTO_NOME" << "REVISTA" << false << 101;
        // Matching is not only by prefix. SEMANAL sits inside "REVISTA ALFA SEMANAL", and VERAO
        // inside the title "ALFA VERAO".
        QTest::addRow("word inside the name") << "PRODUTO_NOME" << "SEMANAL" << true << 100;
        QTest::addRow("name unknown") << "PRODUTO_NOME" << "JORNAL GAMA" << false << 0;
        QTest::addRow("title prefix") << "TITULO_CAPA" << "MUNDO" << false << 102;
        QTest::addRow("title out of stock") << "TITULO_CAPA" << "MUNDO" << true << 0;
        QTest::addRow("word inside the title") << "TITULO_CAPA" << "VERAO" << true << 100;
    }

    void lookups()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, inStock);
        QFETCH(int, edition);
        w().aEstoque->setChecked(inStock);
        // The lookup runs on typing alone, so the line's fields are checked before any Return.
        type(field, text);
        // Not found: the message panel repeats the text with " Não encontrou", the line gets no
        // edition, and Return neither commits it nor reports an error.
        if (edition == 0) {
            QCOMPARE(panel(3), text + QStringLiteral(" Não encontrou"));
            QVERIFY(line(QStringLiteral("EDICAO_ID")).isNull());
            enter();   // refused in silence: the line stays open
            QCOMPARE(posted(), 0);
            QCOMPARE(w().cdsVenda.state(), DataSetState::Insert);
            QVERIFY(m_fx->errors().isEmpty());
            return;
        }
        QCOMPARE(line(QStringLiteral("EDICAO_ID")).toInt(), edition);
        // In this data each edition's code equals its ID, so both fields are compared with the
        // same number. A found line starts at quantity 1.
        QCOMPARE(line(QStringLiteral("EDICAO_CODIGO")).toInt(), edition);
        QCOMPARE(line(QStringLiteral("QUANTIDADE")).toInt(), 1);
        enter();
        QCOMPARE(posted(), 1);
        QCOMPARE(w().cdsVenda.state(), DataSetState::Insert);   // the fresh line follows
        // After the commit the quantity panel shows the running total, here 1, and the message
        // panel is cleared.
        QCOMPARE(panel(0), QStringLiteral("1"));
        QCOMPARE(panel(3), QString());
    }

    void lineTakesTheEditionsValues()
    {
        type(QStringLiteral("PRODUTO_NOME"), QStringLiteral("ALFA"));
        QCOMPARE(line(QStringLiteral("PRODUTO_NOME")).toString(), QStringLiteral("REVISTA ALFA SEMANAL"));
        QCOMPARE(line(QStringLiteral("TITULO_CAPA")).toString(), QStringLiteral("ALFA VERAO"));
        QCOMPARE(line(QStringLiteral("CODIGO_BARRAS")).toString(), QStringLiteral("111"));
        QCOMPARE(line(QStringLiteral("EDICAO_CAPA")).toString(), QStringLiteral("1"));
        // The raw value keeps four decimals, so 105000 is 10,50. quantityTypedFirstStays gets 3 ×
        // 10,50 = 31,50 from the same edition.
        QCOMPARE(line(QStringLiteral("PRECO")).value<Money>(), Money::fromRaw(105000));
        QCOMPARE(line(QStringLiteral("CAPA")).toString(), QStringLiteral("alfa100"));
        QCOMPARE(line(QStringLiteral("ESTOQUE")).toInt(), 5);
        QCOMPARE(line(QStringLiteral("MINIMO")).toInt(), 2);
        // the stock shown subtracts the larger of sold and paid; the filter only the sold
        m_fx->exec(QStringLiteral("UPDATE EDICAO SET PAGO = 7 WHERE ID = 104"));
        // Commits the ALFA line, so the next barcode is looked up on a fresh line rather than over
        // it.
        enter();
        type(QStringLiteral("CODIGO_BARRAS"), QStringLiteral("444"));
        QCOMPARE(line(QStringLiteral("ESTOQUE")).toInt(), 43);
        // Puts PAGO back so the stock filter and the later tests see edition 104 as the script
        // left it.
        m_fx->exec(QStringLiteral("UPDATE EDICAO SET PAGO = 0 WHERE ID = 104"));
    }

    void quantityTypedFirstStays()
    {
        // The quantity is typed before the barcode. The lookup keeps the 3 instead of setting the
        // default 1, and the account becomes 3 × 10,50 = 31,50.
        type(QStringLiteral("QUANTIDADE"), QStringLiteral("3"));
        scan(QStringLiteral("111"));
        QCOMPARE(w().TOTAL_QUANTIDADE(), 3);
        QCOMPARE(panel(0), QStringLiteral("3"));
        QCOMPARE(panel(1), QStringLiteral("Conta 31,50"));
    }

    void productBarcodeFallback_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // 1 and 0 count the rows the product fallback left in the edition dataset. -1 means the
        // fallback never opened it.
        QTest::addColumn<int>("editions");
        // A thirteen-character barcode that matches no edition is tried as a product barcode. This
        // one finds a product with one edition, and the message points to F7.
        QTest::addRow("a product's own barcode") << "7890000000017" << " Edição F7" << 1;
        QTest::addRow("13 characters of nothing") << "1234567890123" << " Não encontrou" << 0;
        // Twelve characters are not tried against products, so the edition dataset stays closed.
        QTest::addRow("12 characters are no product's") << "789000000001" << " Não encontrou" << -1;
    }

    void productBarcodeFallback()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(int, editions);
        // The expected counts are for the unfiltered lookup.
        w().aEstoque->setChecked(false);
        type(QStringLiteral("CODIGO_BARRAS"), text);
        QCOMPARE(panel(3), text + message);
        if (editions < 0) {
            // Valid only because cleanup() closes the shared dataset between tests.
            QVERIFY(!dm().cdsEdicao.isActive());
            return;
        }
        QCOMPARE(dm().cdsEdicao.recordCount(), editions);
        if (editions)
            QCOMPARE(dm().cdsEdicao.fieldByName(QStringLiteral("CODIGO")).asInteger(), 103);
    }

    void fallbackKeepsTheRegistersPendingEdits()
    {
        DataSet &cds = dm().cdsEdicao;
        // The provider is shared, so parameters left from an earlier use are dropped before its
        // SQL is replaced.
        dm().provedor(cds).clearParams();
        // opened as the edition register opens it, with a change not applied yet
        dm().provedor(cds).setSql(dm().sqldsEdicao.selecao + QStringLiteral(" WHERE E.ID = 102"));
        VELTO_NO_THROW(dm().Abrir(cds));
        cds.edit();
        cds.fieldByName(QStringLiteral("OBSERVACAO")).setValue(QStringLiteral("nao perder"));
        // After the post the change is cached, not applied, which is what changeCount counts.
        cds.post();
        type(QStringLiteral("CODIGO_BARRAS"), QStringLiteral("7890000000017"));
        // Here the product barcode reports not found, and the dataset keeps its one change and the
        // edited observation.
        QCOMPARE(panel(3), QStringLiteral("7890000000017 Não encontrou"));
        QCOMPARE(cds.changeCount(), 1);
        QCOMPARE(cds.fieldByName(QStringLiteral("OBSERVACAO")).asString(), QStringLiteral("nao perder"));
        // Discards the cached change so cleanup() closes the dataset without it.
        cds.cancelUpdates();
    }

    // F7 after a product's barcode: the register opens on its list of that product's editions,
    // and the edition left current fills the fresh line, which is posted.
    void editionPickerFillsTheLine()
    {
        QString page;
        // The factory is looked up by the action's name when the register is opened. TfAssunto
        // stands in for the edition register.
        registerWindows().insert(QStringLiteral("aEdicao"), [&page]() -> TfCadastro * {
            // a register standing in for the edition register: it only tells its page and closes
            auto *stand = new TfAssunto(nullptr);
            // The zero timer fires on the first event-loop turn after the register is shown. It
            // records whether the list page is current, then closes the register so the trigger
            // can return.
            QTimer::singleShot(0, stand, [stand, &page] {
                page = stand->pcCadastro->currentWidget() == stand->tsLista ? "lista" : "outra";
                stand->close();
            });
            return stand;
        });
        // Rebuilt after the factory is registered, as in the other register tests. Only exposure
        // is awaited here.
        m_w = std::make_unique<TfVenda>();
        m_w->setAttribute(Qt::WA_DeleteOnClose, false);
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        w().focusBarcode();
        w().aEstoque->setChecked(false);
        type(QStringLiteral("CODIGO_BARRAS"), QStringLiteral("7890000000017"));
        QCOMPARE(panel(3), QStringLiteral("7890000000017 Edição F7"));
        trigger(w().aEdicao);
        // Removes the factory now, since its lambda holds a reference to the local page.
        registerWindows().clear();
        QCOMPARE(page, QStringLiteral("lista"));
        QCOMPARE(posted(), 1);
        w().cdsVenda.first();
        QCOMPARE(line(QStringLiteral("EDICAO_ID")).toInt(), 103);
        QCOMPARE(line(QStringLiteral("CODIGO_BARRAS")).toString(), QStringLiteral("333"));
        QCOMPARE(line(QStringLiteral("QUANTIDADE")).toInt(), 1);
        QCOMPARE(line(QStringLiteral("ESTOQUE")).toInt(), 3);
        // Edition 103 is taken at quantity 1, so the sale total is its price of 20.
        QCOMPARE(w().TOTAL_VENDA(), Money::fromUnits(20));
    }

    void change_data()
    {
        // An empty quantity means no line is scanned, and the typed amount is then a payment with
        // nothing sold.
        QTest::addColumn<QString>("quantity");   // empty: no line
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("conta");
        QTest::addColumn<QString>("troco");
        // Barcode 444 costs 14,10, so three make 42,30. A payment of 50 leaves 7,70 of change; 40
        // is 2,30 short, shown as "Falta -2,30".
        QTest::addRow("change") << "3" << "50" << "50,00" << "Conta 42,30" << "Troco 7,70";
        QTest::addRow("missing") << "3" << "40" << "40,00" << "Conta 42,30" << "Falta -2,30";
        QTest::addRow("exact") << "3" << "42,3" << "42,30" << "Conta 42,30" << "Troco 0,00";
        QTest::addRow("nothing typed") << "1" << "" << "0,00" << "Conta 14,10" << "Falta -14,10";
        // Text with no digits is read as 0,00, so the whole account is missing.
        QTest::addRow("no number") << "1" << ",,," << "0,00" << "Conta 14,10" << "Falta -14,10";
        QTest::addRow("thousands") << "1" << "1234,5" << "1.234,50" << "Conta 14,10" << "Troco 1.220,40";
        // The amount is shown with a thousands dot, and typing that form back is read as the same
        // 1.234,50.
        QTest::addRow("retyped as shown") << "1" << "1.234,50" << "1.234,50" << "Conta 14,10" << "Troco 1.220,40";
        // With no line the amount itself becomes the account, and the change panel shows only its
        // caption.
        QTest::addRow("no line: the amount") << "" << "1234,5" << "1.234,50" << "Conta 1.234,50" << "Troco";
    }

    void change()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, paid);
        QFETCH(QString, shown);
        QFETCH(QString, conta);
        QFETCH(QString, troco);
        if (!quantity.isEmpty()) {
            type(QStringLiteral("QUANTIDADE"), quantity);
            scan(QStringLiteral("444"));
        }
        leave(w().eTotal, paid);
        QCOMPARE(w().eTotal->text(), shown);
        QCOMPARE(panel(1), conta);
        QCOMPARE(panel(2), troco);
        // Holds in every row. Change is amount minus account, negative when short: 40 - 42,30 =
        // -2,30, and 1.234,50 - 1.234,50 = 0 when there is no line.
        QCOMPARE(w().Troco, w().Total - w().Conta);
    }

    void amountTakesDigitsAndComma()
    {
        w().eTotal->setFocus();
        // Real keystrokes pass through the edit's input rules, unlike leave(), which sets the text
        // directly. Letters, the dot and the minus are dropped, leaving "123,5".
        QTest::keyClicks(w().eTotal, QStringLiteral("1a2.3,-5"));
        QCOMPARE(w().eTotal->text(), QStringLiteral("123,5"));
    }

    void aggregatesFollowEditsAndDeletes()
    {
        scan(QStringLiteral("444"));   // 14,10
        scan(QStringLiteral("555"));   // 2,50
        // 14,10 + 2,50 = 16,60, which is raw 166000.
        QCOMPARE(w().TOTAL_VENDA(), Money::fromRaw(166000));
        QCOMPARE(panel(1), QStringLiteral("Conta 16,60"));
        // the quantity of the first line edited afterwards
        w().cdsVenda.cancel();
        w().cdsVenda.first();
        QAbstractItemModel *model = w().dbgVenda->model();
        // Column 0 is the quantity here. With 4 the account is 4 × 14,10 + 2,50 = 58,90, and the
        // quantity total is 4 + 1 = 5.
        QVERIFY(model->setData(model->index(0, 0), QStringLiteral("4")));
        enter();
        QCOMPARE(w().TOTAL_QUANTIDADE(), 5);
        QCOMPARE(panel(1), QStringLiteral("Conta 58,90"));
        // Ctrl+Delete removes a line without a question; the totals drop at once
        QTRY_COMPARE(w().cdsVenda.state(), DataSetState::Insert);
        w().cdsVenda.cancel();
        w().cdsVenda.first();
        w().dbgVenda->setFocus();
        QTest::keyClick(w().dbgVenda, Qt::Key_Delete, Qt::ControlModifier);
        // The 444 line is gone, leaving one line of 2,50. No message was shown, so the delete
        // asked nothing.
        QCOMPARE(posted(), 1);
        QCOMPARE(panel(0), QStringLiteral("1"));
        QCOMPARE(panel(1), QStringLiteral("Conta 2,50"));
        QVERIFY(m_fx->messages().shown.isEmpty());
    }

    void stockColours()
    {
        type(QStringLiteral("QUANTIDADE"), QStringLiteral("6"));
        scan(QStringLiteral("111"));   // 5 in stock: more sold than there is
        type(QStringLiteral("QUANTIDADE"), QStringLiteral("5"));
        scan(QStringLiteral("111"));   // the last copies
        type(QStringLiteral("QUANTIDADE"), QStringLiteral("4"));
        scan(QStringLiteral("111"));   // 1 left, minimum 2
        scan(QStringLiteral("444"));
        QAbstractItemModel *model = w().dbgVenda->model();
        // Column 1's foreground colour, read from the model, shows each line's stock state.
        const auto colour = [&](int row) { return model->data(model->index(row, 1), Qt::ForegroundRole); };
        w().cdsVenda.cancel();
        // The colours are read with the fourth line current and no insert line open.
        w().dbgVenda->setCurrentIndex(model->index(3, 1));
        // Row by row: 6 of 5 in stock gives the brown, exactly 5 gives blue, and 4 leaving 1 under
        // the minimum of 2 gives dark green. Edition 444 is checked only for not being green.
        QCOMPARE(colour(0).value<QColor>(), QColor(210, 105, 30));
        QCOMPARE(colour(1).value<QColor>(), QColor(0, 0, 255));
        QCOMPARE(colour(2).value<QColor>(), QColor(0, 100, 0));
        QVERIFY(!colour(3).isValid() || colour(3).value<QColor>() != QColor(0, 100, 0));
        w().aPintarVenda->setChecked(false);
        // With line painting off, the model gives no foreground at all.
        QVERIFY(!colour(0).isValid());
    }

    void customerEdits_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cliente");   // 0: not found, the customer before stays
        QTest::addRow("code") << "eClienteCodigo" << "200" << 200;
        QTest::addRow("code unknown") << "eClienteCodigo" << "999" << 0;
        // An empty code or a blank name falls back to the consumer, customer 1.
        QTest::addRow("code empty: the consumer") << "eClienteCodigo" << "" << 1;
        // Part of the name is enough: ATRASADO finds JOAO ATRASADO, customer 201.
        QTest::addRow("part of the name") << "eClienteNome" << "ATRASADO" << 201;
        QTest::addRow("name unknown") << "eClienteNome" << "NINGUEM" << 0;
        QTest::addRow("name blank: the consumer") << "eClienteNome" << "  " << 1;
    }

    void customerEdits()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(int, cliente);
        // Starts from customer 202, so a failed lookup visibly keeps a customer other than the
        // default.
        leave(w().eClienteCodigo, QStringLiteral("202"));
        QCOMPARE(w().ClienteID, 202);
        auto *e = w().findChild<QLineEdit *>(edit);
        e->setText(text);
        // guard returns false when the exit handler throws. The error text then shows up in the
        // fixture's errors.
        const bool ok = velto::guard([&] { edit == "eClienteCodigo" ? w().eClienteCodigoExit() : w().eClienteNomeExit(); });
        if (cliente == 0) {
            QVERIFY(!ok);
            QCOMPARE(m_fx->errors(), QStringList{QStringLiteral("Não encontrou")});
            QCOMPARE(w().ClienteID, 202);
            // On failure, focus goes back to the edit that held the unknown text, and the earlier
            // customer stays.
            QCOMPARE(w().focusWidget(), e);
            return;
        }
        QVERIFY(ok);
        QCOMPARE(w().ClienteID, cliente);
        if (cliente == 1) {
            QCOMPARE(w().eClienteNome->text(), QStringLiteral("Consumidor"));
            QVERIFY(w().ClienteCNPJ.isEmpty());
        }
    }

    // What F3 and the paste both do with the customer register's current row.
    void customerFillFromTheRegister()
    {
        DataSet &cds = dm().cdsCliente;
        dm().provedor(cds).setSql(dm().sqldsCliente.selecao + QStringLiteral(" WHERE ID = 200"));
        VELTO_NO_THROW(dm().Abrir(cds));
        // takeCustomer copies the register's current row: ID, code, name, CNPJ, limit and balance.
        w().takeCustomer(cds);
        QCOMPARE(w().ClienteID, 200);
        QCOMPARE(w().eClienteCodigo->text(), QStringLiteral("200"));
        QCOMPARE(w().eClienteNome->text(), QStringLiteral("MARIA DEVEDORA"));
        QCOMPARE(w().ClienteCNPJ, QStringLiteral("52998224725"));
        QCOMPARE(w().Limite, Money::fromUnits(100));
        QCOMPARE(w().Saldo, Money::fromUnits(-80));
        QCOMPARE(w().Pagamento, QDate::currentDate());

        // the paste takes it only into a focused customer edit
        w().takeConsumer();
        w().focusBarcode();
        // With focus on the barcode, the paste leaves the consumer in place.
        w().aColarExecute();
        QCOMPARE(w().ClienteID, 1);
        w().eClienteNome->setFocus();
        // Focus changes arrive through events, so the check retries until the name edit has focus.
        QTRY_COMPARE(QApplication::focusWidget(), w().eClienteNome);
        // Actions are enabled only when updateActions runs. The paste is enabled with a customer
        // edit focused, and it takes the row still current in the customer dataset.
        w().updateActions();
        QVERIFY(w().aColar->isEnabled());
        w().aColar->trigger();
        QCOMPARE(w().ClienteID, 200);
    }

    // F3: the register's current row after it closes is the customer.
    void customerLookupTakesTheRegistersRow()
    {
        int preset = -1;
        registerWindows().insert(QStringLiteral("aCliente"), [&preset]() -> TfCadastro * {
            auto *stand = new TfAssunto(nullptr);
            QTimer::singleShot(0, stand, [stand, &preset] {
                // Records the code the register was given before it closes.
                preset = stand->Codigo;
                stand->close();
            });
            return stand;
        });
        m_w = std::make_unique<TfVenda>();
        m_w->setAttribute(Qt::WA_DeleteOnClose, false);
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        DataSet &cds = dm().cdsCliente;
        dm().provedor(cds).setSql(dm().sqldsCliente.selecao + QStringLiteral(" WHERE ID = 201"));
        VELTO_NO_THROW(dm().Abrir(cds));
        trigger(w().aCliente);
        registerWindows().clear();
        QCOMPARE(preset, 1);   // the register opens on the code in the edit
        QCOMPARE(w().ClienteID, 201);
        QCOMPARE(w().eClienteNome->text(), QStringLiteral("JOAO ATRASADO"));
    }

    void credit_data()
    {
        QTest::addColumn<QString>("cliente");
        // The answer is queued before the trigger, and the fixture's message box returns it.
        QTest::addColumn<int>("answer");         // to the overdue question; 0: none asked
        QTest::addColumn<QString>("refusal");    // empty: posted
        // A credit sale to the consumer is refused outright.
        QTest::addRow("the consumer") << "1" << 0 << "Venda fiado para consumidor";
        // Customer 200 has 100 - 80 = 20 of credit left, less than the sale's 42,30.
        QTest::addRow("over the limit") << "200" << 0 << "Cliente sem limite";
        // Customer 201 gets the overdue question. Cancel stops the sale with no error, and OK
        // posts it.
        QTest::addRow("overdue, stopped") << "201" << int(Messages::Cancel) << "";
        QTest::addRow("overdue, continued") << "201" << int(Messages::Ok) << "";
        QTest::addRow("paid up long ago, owes nothing") << "202" << 0 << "";
    }

    void credit()
    {
        QFETCH(QString, cliente);
        QFETCH(int, answer);
        QFETCH(QString, refusal);
        leave(w().eClienteCodigo, cliente);
        // History index 7 is the credit sale, stored as HISTORICO_ID 8.
        w().rgHistorico->setItemIndex(7);
        type(QStringLiteral("QUANTIDADE"), QStringLiteral("3"));
        scan(QStringLiteral("444"));   // 42,30: over 100 - 80
        if (answer)
            m_fx->messages().answers << Messages::Button(answer);
        trigger(w().aAplicar);
        const bool asked = answer != 0;
        int questions = 0;
        for (const auto &s : m_fx->messages().shown)
            if (s.icon == Messages::Icon::Question) {
                ++questions;
                QCOMPARE(s.caption, QStringLiteral("Atraso"));
                QCOMPARE(s.text, QStringLiteral("Atraso mais de 30 dias.\n\nContinuar?"));
                QCOMPARE(s.buttons, Messages::Ok | Messages::Cancel);
            }
        QCOMPARE(questions, asked ? 1 : 0);
        // A sale posts only when nothing refused it and the overdue question, if asked, was not
        // cancelled.
        const bool posts = refusal.isEmpty() && answer != Messages::Cancel;
        if (!refusal.isEmpty())
            QCOMPARE(m_fx->errors(), QStringList{refusal});
        else
            QVERIFY(m_fx->errors().isEmpty());
        QCOMPARE(movements(), posts ? 1 : 0);
        // refused or stopped: the window unchanged
        QCOMPARE(posted(), posts ? 0 : 1);
        // A posted sale resets the window, history included. A refused or stopped one keeps its
        // line and its history.
        QCOMPARE(w().rgHistorico->itemIndex(), posts ? 0 : 7);
        if (posts)
            QCOMPARE(m_fx->scalar(QStringLiteral("SELECT HISTORICO_ID FROM MOVIMENTO")).toInt(), 8);
    }

    void paymentOnAccount()
    {
        // the consumer, or a credit sale, cannot pay on account
        leave(w().eTotal, QStringLiteral("100"));
        // The amount alone, with the consumer, does not enable applying.
        w().updateActions();
        QVERIFY(!w().aAplicar->isEnabled());
        leave(w().eClienteCodigo, QStringLiteral("200"));
        // History 7 is the credit sale, and it disables paying on account as well.
        w().rgHistorico->setItemIndex(7);
        w().updateActions();
        QVERIFY(!w().aAplicar->isEnabled());
        // History 1, stored as HISTORICO_ID 2, with a named customer and an amount, enables
        // applying with no line.
        w().rgHistorico->setItemIndex(1);
        w().updateActions();
        QVERIFY(w().aAplicar->isEnabled());
        trigger(w().aAplicar);
        QVERIFY(m_fx->errors().isEmpty());
        const auto row = dm().sqlcPrincipal.query(QStringLiteral(
            "SELECT EDICAO_ID, CLIENTE_ID, HISTORICO_ID, QUANTIDADE, VALOR, VENDEDOR_ID FROM MOVIMENTO")).rows;
        QCOMPARE(row.size(), 1);
        // A payment has no edition. It is one unit valued at the amount typed.
        QVERIFY(row[0][0].isNull());
        QCOMPARE(row[0][1].toInt(), 200);
        QCOMPARE(row[0][2].toInt(), 2);
        QCOMPARE(row[0][3].toInt(), 1);
        QCOMPARE(row[0][4].value<Money>(), Money::fromUnits(100));
        QCOMPARE(row[0][5].toInt(), 1);
        // The database triggers credit the balance: -80 + 100 = 20.
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT SALDO FROM CLIENTE WHERE ID = 200")).value<Money>(),
                 Money::fromUnits(20));
        // After posting, the window returns to the consumer and an empty amount.
        QCOMPARE(w().ClienteID, 1);
        QCOMPARE(w().eTotal->text(), QString());
    }

    void postsEveryLineOnce()
    {
        scan(QStringLiteral("444"));
        type(QStringLiteral("QUANTIDADE"), QStringLiteral("2"));
        scan(QStringLiteral("555"));
        // the third is scanned but not committed when F2 comes: it is posted too
        type(QStringLiteral("CODIGO_BARRAS"), QStringLiteral("111"));
        // History index 2 is stored as HISTORICO_ID 3, and the customer stays the consumer.
        w().rgHistorico->setItemIndex(2);
        leave(w().eTotal, QStringLiteral("50"));
        trigger(w().aAplicar);
        QVERIFY(m_fx->errors().isEmpty());
        const auto rows = dm().sqlcPrincipal.query(QStringLiteral(
            "SELECT EDICAO_ID, QUANTIDADE, VALOR, HISTORICO_ID, CLIENTE_ID, VENDEDOR_ID FROM MOVIMENTO ORDER BY ID")).rows;
        QCOMPARE(rows.size(), 3);
        // Rows come back ordered by ID with edition 100 first, the uncommitted line included.
        // VALOR holds the unit price, not the price times the quantity.
        const QList<QList<int>> expected = {{100, 1, 105000}, {104, 1, 141000}, {105, 2, 25000}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows[i][0].toInt(), expected[i][0]);
            QCOMPARE(rows[i][1].toInt(), expected[i][1]);
            QCOMPARE(rows[i][2].value<Money>(), Money::fromRaw(expected[i][2]));   // the unit price
            QCOMPARE(rows[i][3].toInt(), 3);
            QCOMPARE(rows[i][4].toInt(), 1);
            QCOMPARE(rows[i][5].toInt(), 1);
        }
        // The database trigger raised edition 105's sold count by the line's quantity of 2.
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT VENDA FROM EDICAO WHERE ID = 105")).toInt(), 2);
        // back to an empty sale
        QCOMPARE(posted(), 0);
        QCOMPARE(w().rgHistorico->itemIndex(), 0);
        QCOMPARE(w().eClienteNome->text(), QStringLiteral("Consumidor"));
        // After posting, every panel is back to its caption and the amount total is zero.
        QCOMPARE(QStringList({panel(0), panel(1), panel(2), panel(3)}),
                 QStringList({"Qtde", "Conta", "Troco", "Mensagem"}));
        QCOMPARE(w().Total, Money());
        QCOMPARE(w().cdsVenda.state(), DataSetState::Insert);
    }

    // F2 pressed while still in the customer's edit: the sale goes to the customer shown.
    void customerTypedButNotLeft_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cliente");   // 0: not found, nothing posted
        QTest::addRow("code") << "eClienteCodigo" << "202" << 202;
        // ANA finds customer 202 by name, as the typed code 202 does.
        QTest::addRow("name") << "eClienteNome" << "ANA" << 202;
        QTest::addRow("unknown code") << "eClienteCodigo" << "999" << 0;
    }

    void customerTypedButNotLeft()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(int, cliente);
        scan(QStringLiteral("444"));
        auto *e = w().findChild<QLineEdit *>(edit);
        e->setText(text);
        // Marks the edit as typed, so applying first runs that edit's lookup.
        e->setModified(true);   // as typing leaves it
        trigger(w().aAplicar);
        if (cliente == 0) {
            // The unknown code stops the whole sale: the error is reported, nothing is written and
            // the line remains.
            QCOMPARE(m_fx->errors(), QStringList{QStringLiteral("Não encontrou")});
            QCOMPARE(movements(), 0);
            QCOMPARE(posted(), 1);
            return;
        }
        QVERIFY(m_fx->errors().isEmpty());
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT CLIENTE_ID FROM MOVIMENTO")).toInt(), cliente);
    }

    void failedPostingWritesNothing()
    {
        scan(QStringLiteral("444"));
        scan(QStringLiteral("555"));
        scan(QStringLiteral("111"));
        // another workstation deletes the middle line's edition meanwhile
        m_fx->exec(QStringLiteral("DELETE FROM EDICAO WHERE ID = 105"));
        trigger(w().aAplicar);
        QCOMPARE(m_fx->errors().size(), 1);
        // The foreign key on MOVIMENTO's edition rejects the insert for the deleted edition.
        QVERIFY(m_fx->errors().first().contains(QStringLiteral("FK_MOVIMENTO_EDICAO")));
        QCOMPARE(movements(), 0);
        // The whole posting is rolled back. Edition 104's line came before the failing one, yet
        // its sold count is still 0.
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT VENDA FROM EDICAO WHERE ID = 104")).toInt(), 0);
        // the sale stays, with the reason
        QCOMPARE(posted(), 3);
        QVERIFY(!panel(3).isEmpty());
        // The three lines stay: 14,10 + 2,50 + 10,50 = 27,10.
        QCOMPARE(panel(1), QStringLiteral("Conta 27,10"));
        // The dataset is left open with its controls enabled, so the lines can be edited again.
        QVERIFY(w().cdsVenda.isActive() && !w().cdsVenda.controlsDisabled());

        // without the lost line, posting again writes each line once
        w().cdsVenda.cancel();
        // Cancels the insert line first so that locate and deleteRecord act on the committed line
        // of edition 105.
        QVERIFY(w().cdsVenda.locate(QStringLiteral("EDICAO_ID"), {105}));
        w().cdsVenda.deleteRecord();
        trigger(w().aAplicar);
        // The error list still holds only the first failure, so this second posting added no
        // error.
        QCOMPARE(m_fx->errors().size(), 1);
        // Two movements, one per remaining line, and edition 104 is sold once.
        QCOMPARE(movements(), 2);
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT VENDA FROM EDICAO WHERE ID = 104")).toInt(), 1);
        // Restores edition 105, since the database lives across tests and others scan 555.
        m_fx->db().isql(QStringLiteral(
            "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, CODIGO_BARRAS, PRECO, REMESSA)"
            " VALUES (105, 105, 101, 'BETA SABADO', '9', '555', 2.5, 50);\nCOMMIT;\n"));
    }

    void cancelAsksWhenLinesExist_data()
    {
        QTest::addColumn<bool>("lines");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("cleared");
        // Cancelling with a line asks first. No keeps the line, the history and the customer; Yes
        // clears them all.
        QTest::addRow("lines, kept") << true << int(Messages::No) << false;
        QTest::addRow("lines, cleared") << true << int(Messages::Yes) << true;
        // Without a line, cancelling clears at once and asks nothing.
        QTest::addRow("no line: no question") << false << 0 << true;
    }

    void cancelAsksWhenLinesExist()
    {
        QFETCH(bool, lines);
        QFETCH(int, answer);
        QFETCH(bool, cleared);
        if (lines)
            scan(QStringLiteral("444"));
        w().rgHistorico->setItemIndex(1);
        leave(w().eClienteCodigo, QStringLiteral("200"));
        if (answer)
            m_fx->messages().answers << Messages::Button(answer);
        w().updateActions();
        // Enabled even with no line, because a history and a customer are set.
        QVERIFY(w().aCancelar->isEnabled());
        trigger(w().aCancelar);
        QCOMPARE(m_fx->messages().shown.size(), answer ? 1 : 0);
        QCOMPARE(posted(), cleared ? 0 : 1);
        QCOMPARE(w().rgHistorico->itemIndex(), cleared ? 0 : 1);
        QCOMPARE(w().ClienteID, cleared ? 1 : 200);
        // Cancelling never writes a movement.
        QCOMPARE(movements(), 0);
    }

    void savedStates()
    {
        w().rgHistorico->setItemIndex(1);
        // Checking the cover toggle shows the cover image.
        w().aCapa->setChecked(true);
        const int wide = w().width();
        QVERIFY(w().iCapa->isVisible());
        // close() only hides the window, since delete-on-close is off. The new window then reads
        // the saved history, the cover toggle and a width within one pixel.
        w().close();
        m_w = std::make_unique<TfVenda>();
        m_w->setAttribute(Qt::WA_DeleteOnClose, false);
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        QCOMPARE(w().rgHistorico->itemIndex(), 1);
        QVERIFY(w().aCapa->isChecked());
        QVERIFY(w().iCapa->isVisible());
        QVERIFY(w().width() >= wide - 1);
        // Returns the history and the cover toggle to the defaults startsEmpty checks.
        trigger(w().aCancelar);
        QCOMPARE(w().rgHistorico->itemIndex(), 0);
        w().aCapa->setChecked(false);
        QVERIFY(!w().iCapa->isVisible());
    }
};

// QTest runs the slots in declaration order, and it calls init and cleanup around every function
// and every data row.
QTEST_MAIN(TestTfVenda)
#include "tst_tfvenda.moc"
