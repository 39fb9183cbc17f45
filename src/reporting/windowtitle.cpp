#include "reporting/windowtitle.h"

#include <QFontMetrics>
#include <QWidget>

#include <algorithm>

namespace velto {

int titleBarWidth(const QWidget *window)
{
    QFont font = window->font();
    font.setBold(true);
    constexpr int frame = 4 * 30;   // the icon and the minimise, maximise and close buttons
    return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + frame;
}

void widenToTitle(QWidget *window)
{
    window->setMinimumWidth(std::max(window->minimumWidth(), titleBarWidth(window)));
}

} // namespace velto
