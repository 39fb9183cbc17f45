#pragma once

#include <QScrollBar>

namespace velto::grid {

// A scroll bar that draws itself a band of pixel rows at a time. The raster engine hands a
// drawing of many spans to its thread pool, and for a bar fourteen pixels thick waking the
// pool costs many times what the drawing does: the bars, redrawn whenever a row is added,
// took most of the time of the grid's repaint. Each band is drawn, clipped, into an image of
// its own height (the style sets clips of its own, so a clip on the bar alone would not hold
// it) and copied onto the bar: the same pixels. Under the mouse it draws as the stock bar
// does, so hover and pressed states stay as the style shows them.
class BandedScrollBar final : public QScrollBar
{
public:
    static constexpr int BandRows = 64;

    explicit BandedScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace velto::grid
