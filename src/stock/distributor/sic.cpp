/*
 * Reads "|"-separated "SIC" files, where every line is a record; none is skipped, so a blank line
 * fails with "linha em branco". Values the format does not carry are derived. The supplier comes
 * from the fixed one, and the dates, collection type, cover name and ITEM from the day and staging
 * order. The note or CE number is the day number. No point is ever handed, so acceptPoint is never
 * called.
 */
#include "stock/distributor/sic.h"

#include "stock/distributor/readsupport.h"

namespace velto::distributor {

using namespace detail;

namespace {

// A net amount that is no money value counts as 0.
Money lenientMoney(const QString &value)
{
    // A net value that fails to convert becomes 0, which the discount then reads as 100 percent of
    // a nonzero price.
    try {
        return toMoney(value, QString());
    } catch (const LineError &) {
        return Money();
    }
}

QString title(const QString &first, const QString &second)
{
    // E.g. "Veja" and "Especial" give "Veja Especial"; callers cut the result to 30 characters.
    return first.isEmpty() ? second : first + u' ' + second;
}

// The subject is coded by its first character; an empty field leaves the row without one.
std::optional<qint32> subjectCode(const QString &value)
{
    if (value.isEmpty())
        return std::nullopt;
    // The UTF-16 code of the first character: "A" gives 65.
    return qint32(value.front().unicode());
}

// Must run after the edition code is read, because the cover name is built from it. With no fixed
// supplier the row gets supplier 0.
template<typename Row>
void fillDerived(Row &row, const Reading &reading)
{
    row.item = reading.nextItem();
    row.fornecedorCodigo = reading.options().fixedSupplierCodigo;
    row.lancamento = reading.today();
    // Collection is set 30 days after today, e.g. 12/12/2026 gives 11/01/2027.
    row.recolhimento = reading.today().addDays(30);
    row.tipoRecolhimento = QStringLiteral("T");
    row.capa = coverName(row.edicaoCodigoF);
}

} // namespace

InvoiceRead readSicInvoices(const QByteArray &file, const ReadOptions &options)
{
    return stageLines<InvoiceStagingRow>(
        textLines, file, options, {}, [](Reading &reading, const QString &line) {
            const Fields p(line, u'|');
            InvoiceStagingRow row;
            row.edicaoCodigoF = p.integer(1, "EDICAO_CODIGOF");
            row.produtoCodigoF = p.integer(2, "PRODUTO_CODIGOF");
            row.produtoNome = withoutSemicolons(p.text(3));
            row.tituloCapa = title(p.text(4), p.text(5)).left(30);
            row.edicaoCapa = p.text(6);
            row.assuntoCodigo = subjectCode(p.text(7));
            row.assuntoNome = p.text(8);
            row.remessa = p.integer(9, "REMESSA");
            // Read before price, but not required: a bad net never fails the line.
            const Money net = lenientMoney(p.text(10));
            row.preco = p.money(12, "PRECO");
            row.codigoBarras = p.text(14);
            // Field 10 is compared with the price as it stands. The return-call reader divides its
            // net by the batch first.
            row.desconto = roundedDiscount(row.preco, net);
            // Every row read on one day gets the same note number, e.g. 121226 on 12/12/2026.
            row.notaCodigoF = dayNumber(reading.today());
            fillDerived(row, reading);
            return std::optional(row);
        });
}

ReturnCallRead readSicReturnCalls(const QByteArray &file, const ReadOptions &options)
{
    return stageLines<ReturnCallStagingRow>(
        textLines, file, options, {}, [](Reading &reading, const QString &line) {
            const Fields p(line, u'|');
            ReturnCallStagingRow row;
            row.edicaoCodigoF = p.integer(2, "EDICAO_CODIGOF");
            row.produtoCodigoF = p.integer(3, "PRODUTO_CODIGOF");
            row.produtoNome = withoutSemicolons(p.text(4));
            row.tituloCapa = title(p.text(5), p.text(13)).left(30);
            row.edicaoCapa = p.text(6);
            row.remessa = p.integer(7, "REMESSA");
            const Money batchNet = lenientMoney(p.text(8));
            row.preco = p.money(9, "PRECO");
            row.codigoBarras = p.text(10);
            row.assuntoCodigo = subjectCode(p.text(11));
            row.assuntoNome = p.text(12);
            // A batch without copies has no net price per copy: no discount.
            row.desconto = row.remessa == 0
                               ? Money()
                               : roundedDiscount(row.preco, dividedBy(batchNet, row.remessa));
            // The return call's number is the day number, as the invoice's note number is.
            row.ceCodigoF = dayNumber(reading.today());
            fillDerived(row, reading);
            return std::optional(row);
        });
}

} // namespace velto::distributor
