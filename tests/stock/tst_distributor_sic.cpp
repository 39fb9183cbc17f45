/*
 * Tests for reading SIC distributor files, which are '|'-separated lines of 14 fields for invoices
 * and 13 for return calls, into staging rows. The helpers build one valid line of each kind, and
 * the tests change single fields to check derived values. Supplier 9 appears as fixed, and the
 * document number is the read day written as ddMMyy. Recall falls 30 days after that day, and
 * discount is the percent gap between price and net. The cover title joins two fields and is cut
 * to 30 characters, the cover is the edition padded to six digits, and the subject code is its
 * first character's code.
 */
#include "distributortest.h"
#include "stock/distributor/sic.h"

#include <QtTest>

using namespace velto;
using namespace velto::distributor;

namespace {

ReadOptions options()
{
    ReadOptions o = readOptions();
    // These files have no point number, so any call to acceptPoint fails the test.
    o.acceptPoint = [](const FilePoint &) -> bool { QTest::qFail("SIC files carry no point number", __FILE__, __LINE__); return true; };
    return o;
}

QByteArray invoiceLine(const QMap<int, QByteArray> &changes = {})
{
    // Invoice fields: 1 edition, 2 product, 3 name, 4 and 5 title parts, 6 cover edition, 7
    // subject, 9 copies, 10 net price, 12 price, 14 barcode.
    return joinFields({"56", "1234", "Recreio", "", "Dinossauros", "56", "Infantil", "Infantil", "20",
                       "3,50", "x", "5,00", "y", "7890000000123"},
                      changes, '|');
}

QByteArray returnCallLine(const QMap<int, QByteArray> &changes = {})
{
    // Return-call fields: 2 edition, 3 product, 4 name, 5 title start, 6 cover edition, 7 copies,
    // 8 net for the whole batch, 9 price, 10 barcode, 11 subject, 13 title end.
    return joinFields({"x", "56", "1234", "Recreio", "", "56", "10", "35,00", "5,00", "7890000000123",
                       "Infantil", "Infantil", "Dinossauros"},
                      changes, '|');
}

Money money(const char *text)
{
    // Dereferences the parse result directly, so it is only given literals that parse.
    return *Money::parse(QString::fromLatin1(text));
}

} // namespace

class TestSic : public QObject
{
    Q_OBJECT

private slots:
    void invoiceFile()
    {
        // The ';' inside the name becomes a space, giving two spaces. Discount 30 is (5,00 - 3,50)
        // / 5,00, and subject code 73 is the 'I' of "Infantil".
        const QByteArray file =
            "56|1234|Recreio; Ed. Especial|Cole\xE7\xE3o|Dinossauros|56|Infantil|Infantil|20|3,50|x|5,00|y|7890000000123\r\n"
            "301|88|Quatro Rodas||Carros do Ano|301|\xC9poca|\xC9poca|5|20,00|x|25,00|y|\r\n";
        const InvoiceRead read = readSicInvoices(file, options());
        QCOMPARE(read.status, ReadStatus::Read);
        QCOMPARE(read.rows.size(), 2);
        // Invoice number 121226 is the read day as ddMMyy, recall is Today plus 30 days, and the
        // cover "000056" is edition 56 padded to six digits.
        const InvoiceStagingRow first{
            .item = 1, .fornecedorCodigo = 9, .notaCodigoF = 121226, .produtoCodigoF = 1234,
            .produtoNome = QStringLiteral("Recreio  Ed. Especial"), .edicaoCodigoF = 56,
            .edicaoCapa = QStringLiteral("56"), .tituloCapa = QStringLiteral("Coleção Dinossauros"),
            .remessa = 20, .preco = money("5"), .desconto = money("30"), .lancamento = Today,
            .recolhimento = QDate(2027, 1, 11), .tipoRecolhimento = QStringLiteral("T"),
            .codigoBarras = QStringLiteral("7890000000123"), .assuntoCodigo = 73,
            .assuntoNome = QStringLiteral("Infantil"), .assuntoCadastrado = QStringLiteral("N"),
            .capa = QStringLiteral("000056"), .erro = {}};
        QCOMPARE(read.rows[0], first);
        // "É" is 201 in the code page the file is written in.
        QCOMPARE(read.rows[1].assuntoCodigo, std::optional<qint32>(201));
        QCOMPARE(read.rows[1].tituloCapa, QStringLiteral("Carros do Ano"));
        QCOMPARE(read.rows[1].capa, QStringLiteral("000301"));
        QCOMPARE(read.rows[1].item, 2);
        QCOMPARE(read.rows[1].desconto, money("20"));
    }

