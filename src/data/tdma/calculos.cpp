#include "data/tdma/tdma.h"

using namespace velto;
using dm::CalculatedFields;
using dm::QuantityFields;

// Calculated fields: amounts are a quantity times the cover price (gross) or times the net unit
// price, the price less the product's discount rounded to four decimals, half to even.

namespace {

void valores(DataSet &ds, const CalculatedFields &c, std::initializer_list<const QuantityFields *> quantities)
{
    const Money preco = c.PRECO.get(ds).asMoney();
    const Money liquido = preco.percent(Money::fromUnits(100) - c.DESCONTO.get(ds).asMoney());
    for (const QuantityFields *q : quantities) {
        const qint64 n = q->quantity.get(ds).asInteger();
        q->gross.get(ds).setValue(QVariant::fromValue(preco * n));
        q->net.get(ds).setValue(QVariant::fromValue(liquido * n));
    }
}

} // namespace

// Stock is what came less what went back less the larger of sold and paid; copies paid beyond
// those sold are lost.
void TdmA::cdsEdicaoCalcFields(DataSet &DataSet)
{
    const CalculatedFields &c = m_calcEdicao;
    const qint64 remessa = c.REMESSA.quantity.get(DataSet).asInteger();
    const qint64 encalhe = c.ENCALHE.quantity.get(DataSet).asInteger();
    const qint64 venda = c.VENDA.quantity.get(DataSet).asInteger();
    const qint64 pago = c.PAGO.get(DataSet).asInteger();
    c.ESTOQUE.get(DataSet).setValue(remessa - encalhe - std::max(venda, pago));
    c.PERDIDO.get(DataSet).setValue(pago > venda ? pago - venda : 0);
    valores(DataSet, c, {&c.REMESSA, &c.ENCALHE, &c.VENDA});
}

void TdmA::cdsNotaItemCalcFields(DataSet &DataSet)
{
    valores(DataSet, m_calcNotaItem, {&m_calcNotaItem.REMESSA});
}

void TdmA::cdsCEItemCalcFields(DataSet &DataSet)
{
    const CalculatedFields &c = m_calcCEItem;
    valores(DataSet, c, {&c.REMESSA, &c.ENCALHE, &c.VENDA});
}

// A debit kind takes from the customer: its total is negative.
void TdmA::cdsMovimentoCalcFields(DataSet &DataSet)
{
    const CalculatedFields &c = m_calcMovimento;
    const Money total = c.VALOR.get(DataSet).asMoney() * c.QUANTIDADE.get(DataSet).asInteger();
    const bool debito = c.CREDITO_DEBITO.get(DataSet).asString() == QLatin1String("D");
    c.TOTAL.get(DataSet).setValue(QVariant::fromValue(debito ? -total : total));
}
