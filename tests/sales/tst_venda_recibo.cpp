// The sale's receipts over a fresh database, offscreen: the receipt printer's bytes written to
// a file for a cash sale with change, a credit sale and a payment on account; the page receipt
// read back through the ";"-separated renderer; a destination that cannot be opened; the
// customer typed but not left; and the sale left as it was after every receipt.
#include "registerfixture.h"
#include "reportreadback.h"
#include "salefixture.h"
#include "sales/tfvenda.h"

#include "framework/fields/radiogroup.h"
#include "framework/grid/tmdbgrid.h"
#include "isqlclient.h"
#include "reporting/bobina/bobinatxt.h"
#include "reporting/reportenvironment.h"
#include "reporting/reportpreview.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace velto;
using velto::test::RegisterFixture;

namespace {

ShopIdentity fullShop()
{
    ShopIdentity s;
    s.endereco = QStringLiteral("Rua A");
    s.numero = QStringLiteral("10");
    s.bairro = QStringLiteral("Centro");
    s.cidade = QStringLiteral("Santos");
    s.uf = QStringLiteral("SP");
    s.cnpj = QStringLiteral("12345678000195");
    s.fone1 = QStringLiteral("13987654321");   // 11 digits: the last one follows the mask
    s.fone3 = QStringLiteral("1332345678");
    s.site = QStringLiteral("banca.com.br");
    s.email = QStringLiteral("banca@banca.com.br");
    s.mensagens[2] = QStringLiteral("Promoção de verão");
    return s;
}

// Only the third message is set.
ShopIdentity bareShop()
{
    ShopIdentity s;
    s.mensagens[2] = QStringLiteral("Promoção de verão");
    return s;
}

// Receipt printer lines are 48 bytes wide. The rule is one full line of dashes, and
// receiptPrinterBytes checks the item, Total and Troco rows against the same width.
const QByteArray Rule(48, '-');

// The bytes of a receipt: the printer-mode line, `lines` each ended by CR LF, the ending.
QByteArray receipt(const QList<QByteArray> &lines)
{
    // The leading four-byte sequence holds a zero byte, so the length is passed explicitly; built
    // from a plain C string, the array would stop at that zero.
    QByteArray out = QByteArray("\x1d\xf9\x20\x00", 4) + "\r\n";
    for (const QByteArray &l : lines)
        out += l + "\r\n";
    // The fixed ending compared byte for byte: two blank lines, a control sequence on its own
    // line, then six more blank lines.
    out += " \r\n \r\n\x1b\x6d\r\n";
    for (int i = 0; i < 6; ++i)
        out += " \r\n";
    return out;
}

// A sale as the test sets it up: lines "quantity×barcode", the customer's code, the payment
// kind and the amount typed.
struct Sale
{
    // Each entry is "quantityxbarcode": "2x444" rings up two copies of barcode 444. An empty list
    // leaves the sale without lines, as in a payment on account.
    QStringList lines;
    QString cliente;
    // Index into rgHistorico. In the rows below, 0 prints as "Dinheiro", 4 as "Convênio 1" and 7
    // is the credit sale with the signature lines.
    int kind = 0;
    QString paid;
};

} // namespace

// Lets QTest::addColumn<Sale> and QFETCH carry the struct through the data-driven tests.
Q_DECLARE_METATYPE(Sale)

