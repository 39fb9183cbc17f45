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
    QList<ReportLine> lines;
    for (const ReportText &t : page.texts) {
        // Lines hold distinct Y values, so searching from the latest finds the same one as
        // searching from the first, and texts of one line mostly arrive together.
        auto it = std::find_if(lines.rbegin(), lines.rend(),
                               [&](const ReportLine &l) { return sameY(l.y, t.y); });
        if (it == lines.rend())
            lines.append(ReportLine{t.y, {&t}});
        else
            it->items.append(&t);
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ReportLine &a, const ReportLine &b) { return a.y < b.y && !sameY(a.y, b.y); });
    for (ReportLine &l : lines)
        std::stable_sort(l.items.begin(), l.items.end(),
                         [](const ReportText *a, const ReportText *b) { return a->x < b->x; });
    return lines;
}

} // namespace velto
