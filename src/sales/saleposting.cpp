#include "sales/saleposting.h"

#include "common/error.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/firebird/unitofwork.h"

#include <algorithm>
#include <optional>

namespace velto::sales {

void checkCreditLimit(Money limite, Money saldo, Money conta)
{
    if (limite + saldo < conta)
        throw Error(QStringLiteral("Cliente sem limite"));
}

void postSale(fb::Connection &connection, const SaleHeader &header, const QList<SoldLine> &lines)
{
    if (lines.isEmpty())
        return;
    // Every till takes the customer first and then the editions in the same order, so two
    // sales of the same rows wait for each other instead of each holding what the other needs.
    QList<SoldLine> ordered = lines;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const SoldLine &a, const SoldLine &b) { return a.edicaoId < b.edicaoId; });
    Money conta;
    for (const SoldLine &line : std::as_const(ordered))
        conta += line.preco * line.quantidade;
    const bool movesBalance = header.historicoId > 7;   // the rule of the balance trigger
    // a cash sale leaves the balance alone and takes no lock, so the counter is not queued
    std::optional<fb::Statement> lock;
    if (movesBalance)
        lock.emplace(connection, QStringLiteral("EXECUTE PROCEDURE TRAVAR_CLIENTE(:CLIENTE_ID)"));
    fb::Statement insert(connection, QStringLiteral(
        "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR) "
        "VALUES (:VENDEDOR_ID, :CLIENTE_ID, :EDICAO_ID, :HISTORICO_ID, :QUANTIDADE, :VALOR) "));
    // prepared once, run again whole after a conflict
    fb::runUnitOfWork(connection, [&](fb::Transaction &transaction) {
        if (lock) {
            lock->setValues({header.clienteId});
            lock->execute(transaction);
            const QVariantList &credit = lock->returned();
            // no such customer: the insert says so
            if (header.historicoId == CreditSaleKind && !credit.value(0).isNull())
                checkCreditLimit(credit.value(0).value<Money>(), credit.value(1).value<Money>(), conta);
        }
        for (const SoldLine &line : std::as_const(ordered)) {
            insert.setValues({header.vendedorId, header.clienteId, line.edicaoId, header.historicoId,
                              line.quantidade, QVariant::fromValue(line.preco)});
            insert.execute(transaction);
        }
    });
}

void postPayment(fb::Connection &connection, const SaleHeader &header, Money valor)
{
    fb::Statement insert(connection, QStringLiteral(
        "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, HISTORICO_ID, QUANTIDADE, VALOR) "
        "VALUES (:VENDEDOR_ID, :CLIENTE_ID, :HISTORICO_ID, :QUANTIDADE, :VALOR) "));
    fb::runUnitOfWork(connection, [&](fb::Transaction &transaction) {
        insert.setValues({header.vendedorId, header.clienteId, header.historicoId, 1, QVariant::fromValue(valor)});
        insert.execute(transaction);
    });
}

} // namespace velto::sales
