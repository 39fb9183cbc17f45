#include "framework/grid/bandedscrollbar.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cstring>

namespace velto::grid {

namespace {

// What the bar looks like apart from its slider and arrows.
bool sameLook(const QStyleOptionSlider &a, const QStyleOptionSlider &b)
{
    return a.rect == b.rect && a.state == b.state && a.direction == b.direction && a.orientation == b.orientation
           && a.upsideDown == b.upsideDown && a.palette == b.palette;
}

bool sameSlider(const QStyleOptionSlider &a, const QStyleOptionSlider &b)
{
    return a.minimum == b.minimum && a.maximum == b.maximum && a.sliderPosition == b.sliderPosition
           && a.sliderValue == b.sliderValue && a.pageStep == b.pageStep && a.singleStep == b.singleStep;
}

} // namespace

BandedScrollBar::BandedScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent)
{
    // its own background under the style's drawing, as the bands need; nothing beneath the
    // bar repaints when it moves
    setAutoFillBackground(true);
}

QStyleOptionSlider BandedScrollBar::restingOption() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    return option;
}

// Where the kept bar no longer shows what the bar would draw now: all of it, or from where
// the slider was to where it is (a few pixels more for its outline, across the whole
// thickness of the bar) and the arrows when the value reached or left either end.
QRegion BandedScrollBar::staleRegion(const QStyleOptionSlider &option) const
{
    if (m_drawn.image.isNull() || m_drawn.image.size() != size() * devicePixelRatioF() || m_drawn.style != style()
        || !sameLook(m_drawn.option, option))
        return rect();
    if (sameSlider(m_drawn.option, option))
        return {};
    const QStyle::ComplexControl bar = QStyle::CC_ScrollBar;
    const QRect was = style()->subControlRect(bar, &m_drawn.option, QStyle::SC_ScrollBarSlider, this);
    const QRect is = style()->subControlRect(bar, &option, QStyle::SC_ScrollBarSlider, this);
    if (!was.isValid() || !is.isValid())
        return rect();
    const QRect span = was | is;
    QRegion stale = orientation() == Qt::Vertical ? QRect(0, span.top() - Outline, width(), span.height() + 2 * Outline)
                                                  : QRect(span.left() - Outline, 0, span.width() + 2 * Outline, height());
    const auto atStart = [](const QStyleOptionSlider &o) { return o.sliderValue <= o.minimum; };
    const auto atEnd = [](const QStyleOptionSlider &o) { return o.sliderValue >= o.maximum; };
    if (atStart(m_drawn.option) != atStart(option) || atEnd(m_drawn.option) != atEnd(option))
        for (const auto arrow : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine})
            stale += style()->subControlRect(bar, &option, arrow, this);
    return stale & rect();
}

// The lines of the kept bar (rows of a tall bar, columns of a wide one) inside the middle
// that the slider as it was and as it is share, past both ends' outlines and but for the
// first and the last of that middle: when every line of the middle is alike, as a slider
// shaded across its thickness is, those lines show the slider's middle as it is too, and
// only its ends need drawing anew. Empty where the sliders share too little or the middle is
// not alike all along.
QRect BandedScrollBar::keptMiddle(const QStyleOptionSlider &option) const
{
    const QStyle::ComplexControl bar = QStyle::CC_ScrollBar;
    const QRect was = style()->subControlRect(bar, &m_drawn.option, QStyle::SC_ScrollBarSlider, this);
    const QRect is = style()->subControlRect(bar, &option, QStyle::SC_ScrollBarSlider, this);
    const bool tall = orientation() == Qt::Vertical;
    const int first = tall ? std::max(was.top(), is.top()) : std::max(was.left(), is.left());
    const int last = tall ? std::min(was.bottom(), is.bottom()) : std::min(was.right(), is.right());
    const QRect middle = lines(first + Outline + 2, last - Outline - 2);
    if (!middle.isValid())
        return {};
    const int reference = deviceLine(first + Outline + 1);
    const int end = deviceLine(last - Outline);
    for (int line = reference + 1; line < end; ++line)
        if (!sameLine(m_drawn.image, line, reference))
            return {};
    return middle;
}

