#pragma once

#include "reporting/reportcanvas.h"

#include <QList>

#include <functional>

namespace velto {

class DataSet;
class Field;

// A dataset's rows as a list of chosen columns: each column as wide as its field's display
// width (or its label, when longer) in letters of the report font, values formatted by their
// field's type, and a closing line of totals (sums of number and money columns, row counts of
// text and date columns). The rows are printed in the dataset's current order, walking its
// own cursor, which is left on the last row.
class ColumnListReport
{
public:
    // `fields`: the dataset's field indexes to print, in column order.
    ColumnListReport(DataSet &dataSet, QList<int> fields);

    // Whether the money totals show four decimals, asked when the totals are printed;
    // by default, whether Shift is held at that moment.
    std::function<bool()> fourDecimals;

    // The column titles and their rule, under the page's shop header.
    void printHeader(ReportCanvas &canvas);
    // The rows, the closing rule and the totals.
    void print(ReportCanvas &canvas);

    // A column's width in letters: the field's display width or its label's length.
    static int columnWidth(const Field &field);

private:
    template <typename Cell> void layRow(ReportCanvas &canvas, Cell cell);

    DataSet &m_dataSet;
    QList<int> m_fields;
    double m_letterWidth = 2;   // mm, measured by every page header
};

} // namespace velto
