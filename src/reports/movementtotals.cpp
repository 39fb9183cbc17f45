/*
 * Builds the SQL of the grouped movement totals and adds up the rows it returns. movementTotalsSql
 * picks a Grouping by index and joins, in this order, its select head, the shared sums, the FROM
 * of MOVIMENTO, the grouping's joins, the filter conditions and the GROUP BY. MovementTotals::add
 * is then called once per result row, while the dataset stands on that row, to build the report's
 * grand totals.
 */
#include "reports/movementtotals.h"

#include "common/routines_text.h"
#include "data/dataset/dataset.h"

#include <QStringList>

#include <iterator>

namespace velto {

namespace {

// Each fragment ends with a space, so fragments can be concatenated directly. The LEFT variants
// still bind the aliases E and P, which the sums read, without dropping movements that have no
// edition.
const QString H = QStringLiteral("JOIN HISTORICO H ON H.ID = M.HISTORICO_ID ");
const QString E = QStringLiteral("JOIN EDICAO E ON E.ID = M.EDICAO_ID ");
const QString P = QStringLiteral("JOIN PRODUTO P ON P.ID = E.PRODUTO_ID ");
const QString V = QStringLiteral("JOIN VENDEDOR V ON V.ID = M.VENDEDOR_ID ");
const QString LE = QStringLiteral("LEFT JOIN EDICAO E ON E.ID = M.EDICAO_ID ");
const QString LP = QStringLiteral("LEFT JOIN PRODUTO P ON P.ID = E.PRODUTO_ID ");

struct Grouping
{
    QString head;
    QString joins;
};

// By customer, movement kind and seller the movements without an edition (payments on
// account) count too; the other groupings reach their group through the edition.
const Grouping &grouping(int index)
{
    // The array position is the grouping index; for example, index 2 groups by customer. Every
    // entry joins H and V, because the sums read H.CREDITO_DEBITO and the seller filter reads
    // V.CODIGO. Every entry also joins P, plainly or through LP, because the sums read P.DESCONTO.
    static const Grouping groupings[] = {
        {QStringLiteral("SELECT A.CODIGO, A.NOME, "), H + E + P + QStringLiteral("JOIN ASSUNTO A ON A.ID = P.ASSUNTO_ID ") + V},
        {QStringLiteral("SELECT U.CODIGO, U.NOME, "), H + E + P + QStringLiteral("JOIN AUTOR U ON U.ID = P.AUTOR_ID ") + V},
        {QStringLiteral("SELECT L.CODIGO, L.NOME, "), H + QStringLiteral("JOIN CLIENTE L ON L.ID = M.CLIENTE_ID ") + V + LE + LP},
        {QStringLiteral("SELECT E.CODIGO, P.NOME, "), H + E + P + V},
        {QStringLiteral("SELECT D.CODIGO, D.NOME, "), H + E + P + QStringLiteral("JOIN EDITORA D ON D.ID = P.EDITORA_ID ") + V},
        {QStringLiteral("SELECT F.CODIGO, F.NOME, "), H + E + P + QStringLiteral("JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID ") + V},
        {QStringLiteral("SELECT G.CODIGO, G.NOME, "), H + E + P + QStringLiteral("JOIN GRUPO G ON G.ID = P.GRUPO_ID ") + V},
        {QStringLiteral("SELECT H.CODIGO, H.NOME, "), H + V + LE + LP},
        {QStringLiteral("SELECT P.CODIGO, P.NOME, "), H + E + P + V},
        {QStringLiteral("SELECT V.CODIGO, V.NOME, "), H + V + LE + LP},
    };
    // Out-of-range indexes are clamped rather than rejected: -1 gives the first grouping and 15
    // gives the last one (seller).
    return groupings[qBound(0, index, int(std::size(groupings)) - 1)];
}

// CAIXA signs each amount by its history's credit/debit flag: a credit of 2 × 5.00 adds 10.00 and
// a debit subtracts it. FORNECEDOR and LUCRO split the same amount by the product's discount,
// counting only movements with an edition and history below 9. For example, 10.00 at a 30 discount
// gives 7.00 and 3.00.
const QString Sums = QStringLiteral(
    "COUNT(M.ID) AS LANCAMENTO, "
    "SUM(M.QUANTIDADE) AS QUANTIDADE, "
    "SUM(M.QUANTIDADE * M.VALOR * IIF(H.CREDITO_DEBITO = 'C', 1, -1)) AS CAIXA, "
    "SUM(IIF(M.HISTORICO_ID = 8, M.QUANTIDADE * M.VALOR, 0)) AS FIADO, "
    "SUM(IIF(M.HISTORICO_ID < 9 AND M.EDICAO_ID > 0, M.QUANTIDADE * M.VALOR * (1 - (P.DESCONTO / 100.00)), 0)) AS FORNECEDOR, "
    "SUM(IIF(M.HISTORICO_ID < 9 AND M.EDICAO_ID > 0, M.QUANTIDADE * M.VALOR * (P.DESCONTO / 100.00), 0)) AS LUCRO ");

} // namespace

QString movementTotalsSql(int index, bool seller, bool start, bool end)
{
    const Grouping &g = grouping(index);
    QString condicao;
    // A condition is added only when its flag is set, in seller, start, end order. The caller must
    // bind exactly the parameters whose flags it passed.
    AdicionarCondicao(seller, condicao, QStringLiteral("V.CODIGO = :VENDEDOR_CODIGO "));
    AdicionarCondicao(start, condicao, QStringLiteral("M.DATA >= :INICIO "));
    AdicionarCondicao(end, condicao, QStringLiteral("M.DATA <= :FIM "));
    // GROUP BY 1, 2 refers to the first two selected columns, the head's code and name.
    return g.head + Sums + QStringLiteral("FROM MOVIMENTO M ") + g.joins + condicao + QStringLiteral("GROUP BY 1, 2");
}

// Reads the six sums of the current row by their column aliases; rows counts the groups seen. The
// caller moves the dataset forward.
void MovementTotals::add(const DataSet &cds)
{
    ++rows;
    lancamento += cds.fieldByName(QStringLiteral("LANCAMENTO")).asInteger();
    quantidade += cds.fieldByName(QStringLiteral("QUANTIDADE")).asInteger();
    caixa += cds.fieldByName(QStringLiteral("CAIXA")).asMoney();
    fiado += cds.fieldByName(QStringLiteral("FIADO")).asMoney();
    fornecedor += cds.fieldByName(QStringLiteral("FORNECEDOR")).asMoney();
    lucro += cds.fieldByName(QStringLiteral("LUCRO")).asMoney();
}

} // namespace velto
