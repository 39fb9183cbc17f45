#pragma once

#include "common/money.h"

#include <QString>

#include <optional>

namespace velto {

class DataSet;

// The items of one return call (parameter CE_CODIGO) with their edition, product, invoice and
// quantities; items whose three quantities are all 0 are left out.
QString returnCallReportSql();

// The client-side order of the items: partial recalls before total ones, then by product name
// and the distributor's edition number.
QString returnCallReportOrder();

// The net unit price of an item: the price less the product's discount percent, rounded to
// four decimals with a half going to the even digit. Every amount is an exact product of a
// price and a quantity; this is the only rounded value.
Money netPrice(Money preco, Money desconto);

// A quantity and its gross and net amounts.
struct ReturnCallAmount
{
    qint64 quantity = 0;
    Money gross;
    Money net;

    Money discount() const { return gross - net; }
};

// The totals of one output, gathered item by item as they are printed.
class ReturnCallTotals
{
public:
    // `blankForm`: the returned and sold copies are filled in by hand, so they are not summed.
    explicit ReturnCallTotals(bool blankForm) : m_blankForm(blankForm) {}

    // Adds the current item of the report's rows.
    void add(const DataSet &rows);

    qint64 items() const { return m_items; }
    const ReturnCallAmount &delivered() const { return m_delivered; }
    const ReturnCallAmount &returned() const { return m_returned; }
    const ReturnCallAmount &sold() const { return m_sold; }
    // The discount every item shares, when they share one and it is not negative.
    std::optional<Money> commonDiscount() const;

private:
    bool m_blankForm;
    qint64 m_items = 0;
    ReturnCallAmount m_delivered;
    ReturnCallAmount m_returned;
    ReturnCallAmount m_sold;
    std::optional<Money> m_discount;
    bool m_discountsDiffer = false;
};

// One item's values as the report reads them.
struct ReturnCallItem
{
    Money preco;
    Money desconto;
    Money precoLiquido;
    qint64 remessa = 0;
    qint64 encalhe = 0;
    qint64 venda = 0;
    bool parcial = false;   // a partial recall ("P")

    static ReturnCallItem current(const DataSet &rows);
};

// The discount of the "Des" column: two decimals when it has a fraction, none otherwise.
QString discountColumn(Money desconto);

} // namespace velto
