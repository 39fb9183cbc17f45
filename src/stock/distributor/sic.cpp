#include "stock/distributor/sic.h"

#include "stock/distributor/readsupport.h"

namespace velto::distributor {

using namespace detail;

namespace {

constexpr QChar Separator = u'|';

QString text(const QString &line, int n)
{
    return piece(line, n, Separator);
}

qint32 integer(const QString &line, int n, const char *field)
{
    return toInteger(text(line, n), pieceLabel(n, field));
}

// A net amount that is no money value counts as 0.
Money lenientMoney(const QString &value)
{
    try {
        return toMoney(value, QString());
    } catch (const LineError &) {
        return Money();
    }
}

QString title(const QString &first, const QString &second)
{
    return first.isEmpty() ? second : first + u' ' + second;
}

// The subject is coded by its first character; an empty piece leaves the row without one.
std::optional<qint32> subjectCode(const QString &value)
{
    if (value.isEmpty())
        return std::nullopt;
    return qint32(value.front().unicode());
}

template<typename Row>
void fillDerived(Row &row, const Reading &reading)
{
    row.item = reading.nextItem();
    row.fornecedorCodigo = reading.options().fixedSupplierCodigo;
    row.lancamento = reading.today();
    row.recolhimento = reading.today().addDays(30);
    row.tipoRecolhimento = QStringLiteral("T");
    row.capa = coverName(row.edicaoCodigoF);
}

} // namespace

InvoiceRead readSicInvoices(const QByteArray &file, const ReadOptions &options)
{
    return stageLines<InvoiceStagingRow>(
        textLines, file, options, {}, [](Reading &reading, const QString &line) {
            InvoiceStagingRow row;
            row.edicaoCodigoF = integer(line, 1, "EDICAO_CODIGOF");
            row.produtoCodigoF = integer(line, 2, "PRODUTO_CODIGOF");
            row.produtoNome = withoutSemicolons(text(line, 3));
            row.tituloCapa = title(text(line, 4), text(line, 5)).left(30);
            row.edicaoCapa = text(line, 6);
            row.assuntoCodigo = subjectCode(text(line, 7));
            row.assuntoNome = text(line, 8);
            row.remessa = integer(line, 9, "REMESSA");
            const Money net = lenientMoney(text(line, 10));
            row.preco = toMoney(text(line, 12), pieceLabel(12, "PRECO"));
            row.codigoBarras = text(line, 14);
            row.desconto = roundedDiscount(row.preco, net);
            row.notaCodigoF = dayNumber(reading.today());
            fillDerived(row, reading);
            return std::optional(row);
        });
}

ReturnCallRead readSicReturnCalls(const QByteArray &file, const ReadOptions &options)
{
    return stageLines<ReturnCallStagingRow>(
        textLines, file, options, {}, [](Reading &reading, const QString &line) {
            ReturnCallStagingRow row;
            row.edicaoCodigoF = integer(line, 2, "EDICAO_CODIGOF");
            row.produtoCodigoF = integer(line, 3, "PRODUTO_CODIGOF");
            row.produtoNome = withoutSemicolons(text(line, 4));
            row.tituloCapa = title(text(line, 5), text(line, 13)).left(30);
            row.edicaoCapa = text(line, 6);
            row.remessa = integer(line, 7, "REMESSA");
            const Money batchNet = lenientMoney(text(line, 8));
            row.preco = toMoney(text(line, 9), pieceLabel(9, "PRECO"));
            row.codigoBarras = text(line, 10);
            row.assuntoCodigo = subjectCode(text(line, 11));
            row.assuntoNome = text(line, 12);
            // A batch without copies has no net price per copy: no discount.
            row.desconto = row.remessa == 0
                               ? Money()
                               : roundedDiscount(row.preco, dividedBy(batchNet, row.remessa));
            row.ceCodigoF = dayNumber(reading.today());
            fillDerived(row, reading);
            return std::optional(row);
        });
}

} // namespace velto::distributor
