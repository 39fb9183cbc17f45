/*
 * Reads "Distrib" distributor files into staging rows, for invoices and for return calls. Both
 * readers pass the bytes to stageLines with latin1LinesWithoutNul and distribPointOf, together
 * with a per-line lambda. That lambda returns an empty optional for non-item lines and a filled
 * row for items. Shared columns come from fillItem; each reader then reads price, discount and
 * shipment from its own field positions and sets its own dates.
 */
#include "stock/distributor/distrib.h"

#include "stock/distributor/readsupport.h"

namespace velto::distributor {

using namespace detail;

namespace {

FilePoint distribPointOf(const QString &firstLine)
{
    FilePoint point;
    point.pointNumber = Fields(firstLine, u';').integer(2, "Ponto");
    return point;
}

// Blank lines are no items either: only a first field of exactly "2" makes one.
bool isItem(const Fields &p)
{
    return !p.line().isEmpty() && p.text(1) == u"2";
}

Money cents(const Fields &p, int n, const char *field)
{
    // Scales the field by percent(1 unit), so a value written in cents, e.g. 350, reads as 3.50.
    return p.money(n, field).percent(Money::fromUnits(1));
}

template<typename Row>
void fillItem(Row &row, const Reading &reading, const Fields &p)
{
    // Each item takes the next item number from the reading; the supplier code comes from the
    // options, not the file.
    row.item = reading.nextItem();
    row.fornecedorCodigo = reading.options().fixedSupplierCodigo;
    row.produtoCodigoF = p.integer(4, "PRODUTO_CODIGOF");
    row.edicaoCodigoF = p.integer(5, "EDICAO_CODIGOF");
    // Field 5 is read twice: as the integer edition code and as the text printed on the cover.
    row.edicaoCapa = p.text(5);
    row.produtoNome = p.text(6);
    row.assuntoCodigo = 1;
    row.assuntoNome = QStringLiteral("Revista");
    row.capa = coverName(row.produtoCodigoF, row.edicaoCodigoF);
}

} // namespace

InvoiceRead readDistribInvoices(const QByteArray &file, const ReadOptions &options)
{
    return stageLines<InvoiceStagingRow>(
        latin1LinesWithoutNul, file, options, distribPointOf, [](Reading &reading, const QString &line) {
            const Fields p(line, u';');
            std::optional<InvoiceStagingRow> row;
            if (!isItem(p))
                return row;
            row.emplace();
            fillItem(*row, reading, p);
            // Invoice layout: price in cents at field 7, discount at field 9 read without scaling,
            // and shipment at field 10.
            row->preco = cents(p, 7, "PRECO");
            row->desconto = p.money(9, "DESCONTO");
            row->remessa = p.integer(10, "REMESSA");
            row->tipoRecolhimento = QStringLiteral("T");
            row->lancamento = reading.today();
            // The dates are not in the file: release is today, recall is 30 days later, and the
            // note code is today's day number.
            row->recolhimento = reading.today().addDays(30);
            row->notaCodigoF = dayNumber(reading.today());
            return row;
        });
}

ReturnCallRead readDistribReturnCalls(const QByteArray &file, const ReadOptions &options)
{
    return stageLines<ReturnCallStagingRow>(
        latin1LinesWithoutNul, file, options, distribPointOf, [](Reading &reading, const QString &line) {
            const Fields p(line, u';');
            std::optional<ReturnCallStagingRow> row;
            if (!isItem(p))
                return row;
            row.emplace();
            fillItem(*row, reading, p);
            row->preco = cents(p, 8, "PRECO");
            row->desconto = p.money(10, "DESCONTO");
            row->remessa = p.integer(11, "REMESSA");
            // "F" in field 13 becomes "T"; any other value, empty included, becomes "P".
            row->tipoRecolhimento = p.text(13) == u"F" ? QStringLiteral("T") : QStringLiteral("P");
            // The release date is read from character columns 47 to 54 of the raw line, not from a
            // ";" field, as day, month and year digits.
            row->lancamento = toDigitDate(columns(line, 47, 54), DigitOrder::DayMonthYear,
                                          columnsLabel(47, 54, "LANCAMENTO"));
            row->recolhimento = reading.today();
            row->ceCodigoF = dayNumber(reading.today());
            return row;
        });
}

} // namespace velto::distributor
