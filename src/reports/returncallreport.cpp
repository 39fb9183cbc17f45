/*
 * Supplies the return-call report's query, its client-side order and the arithmetic for each item.
 * ReturnCallItem::current reads one row's values, including the net price. ReturnCallTotals::add
 * sums through that same reader, so the printed amounts and the totals come from identical values.
 */
#include "reports/returncallreport.h"

#include "data/dataset/dataset.h"

namespace velto {

QString returnCallReportSql()
{
    // The LEFT JOIN keeps editions without an invoice, and COALESCE makes their NOTA_CODIGOF 0.
    return QStringLiteral(
        "SELECT E.CODIGOF EDICAO_CODIGOF, E.TITULO_CAPA, E.EDICAO_CAPA, P.NOME PRODUTO_NOME, P.DESCONTO, "
        "E.CODIGO_BARRAS, COALESCE(N.CODIGOF, 0) AS NOTA_CODIGOF, E.PRECO, E.LANCAMENTO, I.ITEM, "
        "E.TIPO_RECOLHIMENTO, I.REMESSA, I.ENCALHE, I.VENDA "
        "FROM CE_ITEM I "
        "JOIN CE C ON C.ID = I.CE_ID "
        "JOIN EDICAO E ON E.ID = I.EDICAO_ID "
        "JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
        "LEFT JOIN NOTA N ON N.ID = E.NOTA_ID "
        "WHERE I.REMESSA + I.ENCALHE + I.VENDA > 0 AND C.CODIGO = :CE_CODIGO ");
}

QString returnCallReportOrder()
{
    // Index field names are separated by semicolons; "P" sorts before "T" here.
    return QStringLiteral("TIPO_RECOLHIMENTO;PRODUTO_NOME;EDICAO_CODIGOF");
}

Money netPrice(Money preco, Money desconto)
{
    // Takes the remaining percent of the price: 10.00 with a discount of 25 gives percent(75),
    // which is 7.50.
    return preco.percent(Money::fromUnits(100) - desconto);
}

ReturnCallItem ReturnCallItem::current(const DataSet &rows)
{
    ReturnCallItem item;
    item.preco = rows.fieldByName(QStringLiteral("PRECO")).asMoney();
    item.desconto = rows.fieldByName(QStringLiteral("DESCONTO")).asMoney();
    item.precoLiquido = netPrice(item.preco, item.desconto);
    item.remessa = rows.fieldByName(QStringLiteral("REMESSA")).asInteger();
    item.encalhe = rows.fieldByName(QStringLiteral("ENCALHE")).asInteger();
    item.venda = rows.fieldByName(QStringLiteral("VENDA")).asInteger();
    // Only the exact value "P" marks a partial recall; any other value, including empty, counts as
    // total.
    item.parcial = rows.fieldByName(QStringLiteral("TIPO_RECOLHIMENTO")).asString() == QLatin1String("P");
    return item;
}

void ReturnCallTotals::add(const DataSet &rows)
{
    const ReturnCallItem item = ReturnCallItem::current(rows);
    // The amounts are exact products: price 2.50, net 1.75 and quantity 4 add 10.00 gross and 7.00
    // net.
    const auto gather = [&item](ReturnCallAmount &amount, qint64 quantity) {
        amount.quantity += quantity;
        amount.gross += item.preco * quantity;
        amount.net += item.precoLiquido * quantity;
    };
    ++m_items;
    gather(m_delivered, item.remessa);
    // On a blank form the returned and sold amounts stay at zero.
    if (!m_blankForm) {
        gather(m_returned, item.encalhe);
        gather(m_sold, item.venda);
    }
    // The first item's discount is kept; one later difference sets m_discountsDiffer for good.
    if (!m_discount)
        m_discount = item.desconto;
    else if (*m_discount != item.desconto)
        m_discountsDiffer = true;
}

std::optional<Money> ReturnCallTotals::commonDiscount() const
{
    // No common discount when discounts differ, when there were no items, or when the shared value
    // is negative.
    if (m_discountsDiffer || !m_discount || *m_discount < Money())
        return std::nullopt;
    return m_discount;
}

QString discountColumn(Money desconto)
{
    // A fractional discount such as 25.5 prints as "25.50"; a whole 30 prints as "30".
    return desconto.format(desconto.raw() % Money::Scale != 0 ? u"##0.00" : u"##0");
}

} // namespace velto
