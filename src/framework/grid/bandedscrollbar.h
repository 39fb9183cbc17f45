#pragma once

#include <QImage>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace velto::grid {

// A scroll bar that draws itself a band of pixel rows at a time. The raster engine hands a
// drawing of many spans to its thread pool, and for a bar fourteen pixels thick waking the
// pool costs many times what the drawing does: the bars, redrawn whenever a row is added,
// took most of the time of the grid's repaint. Each band is drawn, clipped, into an image of
// its own height (the style sets clips of its own, so a clip on the bar alone would not hold
// it) and copied onto the bar: the same pixels. Under the mouse it draws as the stock bar
// does, so hover and pressed states stay as the style shows them.
// The bar as last drawn is kept: the view lays its bars out again at every row added, which
// repaints them whole, and a repaint draws anew only where the slider was and is (and the
// arrows, when the value reaches or leaves either end); the rest is copied from the kept bar.
// Where the slider only grew or shrank or moved a little, as when a row is added, its middle
// is mostly where it was and only its ends are drawn anew.
class BandedScrollBar final : public QScrollBar
{
public:
    static constexpr int BandRows = 64;

    explicit BandedScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStyleOptionSlider restingOption() const;
    static constexpr int Outline = 2;   // pixels past the slider its drawing may reach

    QRegion staleRegion(const QStyleOptionSlider &option) const;
    QRect keptMiddle(const QStyleOptionSlider &option) const;
    QRect lines(int first, int last) const;
    int deviceLine(int line) const;
    bool sameLine(const QImage &image, int a, int b) const;
    void drawBands(const QRect &area, const QStyleOptionSlider &option);

    struct Drawn
    {
        QImage image;   // the whole bar; null: nothing kept
        QStyleOptionSlider option;
        const QStyle *style = nullptr;
    };
    Drawn m_drawn;
};

} // namespace velto::grid
