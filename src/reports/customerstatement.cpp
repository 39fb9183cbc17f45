/*
 * Builds the customer statement's two queries and the arithmetic applied to their rows.
 * customerStatementSql lists a customer's movements, and openingBalanceSql sums that customer's
 * balance-moving debits and credits from a given day. StatementBalance walks the listed rows from
 * an opening balance, using the movesBalance rule the opening query writes in SQL. kindLetter
 * gives each row's one-letter kind.
 */
#include "reports/customerstatement.h"

#include "data/dataset/dataset.h"

namespace velto {

QString customerStatementSql(bool start, bool end)
{
    QString sql = QStringLiteral(
        "SELECT P.NOME PRODUTO_NOME, E.CODIGO EDICAO_CODIGO, E.TITULO_CAPA, E.EDICAO_CAPA, "
        "H.ID HISTORICO_ID, H.CODIGO HISTORICO_CODIGO, H.NOME HISTORICO_NOME, H.CREDITO_DEBITO, "
        "M.COMPLEMENTO, M.QUANTIDADE, M.VALOR, M.DATA, M.HORA "
        "FROM MOVIMENTO M "
        "JOIN VENDEDOR V ON V.ID = M.VENDEDOR_ID "
        "JOIN CLIENTE L ON L.ID = M.CLIENTE_ID "
        "JOIN HISTORICO H ON H.ID = M.HISTORICO_ID "
        "LEFT JOIN EDICAO E ON E.ID = M.EDICAO_ID "
        "LEFT JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
        "WHERE L.CODIGO = :CLIENTE_CODIGO ");
    // A date condition is appended only when asked for, so the caller binds INICIO or FIM exactly
    // when it passes true. The trailing space keeps each clause apart from the next.
    if (start)
        sql += QStringLiteral("AND M.DATA >= :INICIO ");
    if (end)
        sql += QStringLiteral("AND M.DATA <= :FIM ");
    return sql;
}

QString openingBalanceSql()
{
    // A kind flagged neither "C" nor "D" is a debit, as on the statement's rows.
    return QStringLiteral(
        "SELECT SUM(IIF(H.CREDITO_DEBITO = 'C', 0, M.VALOR * M.QUANTIDADE)) AS TOTAL_DEBITO, "
        "SUM(IIF(H.CREDITO_DEBITO = 'C', M.VALOR * M.QUANTIDADE, 0)) AS TOTAL_CREDITO "
        "FROM MOVIMENTO M "
        "JOIN HISTORICO H ON H.ID = M.HISTORICO_ID "
        "JOIN CLIENTE L ON L.ID = M.CLIENTE_ID "
        "WHERE ((H.ID > 7) OR (H.ID < 8 AND M.EDICAO_ID IS NULL)) AND L.CODIGO = :CLIENTE_CODIGO "
        "AND M.DATA >= :DATA_DE ");
}

bool movesBalance(qint64 historicoId, bool hasEdition)
{
    // Example: an ID of 8 moves the balance with or without an edition; an ID of 5 moves it only
    // when the movement has no edition.
    return historicoId > 7 || !hasEdition;
}

Money signedValue(const QString &creditoDebito, Money valor)
{
    // Example: "C" with 2.50 gives 2.50; "D", a blank or any other flag gives -2.50.
    return creditoDebito == u"C" ? valor : -valor;
}

Money StatementBalance::add(const DataSet &rows)
{
    const qint64 quantidade = rows.fieldByName(QStringLiteral("QUANTIDADE")).asInteger();
    const Money valor = signedValue(rows.fieldByName(QStringLiteral("CREDITO_DEBITO")).asString(),
                                    rows.fieldByName(QStringLiteral("VALOR")).asMoney());
    // Rows and quantity count every row, even one that does not move the balance.
    ++m_rows;
    m_quantity += quantidade;
    // EDICAO_CODIGO comes from a left join, so it is null exactly when the movement has no
    // edition.
    const bool hasEdition = !rows.fieldByName(QStringLiteral("EDICAO_CODIGO")).isNull();
    if (movesBalance(rows.fieldByName(QStringLiteral("HISTORICO_ID")).asInteger(), hasEdition))
        m_balance += valor * quantidade;
    return valor;
}

QString kindLetter(qint64 historicoCodigo)
{
    static const char *const letters[] = {"D", "C", "V", "M", "1", "2", "3", "F"};
    // Example: code 2 gives letters[1], "C"; codes 0, negative or above 8 fall through to a blank.
    if (historicoCodigo >= 1 && historicoCodigo <= 8)
        return QString::fromLatin1(letters[historicoCodigo - 1]);
    return QStringLiteral(" ");
}

} // namespace velto
