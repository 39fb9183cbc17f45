#include "stock/distributor/morvinta.h"

#include "stock/distributor/readsupport.h"

namespace velto::distributor {

using namespace detail;

namespace {

constexpr QChar Separator = u';';
constexpr int RecordPieces = 27;

QString text(const QString &line, int n)
{
    return piece(line, n, Separator);
}

qint32 integer(const QString &line, int n, const char *field)
{
    return toInteger(text(line, n), pieceLabel(n, field));
}

bool isRecord(const QString &line)
{
    if (line.isEmpty())
        return false;
    const QString type = text(line, 1);
    return !type.isEmpty() && (type.front() == u'1' || type.front() == u'2' || type.front() == u'3');
}

// The pieces both directions read, in the same places.
template<typename Row>
std::optional<Row> convertRecord(Reading &reading, const QString &line)
{
    if (!isRecord(line))
        return std::nullopt;
    text(line, RecordPieces); // a record has all its pieces

    const qint32 fixed = reading.options().fixedSupplierCodigo;
    if (!reading.pointHanded()) {
        FilePoint point;
        point.recordType = text(line, 1);
        point.pointNumber = integer(line, 2, "Ponto");
        if (fixed == 0) {
            point.supplierCodigo = integer(line, 3, "FORNECEDOR_CODIGO");
        } else {
            bool ok = false;
            point.supplierCodigo = text(line, 3).toInt(&ok);
            if (!ok)
                point.supplierCodigo = 0;
        }
        reading.handPoint(point);
    }

    Row row;
    row.fornecedorCodigo = fixed != 0 ? fixed : integer(line, 3, "FORNECEDOR_CODIGO");
    row.notaCodigoF = integer(line, 4, "NOTA_CODIGOF");
    row.codigoBarras = text(line, 6);
    row.produtoCodigoF = integer(line, 7, "PRODUTO_CODIGOF");
    row.produtoNome = text(line, 9);
    row.edicaoCodigoF = integer(line, 10, "EDICAO_CODIGOF");
    row.tituloCapa = text(line, 12);
    row.edicaoCapa = text(line, 13);
    row.remessa = integer(line, 14, "REMESSA");
    row.preco = toMoney(text(line, 17), pieceLabel(17, "PRECO"));
    row.desconto = toMoney(text(line, 18), pieceLabel(18, "DESCONTO"));
    row.lancamento = toDate(text(line, 19), pieceLabel(19, "LANCAMENTO"));
    row.recolhimento = toDate(text(line, 20), pieceLabel(20, "RECOLHIMENTO"));
    row.tipoRecolhimento = text(line, 21);
    row.assuntoCodigo = integer(line, 24, "ASSUNTO_CODIGO");
    row.assuntoNome = text(line, 25);
    row.capa = plainFileName(text(line, 27));
    return row;
}

} // namespace

InvoiceRead readMorvintaInvoices(const QByteArray &file, const ReadOptions &options)
{
    return stageLines<InvoiceStagingRow>(
        textLines, file, options, {}, [](Reading &reading, const QString &line) {
            std::optional<InvoiceStagingRow> row = convertRecord<InvoiceStagingRow>(reading, line);
            if (row)
                row->item = reading.nextItem();
            return row;
        });
}

ReturnCallRead readMorvintaReturnCalls(const QByteArray &file, const ReadOptions &options)
{
    return stageLines<ReturnCallStagingRow>(
        textLines, file, options, {}, [](Reading &reading, const QString &line) {
            std::optional<ReturnCallStagingRow> row = convertRecord<ReturnCallStagingRow>(reading, line);
            if (row) {
                row->ceCodigoF = integer(line, 5, "CE_CODIGOF");
                row->item = integer(line, 26, "ITEM");
            }
            return row;
        });
}

} // namespace velto::distributor
