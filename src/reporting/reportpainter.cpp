/*
 * Draws report pages with QPainter for the on-screen preview, PDF files and printers, all through
 * one paint routine that scales page millimetres by a device-units-per-millimetre factor k.
 * DeviceFonts is built for a device and its k, so fonts and their metrics match that device's
 * resolution. writePdf and printDocument give each sheet its page's size before newPage, so
 * documents mixing page sizes keep them. parsePageSelection turns a typed range list into sorted
 * page numbers for printing.
 */
#include "reporting/reportfonts.h"
#include "reporting/reportrenderers.h"

#include "common/error.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

namespace velto {

namespace {

// At 1200 dpi, k is 1200 / 25.4, about 47.24 device units per millimetre.
constexpr double kPdfDpi = 1200;

// The fonts of one document sized for one device, with their metrics for anchoring.
class DeviceFonts
{
public:
    // One font and one metrics object per document font, in the same order, so a text's font index
    // addresses both lists.
    DeviceFonts(const ReportDocument &document, const QPaintDevice &device, double pxPerMm)
    {
        for (const ReportFont &f : document.fonts()) {
            m_fonts.append(deviceFont(f, device, pxPerMm));
            m_metrics.append(QFontMetricsF(m_fonts.last(), &device));
        }
    }
    const QFont &font(int i) const { return m_fonts.at(i); }
    const QFontMetricsF &metrics(int i) const { return m_metrics.at(i); }

private:
    QList<QFont> m_fonts;
    QList<QFontMetricsF> m_metrics;
};

void paint(QPainter &painter, const ReportPage &page, const DeviceFonts &fonts, double k)
{
    // The painter's font is set only when the index differs from the previous text's, so runs of
    // texts in one font share one setFont.
    int current = -1;
    for (const ReportText &t : page.texts) {
        if (t.font != current) {
            painter.setFont(fonts.font(t.font));
            current = t.font;
        }
        double x = t.x * k;
        // The width comes from the device font and is already in device units, so it is not scaled
        // by k: a 40-unit-wide right-anchored text at x 100 mm with k 47.24 starts at 4724 - 40 =
        // 4684.
        if (t.anchor != TextAnchor::Left) {
            const double w = fonts.metrics(t.font).horizontalAdvance(t.text);
            x -= t.anchor == TextAnchor::Right ? w : w / 2;
        }
        // Y is the baseline, which is where drawText places a point.
        painter.drawText(QPointF(x, t.y * k), t.text);
    }
    for (const ReportRule &r : page.rules) {
        // Rule widths are millimetres, scaled like the coordinates.
        painter.setPen(QPen(Qt::black, r.width * k));
        painter.drawLine(QPointF(r.x1 * k, r.y1 * k), QPointF(r.x2 * k, r.y2 * k));
    }
}

QPageSize pageSize(const ReportPage &page)
{
    // FuzzyMatch lets a size within tolerance of a standard one be treated as that standard size.
    return QPageSize(QSizeF(page.width, page.height), QPageSize::Millimeter, QString(),
                     QPageSize::FuzzyMatch);
}

} // namespace

void paintPage(QPainter &painter, const ReportDocument &document, const ReportPage &page, double pxPerMm)
{
    // Fonts are built for the painter's device on every call, so each preview paint gets fonts
    // sized for the current zoom.
    const DeviceFonts fonts(document, *painter.device(), pxPerMm);
    // Save and restore leave the caller's pen and font as they were after painting.
    painter.save();
    painter.setPen(Qt::black);
    paint(painter, page, fonts, pxPerMm);
    painter.restore();
}

void writePdf(const ReportDocument &document, QIODevice &out, const PageProgress &progress)
{
    QPdfWriter writer(&out);
    // Fonts are built once for the writer, since its resolution stays the same for every page.
    writer.setResolution(int(kPdfDpi));
    writer.setTitle(document.title());
    writer.setCreator(QStringLiteral("Velto"));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // The first page's size has to be set before the painter begins; later pages set theirs just
    // before newPage.
    if (document.pageCount() > 0)
        writer.setPageSize(pageSize(document.page(0)));
    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(QStringLiteral("Não foi possível gravar o arquivo PDF."));
    const double k = kPdfDpi / 25.4;
    const DeviceFonts fonts(document, writer, k);
    painter.setPen(Qt::black);
    for (int i = 0; i < document.pageCount(); ++i) {
        if (progress)
            progress(i + 1);
        const ReportPage page = document.page(i);
        if (i > 0) {
            writer.setPageSize(pageSize(page));
            writer.newPage();
        }
        paint(painter, page, fonts, k);
    }
    painter.end();
}

void printDocument(const ReportDocument &document, QPrinter &printer, const QList<int> &pages,
                   const PageProgress &progress)
{
    // Without a printer Qt falls back to writing PDF; paper needs a real one.
    if (QPrinterInfo::availablePrinters().isEmpty() && printer.outputFileName().isEmpty())
        throw Error(QStringLiteral("Não tem impressora instalada.\n\n"
                                       "Instalar o driver de uma impressora para visualizar o relatório"));
    // Requested numbers outside 1..pageCount are dropped; an empty request means every page, while
    // a non-empty request left with nothing prints nothing.
    QList<int> numbers;
    for (int p : pages)
        if (p >= 1 && p <= document.pageCount())
            numbers.append(p);
    if (pages.isEmpty())
        for (int p = 1; p <= document.pageCount(); ++p)
            numbers.append(p);
    if (numbers.isEmpty())
        return;

    // Copies the printer cannot make itself are printed here, collated or not.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    const bool collate = printer.collateCopies();
    // Full page with zero margins puts the painter origin at the paper corner, so report
    // millimetres land where they do in the PDF.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setPageSize(pageSize(document.page(numbers.first() - 1)));
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(QStringLiteral("Não foi possível imprimir na impressora %1.").arg(printer.printerName()));
    // k follows the printer's actual resolution, not a fixed dpi.
    const double k = printer.resolution() / 25.4;
    const DeviceFonts fonts(document, printer, k);
    painter.setPen(Qt::black);
    bool firstSheet = true;
    auto emitPage = [&](int number) {
        if (progress)
            progress(number);
        const ReportPage page = document.page(number - 1);
        // The first sheet already has its size from before begin; later ones set theirs before
        // newPage so it applies to the new sheet.
        if (!firstSheet) {
            printer.setPageSize(pageSize(page));
            printer.newPage();
        }
        firstSheet = false;
        paint(painter, page, fonts, k);
    };
    // With 3 pages and 2 copies, collated prints 1,2,3,1,2,3 and uncollated prints 1,1,2,2,3,3.
    if (collate) {
        for (int c = 0; c < copies; ++c)
            for (int p : numbers)
                emitPage(p);
    } else {
        for (int p : numbers)
            for (int c = 0; c < copies; ++c)
                emitPage(p);
    }
    painter.end();
}

// Parses lists such as "1-3, 5"; nullopt for no entries, a part with more than one '-', a
// non-number, a page below 1 or a reversed range. Ranges are cut at pageCount, so "8-12" with 10
// pages gives 8,9,10 and "12" adds nothing. The result is sorted with duplicates removed.
std::optional<QList<int>> parsePageSelection(const QString &selection, int pageCount)
{
    QList<int> pages;
    const QStringList parts = selection.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    for (const QString &part : parts) {
        const QStringList ends = part.split(QLatin1Char('-'));
        if (ends.size() > 2)
            return std::nullopt;
        bool ok1 = false, ok2 = false;
        const int from = ends.first().trimmed().toInt(&ok1);
        const int to = ends.size() == 2 ? ends.last().trimmed().toInt(&ok2) : from;
        if (!ok1 || (ends.size() == 2 && !ok2) || from < 1 || to < from)
            return std::nullopt;
        for (int p = from; p <= std::min(to, pageCount); ++p)
            pages.append(p);
    }
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return pages;
}

} // namespace velto