    // Return calls put the day number in the CE number and leave the invoice number 0. Net per
    // copy is 35,00 / 10 = 3,50, giving 30% off 5,00.
    void returnCallFile()
    {
        const ReturnCallRead read = readSicReturnCalls(returnCallLine({{5, "Cole\xE7\xE3o"}}) + "\n", options());
        QCOMPARE(read.status, ReadStatus::Read);
        QCOMPARE(read.rows.size(), 1);
        const ReturnCallStagingRow expected{
            .item = 1, .fornecedorCodigo = 9, .notaCodigoF = 0, .ceCodigoF = 121226,
            .produtoCodigoF = 1234, .produtoNome = QStringLiteral("Recreio"), .edicaoCodigo = 0,
            .edicaoCodigoF = 56, .edicaoCapa = QStringLiteral("56"),
            .tituloCapa = QStringLiteral("Coleção Dinossauros"), .remessa = 10, .preco = money("5"),
            .desconto = money("30"), .lancamento = Today, .recolhimento = QDate(2027, 1, 11),
            .tipoRecolhimento = QStringLiteral("T"), .codigoBarras = QStringLiteral("7890000000123"),
            .assuntoCodigo = 73, .assuntoNome = QStringLiteral("Infantil"),
            .capa = QStringLiteral("000056"), .erro = {}};
        QCOMPARE(read.rows[0], expected);
    }

    void invoiceDiscount_data()
    {
        QTest::addColumn<QByteArray>("price");
        QTest::addColumn<QByteArray>("net");
        QTest::addColumn<QString>("discount");
        QTest::newRow("30%") << QByteArray("5,00") << QByteArray("3,50") << "30";
        // (3,00 - 2,00) / 3,00 is 33,3333..., kept to four decimals.
        QTest::newRow("a third, rounded") << QByteArray("3,00") << QByteArray("2,00") << "33,3333";
        // The result is exactly 29, where the same division done in double lands just below it.
        QTest::newRow("just below 29 in double") << QByteArray("1,00") << QByteArray("0,71") << "29";
        // With no price, the discount is 0 rather than a division by zero.
        QTest::newRow("no price") << QByteArray("0") << QByteArray("3,50") << "0";
        // A net that is not money, or is empty, counts as zero, giving a full 100% discount.
        QTest::newRow("net no money") << QByteArray("10,00") << QByteArray("abc") << "100";
        QTest::newRow("net empty") << QByteArray("10,00") << QByteArray("") << "100";
        QTest::newRow("net above price") << QByteArray("4,00") << QByteArray("5,00") << "-25";
    }

    void invoiceDiscount()
    {
        QFETCH(QByteArray, price);
        QFETCH(QByteArray, net);
        QFETCH(QString, discount);
        const InvoiceRead read = readSicInvoices(invoiceLine({{12, price}, {10, net}}), options());
        QCOMPARE(read.status, ReadStatus::Read);
        QCOMPARE(read.rows[0].desconto.format(u"0.####"), discount);
    }

    void returnCallDiscount_data()
    {
        QTest::addColumn<QByteArray>("batchNet");
        QTest::addColumn<QByteArray>("copies");
        QTest::addColumn<QString>("discount");
        QTest::newRow("35,00 for 10 at 5,00") << QByteArray("35,00") << QByteArray("10") << "30";
        // 10,00 / 3 rounds to 3,3333 per copy first, so (5 - 3,3333) / 5 gives 33,334.
        QTest::newRow("net per copy rounded") << QByteArray("10,00") << QByteArray("3") << "33,334";
        QTest::newRow("net no money") << QByteArray("-") << QByteArray("4") << "100";
        // With zero copies there is no net per copy, and the discount is 0.
        QTest::newRow("no copies") << QByteArray("35,00") << QByteArray("0") << "0";
    }

    void returnCallDiscount()
    {
        QFETCH(QByteArray, batchNet);
        QFETCH(QByteArray, copies);
        QFETCH(QString, discount);
        const ReturnCallRead read = readSicReturnCalls(returnCallLine({{8, batchNet}, {7, copies}}), options());
        QCOMPARE(read.status, ReadStatus::Read);
        QCOMPARE(read.rows[0].desconto.format(u"0.####"), discount);
    }

