#pragma once

class QColor;
class QPainter;
class QRegion;
class QTableView;

namespace velto::grid {

// The lines between a table's cells, on the pixels where the table's own would fall, each
// filled as a one-pixel band. The stock lines are stroked a pixel at a time and cost a row's
// repaint about what its text costs. For a table without spanned cells, after its cells are
// drawn, over `region` of its viewport. The lines some styles add along hidden titles or row
// numbers are not drawn: the data grid always shows both.
void fillGridLines(const QTableView &table, QPainter &painter, const QRegion &region, const QColor &colour);

} // namespace velto::grid
