#pragma once

#include <QtGlobal>

#include <functional>

namespace velto {

class DataSet;
class ReportCanvas;

// A report body's list of rows, one line each, from the first row of `rows`: `printRow` prints
// the current row on the current line; between two rows a rule follows every second row when
// `separator` is on ("Linha Separadora"), then the next line or page; after the last row a
// rule and the next line or page. An empty list prints nothing. Returns the rows printed.
qint64 printRows(ReportCanvas &canvas, DataSet &rows, bool separator, const std::function<void()> &printRow);

} // namespace velto
