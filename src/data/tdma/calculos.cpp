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

// A quantity field with its gross and net amount fields; the names are made once, since the
// hook runs for every row read.
struct Quantidade
{
    explicit Quantidade(const char *campo)
        : campo(QLatin1String(campo)), bruto(this->campo + QStringLiteral("_BRUTO")),
          liquido(this->campo + QStringLiteral("_LIQUIDO"))
    {
    }
    QString campo;
    QString bruto;
    QString liquido;
};

const Quantidade &quantidade(int i)
{
    static const Quantidade todas[] = {Quantidade("REMESSA"), Quantidade("ENCALHE"), Quantidade("VENDA")};
    return todas[i];
}

const Quantidade &Remessa = quantidade(0);
const Quantidade &Encalhe = quantidade(1);
const Quantidade &Venda = quantidade(2);

void valores(DataSet &ds, std::initializer_list<const Quantidade *> quantidades)
{
    const Money preco = ds.fieldByName(QStringLiteral("PRECO")).asMoney();
    const Money liquido = precoLiquido(ds);
    for (const Quantidade *q : quantidades) {
        const qint64 n = ds.fieldByName(q->campo).asInteger();
        ds.fieldByName(q->bruto).setValue(QVariant::fromValue(preco * n));
        ds.fieldByName(q->liquido).setValue(QVariant::fromValue(liquido * n));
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
    valores(DataSet, {&Remessa, &Encalhe, &Venda});
}

void TdmA::cdsNotaItemCalcFields(DataSet &DataSet)
{
    valores(DataSet, {&Remessa});
}

void TdmA::cdsCEItemCalcFields(DataSet &DataSet)
{
    valores(DataSet, {&Remessa, &Encalhe, &Venda});
}

// A debit kind takes from the customer: its total is negative.
void TdmA::cdsMovimentoCalcFields(DataSet &DataSet)
{
    const Money total = DataSet.fieldByName(QStringLiteral("VALOR")).asMoney()
                      * DataSet.fieldByName(QStringLiteral("QUANTIDADE")).asInteger();
    const bool debito = DataSet.fieldByName(QStringLiteral("CREDITO_DEBITO")).asString() == QLatin1String("D");
    DataSet.fieldByName(QStringLiteral("TOTAL")).setValue(QVariant::fromValue(debito ? -total : total));
}
