/*
 * Tests for reading Morvinta distributor files, which are ';'-separated text records, into invoice
 * and return-call staging rows. The helper record() builds one valid 27-field type-2 line, and
 * each test changes only the fields it exercises. Each test passes its bytes and the options from
 * options() to readMorvintaInvoices or readMorvintaReturnCalls, then checks the status, the staged
 * rows or the error with its line. The ReadOptions callbacks beforeLine and acceptPoint are used
 * to check the order in which lines are announced and the file's point is handed over.
 */
#include "distributortest.h"
#include "stock/distributor/morvinta.h"

#include <QtTest>

using namespace velto;
using namespace velto::distributor;

namespace {

// A type-2 record whose fields can be replaced one by one (1-based).
QByteArray record(const QMap<int, QByteArray> &changes = {}, int fields = 27)
{
    // Default field values by 1-based position: 1 record type, 2 point, 3 supplier, 4 invoice
    // number, 5 CE number, 6 barcode, 7 product, 9 product name, 10 edition, 12 cover title, 13
    // cover edition, 14 copies, 17 price, 18 discount, 19 and 20 dates, 21 recall type, 24 and 25
    // subject, 26 item for return calls, 27 cover.
    QList<QByteArray> p = {"2", "123", "7", "4501", "0", "7891234567890", "1234", "0",
                           "Veja", "56", "0", "Capa", "56", "10", "0", "0", "12,90", "25",
                           "01/12/2026", "31/12/2026", "T", "", "", "3", "Atualidades", "1",
                           "000012340056"};
    // Shrinking the list drops trailing fields, which is how a line with 26 fields is built for
    // the short-line error.
    p.resize(fields);
    return joinFields(p, changes, ';');
}

ReadOptions options()
{
    return readOptions(0);
}

} // namespace

class TestMorvinta : public QObject
{
    Q_OBJECT

private slots:
    void invoiceFileStagesEachRecordInOrder()
    {
        // The export's header, a comment and a blank line are no records; fields are trimmed;
        // the text is Windows-1252 (curly quotes are not Latin-1).
        const QByteArray file =
            "R;     Ponto;Fornecedor;      Nota;        CE;      CodigoBarras;\r\n"
            "2;123;7;4501;0;7891234567890;1234;0;\x93Veja\x94 Edi\xE7\xE3o Especial;56;0;"
            "S\xE3o Paulo em Crise;56;10;0;0;12,90;25;01/12/2026;31/12/2026;T;;;3;Atualidades;0;"
            "000012340056\r\n"
            "\r\n"
            "# coment\xE1rio\r\n"
            " 2 ; 123 ; 7 ; 4501 ;0; ;88;0;Quatro Rodas;301;0;;301;5;0;0;24,5;30,5;02/12/2026;"
            "02/01/2027;P;x;y;7;Carros;0;..\\capas\\qr301\r\n";
        // The header, the blank line and the comment are skipped, so only the two type-2 records
        // become rows, with items 1 and 2.
        const InvoiceRead read = readMorvintaInvoices(file, options());
        QCOMPARE(read.status, ReadStatus::Read);
        QCOMPARE(read.rows.size(), 2);

        // "12,90" stages as raw 129000, so Money keeps four decimal places. Name and cover title
        // keep the Windows-1252 curly quotes and accents, while field 26 ("0") does not stand in
        // for the item on invoices.
        const InvoiceStagingRow first{
            .item = 1, .fornecedorCodigo = 7, .notaCodigoF = 4501, .produtoCodigoF = 1234,
            .produtoNome = QStringLiteral("“Veja” Edição Especial"), .edicaoCodigoF = 56,
            .edicaoCapa = QStringLiteral("56"), .tituloCapa = QStringLiteral("São Paulo em Crise"),
            .remessa = 10, .preco = Money::fromRaw(129000), .desconto = Money::fromUnits(25),
            .lancamento = QDate(2026, 12, 1), .recolhimento = QDate(2026, 12, 31),
            .tipoRecolhimento = QStringLiteral("T"), .codigoBarras = QStringLiteral("7891234567890"),
            .assuntoCodigo = 3, .assuntoNome = QStringLiteral("Atualidades"),
            .assuntoCadastrado = QStringLiteral("N"), .capa = QStringLiteral("000012340056"), .erro = {}};
        QCOMPARE(read.rows[0], first);

        // A cover name with folders is reduced to the plain name.
        const InvoiceStagingRow second{
            .item = 2, .fornecedorCodigo = 7, .notaCodigoF = 4501, .produtoCodigoF = 88,
            .produtoNome = QStringLiteral("Quatro Rodas"), .edicaoCodigoF = 301,
            .edicaoCapa = QStringLiteral("301"), .tituloCapa = {}, .remessa = 5,
            .preco = Money::fromRaw(245000), .desconto = Money::fromRaw(305000),
            .lancamento = QDate(2026, 12, 2), .recolhimento = QDate(2027, 1, 2),
            .tipoRecolhimento = QStringLiteral("P"), .codigoBarras = {}, .assuntoCodigo = 7,
            .assuntoNome = QStringLiteral("Carros"), .assuntoCadastrado = QStringLiteral("N"),
            .capa = QStringLiteral("qr301"), .erro = {}};
        QCOMPARE(read.rows[1], second);
    }

