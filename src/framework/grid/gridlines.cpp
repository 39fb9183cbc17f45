/*
 * Paints the table's cell borders as one-pixel filled bands, rectangle by rectangle of a repaint
 * region. Each rectangle is clipped to the rows and columns, its edges are mapped through the
 * headers to visual index ranges, and then each shown row's bottom line and each shown column's
 * edge line are filled across it.
 */
#include "framework/grid/gridlines.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

#include <algorithm>

namespace velto::grid {

void fillGridLines(const QTableView &table, QPainter &painter, const QRegion &region, const QColor &colour)
{
    const QHeaderView *titles = table.horizontalHeader();
    const QHeaderView *numbers = table.verticalHeader();
    if (titles->count() == 0 || numbers->count() == 0 || !table.showGrid())
        return;
    const bool rightToLeft = table.isRightToLeft();
    // The viewport x of the columns' far pixel. With a title length of 300 and an offset of 40,
    // left to right gives 259, the last column's last pixel.
    const int lastX = titles->length() - titles->offset() - (rightToLeft ? 0 : 1);
    const int lastY = numbers->length() - numbers->offset() - 1;
    const int width = table.viewport()->width();
    const auto horizontal = [&](int left, int right, int y) { painter.fillRect(QRect(left, y, right - left + 1, 1), colour); };
    const auto vertical = [&](int x, int top, int bottom) { painter.fillRect(QRect(x, top, 1, bottom - top + 1), colour); };

    // the same walk as the table's own: per rectangle of the region, the rows' bottom lines,
    // then the columns' right ones (left ones, right to left)
    for (QRect area : region) {
        area.setBottom(std::min(area.bottom(), lastY));
        if (rightToLeft)
            area.setLeft(std::max(area.left(), width - lastX));
        else
            area.setRight(std::min(area.right(), lastX));
        if (!area.isValid())
            continue;
        int left = titles->visualIndexAt(area.left());
        int right = titles->visualIndexAt(area.right());
        // Right to left, the rectangle's left edge falls on the higher visual index, so the ends
        // swap to keep left <= right.
        if (rightToLeft)
            std::swap(left, right);
        // An edge that lies off the sections gives -1, which widens the range to the first or last
        // column.
        if (left == -1)
            left = 0;
        if (right == -1)
            right = titles->count() - 1;
        int bottom = numbers->visualIndexAt(area.bottom());
        if (bottom == -1)
            bottom = numbers->count() - 1;
        const int top = numbers->visualIndexAt(area.top());
        // No row under the top edge, or a top past the bottom, leaves this rectangle with no
        // lines.
        if (top == -1 || top > bottom)
            continue;

        for (int visual = top; visual <= bottom; ++visual) {
            const int row = numbers->logicalIndex(visual);
            // A row at y 20 with a height of 22 gets its line at y 41, the row's own last pixel.
            if (!numbers->isSectionHidden(row))
                horizontal(area.left(), area.right(), table.rowViewportPosition(row) + table.rowHeight(row) - 1);
        }
        for (int visual = left; visual <= right; ++visual) {
            const int column = titles->logicalIndex(visual);
            if (titles->isSectionHidden(column))
                continue;
            // Left to right, the line is the column's last pixel, its position plus its width
            // minus one. Right to left, it is the column's first pixel.
            const int x = table.columnViewportPosition(column) + (rightToLeft ? 0 : table.columnWidth(column) - 1);
            vertical(x, area.top(), area.bottom());
        }
    }
}

} // namespace velto::grid