// The lines from `first` to `last` across the bar; invalid when `last` comes before `first`.
QRect BandedScrollBar::lines(int first, int last) const
{
    return orientation() == Qt::Vertical ? QRect(QPoint(0, first), QPoint(width() - 1, last))
                                         : QRect(QPoint(first, 0), QPoint(last, height() - 1));
}

int BandedScrollBar::deviceLine(int line) const
{
    return int(line * devicePixelRatioF());
}

bool BandedScrollBar::sameLine(const QImage &image, int a, int b) const
{
    if (orientation() == Qt::Vertical)
        return std::memcmp(image.constScanLine(a), image.constScanLine(b), size_t(image.width()) * sizeof(QRgb)) == 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        if (pixels[a] != pixels[b])
            return false;
    }
    return true;
}

// The area drawn into the kept bar, a band of rows at a time.
void BandedScrollBar::drawBands(const QRect &area, const QStyleOptionSlider &whole)
{
    // an arrow far from the area leaves no pixel in it: the style is spared its drawing
    QStyleOptionSlider option = whole;
    for (const auto arrow : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine})
        if (!style()->subControlRect(QStyle::CC_ScrollBar, &whole, arrow, this)
                 .adjusted(-Outline, -Outline, Outline, Outline)
                 .intersects(area))
            option.subControls &= ~arrow;
    const qreal ratio = devicePixelRatioF();
    QImage band(QSize(width(), BandRows) * ratio, QImage::Format_ARGB32_Premultiplied);
    band.setDevicePixelRatio(ratio);
    QPainter onKept(&m_drawn.image);
    onKept.setCompositionMode(QPainter::CompositionMode_Source);
    for (int top = area.top(); top <= area.bottom(); top += BandRows) {
        const int rows = std::min(BandRows, area.bottom() + 1 - top);
        band.fill(palette().color(backgroundRole()));
        {
            QPainter painter(&band);
            painter.translate(0, -top);
            // an unclipped painter takes the engine's threaded path even for a short band
            painter.setClipRect(QRect(area.left(), top, area.width(), rows));
            style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        }
        onKept.drawImage(QRectF(area.left(), top, area.width(), rows), band,
                         QRectF(area.left() * ratio, 0, area.width() * ratio, rows * ratio));
    }
}

void BandedScrollBar::paintEvent(QPaintEvent *event)
{
    if (underMouse() || isSliderDown()) {
        m_drawn = {};
        QScrollBar::paintEvent(event);
        return;
    }
    const QStyleOptionSlider option = restingOption();
    const QRegion stale = staleRegion(option);
    if (stale == QRegion(rect())) {
        m_drawn.image = QImage(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        m_drawn.image.setDevicePixelRatio(devicePixelRatioF());
    }
    const QRect middle = stale == QRegion(rect()) || stale.isEmpty() ? QRect() : keptMiddle(option);
    for (const QRect &area : stale.subtracted(middle))
        drawBands(area, option);
    if (middle.isValid()) {
        // the middle's lines drawn anew beside the kept ones must match them
        const bool tall = orientation() == Qt::Vertical;
        const int kept = deviceLine(tall ? middle.top() : middle.left());
        const int after = deviceLine(tall ? middle.bottom() + 1 : middle.right() + 1);
        if (!sameLine(m_drawn.image, kept - 1, kept) || !sameLine(m_drawn.image, after, kept))
            drawBands(middle, option);
    }
    m_drawn.option = option;
    m_drawn.style = style();
    // copied a band at a time too, for the same reason
    const qreal ratio = devicePixelRatioF();
    QPainter onBar(this);
    for (const QRect &dirty : event->region())
        for (int top = dirty.top(); top <= dirty.bottom(); top += BandRows) {
            const QRect part(dirty.left(), top, dirty.width(), std::min(BandRows, dirty.bottom() + 1 - top));
            onBar.drawImage(QRectF(part), m_drawn.image,
                            QRectF(part.left() * ratio, part.top() * ratio, part.width() * ratio, part.height() * ratio));
        }
}

} // namespace velto::grid
