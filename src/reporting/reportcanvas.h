#pragma once

#include "reporting/reportdocument.h"
#include "reporting/reportfonts.h"

#include <functional>

namespace velto {

// Paper and margins of a run, in millimetres.
struct PageLayout
{
    double width = 210;    // A4 when no printer says otherwise
    double height = 297;
    double marginLeft = 10;
    double marginRight = 10;
    double marginTop = 10;
    double marginBottom = 10;
};

// The surface the page handlers print on. Every position is in millimetres from the page's
// top-left corner; Y is the baseline of the current line. Each page is recorded into the
// document when it ends.
class ReportCanvas
{
public:
    ReportCanvas(ReportDocument &document, const PageLayout &layout, const ReportFont &font);

    // Called at the start of every page, the first one included, once it is ready to print
    // on (the run prints its page header there; a cancelled run throws from it).
    void setPageStartHandler(std::function<void(int page)> handler) { m_onPageStart = std::move(handler); }

    void begin();    // starts page 1
    void finish();   // records the last page

    // Font.
    void setFont(const QString &family, double pointSize);
    ReportFont font() const { return m_font; }
    double lineHeight();
    double textWidth(const QString &text);
    QString cutToWidth(const QString &text, double width);   // longest start that fits

    // Text on the current line.
    void printLeft(double x, const QString &text);
    void printRight(double x, const QString &text);
    void printCenter(double x, const QString &text);

    // Lines.
    void newLine();
    void newPage();
    void newLineOrPage();      // the next line, on a new page when this one is the last
    int linesLeft();           // lines that still fit, the current one included
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    // A rule `below` mm under the current line, from the left margin to the right margin.
    void rule(double below = 0.7);

    // Position.
    void gotoXY(double x, double y);
    double xPos() const { return m_x; }
    double yPos() const { return m_y; }
    void setYPos(double y)
    {
        m_y = y;
        m_untouched = false;
    }

    const PageLayout &layout() const { return m_layout; }
    double pageWidth() const { return m_layout.width; }
    double pageHeight() const { return m_layout.height; }
    double marginLeft() const { return m_layout.marginLeft; }
    double marginRight() const { return m_layout.marginRight; }
    double marginTop() const { return m_layout.marginTop; }
    double marginBottom() const { return m_layout.marginBottom; }
    int pageNumber() const { return m_pageNumber; }

private:
    void add(double x, TextAnchor anchor, const QString &text);
    void startPage();
    void endPage();
    double firstBaseline();

    ReportDocument &m_document;
    PageLayout m_layout;
    FontMeasure m_measure;
    ReportFont m_font;
    int m_fontIndex = 0;
    ReportPage m_page;
    bool m_pageOpen = false;
    bool m_untouched = false;   // nothing printed or moved on the page yet
    int m_pageNumber = 0;
    double m_x = 0;
    double m_y = 0;
    double m_penX = 0;
    double m_penY = 0;
    std::function<void(int)> m_onPageStart;
};

} // namespace velto
