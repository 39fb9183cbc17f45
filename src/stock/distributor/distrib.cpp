#include "stock/distributor/distrib.h"

#include "stock/distributor/readsupport.h"

namespace velto::distributor {

using namespace detail;

namespace {

constexpr QChar Separator = u';';

QString text(const QString &line, int n)
{
    return piece(line, n, Separator);
}

qint32 integer(const QString &line, int n, const char *field)
{
    return toInteger(text(line, n), pieceLabel(n, field));
}

FilePoint pointOf(const QString &firstLine)
{
    FilePoint point;
    point.pointNumber = integer(firstLine, 2, "Ponto");
    return point;
}

// Blank lines are no items either: only a first piece of exactly "2" makes one.
bool isItem(const QString &line)
{
    return !line.isEmpty() && text(line, 1) == u"2";
}

Money cents(const QString &line, int n, const char *field)
{
    return toMoney(text(line, n), pieceLabel(n, field)).percent(Money::fromUnits(1));
}

template<typename Row>
void fillItem(Row &row, const Reading &reading, const QString &line)
{
    row.item = reading.nextItem();
    row.fornecedorCodigo = reading.options().fixedSupplierCodigo;
    row.produtoCodigoF = integer(line, 4, "PRODUTO_CODIGOF");
    row.edicaoCodigoF = integer(line, 5, "EDICAO_CODIGOF");
    row.edicaoCapa = text(line, 5);
    row.produtoNome = text(line, 6);
    row.assuntoCodigo = 1;
    row.assuntoNome = QStringLiteral("Revista");
    row.capa = coverName(row.produtoCodigoF, row.edicaoCodigoF);
}

} // namespace

InvoiceRead readDistribInvoices(const QByteArray &file, const ReadOptions &options)
{
    return stageLines<InvoiceStagingRow>(
        latin1LinesWithoutNul, file, options, pointOf, [](Reading &reading, const QString &line) {
            std::optional<InvoiceStagingRow> row;
            if (!isItem(line))
                return row;
            row.emplace();
            fillItem(*row, reading, line);
            row->preco = cents(line, 7, "PRECO");
            row->desconto = toMoney(text(line, 9), pieceLabel(9, "DESCONTO"));
            row->remessa = integer(line, 10, "REMESSA");
            row->tipoRecolhimento = QStringLiteral("T");
            row->lancamento = reading.today();
            row->recolhimento = reading.today().addDays(30);
            row->notaCodigoF = dayNumber(reading.today());
            return row;
        });
}

ReturnCallRead readDistribReturnCalls(const QByteArray &file, const ReadOptions &options)
{
    return stageLines<ReturnCallStagingRow>(
        latin1LinesWithoutNul, file, options, pointOf, [](Reading &reading, const QString &line) {
            std::optional<ReturnCallStagingRow> row;
            if (!isItem(line))
                return row;
            row.emplace();
            fillItem(*row, reading, line);
            row->preco = cents(line, 8, "PRECO");
            row->desconto = toMoney(text(line, 10), pieceLabel(10, "DESCONTO"));
            row->remessa = integer(line, 11, "REMESSA");
            row->tipoRecolhimento = text(line, 13) == u"F" ? QStringLiteral("T") : QStringLiteral("P");
            row->lancamento = toDigitDate(columns(line, 47, 54), DigitOrder::DayMonthYear,
                                          columnsLabel(47, 54, "LANCAMENTO"));
            row->recolhimento = reading.today();
            row->ceCodigoF = dayNumber(reading.today());
            return row;
        });
}

} // namespace velto::distributor
