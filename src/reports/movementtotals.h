#pragma once

#include "common/money.h"

#include <QString>

namespace velto {

class DataSet;

// The grouped query of the movement totals for grouping `grouping` (the index of the dialog's
// "Agrupar"): the group's code and name, the six sums, the grouping's joins, then a condition
// for each filter given (seller code, start date, end date; parameters VENDEDOR_CODIGO, INICIO
// and FIM) and the grouping by code and name. The server does the summing.
QString movementTotalsSql(int grouping, bool seller, bool start, bool end);

// The sums of the report's rows, added row by row as they are printed.
struct MovementTotals
{
    qint64 rows = 0;
    qint64 lancamento = 0;
    qint64 quantidade = 0;
    Money caixa;
    Money fiado;
    Money fornecedor;
    Money lucro;

    // Adds the current row of the report's rows.
    void add(const DataSet &rows);
};

} // namespace velto
