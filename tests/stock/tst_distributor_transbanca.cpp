/*
 * Tests the fixed-column Transbanca reader for invoices and return calls. `line` builds each
 * record from one default set of fields, with a few columns replaced per test. Each slot reads a
 * byte buffer through `readOptions()` and checks either the staged rows or the status and message
 * of the read. The table-driven slots check barcode trimming, price and discount, and each way a
 * bad line stops the read.
 */
#include "distributortest.h"
#include "stock/distributor/transbanca.h"

#include <QtTest>

using namespace velto;
using namespace velto::distributor;

namespace {

// A record line; `changes` puts bytes at 1-based character positions. The columns nobody
// reads hold letters, so reading them would fail.
QByteArray line(const QMap<int, QByteArray> &changes = {})
{
    // The line is 210 bytes, more than the 196 columns read, so a line cut to 195 shows up as too
    // short. Each `replace` keeps the size, so the columns stay aligned.
    QByteArray l(210, 'x');
    const QMap<int, QByteArray> fields = {
        {23, "00123"},
        {28, "00004501"},
        {36, "00001234"},
        {44, "0056"},
        {48, "000007891234567890"},
        {66, "PLACAR; EDI\xC7\xC3O HIST\xD3RICA      "},
        {96, "00000010"},
        {139, "0000001250"},
        {149, "0000001000"},
        {159, "COPA DO MUNDO                 "},
        {189, "20261231"},
    };
    for (auto it = fields.begin(); it != fields.end(); ++it)
        l.replace(it.key() - 1, it.value().size(), it.value());
    // Changes are applied after the default fields, so a change at a field's start column
    // overwrites that field. A shorter change overwrites only the start of the field: `{147,
    // "5x"}` turns only the last two price columns.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        l.replace(it.key() - 1, it.value().size(), it.value());
    return l;
}

} // namespace

class TestTransbanca : public QObject
{
    Q_OBJECT

private slots:
    void invoiceFile()
    {
        QList<FilePoint> handed;
        ReadOptions o = readOptions();
        o.acceptPoint = [&](const FilePoint &p) { handed << p; return true; };
        // The second line has a different point (99999), yet `acceptPoint` is called only once,
        // with the first line's 123.
        const InvoiceRead read = readTransbancaInvoices(line() + "\r\n" + line({{23, "99999"}, {44, "0057"}}) + "\r\n", o);
        QCOMPARE(read.status, ReadStatus::Read);
        QCOMPARE(handed.size(), 1);
        QCOMPARE(handed[0].pointNumber, 123);
        QCOMPARE(read.rows.size(), 2);
        // `capa` joins the 8 product columns and the 4 edition columns: "00001234" + "0056".
        // `recolhimento` is `lancamento` plus 30 days, so 2026-12-31 gives 2027-01-30. The
        // discount of 20 comes from price 12,50 against net 10,00. The semicolon in the name
        // becomes a blank.
        const InvoiceStagingRow expected{
            .item = 1, .fornecedorCodigo = 9, .notaCodigoF = 4501, .produtoCodigoF = 1234,
            .produtoNome = QStringLiteral("PLACAR  EDIÇÃO HISTÓRICA      "), .edicaoCodigoF = 56,
            .edicaoCapa = QStringLiteral("0056"), .tituloCapa = QStringLiteral("COPA DO MUNDO                 "),
            .remessa = 10, .preco = Money::fromRaw(125000), .desconto = Money::fromUnits(20),
            .lancamento = QDate(2026, 12, 31), .recolhimento = QDate(2027, 1, 30),
            .tipoRecolhimento = QStringLiteral("T"), .codigoBarras = QStringLiteral("7891234567890"),
            .assuntoCodigo = 1, .assuntoNome = QStringLiteral("Revista"),
            .assuntoCadastrado = QStringLiteral("N"), .capa = QStringLiteral("000012340056"), .erro = {}};
        QCOMPARE(read.rows[0], expected);
        QCOMPARE(read.rows[1].item, 2);
        QCOMPARE(read.rows[1].capa, QStringLiteral("000012340057"));
    }

    void returnCallFile()
    {
        // In a return call, columns 28-35 give the return call's code rather than the invoice's.
        // The nota and edition codes stay 0, the column 189 date goes to `recolhimento`, and
        // `lancamento` is left at 30 Dec 1899.
        const ReturnCallRead read = readTransbancaReturnCalls(line({{28, "00008802"}, {66, "A;B"}}), readOptions());
        QCOMPARE(read.status, ReadStatus::Read);
        const ReturnCallStagingRow &row = read.rows.value(0);
        QCOMPARE(row.ceCodigoF, 8802);
        QCOMPARE(row.notaCodigoF, 0);
        QCOMPARE(row.edicaoCodigo, 0);
        QCOMPARE(row.lancamento, QDate(1899, 12, 30));
        QCOMPARE(row.recolhimento, QDate(2026, 12, 31));
        QCOMPARE(row.produtoNome.left(3), QStringLiteral("A B"));
        QCOMPARE(row.desconto, Money::fromUnits(20));
        QCOMPARE(row.item, 1);
    }

