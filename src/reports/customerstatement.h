#pragma once

#include "common/money.h"

#include <QString>

namespace velto {

class DataSet;

// The customer statement's rows: every movement of one customer, of every kind, with the
// kind's ID next to its code, in a period given by the conditions asked for (parameters
// CLIENTE_CODIGO, INICIO and FIM).
QString customerStatementSql(bool start, bool end);

// The sums of the balance-moving movements of one customer from a day on (parameters
// CLIENTE_CODIGO and DATA_DE): TOTAL_DEBITO and TOTAL_CREDITO.
QString openingBalanceSql();

// Whether a movement moves the customer's balance: its kind's ID above 7, or below 8 when it
// has no edition. The database keeps SALDO by the same rule, so the opening balance and the
// running balance agree with it.
bool movesBalance(qint64 historicoId, bool hasEdition);

// The signed unit value: a credit raises the balance, anything else lowers it.
Money signedValue(const QString &creditoDebito, Money valor);

// The running balance over the statement's rows, from the opening balance on.
class StatementBalance
{
public:
    explicit StatementBalance(Money opening) : m_balance(opening) {}

    // Moves the balance by the current row of `rows` when it moves it; its signed unit value.
    Money add(const DataSet &rows);
    Money balance() const { return m_balance; }
    qint64 rows() const { return m_rows; }
    qint64 quantity() const { return m_quantity; }

private:
    Money m_balance;
    qint64 m_rows = 0;
    qint64 m_quantity = 0;
};

// The receipt printer's one-letter kind (by the kind's code); a blank for kinds above 8.
QString kindLetter(qint64 historicoCodigo);

} // namespace velto
