/*
 * Tests the export of settled return call items to the fixed-width, semicolon-terminated line that
 * the Morvinta reader accepts. It checks the exact padding of every column and a header whose
 * columns match the line's widths. It also covers the blanking of empty values and separator
 * characters, and a round trip of a two-item file through readMorvintaReturnCalls.
 */
#include "distributortest.h"
#include "stock/distributor/morvinta.h"
#include "stock/distributor/returncallexport.h"

#include <QtTest>

using namespace velto;
using namespace velto::distributor;

namespace {

// A fully filled item whose name holds a ';', so the tests see how the export neutralises the
// separator.
SettledReturnCallItem item()
{
    SettledReturnCallItem i;
    i.fornecedorCodigoF = 77;
    i.fornecedorCodigo = 9;
    i.ceCodigoF = 8802;
    i.codigoBarras = QStringLiteral("7891234567890");
    i.produtoCodigoF = 1234;
    i.produtoCodigo = 15;
    i.produtoNome = QStringLiteral("Mônica; Edição Especial");
    i.edicaoCodigoF = 56;
    i.edicaoCodigo = 310;
    i.tituloCapa = QStringLiteral("Natal");
    i.edicaoCapa = QStringLiteral("56");
    i.remessa = 10;
    i.encalhe = 4;
    i.venda = 6;
    i.preco = Money::fromRaw(129000);
    i.desconto = Money::fromRaw(255000);
    i.lancamento = QDate(2026, 12, 1);
    i.recolhimento = QDate(2026, 12, 31);
    i.tipoRecolhimento = QStringLiteral("T");
    i.assuntoCodigo = 3;
    i.assuntoNome = QStringLiteral("Infantil");
    i.item = 14;
    i.capa = QStringLiteral("000012340056");
    return i;
}

QStringList fields(const QString &line)
{
    QStringList p = line.split(u';');
    // Splitting a line of 27 terminated fields gives 28 parts, the last of them empty.
    p.removeLast(); // the last field ends with ";" too
    return p;
}

} // namespace

class TestReturnCallExport : public QObject
{
    Q_OBJECT

private slots:
    void lineHasEveryFieldPaddedAndTerminated()
    {
        // Numbers are right-aligned in 10 columns, names left-aligned in 30, price in 18, and
        // dates are written dd/MM/yyyy. The ';' inside the product name turns into a space, and
        // raw 129000 prints as 12,90.
        QCOMPARE(settledReturnCallLine(item()),
                 QStringLiteral("3;        77;         9;      8802;      8802;7891234567890     ;      1234;        15;"
                                "Mônica  Edição Especial       ;        56;       310;Natal                         ;"
                                "56    ;        10;         4;         6;             12,90;     25,50;01/12/2026;"
                                "31/12/2026;T;I  ;         0;         3;Infantil                      ;        14;"
                                "000012340056                  ;"));
    }

    void headerColumnsMatchTheLine()
    {
        const QStringList header = fields(settledReturnCallHeader());
        const QStringList line = fields(settledReturnCallLine(item()));
        QCOMPARE(header.size(), 27);
        QCOMPARE(line.size(), 27);
        for (int i = 0; i < 27; ++i)
            QVERIFY2(header[i].size() == line[i].size(), qPrintable(header[i]));
        // The header's first column is R, where a line's is 3.
        QCOMPARE(header.first(), QStringLiteral("R"));
    }

