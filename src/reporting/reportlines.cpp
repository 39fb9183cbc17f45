#include "reporting/reportlines.h"

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// Two Y values are one line when they differ by no more than a relative 1e-12.
bool sameY(double a, double b)
{
    return std::abs(a - b) <= std::max(1e-12, 1e-12 * std::min(std::abs(a), std::abs(b)));
}

} // namespace

QList<ReportLine> pageLines(const ReportPage &page)
{
    // Sorting the texts by Y (printing order kept among equals) and cutting where Y changes
    // stays O(n log n) however many lines a page holds.
    QList<const ReportText *> texts;
    texts.reserve(page.texts.size());
    for (const ReportText &t : page.texts)
        texts.append(&t);
    std::stable_sort(texts.begin(), texts.end(),
                     [](const ReportText *a, const ReportText *b) { return a->y < b->y && !sameY(a->y, b->y); });
    QList<ReportLine> lines;
    for (const ReportText *t : texts) {
        if (lines.isEmpty() || !sameY(lines.last().y, t->y))
            lines.append(ReportLine{t->y, {}});
        lines.last().items.append(t);
    }
    for (ReportLine &l : lines)
        std::stable_sort(l.items.begin(), l.items.end(),
                         [](const ReportText *a, const ReportText *b) { return a->x < b->x; });
    return lines;
}

} // namespace velto
