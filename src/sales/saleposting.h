#pragma once

#include "common/money.h"

#include <QList>

namespace velto::fb {
class Connection;
}

namespace velto::sales {

// One sold line as MOVIMENTO stores it: VALOR is the unit price.
struct SoldLine
{
    int edicaoId = 0;
    int quantidade = 0;
    Money preco;
};

// Who sells to whom and how: the seller (TdmA's VendedorID), the customer and the payment
// kind (HISTORICO_ID 1 to 8).
struct SaleHeader
{
    int vendedorId = 0;
    int clienteId = 1;
    int historicoId = 1;
};

// The payment kind of a sale on the customer's account ("Fiado").
constexpr int CreditSaleKind = 8;

// "Cliente sem limite" unless the customer's limit and balance cover the bill.
void checkCreditLimit(Money limite, Money saldo, Money conta);

// Inserts one MOVIMENTO row per line in one transaction: every row or none. A sale that moves
// the customer's balance (a kind above 7) first locks the customer's row, then writes the
// editions in order, as every till does, so no till holds a row another one needs while it
// waits for one that other holds. A credit sale is refused with "Cliente sem limite" on the
// balance read under that lock, nothing written. Another till writing the same rows at the
// same moment makes the server answer with an update conflict; the whole sale is then run
// again by the client layer, so the seller never sees it. Any other failure is thrown with
// nothing written.
void postSale(fb::Connection &connection, const SaleHeader &header, const QList<SoldLine> &lines);

// A payment on the customer's account: one MOVIMENTO row without an edition, quantity 1.
void postPayment(fb::Connection &connection, const SaleHeader &header, Money valor);

} // namespace velto::sales