class TestVendaRecibo : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;
    std::unique_ptr<TfVenda> m_w;
    // Holds bobina.txt and the directory-less path of destinationThatCannotBeOpened; it is removed
    // when the test object goes.
    QTemporaryDir m_dir;

    TdmA &dm() { return m_fx->dm(); }
    TfVenda &w() { return *m_w; }
    QString bobinaFile() const { return m_dir.filePath(QStringLiteral("bobina.txt")); }

    // Writes through the grid's model at the current record and the field's column, the way an
    // edit in the grid would. A failed QVERIFY returns only from this helper.
    void type(const QString &field, const QString &text)
    {
        QAbstractItemModel *model = w().dbgVenda->model();
        const int column = w().cdsVenda.fieldByName(field).index();
        QVERIFY(model->setData(model->index(w().cdsVenda.recNo(), column), text));
    }
    // A string without 'x' makes parts.at(1) fail. Enter is what enters the line, and
    // scannedLineNotEnteredIsPrinted skips it on purpose.
    void scan(const QString &quantityAndBarcode)
    {
        const QStringList parts = quantityAndBarcode.split(u'x');
        type(QStringLiteral("QUANTIDADE"), parts.at(0));
        type(QStringLiteral("CODIGO_BARRAS"), parts.at(1));
        QTest::keyClick(w().dbgVenda, Qt::Key_Return);
    }
    // The order is lines, then customer, then payment kind, then amount. The exit handlers are
    // called directly because setText alone does not leave the edits.
    void setUp(const Sale &sale)
    {
        for (const QString &line : sale.lines)
            scan(line);
        if (!sale.cliente.isEmpty()) {
            w().eClienteCodigo->setText(sale.cliente);
            w().eClienteCodigoExit();
        }
        w().rgHistorico->setItemIndex(sale.kind);
        w().eTotal->setText(sale.paid);
        w().eTotalExit();
        QCoreApplication::processEvents();   // the fresh line after the last one
    }
    void trigger(QAction *a) { RegisterFixture::trigger(w(), a); }

    // What the window holds of the sale, to compare before and after a receipt.
    QStringList state()
    {
        QStringList s;
        const DataSet &cds = w().cdsVenda;
        for (int pos = 0; pos < cds.rowCount(); ++pos) {
            QStringList cells;
            for (int f = 0; f < cds.fieldCount(); ++f)
                cells << cds.valueAt(pos, f).toString();
            s << cells.join(u'|');
        }
        s << QString::number(w().ClienteID) << w().eClienteNome->text() << w().ClienteCNPJ
          << QString::number(w().rgHistorico->itemIndex()) << w().eTotal->text()
          << w().Total.format(u"0.00") << w().Conta.format(u"0.00") << w().Troco.format(u"0.00")
          << QString::number(w().Quantidade) << w().panelText(0) << w().panelText(1) << w().panelText(2)
          << m_fx->scalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO")).toString();
        return s;
    }

    // Runs F11 with the preview answering; the pages as ";"-separated lines.
    QStringList runPageReceipt()
    {
        QStringList lines;
        // The preview is modal, so trigger blocks in its event loop. The timer is set first and
        // fires inside that loop; if the cast fails, QVERIFY leaves only the lambda, lines stays
        // empty and the check after the call fails.
        QTimer::singleShot(100, [&] {
            auto *preview = qobject_cast<ReportPreview *>(QApplication::activeModalWidget());
            QVERIFY(preview);
            lines = velto::test::csvLines(preview->document());
            preview->reject();
        });
        trigger(w().aRecibo);
        return lines;
    }

    // The receipt printer's file with its date line checked and taken out.
    QByteArray printed()
    {
        // A missing file gives an empty array, which can never equal receipt(expected).
        QFile f(bobinaFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> lines = f.readAll().split('\n');
        // The date and time change on every run, so the line is matched by shape and removed. The
        // trailing \r remains because the file is split on '\n' alone.
        static const QRegularExpression stamp(
            QStringLiteral("^Comprovante Venda {12}\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\r$"));
        const auto at = std::find_if(lines.begin(), lines.end(),
                                     [](const QByteArray &l) { return l.startsWith("Comprovante Venda"); });
        // Only the first line with the prefix is checked. The marker text makes QCOMPARE show why
        // the receipt differs.
        if (at == lines.end() || !stamp.match(QString::fromLatin1(*at)).hasMatch())
            return "no date line";
        lines.erase(at);
        // The remaining lines keep their '\r', so rejoining on '\n' gives back the CR LF endings
        // that receipt() builds.
        return lines.join('\n');
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_fx = std::make_unique<RegisterFixture>();
        // Loads the shop the rows refer to: editions 100, 104 and 105, and customers 200 and 202.
        VELTO_NO_THROW(m_fx->db().isql(velto::test::saleShopScript()));
        dm().VendedorID = 1;
        dm().NomeBanca = QStringLiteral("Banca Central");
        reportEnvironment().configurarImpressao = false;   // straight to the preview
        velto::test::reportsReadTheDataModule();
    }

    void cleanupTestCase() { m_fx.reset(); }

    void init()
    {
        m_fx->resetMessages();
        // Set again before each test because receiptPrinterBytes swaps in bareShop for rows with
        // full false.
        reportEnvironment().lerLoja = [] { return fullShop(); };
        // destinationThatCannotBeOpened points the printer elsewhere, so the destination is
        // restored here. The old file is removed so each test sees only what its own receipts
        // wrote.
        BobinaTxt::saveDestination(bobinaFile());
        QFile::remove(bobinaFile());
        m_w = std::make_unique<TfVenda>();
        // unique_ptr owns the window; if the window deleted itself on close, cleanup would delete
        // it a second time.
        m_w->setAttribute(Qt::WA_DeleteOnClose, false);
        m_w->show();
        m_w->activateWindow();
        // Key clicks and focus need the window to be active.
        QVERIFY(QTest::qWaitForWindowActive(m_w.get()));
        m_w->focusBarcode();
    }

    void cleanup()
    {
        m_w.reset();
        dm().cdsCliente.close();
    }

    void enabledByALineOrAnAmount()
    {
        // With no line and no amount, both receipt actions stay disabled and nothing is written.
        // One amount or one entered line is enough to enable both.
        trigger(w().aRecibo);
        QVERIFY(!w().aRecibo->isEnabled());
        QVERIFY(!w().aReciboBobina->isEnabled());
        w().eTotal->setText(QStringLiteral("5"));
        w().eTotalExit();
        w().updateActions();
        QVERIFY(w().aRecibo->isEnabled());
        QVERIFY(w().aReciboBobina->isEnabled());
        w().eTotal->clear();
        w().eTotalExit();
        scan(QStringLiteral("1x444"));
        w().updateActions();
        QVERIFY(w().aRecibo->isEnabled());
        QVERIFY(w().aReciboBobina->isEnabled());
        QVERIFY(!QFile::exists(bobinaFile()));
    }

    void receiptPrinterBytes_data()
    {
        QTest::addColumn<Sale>("sale");
        QTest::addColumn<bool>("full");   // the shop with every column, or only a message
        QTest::addColumn<QList<QByteArray>>("expected");

        const QList<QByteArray> fullHeader = {
            "Banca Central", "Rua A, 10", "Santos SP", "12.345.678/0001-95", "13 9876 54321", "13 3234 5678",
            "banca@banca.com.br", "banca.com.br", Rule};
        const QList<QByteArray> columns = {"Qtd    CodigoEdicao Produto        Preco   Total", Rule};
        const QList<QByteArray> messages = {Rule, "Promo\xe7\xe3o de ver\xe3o", Rule};

        // 10,50 + 2 × 14,10 = 38,70 over 3 copies. 50,00 paid gives Troco 11,30. An item row is
        // 3+10+6+1+12+8+8 = 48 bytes, with the product cut or padded to 12.
        QTest::addRow("cash with change")
            << Sale{{"1x111", "2x444"}, "200", 4, "50"} << true
            << fullHeader + columns
                   + QList<QByteArray>{
                       "  1" "       100" "     1" " " "REVISTA ALFA" "   10,50" "   10,50",
                       "  2" "       104" "     8" " " "JORNAL BETA " "   14,10" "   28,20",
                       Rule,
                       "Total" "             3" "                        38,70",
                       "Conv\xeanio 1" "                                 50,00",
                       "Troco" "                                      11,30",
                       Rule, "MARIA DEVEDORA", "529.982.247-25"}
                   + messages;
        // Only 2,50 is sold on credit. The 10 typed prints neither as an amount nor as change,
        // only the signature lines.
        QTest::addRow("credit sale")
            << Sale{{"1x555"}, "200", 7, "10"} << true
            << fullHeader + columns
                   + QList<QByteArray>{
                       "  1" "       105" "     9" " " "JORNAL BETA " "    2,50" "    2,50",
                       Rule,
                       "Total" "             1" "                         2,50",
                       Rule, "MARIA DEVEDORA", "529.982.247-25",
                       Rule, "Reconheco e pagarei a importancia acima:", "Assinatura:"}
                   + messages;
        // No lines, so there is neither an item row nor a Total. With bareShop the header is only
        // the shop name and a rule.
        QTest::addRow("payment on account")
            << Sale{{}, "202", 0, "100"} << false
            << QList<QByteArray>{"Banca Central", Rule} + columns
                   + QList<QByteArray>{
                       Rule,
                       "Dinheiro" "                                  100,00",
                       Rule, "ANA EM DIA"}
                   + messages;
    }

    void receiptPrinterBytes()
    {
        QFETCH(Sale, sale);
        QFETCH(bool, full);
        QFETCH(QList<QByteArray>, expected);
        // Overrides the shop that init set, for this row only.
        if (!full)
            reportEnvironment().lerLoja = [] { return bareShop(); };
        setUp(sale);
        const QStringList before = state();
        trigger(w().aReciboBobina);
        QCOMPARE(m_fx->errors(), QStringList());
        QCOMPARE(printed(), receipt(expected));
        for (const QByteArray &line : expected)
            if (line.startsWith("  ") || line.startsWith("Total") || line.startsWith("Troco"))
                QCOMPARE(line.size(), 48);
        // printed again, the same; the sale stays as it was
        trigger(w().aReciboBobina);
        QCOMPARE(printed(), receipt(expected));
        QCOMPARE(state(), before);
    }

    void pageReceipt_data()
    {
        QTest::addColumn<Sale>("sale");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // The page receipt carries the full product names that the receipt printer cuts to 12
        // characters. Each field ends with ';'.
        QTest::addRow("cash with change")
            << Sale{{"1x111", "2x444"}, "200", 4, "50"}
            << QStringList{"Código;Edição;Produto;Quantidade;Preço;Total;",
                           "100;1;REVISTA ALFA SEMANAL alfa verao;1;10,50;10,50;",
                           "104;8;JORNAL BETA beta domingo;2;14,10;28,20;",
                           "Total;3;38,70;", "Convênio 1;50,00;", "Troco;11,30;",
                           "MARIA DEVEDORA;529.982.247-25;", "Promoção de verão;"}
            << QStringList{"Assinatura:;"};
        // 10,00 − 2,50 = 7,50 would be the change in cash. A credit sale shows neither that nor
        // the amount typed.
        QTest::addRow("credit sale")
            << Sale{{"1x555"}, "200", 7, "10"}
            << QStringList{"105;9;JORNAL BETA beta sabado;1;2,50;2,50;", "Total;1;2,50;",
                           "MARIA DEVEDORA;529.982.247-25;", "Reconheço e pagarei a importância acima:;",
                           "Assinatura:;", "Promoção de verão;"}
            << QStringList{"Fiado;10,00;", "Troco;7,50;"};
        // 100 paid with nothing sold must not print as change, nor as a zero total.
        QTest::addRow("payment on account")
            << Sale{{}, "202", 0, "100"}
            << QStringList{"Dinheiro;100,00;", "ANA EM DIA;"}
            << QStringList{"Troco;100,00;", "Total;0;0,00;"};
    }

    void pageReceipt()
    {
        QFETCH(Sale, sale);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        setUp(sale);
        const QStringList before = state();
        const QStringList lines = runPageReceipt();
        QCOMPARE(m_fx->errors(), QStringList());
        QVERIFY2(!lines.isEmpty() && lines.first().startsWith(QStringLiteral("Banca Central;")),
                 qPrintable(lines.join(u'\n')));
        // The second line ends with the page's title cell.
        QVERIFY(lines.at(1).endsWith(QStringLiteral(";Recibo;")));
        for (const QString &line : present)
            QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral(" not in\n") + lines.join(u'\n')));
        for (const QString &line : absent)
            QVERIFY2(!lines.contains(line), qPrintable(line));
        // the page receipt then the receipt printer: the same customer number, the sale unchanged
        trigger(w().aReciboBobina);
        // Only a customer with a document number prints one. For 200 the stored digits 52998224725
        // print as 529.982.247-25 on the receipt printer too.
        if (!w().ClienteCNPJ.isEmpty()) {
            QCOMPARE(w().ClienteCNPJ, QStringLiteral("52998224725"));
            QVERIFY(printed().contains("\r\n529.982.247-25\r\n"));
        }
        QCOMPARE(state(), before);
    }

    void destinationThatCannotBeOpened()
    {
        setUp(Sale{{"1x111"}, QString(), 0, "20"});
        const QStringList before = state();
        // The directory "missing" does not exist, so opening fails. The check below shows the
        // receipt does not create it.
        BobinaTxt::saveDestination(m_dir.filePath(QStringLiteral("missing/bobina.txt")));
        trigger(w().aReciboBobina);
        QCOMPARE(m_fx->errors().size(), 1);
        QVERIFY2(m_fx->errors().first().startsWith(QStringLiteral("Erro de E/S")), qPrintable(m_fx->errors().first()));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("missing"))));
        QCOMPARE(state(), before);
        // the sale can still be posted as it was
        trigger(w().aAplicar);
        // One scanned line posts one MOVIMENTO row. The row is deleted so it does not carry into
        // later tests' counts.
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO")).toInt(), 1);
        m_fx->exec(QStringLiteral("DELETE FROM MOVIMENTO"));
    }

    void namesTheCustomerTheSaleIsChargedTo()
    {
        // Customer 202 is left first; "200" is then typed without leaving the edit. The receipt
        // still takes up 200, prints MARIA DEVEDORA and sets ClienteID to 200.
        setUp(Sale{{"1x111"}, "202", 0, "20"});
        // another code typed, F12 without leaving the edit: the sale would go to that customer
        w().eClienteCodigo->setFocus();
        w().eClienteCodigo->selectAll();
        QTest::keyClicks(w().eClienteCodigo, QStringLiteral("200"));
        QVERIFY(w().eClienteCodigo->isModified());
        trigger(w().aReciboBobina);
        QCOMPARE(m_fx->errors(), QStringList());
        const QByteArray text = printed();
        QVERIFY2(text.contains("\r\nMARIA DEVEDORA\r\n529.982.247-25\r\n"), text.constData());
        QVERIFY(!text.contains("ANA EM DIA"));
        QCOMPARE(w().ClienteID, 200);
    }

    void scannedLineNotEnteredIsPrinted()
    {
        // 444 is typed on the fresh line without Enter. The receipt counts it anyway: 10,50 +
        // 14,10 = 24,60 over 2 copies.
        setUp(Sale{{"1x111"}, QString(), 0, "50"});
        // scanned, Enter not yet pressed
        type(QStringLiteral("CODIGO_BARRAS"), QStringLiteral("444"));
        trigger(w().aReciboBobina);
        QCOMPARE(m_fx->errors(), QStringList());
        const QByteArray text = printed();
        QVERIFY2(text.contains("\r\n  1       104     8 JORNAL BETA    14,10   14,10\r\n"), text.constData());
        QVERIFY(text.contains("\r\nTotal             2                        24,60\r\n"));
    }
};

QTEST_MAIN(TestVendaRecibo)
#include "tst_venda_recibo.moc"
