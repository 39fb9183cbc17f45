/*
 * Tests the Distrib readers for invoice and return call files. Each reader reads a byte buffer
 * with ReadOptions and hands the header's point to acceptPoint before any line reaches beforeLine.
 * It yields either staged rows or a Failed result whose message names the line. Data-driven slots
 * cover 16-bit input, recall types, refused points and malformed files.
 */
#include "distributortest.h"
#include "stock/distributor/distrib.h"

#include <QtTest>

using namespace velto;
using namespace velto::distributor;

namespace {

// Every byte followed by a 0, as a file written in 16-bit characters.
QByteArray widened(const QByteArray &bytes)
{
    // The result is twice as long, and the test expects the reader to stage the same row from it
    // as from the plain bytes.
    QByteArray wide;
    for (char b : bytes)
        wide.append(b).append('\0');
    return wide;
}

// A header, one item record and a trailer; only the line starting with 2 becomes a staged row, as
// the expected count of 1 shows.
const QByteArray InvoiceFile = "1;0123;Distribuidora Modelo;01122026\r\n"
                               "2;0123;NF;1234;56;M\xF4nica Teen;1290;x;25,5;10\r\n"
                               "3;0123;1\r\n";

// The name is 11 characters long so that the date starts at character 47.
QByteArray returnCallLine(const QByteArray &recall = "F", const QByteArray &date = "01122026")
{
    // Thirteen fields, with the date as field 12 and the recall flag as field 13; the default
    // arguments give a total recall launched on 1 December.
    return "2;0123;X;1234;56;M\xF4nica Teen;0;1290;0;25,5;10;" + date + ";" + recall;
}

} // namespace

