/*
 * Records a report's pages as positioned texts and rules into a ReportDocument, keeping a current
 * baseline Y that moves down by the font's line height. begin() opens page 1, and newPage() hands
 * the open page to the document's appendPage before starting the next. Starting a page resets the
 * position and then calls the page-start handler. finish() records the last page if one is still
 * open. Fonts are registered in the document so each text stores only an index, and all metrics
 * come from FontMeasure in millimetres.
 */
#include "reporting/reportcanvas.h"

#include <cmath>

namespace velto {

namespace {
constexpr double kRuleWidth = 0.2;
constexpr double kEpsilon = 1e-9;
} // namespace

ReportCanvas::ReportCanvas(ReportDocument &document, const PageLayout &layout, const ReportFont &font)
    : m_document(document), m_layout(layout), m_font(font)
{
    // The font is registered at once, so texts printed before any setFont still carry a valid
    // index.
    m_fontIndex = m_document.fontIndex(m_font);
}

void ReportCanvas::begin()
{
    startPage();
}

void ReportCanvas::finish()
{
    if (m_pageOpen)
        endPage();
}

void ReportCanvas::setFont(const QString &family, double pointSize)
{
    m_font = ReportFont{family, pointSize};
    m_fontIndex = m_document.fontIndex(m_font);
    // The first line of a page sits under the top margin by the font it is printed in.
    if (m_untouched)
        m_y = firstBaseline();
}

double ReportCanvas::lineHeight()
{
    return m_measure.lineHeight(m_font);
}

double ReportCanvas::textWidth(const QString &text)
{
    return m_measure.width(m_font, text);
}

QString ReportCanvas::cutToWidth(const QString &text, double width)
{
    if (textWidth(text) <= width + kEpsilon)
        return text;
    // Widths grow with the length, so the longest fitting start is found by halving.
    qsizetype lo = 0, hi = text.size();
    // Invariant: text.left(lo) fits and no prefix longer than hi does; mid rounds up so the loop
    // always shrinks. For "ABCDE" with three letters fitting: mid 3 fits (lo 3), mid 4 fails (hi
    // 3), giving "ABC".
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (textWidth(text.left(mid)) <= width + kEpsilon)
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo);
}

void ReportCanvas::add(double x, TextAnchor anchor, const QString &text)
{
    // The text takes the current baseline; the X passed becomes the current X.
    m_page.texts.append(ReportText{x, m_y, anchor, m_fontIndex, text});
    m_x = x;
    m_untouched = false;
}

void ReportCanvas::printLeft(double x, const QString &text)
{
    add(x, TextAnchor::Left, text);
}

void ReportCanvas::printRight(double x, const QString &text)
{
    add(x, TextAnchor::Right, text);
}

void ReportCanvas::printCenter(double x, const QString &text)
{
    add(x, TextAnchor::Center, text);
}

void ReportCanvas::newLine()
{
    m_untouched = false;
    m_y += lineHeight();
    m_x = m_layout.marginLeft;
}

void ReportCanvas::newLineOrPage()
{
    // linesLeft counts the current line, so more than one means a next line still fits on this
    // page.
    if (linesLeft() > 1)
        newLine();
    else
        newPage();
}

void ReportCanvas::newPage()
{
    endPage();
    startPage();
}

int ReportCanvas::linesLeft()
{
    // A line fits while its descenders stay above the bottom margin.
    const double bottom = m_layout.height - m_layout.marginBottom - m_measure.descent(m_font);
    const double room = bottom - m_y;
    // A baseline already under the bottom limit leaves no line, not a negative count.
    if (room < -kEpsilon)
        return 0;
    // For 10 mm of room and 4 mm lines: floor(2.5) is 2, plus the current line gives 3. The
    // epsilon keeps an exact multiple from rounding down.
    return int(std::floor(room / lineHeight() + kEpsilon)) + 1;
}

void ReportCanvas::moveTo(double x, double y)
{
    m_penX = x;
    m_penY = y;
}

void ReportCanvas::lineTo(double x, double y)
{
    m_page.rules.append(ReportRule{m_penX, m_penY, x, y, kRuleWidth});
    m_penX = x;
    m_penY = y;
}

void ReportCanvas::rule(double below)
{
    const double y = m_y + below;
    moveTo(m_layout.marginLeft, y);
    lineTo(m_layout.width - m_layout.marginRight, y);
}

void ReportCanvas::gotoXY(double x, double y)
{
    m_untouched = false;
    m_x = x;
    m_y = y;
}

double ReportCanvas::firstBaseline()
{
    return m_layout.marginTop + m_measure.ascent(m_font);
}

void ReportCanvas::startPage()
{
    // The page is reset before the handler runs, so a header printed there lands on the new page.
    m_page = ReportPage{};
    m_page.width = m_layout.width;
    m_page.height = m_layout.height;
    m_pageOpen = true;
    ++m_pageNumber;
    m_x = m_layout.marginLeft;
    m_y = firstBaseline();
    m_untouched = true;
    // The number is already incremented and the position reset, so the handler sees the new page's
    // number and its first baseline.
    if (m_onPageStart)
        m_onPageStart(m_pageNumber);
}

void ReportCanvas::endPage()
{
    // The page is encoded into the spool here; clearing it afterwards frees its texts.
    m_document.appendPage(m_page);
    m_page = ReportPage{};
    m_pageOpen = false;
}

} // namespace velto