    void emptyAndWideValues()
    {
        SettledReturnCallItem i = item();
        // Expected: an empty sale prints as 0, while an empty product code and an invalid date
        // print as blanks. Each ';', \r and \n in text becomes a space, raw 12345000 prints as
        // 1234,50, and a 35-character capa is kept whole, wider than its 30 columns.
        i.venda.reset();
        i.preco = Money::fromRaw(12345000);
        i.tituloCapa = QStringLiteral("Uma capa;com\r\nquebra");
        i.assuntoNome = QStringLiteral("a;b");
        i.capa = QString(35, u'c');
        i.lancamento = QDate();
        i.produtoCodigo.reset();
        const QStringList p = fields(settledReturnCallLine(i));
        QCOMPARE(p.size(), 27);
        QCOMPARE(p[15], QStringLiteral("         0"));
        QCOMPARE(p[16], QStringLiteral("           1234,50"));
        QCOMPARE(p[11], QStringLiteral("Uma capa com  quebra          "));
        QCOMPARE(p[24], QStringLiteral("a b                           "));
        QCOMPARE(p[26], QString(35, u'c'));
        QCOMPARE(p[18], QString(10, u' '));
        QCOMPARE(p[7], QString(10, u' '));
    }

    void fileReadsBackThroughTheReturnCallReader()
    {
        SettledReturnCallItem second = item();
        second.item = 15;
        second.edicaoCodigoF = 57;
        second.tipoRecolhimento = QStringLiteral("P");
        second.preco = Money::fromRaw(59000);
        second.desconto = Money::fromUnits(30);
        second.remessa = 3;
        second.venda.reset();
        second.capa = QStringLiteral("000012340057");
        // The second item differs in quantity, price, a whole-unit discount and recall type, so
        // each of them is checked to survive the round trip.
        const QByteArray file = settledReturnCallFile({item(), second});
        // Lines end in CRLF and text is written as Windows-1252 bytes, not UTF-8.
        QVERIFY(file.endsWith("\r\n"));
        QVERIFY(file.contains("M\xF4nica  Edi\xE7\xE3o")); // Windows-1252 bytes

        // Supplier 0 means no fixed supplier, and the expected row still carries fornecedorCodigo
        // 9, the value written in the line's third column.
        ReadOptions o = readOptions(0);
        QList<FilePoint> handed;
        o.acceptPoint = [&](const FilePoint &p) { handed << p; return true; };
        const ReturnCallRead read = readMorvintaReturnCalls(file, o);
        QCOMPARE(read.status, ReadStatus::Read);
        QCOMPARE(handed.value(0).pointNumber, 77);
        QCOMPARE(handed.value(0).recordType, QStringLiteral("3"));
        QCOMPARE(read.rows.size(), 2);
        // The note number is expected to equal ceCodigoF 8802, and the product name keeps the
        // space that replaced the ';'.
        const ReturnCallStagingRow expected{
            .item = 14, .fornecedorCodigo = 9, .notaCodigoF = 8802, .ceCodigoF = 8802,
            .produtoCodigoF = 1234, .produtoNome = QStringLiteral("Mônica  Edição Especial"),
            .edicaoCodigo = 0, .edicaoCodigoF = 56, .edicaoCapa = QStringLiteral("56"),
            .tituloCapa = QStringLiteral("Natal"), .remessa = 10, .preco = Money::fromRaw(129000),
            .desconto = Money::fromRaw(255000), .lancamento = QDate(2026, 12, 1),
            .recolhimento = QDate(2026, 12, 31), .tipoRecolhimento = QStringLiteral("T"),
            .codigoBarras = QStringLiteral("7891234567890"), .assuntoCodigo = 3,
            .assuntoNome = QStringLiteral("Infantil"), .capa = QStringLiteral("000012340056"), .erro = {}};
        QCOMPARE(read.rows[0], expected);
        QCOMPARE(read.rows[1].item, 15);
        QCOMPARE(read.rows[1].edicaoCodigoF, 57);
        QCOMPARE(read.rows[1].remessa, 3);
        QCOMPARE(read.rows[1].preco, Money::fromRaw(59000));
        QCOMPARE(read.rows[1].desconto, Money::fromUnits(30));
        QCOMPARE(read.rows[1].tipoRecolhimento, QStringLiteral("P"));
        QCOMPARE(read.rows[1].capa, QStringLiteral("000012340057"));
    }
};

QTEST_GUILESS_MAIN(TestReturnCallExport)
#include "tst_distributor_export.moc"
