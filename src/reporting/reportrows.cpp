/*
 * Walks a data set from its first row, printing each row through a callback and placing rules and
 * line breaks on the canvas.
 */
#include "reporting/reportrows.h"

#include "data/dataset/dataset.h"
#include "reporting/reportcanvas.h"

namespace velto {

qint64 printRows(ReportCanvas &canvas, DataSet &rows, bool separator, const std::function<void()> &printRow)
{
    qint64 printed = 0;
    rows.first();
    if (rows.eof())
        return printed;
    for (;;) {
        printRow();
        ++printed;
        rows.next();
        if (rows.eof())
            break;
        // printed counts the rows done so far, so the rules fall after rows 2, 4, 6 and so on.
        if (separator && printed % 2 == 0)
            canvas.rule(0.7);
        canvas.newLineOrPage();
    }
    canvas.rule(0.7);
    canvas.newLineOrPage();
    return printed;
}

} // namespace velto
