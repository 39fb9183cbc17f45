#pragma once

// What a window shows, read back from the screen (the window's backing store), not painted
// afresh as QWidget::grab() would: a widget that missed a repaint shows its old pixels here.
// Header-only.

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace velto::test {

inline QImage shownPixels(const QWidget &window)
{
    return window.screen()->grabWindow(window.winId()).toImage();
}

// Every widget of the window painted afresh (a window's own update leaves its opaque
// children alone), then what it shows.
inline QImage repaintedPixels(QWidget &window)
{
    window.update();
    for (QWidget *child : window.findChildren<QWidget *>())
        child->update();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return shownPixels(window);
}

} // namespace velto::test
