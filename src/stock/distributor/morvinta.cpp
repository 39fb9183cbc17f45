/*
 * Reads ";"-separated "Morvinta" records into invoice or return-call staging rows. Both readers
 * pass each line through convertRecord. It skips lines that are not records and requires 27
 * fields. It hands the first record's point number to the import once, then fills the fields both
 * directions share. The invoice reader numbers ITEM in staging order. The return-call reader takes
 * ITEM and CE_CODIGOF from the record itself.
 */
#include "stock/distributor/morvinta.h"

#include "stock/distributor/readsupport.h"

namespace velto::distributor {

using namespace detail;

namespace {

// Field 27, the cover picture name, is the last one read, so a record needs at least this many
// fields; more are ignored.
constexpr int RecordFields = 27;

bool isRecord(const Fields &p)
{
    // Checked before view(1), which throws "linha em branco" on an empty line; this way a blank
    // line is skipped rather than failed.
    if (p.line().isEmpty())
        return false;
    const QStringView type = p.view(1);
    // The type only has to begin with 1, 2 or 3, so a header line starting with "R" is skipped.
    return !type.isEmpty() && (type.front() == u'1' || type.front() == u'2' || type.front() == u'3');
}

// When no supplier is fixed, field 3 must be an integer, and a bad value fails the line before the
// point question is asked.
FilePoint pointOf(const Fields &p, bool supplierFixed)
{
    FilePoint point;
    point.recordType = p.text(1);
    point.pointNumber = p.integer(2, "Ponto");
    if (!supplierFixed) {
        point.supplierCodigo = p.integer(3, "FORNECEDOR_CODIGO");
    } else {
        // Only the import's question uses it then; a field that is no number names no supplier.
        bool ok = false;
        point.supplierCodigo = p.text(3).toInt(&ok);
        if (!ok)
            point.supplierCodigo = 0;
    }
    return point;
}

// The fields both directions read, in the same places.
template<typename Row>
std::optional<Row> convertRecord(Reading &reading, const Fields &p)
{
    if (!isRecord(p))
        return std::nullopt;
    // This throws for a short record before handPoint runs, so a short first record fails without
    // the import being asked about the point.
    p.view(RecordFields); // a record has all its fields

    const qint32 fixed = reading.options().fixedSupplierCodigo;
    // Only the first record that converts hands the point; later records never reach pointOf.
    if (!reading.pointHanded())
        reading.handPoint(pointOf(p, fixed != 0));

    Row row;
    // With a fixed supplier, field 3 is neither read nor checked for the row.
    row.fornecedorCodigo = fixed != 0 ? fixed : p.integer(3, "FORNECEDOR_CODIGO");
    row.notaCodigoF = p.integer(4, "NOTA_CODIGOF");
    row.codigoBarras = p.text(6);
    row.produtoCodigoF = p.integer(7, "PRODUTO_CODIGOF");
    row.produtoNome = p.text(9);
    row.edicaoCodigoF = p.integer(10, "EDICAO_CODIGOF");
    row.tituloCapa = p.text(12);
    row.edicaoCapa = p.text(13);
    row.remessa = p.integer(14, "REMESSA");
    row.preco = p.money(17, "PRECO");
    row.desconto = p.money(18, "DESCONTO");
    row.lancamento = p.date(19, "LANCAMENTO");
    row.recolhimento = p.date(20, "RECOLHIMENTO");
    row.tipoRecolhimento = p.text(21);
    row.assuntoCodigo = p.integer(24, "ASSUNTO_CODIGO");
    row.assuntoNome = p.text(25);
    // A path in the record keeps only its last part, e.g. "capas\x.jpg" gives "x.jpg".
    row.capa = plainFileName(p.view(27));
    return row;
}

} // namespace

InvoiceRead readMorvintaInvoices(const QByteArray &file, const ReadOptions &options)
{
    return stageLines<InvoiceStagingRow>(
        textLines, file, options, {}, [](Reading &reading, const QString &line) {
            std::optional<InvoiceStagingRow> row = convertRecord<InvoiceStagingRow>(reading, Fields(line, u';'));
            // nextItem counts only staged rows, so skipped header or comment lines leave no gaps:
            // the first record gets 1.
            if (row)
                row->item = reading.nextItem();
            return row;
        });
}

ReturnCallRead readMorvintaReturnCalls(const QByteArray &file, const ReadOptions &options)
{
    return stageLines<ReturnCallStagingRow>(
        textLines, file, options, {}, [](Reading &reading, const QString &line) {
            const Fields p(line, u';');
            std::optional<ReturnCallStagingRow> row = convertRecord<ReturnCallStagingRow>(reading, p);
            if (row) {
                // Return calls keep the distributor's own ITEM and CE_CODIGOF from fields 26 and 5
                // instead of numbering rows.
                row->ceCodigoF = p.integer(5, "CE_CODIGOF");
                row->item = p.integer(26, "ITEM");
            }
            return row;
        });
}

} // namespace velto::distributor
