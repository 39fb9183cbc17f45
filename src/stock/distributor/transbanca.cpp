/*
 * Reads Transbanca invoice and return-call files, one fixed-column record per line, into staged
 * rows. Both readers hand the line loop to stageLines, with transbancaPointOf reading the first
 * line's point. For each line, fill sets the members both kinds share and returns the document
 * number and date. Each reader then places those two values in its own members and stages every
 * line as a row.
 */
#include "stock/distributor/transbanca.h"

#include "stock/distributor/readsupport.h"

namespace velto::distributor {

using namespace detail;

namespace {

qint32 integer(const QString &line, int first, int last, const char *field)
{
    return toInteger(columns(line, first, last), columnsLabel(first, last, field));
}

// Whole part and cents in two column groups, joined with the decimal comma.
Money price(const QString &line, int first, const char *field)
{
    // Eight columns of whole part, then two of cents. At 139 this joins the text of columns
    // 139–146, a comma and columns 147–148 before toMoney parses it.
    return toMoney(columns(line, first, first + 7) + u',' + columns(line, first + 8, first + 9),
                   columnsLabel(first, first + 9, field));
}

QString shortBarcode(QString code)
{
    // Up to eight leading zeros go, in two steps: "000000001234567890" loses five zeros, then
    // three, giving "1234567890".
    if (code.startsWith(QStringLiteral("00000")))
        code = code.mid(5);
    if (code.startsWith(QStringLiteral("000")))
        code = code.mid(3);
    return code;
}

FilePoint transbancaPointOf(const QString &firstLine)
{
    FilePoint point;
    point.pointNumber = integer(firstLine, 23, 27, "Ponto");
    return point;
}

struct Record
{
    qint32 document = 0;
    QDate date;
};

template<typename Row>
Record fill(Row &row, const Reading &reading, const QString &line)
{
    Record record;
    record.document = integer(line, 28, 35, "Documento");
    row.item = reading.nextItem();
    row.fornecedorCodigo = reading.options().fixedSupplierCodigo;
    row.produtoCodigoF = integer(line, 36, 43, "PRODUTO_CODIGOF");
    row.edicaoCodigoF = integer(line, 44, 47, "EDICAO_CODIGOF");
    // The same four columns are kept both as a number and as the edition's cover text.
    row.edicaoCapa = columns(line, 44, 47);
    row.codigoBarras = shortBarcode(columns(line, 48, 65));
    row.produtoNome = withoutSemicolons(columns(line, 66, 95));
    row.remessa = integer(line, 96, 103, "REMESSA");
    row.preco = price(line, 139, "PRECO");
    const Money net = price(line, 149, "Preço líquido");
    // The file gives a net price rather than a discount, so the discount is derived from the two
    // prices.
    row.desconto = wholeDiscount(row.preco, net);
    row.tituloCapa = withoutSemicolons(columns(line, 159, 188));
    record.date = toDigitDate(columns(line, 189, 196), DigitOrder::YearMonthDay,
                              columnsLabel(189, 196, "Data"));
    // The file names no return type or subject, so every row gets these fixed ones.
    row.tipoRecolhimento = QStringLiteral("T");
    row.assuntoCodigo = 1;
    row.assuntoNome = QStringLiteral("Revista");
    row.capa = coverName(row.produtoCodigoF, row.edicaoCodigoF);
    return record;
}

} // namespace

InvoiceRead readTransbancaInvoices(const QByteArray &file, const ReadOptions &options)
{
    return stageLines<InvoiceStagingRow>(
        textLines, file, options, transbancaPointOf, [](Reading &reading, const QString &line) {
            InvoiceStagingRow row;
            const Record record = fill(row, reading, line);
            row.notaCodigoF = record.document;
            row.lancamento = record.date;
            // An invoice line carries a single date, so the collection date is set thirty days
            // after it.
            row.recolhimento = record.date.addDays(30);
            return std::optional(row);
        });
}

ReturnCallRead readTransbancaReturnCalls(const QByteArray &file, const ReadOptions &options)
{
    return stageLines<ReturnCallStagingRow>(
        textLines, file, options, transbancaPointOf, [](Reading &reading, const QString &line) {
            ReturnCallStagingRow row;
            const Record record = fill(row, reading, line);
            row.ceCodigoF = record.document;
            row.notaCodigoF = 0;
            row.lancamento = QDate(1899, 12, 30); // the date type's zero: the file has none
            row.recolhimento = record.date;
            return std::optional(row);
        });
}

} // namespace velto::distributor
