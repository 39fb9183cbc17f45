#include "data/tdma/tdma.h"

using namespace velto;

// Calculated fields: amounts are a quantity times the cover price (gross) or times the net unit
// price, the price less the product's discount rounded to four decimals, half to even.

namespace {

Money precoLiquido(const DataSet &ds)
{
    const Money preco = ds.fieldByName(QStringLiteral("PRECO")).asMoney();
    const Money desconto = ds.fieldByName(QStringLiteral("DESCONTO")).asMoney();
    return preco.percent(Money::fromUnits(100) - desconto);
}

void valores(DataSet &ds, const QStringList &quantidades)
{
    const Money preco = ds.fieldByName(QStringLiteral("PRECO")).asMoney();
    const Money liquido = precoLiquido(ds);
    for (const QString &q : quantidades) {
        const qint64 n = ds.fieldByName(q).asInteger();
        ds.fieldByName(q + QStringLiteral("_BRUTO")).setValue(QVariant::fromValue(preco * n));
        ds.fieldByName(q + QStringLiteral("_LIQUIDO")).setValue(QVariant::fromValue(liquido * n));
    }
}

} // namespace

// Stock is what came less what went back less the larger of sold and paid; copies paid beyond
// those sold are lost.
void TdmA::cdsEdicaoCalcFields(DataSet &DataSet)
{
    const qint64 remessa = DataSet.fieldByName(QStringLiteral("REMESSA")).asInteger();
    const qint64 encalhe = DataSet.fieldByName(QStringLiteral("ENCALHE")).asInteger();
    const qint64 venda = DataSet.fieldByName(QStringLiteral("VENDA")).asInteger();
    const qint64 pago = DataSet.fieldByName(QStringLiteral("PAGO")).asInteger();
    DataSet.fieldByName(QStringLiteral("ESTOQUE")).setValue(remessa - encalhe - std::max(venda, pago));
    DataSet.fieldByName(QStringLiteral("PERDIDO")).setValue(pago > venda ? pago - venda : 0);
    valores(DataSet, {QStringLiteral("REMESSA"), QStringLiteral("ENCALHE"), QStringLiteral("VENDA")});
}

void TdmA::cdsNotaItemCalcFields(DataSet &DataSet)
{
    valores(DataSet, {QStringLiteral("REMESSA")});
}

void TdmA::cdsCEItemCalcFields(DataSet &DataSet)
{
    valores(DataSet, {QStringLiteral("REMESSA"), QStringLiteral("ENCALHE"), QStringLiteral("VENDA")});
}

// A debit kind takes from the customer: its total is negative.
void TdmA::cdsMovimentoCalcFields(DataSet &DataSet)
{
    const Money total = DataSet.fieldByName(QStringLiteral("VALOR")).asMoney()
                      * DataSet.fieldByName(QStringLiteral("QUANTIDADE")).asInteger();
    const bool debito = DataSet.fieldByName(QStringLiteral("CREDITO_DEBITO")).asString() == QLatin1String("D");
    DataSet.fieldByName(QStringLiteral("TOTAL")).setValue(QVariant::fromValue(debito ? -total : total));
}
