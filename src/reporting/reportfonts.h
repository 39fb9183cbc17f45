#pragma once

#include "reporting/reportdocument.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>

class QPaintDevice;

namespace velto {

// The installed face that stands for a report font name: the metric-compatible Liberation
// faces for the Windows names the reports use; any other name as it stands.
QString installedFontFamily(const QString &name);

// `font` sized so that it measures true millimetres on `device` drawn at `pxPerMm`.
QFont deviceFont(const ReportFont &font, const QPaintDevice &device, double pxPerMm);

// Text measurement in millimetres, the same for every destination (high resolution, no
// hinting, so widths scale exactly with the size).
class FontMeasure
{
public:
    double width(const ReportFont &font, const QString &text);
    double ascent(const ReportFont &font);
    double descent(const ReportFont &font);
    double lineHeight(const ReportFont &font);

private:
    const QFontMetricsF &metrics(const ReportFont &font);
    QHash<QString, QFontMetricsF> m_metrics;
};

} // namespace velto