class TestDistrib : public QObject
{
    Q_OBJECT

private slots:
    void invoiceFileStagesOnlyItemRecords_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("bytes") << InvoiceFile;
        QTest::newRow("bytes 0 between characters") << widened(InvoiceFile);
    }

    void invoiceFileStagesOnlyItemRecords()
    {
        QFETCH(QByteArray, file);
        QList<FilePoint> handed;
        // The -1 stays if acceptPoint is never called; 0 after the read proves the point came
        // before the first line.
        int linesBeforeHandOver = -1, lines = 0;
        ReadOptions o = readOptions();
        o.beforeLine = [&](int, const QString &) { ++lines; };
        o.acceptPoint = [&](const FilePoint &p) {
            handed << p;
            linesBeforeHandOver = lines;
            return true;
        };
        const InvoiceRead read = readDistribInvoices(file, o);
        QCOMPARE(read.status, ReadStatus::Read);
        QCOMPARE(handed.size(), 1);
        QCOMPARE(handed[0].pointNumber, 123);
        QCOMPARE(linesBeforeHandOver, 0);
        QCOMPARE(read.rows.size(), 1);
        // Figures traced from the line: price 1290 becomes raw 129000 (12,90), discount 25,5
        // becomes raw 255000, quantity 10 comes from the last field, and capa joins product 1234
        // padded to 8 digits with edition 56 padded to 4. The line holds no date: launch is Today
        // and recall falls 30 days later.
        const InvoiceStagingRow expected{
            .item = 1, .fornecedorCodigo = 9, .notaCodigoF = 121226, .produtoCodigoF = 1234,
            .produtoNome = QStringLiteral("Mônica Teen"), .edicaoCodigoF = 56,
            .edicaoCapa = QStringLiteral("56"), .tituloCapa = {}, .remessa = 10,
            .preco = Money::fromRaw(129000), .desconto = Money::fromRaw(255000), .lancamento = Today,
            .recolhimento = QDate(2027, 1, 11), .tipoRecolhimento = QStringLiteral("T"),
            .codigoBarras = {}, .assuntoCodigo = 1, .assuntoNome = QStringLiteral("Revista"),
            .assuntoCadastrado = QStringLiteral("N"), .capa = QStringLiteral("000012340056"), .erro = {}};
        QCOMPARE(read.rows[0], expected);
    }

    void returnCallFile()
    {
        // A bare \n ends each line here, and the blank line between the items is skipped, so the
        // second item is numbered 2.
        const QByteArray file = "1;77;Distribuidora\n" + returnCallLine() + "\n\n" + returnCallLine("P", "31122026");
        ReadOptions o = readOptions();
        QList<FilePoint> handed;
        o.acceptPoint = [&](const FilePoint &p) { handed << p; return true; };
        const ReturnCallRead read = readDistribReturnCalls(file, o);
        QCOMPARE(read.status, ReadStatus::Read);
        QCOMPARE(handed.value(0).pointNumber, 77);
        QCOMPARE(read.rows.size(), 2);
        // Unlike the invoice, the dates swap roles: launch comes from the line's date field and
        // recall is Today.
        const ReturnCallStagingRow expected{
            .item = 1, .fornecedorCodigo = 9, .notaCodigoF = 0, .ceCodigoF = 121226,
            .produtoCodigoF = 1234, .produtoNome = QStringLiteral("Mônica Teen"), .edicaoCodigo = 0,
            .edicaoCodigoF = 56, .edicaoCapa = QStringLiteral("56"), .tituloCapa = {}, .remessa = 10,
            .preco = Money::fromRaw(129000), .desconto = Money::fromRaw(255000),
            .lancamento = QDate(2026, 12, 1), .recolhimento = Today,
            .tipoRecolhimento = QStringLiteral("T"), .codigoBarras = {}, .assuntoCodigo = 1,
            .assuntoNome = QStringLiteral("Revista"), .capa = QStringLiteral("000012340056"), .erro = {}};
        QCOMPARE(read.rows[0], expected);
        QCOMPARE(read.rows[1].item, 2);
        QCOMPARE(read.rows[1].lancamento, QDate(2026, 12, 31));
    }

    void recallType_data()
    {
        QTest::addColumn<QByteArray>("field13");
        QTest::addColumn<QString>("type");
        // Only an upper-case F gives total recall T; any other value, empty included, gives P.
        QTest::newRow("F") << QByteArray("F") << "T";
        QTest::newRow("P") << QByteArray("P") << "P";
        QTest::newRow("empty") << QByteArray("") << "P";
        QTest::newRow("f in lower case") << QByteArray("f") << "P";
    }

    void recallType()
    {
        QFETCH(QByteArray, field13);
        QFETCH(QString, type);
        const ReturnCallRead read = readDistribReturnCalls("1;1\n" + returnCallLine(field13), readOptions());
        QCOMPARE(read.status, ReadStatus::Read);
        QCOMPARE(read.rows[0].tipoRecolhimento, type);
    }

    void refusedPointStopsBeforeAnyLine()
    {
        ReadOptions o = readOptions();
        int lines = 0;
        o.beforeLine = [&](int, const QString &) { ++lines; };
        // Refusing the point must end the read as Stopped before any line is seen or staged.
        o.acceptPoint = [](const FilePoint &) { return false; };
        const InvoiceRead read = readDistribInvoices(InvoiceFile, o);
        QCOMPARE(read.status, ReadStatus::Stopped);
        QVERIFY(read.rows.isEmpty());
        QCOMPARE(lines, 0);
    }

    void badFileStopsTheRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("returnCall");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray("") << false << QStringLiteral("Arquivo vazio");
        // A file of only zero bytes counts as empty, like one with no bytes at all.
        QTest::newRow("only bytes 0") << QByteArray(6, '\0') << false << QStringLiteral("Arquivo vazio");
        QTest::newRow("no point number") << QByteArray("1\n2;1;1;1;1;a;1;1;1;1") << false
                                         << QStringLiteral("Linha 1: linha com menos de 2 campos");
        QTest::newRow("point not a number") << QByteArray("1;12x\n") << false
                                            << QStringLiteral("Linha 1: '12x' não é um número inteiro válido (campo 2, Ponto)");
        QTest::newRow("invoice item short") << QByteArray("1;1\n2;1;1;1234;56;Nome;1290;x;25") << false
                                            << QStringLiteral("Linha 2: linha com menos de 10 campos");
        // chopped(2) removes ";F", which leaves 12 fields.
        QTest::newRow("return item without field 13") << "1;1\n" + returnCallLine().chopped(2) << true
                                                      << QStringLiteral("Linha 2: linha com menos de 13 campos");
        // 31 February does not exist; the message places the date by columns 47 to 54, as
        // returnCallLine arranges.
        QTest::newRow("no such date") << "1;1\n" + returnCallLine("F", "31022026") << true
                                      << QStringLiteral("Linha 2: '31022026' não é uma data válida (colunas 47 a 54, LANCAMENTO)");
        // All 13 fields are present, but the line is only 25 characters long, so the fixed date
        // columns lie past its end.
        QTest::newRow("line ends before the date") << QByteArray("1;1\n2;1;1;1;1;a;1;1;1;1;1;1;F") << true
                                                   << QStringLiteral("Linha 2: linha com 25 caracteres, menos que os 54 lidos");
        QTest::newRow("no product name") << QByteArray("1;1\n2;1;1;1234;56;;1290;x;25;3") << false
                                         << QStringLiteral("Linha 2: O campo 'PRODUTO_NOME' deve ter um valor");
    }

    void badFileStopsTheRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, returnCall);
        QFETCH(QString, message);
        // The two readers return different row types, hence two separate calls to the failedWith
        // template.
        if (returnCall)
            QVERIFY(failedWith(readDistribReturnCalls(file, readOptions()), message));
        else
            QVERIFY(failedWith(readDistribInvoices(file, readOptions()), message));
    }
};

QTEST_GUILESS_MAIN(TestDistrib)
#include "tst_distributor_distrib.moc"