    // Columns 48-65 hold 18 digits. In each row the barcode is what remains after every leading
    // zero is dropped.
    void barcodeShortening_data()
    {
        QTest::addColumn<QByteArray>("columns");
        QTest::addColumn<QString>("barcode");
        QTest::newRow("eight zeros and ten digits") << QByteArray("000000001234567890") << "1234567890";
        QTest::newRow("five zeros and thirteen digits") << QByteArray("000007891234567890") << "7891234567890";
        QTest::newRow("no leading zeros") << QByteArray("123456789012345678") << "123456789012345678";
        QTest::newRow("three zeros only") << QByteArray("000123456789012345") << "123456789012345";
    }

    void barcodeShortening()
    {
        QFETCH(QByteArray, columns);
        QFETCH(QString, barcode);
        QCOMPARE(readTransbancaInvoices(line({{48, columns}}), readOptions()).rows.value(0).codigoBarras, barcode);
    }

    void priceAndWholeDiscount_data()
    {
        QTest::addColumn<QByteArray>("price");
        QTest::addColumn<QByteArray>("net");
        QTest::addColumn<QString>("preco");
        QTest::addColumn<QString>("desconto");
        // The price has two implied decimals, so 0000001250 is 12,50. The discount is the cut from
        // price to net, kept as a whole number and truncated. For example, 9,10 against 12,50 is
        // 27,2%, which gives 27, and 2,00 against 3,00 gives 33.
        QTest::newRow("20%") << QByteArray("0000001250") << QByteArray("0000001000") << "12,50" << "20";
        QTest::newRow("27,2% cut") << QByteArray("0000001250") << QByteArray("0000000910") << "12,50" << "27";
        QTest::newRow("a third cut") << QByteArray("0000000300") << QByteArray("0000000200") << "3,00" << "33";
        // In double, 1 - 0,71/1,00 times 100 comes out just under 29, and truncation gives 28.
        QTest::newRow("just below 29 in double") << QByteArray("0000000100") << QByteArray("0000000071") << "1,00" << "28";
        // A zero price gives a discount of 0.
        QTest::newRow("no price") << QByteArray("0000000000") << QByteArray("0000000500") << "0,00" << "0";
    }

    void priceAndWholeDiscount()
    {
        QFETCH(QByteArray, price);
        QFETCH(QByteArray, net);
        QFETCH(QString, preco);
        QFETCH(QString, desconto);
        const InvoiceRead read = readTransbancaInvoices(line({{139, price}, {149, net}}), readOptions());
        QCOMPARE(read.status, ReadStatus::Read);
        QCOMPARE(read.rows[0].preco.format(u"0.00"), preco);
        QCOMPARE(read.rows[0].desconto.format(u"0.####"), desconto);
    }

    void refusedPointStopsBeforeAnyLine()
    {
        ReadOptions o = readOptions();
        // The only point accepted is 77, so the file's point 123 is refused before any row is
        // read.
        o.acceptPoint = [](const FilePoint &p) { return p.pointNumber == 77; };
        const ReturnCallRead read = readTransbancaReturnCalls(line(), o);
        QCOMPARE(read.status, ReadStatus::Stopped);
        QVERIFY(read.rows.isEmpty());
    }

    void badLineStopsTheRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("Arquivo vazio");
        QTest::newRow("point") << line({{23, "0012x"}})
                               << QStringLiteral("Linha 1: '0012x' não é um número inteiro válido (colunas 23 a 27, Ponto)");
        QTest::newRow("blank line") << line() + "\r\n\r\n" + line() << QStringLiteral("Linha 2: linha em branco");
        QTest::newRow("one character short") << line() + "\n" + line().left(195)
                                             << QStringLiteral("Linha 2: linha com 195 caracteres, menos que os 196 lidos");
        QTest::newRow("blank inside a number") << line() + "\n" + line({{36, "0000 234"}})
                                               << QStringLiteral("Linha 2: '0000 234' não é um número inteiro válido (colunas 36 a 43, PRODUTO_CODIGOF)");
        // The message shows the price columns as read, with a comma before the last two:
        // "000000125x" is shown as '00000012,5x'.
        QTest::newRow("price") << line() + "\n" + line({{147, "5x"}})
                               << QStringLiteral("Linha 2: '00000012,5x' não é um valor válido (colunas 139 a 148, PRECO)");
        // February 30 passes the digit check but is not a real day.
        QTest::newRow("no such day") << line() + "\n" + line({{189, "20260230"}})
                                     << QStringLiteral("Linha 2: '20260230' não é uma data válida (colunas 189 a 196, Data)");
    }

    void badLineStopsTheRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        QVERIFY(failedWith(readTransbancaInvoices(file, readOptions()), message));
    }
};

QTEST_GUILESS_MAIN(TestTransbanca)
#include "tst_distributor_transbanca.moc"
