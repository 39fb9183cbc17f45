#include "framework/grid/bandedscrollbar.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace velto::grid {

BandedScrollBar::BandedScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent)
{
    // its own background under the style's drawing, as the bands need; nothing beneath the
    // bar repaints when it moves
    setAutoFillBackground(true);
}

void BandedScrollBar::paintEvent(QPaintEvent *event)
{
    if (underMouse() || isSliderDown()) {
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    const qreal ratio = devicePixelRatioF();
    QImage band(QSize(width(), BandRows) * ratio, QImage::Format_ARGB32_Premultiplied);
    band.setDevicePixelRatio(ratio);
    QPainter onBar(this);
    const QRect dirty = event->rect();
    for (int top = dirty.top(); top <= dirty.bottom(); top += BandRows) {
        const int rows = std::min(BandRows, dirty.bottom() + 1 - top);
        band.fill(palette().color(backgroundRole()));
        {
            QPainter painter(&band);
            painter.translate(0, -top);
            // an unclipped painter takes the engine's threaded path even for a short band
            painter.setClipRect(QRect(0, top, width(), rows));
            style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        }
        onBar.drawImage(QRectF(0, top, width(), rows), band, QRectF(0, 0, width() * ratio, rows * ratio));
    }
}

} // namespace velto::grid
