#pragma once

#include "reporting/reportdocument.h"

#include <QList>

namespace velto {

// A page's texts gathered into lines of one Y, top to bottom, each line's texts left to right
// by the X passed with them (printing order breaks ties). Used by the renderers that write
// rows of text instead of placing it.
struct ReportLine
{
    double y = 0;
    QList<const ReportText *> items;
};

QList<ReportLine> pageLines(const ReportPage &page);

} // namespace velto