    void coverTitle_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("title");
        QTest::newRow("both") << QByteArray("Especial") << QByteArray("Natal") << "Especial Natal";
        QTest::newRow("first empty") << QByteArray("") << QByteArray("Natal") << "Natal";
        // 40 a's plus " b" are cut to the first 30 characters.
        QTest::newRow("cut to 30") << QByteArray(40, 'a') << QByteArray("b") << QString(30, u'a');
    }

    void coverTitle()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QString, title);
        const InvoiceRead invoice = readSicInvoices(invoiceLine({{4, first}, {5, second}}), options());
        QCOMPARE(invoice.rows.value(0).tituloCapa, title);
        // Return calls take the title parts from fields 5 and 13 rather than 4 and 5.
        const ReturnCallRead returnCall = readSicReturnCalls(returnCallLine({{5, first}, {13, second}}), options());
        QCOMPARE(returnCall.rows.value(0).tituloCapa, title);
    }

    void emptySubjectLeavesNoSubjectCode()
    {
        const InvoiceRead read = readSicInvoices(invoiceLine({{7, ""}}), options());
        QCOMPARE(read.status, ReadStatus::Read);
        QCOMPARE(read.rows[0].assuntoCodigo, std::nullopt);
        // Position 15 of the staged values is the subject code, which is null here.
        QVERIFY(stagingValues(read.rows[0]).at(15).isNull());
    }

    void badLineStopsTheRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        // Unlike Morvinta, a blank line inside a SIC file is an error, not a skipped line.
        QTest::newRow("blank line") << invoiceLine() + "\r\n\r\n" + invoiceLine()
                                    << QStringLiteral("Linha 2: linha em branco");
        // Dropping the last '|' field leaves 13 fields.
        QTest::newRow("short line") << invoiceLine() + "\n" + invoiceLine().left(invoiceLine().lastIndexOf('|'))
                                    << QStringLiteral("Linha 2: linha com menos de 14 campos");
        QTest::newRow("copies") << invoiceLine() + "\n" + invoiceLine({{9, "vinte"}})
                                << QStringLiteral("Linha 2: 'vinte' não é um número inteiro válido (campo 9, REMESSA)");
        // An empty price is an error, while an empty net only means a 100% discount.
        QTest::newRow("price") << invoiceLine() + "\n" + invoiceLine({{12, ""}})
                               << QStringLiteral("Linha 2: '' não é um valor válido (campo 12, PRECO)");
        QTest::newRow("no cover edition") << invoiceLine() + "\n" + invoiceLine({{6, ""}})
                                          << QStringLiteral("Linha 2: O campo 'EDICAO_CAPA' deve ter um valor");
    }

    void badLineStopsTheRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        QVERIFY(failedWith(readSicInvoices(file, options()), message));
    }

    void documentNumberIsTheDay_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("number");
        QTest::newRow("12/12/2026") << QDate(2026, 12, 12) << 121226;
        // 05/01/27 becomes 050127, and as an integer the leading zero is lost.
        QTest::newRow("leading zero dropped") << QDate(2027, 1, 5) << 50127;
    }

    void documentNumberIsTheDay()
    {
        QFETCH(QDate, today);
        QFETCH(int, number);
        ReadOptions o = options();
        o.today = today;
        QCOMPARE(readSicInvoices(invoiceLine(), o).rows.value(0).notaCodigoF, number);
        const ReturnCallRead returnCall = readSicReturnCalls(returnCallLine(), o);
        QCOMPARE(returnCall.rows.value(0).ceCodigoF, number);
        QCOMPARE(returnCall.rows.value(0).recolhimento, today.addDays(30));
    }

    void finalLineEndingAddsNoLine()
    {
        QCOMPARE(readSicInvoices(invoiceLine() + "\r\n", options()).rows.size(), 1);
        // A final line ending adds no line, a lone CR separates lines, and an empty file fails.
        QCOMPARE(readSicInvoices(invoiceLine() + "\r" + invoiceLine() + "\n", options()).rows.size(), 2);
        QVERIFY(failedWith(readSicInvoices("", options()), QStringLiteral("Arquivo vazio")));
    }
};

QTEST_GUILESS_MAIN(TestSic)
#include "tst_distributor_sic.moc"
