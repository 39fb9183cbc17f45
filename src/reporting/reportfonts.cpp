/*
 * Measures and builds report fonts in millimetres. installedFontFamily maps a report's family name
 * to an installed face. deviceFont scales the point size so that Qt's pixel output on a device
 * matches the millimetre size wanted. FontMeasure measures on a shared 1-pixel image at 1200 dpi
 * and caches one QFontMetricsF per family and size. It turns results back from device pixels into
 * millimetres.
 */
#include "reporting/reportfonts.h"

#include <QImage>
#include <QPaintDevice>

namespace velto {

namespace {

constexpr double kMeasureDpi = 1200;
constexpr double kMmPerInch = 25.4;

const QImage &measureDevice()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        // QImage keeps its resolution in dots per metre: 1200 / 25.4 × 1000 rounds to 47244.
        const int dpm = qRound(kMeasureDpi / kMmPerInch * 1000);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return image;
}

} // namespace

QString installedFontFamily(const QString &name)
{
    static const QHash<QString, QString> faces = {
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        // The dot-matrix printer's resident 12 cpi face: 10 points of a mono face is 12 cpi.
        {QStringLiteral("draft 12cpi"), QStringLiteral("Liberation Mono")},
    };
    // Lookup ignores case and surrounding spaces; unknown names pass through unchanged.
    return faces.value(name.trimmed().toLower(), name);
}

QFont deviceFont(const ReportFont &font, const QPaintDevice &device, double pxPerMm)
{
    QFont f(installedFontFamily(font.family));
    // Without hinting, glyph widths scale linearly, so sizes measured at 1200 dpi hold at other
    // resolutions.
    f.setHintingPreference(QFont::PreferNoHinting);
    // Qt turns points into pixels by the device's dpi; scale so they come out as millimetres.
    f.setPointSizeF(font.pointSize * pxPerMm * kMmPerInch / device.logicalDpiY());
    return f;
}

const QFontMetricsF &FontMeasure::metrics(const ReportFont &font)
{
    // Seventeen significant digits keep distinct sizes from sharing a key; the newline separates
    // family from size.
    const QString key = font.family + QLatin1Char('\n') + QString::number(font.pointSize, 'g', 17);
    auto it = m_metrics.constFind(key);
    if (it == m_metrics.constEnd()) {
        const QImage &device = measureDevice();
        const QFont f = deviceFont(font, device, device.logicalDpiX() / kMmPerInch);
        it = m_metrics.insert(key, QFontMetricsF(f, &device));
    }
    return *it;
}

double FontMeasure::width(const ReportFont &font, const QString &text)
{
    const QFontMetricsF &m = metrics(font);
    // Device pixels become millimetres by dividing by dpi and multiplying by 25.4.
    return m.horizontalAdvance(text) * kMmPerInch / measureDevice().logicalDpiX();
}

double FontMeasure::ascent(const ReportFont &font)
{
    return metrics(font).ascent() * kMmPerInch / measureDevice().logicalDpiY();
}

double FontMeasure::descent(const ReportFont &font)
{
    return metrics(font).descent() * kMmPerInch / measureDevice().logicalDpiY();
}

double FontMeasure::lineHeight(const ReportFont &font)
{
    return metrics(font).lineSpacing() * kMmPerInch / measureDevice().logicalDpiY();
}

} // namespace velto