    // In return calls the item comes from field 26 rather than from the record count, and field 5
    // supplies the CE number.
    void returnCallFileTakesNumberAndItemFromTheRecord()
    {
        const QByteArray file = record({{1, "3"}, {5, "8802"}, {26, "14"}}) + "\n"
                                + record({{1, "3"}, {5, "8802"}, {26, "9"}, {7, "77"}});
        const ReturnCallRead read = readMorvintaReturnCalls(file, options());
        QCOMPARE(read.status, ReadStatus::Read);
        QCOMPARE(read.rows.size(), 2);
        const ReturnCallStagingRow &row = read.rows[0];
        QCOMPARE(row.item, 14);
        QCOMPARE(row.ceCodigoF, 8802);
        QCOMPARE(row.notaCodigoF, 4501);
        // edicaoCodigo stays 0 even though field 10 holds edition 56.
        QCOMPARE(row.edicaoCodigo, 0);
        QCOMPARE(row.produtoCodigoF, 1234);
        QCOMPARE(row.fornecedorCodigo, 7);
        QCOMPARE(read.rows[1].item, 9);
        QCOMPARE(read.rows[1].produtoCodigoF, 77);
    }

    // Types 1, 2 and 3 are records even with surrounding blanks. Type 4, an empty type, the "R"
    // header, a '#' comment and a blank-only line are skipped without failing the read.
    void recordTest_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("isRecord");
        QTest::newRow("type 1") << record({{1, "1"}}) << true;
        QTest::newRow("type 3") << record({{1, "3"}}) << true;
        QTest::newRow("type with blanks") << record({{1, "  2 "}}) << true;
        QTest::newRow("type 4") << record({{1, "4"}}) << false;
        QTest::newRow("empty first field") << record({{1, ""}}) << false;
        QTest::newRow("header") << record({{1, "R"}}) << false;
        QTest::newRow("comment") << QByteArray("# 2;3;4") << false;
        QTest::newRow("blanks only") << QByteArray(" \t ") << false;
    }

    void recordTest()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, isRecord);
        // A valid record comes first, so the count is 2 when the line under test is a record and 1
        // when it is skipped. In both cases the status stays Read.
        const InvoiceRead read = readMorvintaInvoices(record() + "\r\n" + line, options());
        QCOMPARE(read.status, ReadStatus::Read);
        QCOMPARE(read.rows.size(), isRecord ? 2 : 1);
    }

    // The fixed supplier replaces field 3 in every staged row, but acceptPoint still sees the
    // file's own supplier 7. The point is handed over once, from the first record, even though the
    // second record carries point 999.
    void fixedSupplierReplacesFieldThreeAndPointIsHandedOnce()
    {
        QList<FilePoint> handed;
        int linesBeforeHandOver = -1;
        int linesSeen = 0;
        ReadOptions o = options();
        o.fixedSupplierCodigo = 42;
        o.beforeLine = [&](int, const QString &) { ++linesSeen; };
        o.acceptPoint = [&](const FilePoint &p) {
            handed << p;
            linesBeforeHandOver = linesSeen;
            return true;
        };
        // The literal is split after "\xE7" because the next character 'a' is a hex digit and
        // would otherwise extend the escape.
        const QByteArray file = "# cabe\xE7" "alho\n" + record() + "\n" + record({{2, "999"}, {3, "8"}});
        const InvoiceRead read = readMorvintaInvoices(file, o);
        QCOMPARE(read.status, ReadStatus::Read);
        QCOMPARE(read.rows.size(), 2);
        QCOMPARE(read.rows[0].fornecedorCodigo, 42);
        QCOMPARE(read.rows[1].fornecedorCodigo, 42);
        QCOMPARE(handed.size(), 1);
        QCOMPARE(handed[0].pointNumber, 123);
        QCOMPARE(handed[0].recordType, QStringLiteral("2"));
        QCOMPARE(handed[0].supplierCodigo, 7);
        QCOMPARE(linesBeforeHandOver, 2); // at the first record, not at the comment
    }

    // Returning false from acceptPoint ends the read as Stopped and discards everything. lines ==
    // 1 shows that the second line is never announced.
    void refusedPointStopsWithNothingStaged()
    {
        ReadOptions o = options();
        int lines = 0;
        o.beforeLine = [&](int, const QString &) { ++lines; };
        o.acceptPoint = [](const FilePoint &p) { return p.recordType != u"3"; };
        const ReturnCallRead read = readMorvintaReturnCalls(record({{1, "3"}}) + "\n" + record({{1, "3"}}), o);
        QCOMPARE(read.status, ReadStatus::Stopped);
        QVERIFY(read.rows.isEmpty());
        QCOMPARE(lines, 1);
    }

    // Texts a field may come in that still read: signs, blanks, short dates, Windows-1252 bytes.
    void oddFieldTextsReadAsValues_data()
    {
        // Each row gives a 1-based field to replace, its text, the staged column name and the
        // expected staged value.
        QTest::addColumn<int>("field");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("staged");
        QTest::addColumn<QVariant>("expected");
        const auto money = [](qint64 raw) { return QVariant::fromValue(Money::fromRaw(raw)); };
        QTest::newRow("plus sign") << 14 << QByteArray("+7") << "REMESSA" << QVariant(7);
        QTest::newRow("minus sign") << 14 << QByteArray("-5") << "REMESSA" << QVariant(-5);
        QTest::newRow("blanks and tabs around") << 14 << QByteArray(" \t 12\t") << "REMESSA" << QVariant(12);
        // The minimum is written as -2147483647 - 1 because the literal -2147483648 is a negated
        // long, not an int, and the QVariant would hold a different type.
        QTest::newRow("smallest integer") << 24 << QByteArray("-2147483648") << "ASSUNTO_CODIGO" << QVariant(-2147483647 - 1);
        QTest::newRow("whole amount") << 17 << QByteArray("12") << "PRECO" << money(120000);
        QTest::newRow("only decimals") << 17 << QByteArray(",5") << "PRECO" << money(5000);
        QTest::newRow("ends in comma") << 17 << QByteArray("12,") << "PRECO" << money(120000);
        QTest::newRow("negative amount") << 18 << QByteArray("-1,5") << "DESCONTO" << money(-15000);
        // One ten-thousandth is the smallest amount and stages as raw 1.
        QTest::newRow("four decimals") << 18 << QByteArray("+0,0001") << "DESCONTO" << money(1);
        // 1,23455 is 12345.5 ten-thousandths, and rounding half to even gives 12346 because 12345
        // is odd.
        QTest::newRow("fifth decimal, half to even") << 18 << QByteArray("1,23455") << "DESCONTO" << money(12346);
        // 15 whole digits times 10000 is about 1.23e18, which still fits in qint64.
        QTest::newRow("fifteen whole digits") << 17 << QByteArray("123456789012345") << "PRECO"
                                              << money(Q_INT64_C(1234567890123450000));
        QTest::newRow("short day and month") << 19 << QByteArray("1/2/2026") << "LANCAMENTO" << QVariant(QDate(2026, 2, 1));
        QTest::newRow("leap day") << 20 << QByteArray("29/02/2028") << "RECOLHIMENTO" << QVariant(QDate(2028, 2, 29));
        // 0xA0 is a no-break space in Windows-1252, and the date still reads with it in front. The
        // literal is split because '0' is a hex digit.
        QTest::newRow("no-break space before a date") << 19 << QByteArray("\xA0" "01/12/2026") << "LANCAMENTO"
                                                      << QVariant(QDate(2026, 12, 1));
        QTest::newRow("curly quotes") << 9 << QByteArray("\x93Veja\x94") << "PRODUTO_NOME" << QVariant(QStringLiteral("“Veja”"));
        // 0x81 has no Windows-1252 character and arrives as U+0081, so it does not fail the read.
        QTest::newRow("undefined byte") << 25 << QByteArray("A\x81") << "ASSUNTO_NOME" << QVariant(QStringLiteral("A\u0081"));
        // Control characters at both ends are trimmed away. The split keeps 'C', a hex digit, out
        // of the escape.
        QTest::newRow("control characters") << 12 << QByteArray("\x01" "Capa\x1f") << "TITULO_CAPA" << QVariant(QStringLiteral("Capa"));
        // Both backslash and slash count as folder separators, so only the last name is kept.
        QTest::newRow("cover in a folder") << 27 << QByteArray("c:\\dir/capa.jpg") << "CAPA" << QVariant(QStringLiteral("capa.jpg"));
        // A cover of ".." leaves no name, and the staged value is null.
        QTest::newRow("cover as the parent folder") << 27 << QByteArray("..") << "CAPA" << QVariant();
    }

    void oddFieldTextsReadAsValues()
    {
        QFETCH(int, field);
        QFETCH(QByteArray, text);
        QFETCH(QString, staged);
        QFETCH(QVariant, expected);
        const InvoiceRead read = readMorvintaInvoices(record({{field, text}}), options());
        QCOMPARE(read.error, QString());
        QCOMPARE(read.rows.size(), 1);
        // Looks up the staged column's position by name in InvoiceStagingLayout. stagingValues
        // returns its values in that same order.
        const auto at = std::find_if(InvoiceStagingLayout.begin(), InvoiceStagingLayout.end(),
                                     [&](const StagingField &f) { return staged == QLatin1StringView(f.name); });
        QVERIFY(at != InvoiceStagingLayout.end());
        const QVariant value = stagingValues(read.rows.first()).at(int(at - InvoiceStagingLayout.begin()));
        // Money values are compared by raw units, and other types are compared as QVariant.
        if (expected.metaType() == QMetaType::fromType<Money>())
            QCOMPARE(value.value<Money>().raw(), expected.value<Money>().raw());
        else
            QCOMPARE(value, expected);
    }

    void badRecordStopsTheReadNamingTheLine_data()
    {
        QTest::addColumn<QByteArray>("badLine");
        QTest::addColumn<QString>("message");
        QTest::newRow("26 fields") << record({}, 26) << QStringLiteral("Linha 3: linha com menos de 27 campos");
        QTest::newRow("product number") << record({{7, "12a"}})
                                        << QStringLiteral("Linha 3: '12a' não é um número inteiro válido (campo 7, PRODUTO_CODIGOF)");
        QTest::newRow("empty subject code") << record({{24, ""}})
                                            << QStringLiteral("Linha 3: '' não é um número inteiro válido (campo 24, ASSUNTO_CODIGO)");
        // 2147483648 is one above the int32 maximum, so the copy count is rejected rather than
        // wrapped.
        QTest::newRow("copies beyond 32 bits") << record({{14, "2147483648"}})
                                               << QStringLiteral("Linha 3: '2147483648' não é um número inteiro válido (campo 14, REMESSA)");
        // Amounts accept only a decimal comma: a decimal point or a thousands point is invalid.
        QTest::newRow("price with point") << record({{17, "12.90"}})
                                          << QStringLiteral("Linha 3: '12.90' não é um valor válido (campo 17, PRECO)");
        QTest::newRow("price with thousands") << record({{17, "1.234,50"}})
                                              << QStringLiteral("Linha 3: '1.234,50' não é um valor válido (campo 17, PRECO)");
        QTest::newRow("no such day") << record({{19, "31/02/2026"}})
                                     << QStringLiteral("Linha 3: '31/02/2026' não é uma data válida (campo 19, LANCAMENTO)");
        // A two-digit year is rejected, not expanded.
        QTest::newRow("two-digit year") << record({{20, "31/12/26"}})
                                        << QStringLiteral("Linha 3: '31/12/26' não é uma data válida (campo 20, RECOLHIMENTO)");
        // A name of only blanks is empty after trimming and fails as a missing required value, not
        // as a bad format.
        QTest::newRow("no product name") << record({{9, " "}})
                                         << QStringLiteral("Linha 3: O campo 'PRODUTO_NOME' deve ter um valor");
        QTest::newRow("no recall type") << record({{21, ""}})
                                        << QStringLiteral("Linha 3: O campo 'TIPO_RECOLHIMENTO' deve ter um valor");
    }

    void badRecordStopsTheReadNamingTheLine()
    {
        QFETCH(QByteArray, badLine);
        QFETCH(QString, message);
        // A good record after the bad line checks that the read stops at the bad line. errorLine
        // counts physical lines, including the comment.
        const InvoiceRead read = readMorvintaInvoices("#\r\n" + record() + "\r\n" + badLine + "\r\n" + record(), options());
        QVERIFY(failedWith(read, message));
        QCOMPARE(read.errorLine, 3);
    }

    // An empty file fails with errorLine 0, since no line exists to name.
    void emptyFile()
    {
        const ReturnCallRead read = readMorvintaReturnCalls(QByteArray(), options());
        QVERIFY(failedWith(read, QStringLiteral("Arquivo vazio")));
        QCOMPARE(read.errorLine, 0);
    }
};

QTEST_GUILESS_MAIN(TestMorvinta)
#include "tst_distributor_morvinta.moc"
