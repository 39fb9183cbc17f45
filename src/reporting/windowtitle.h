#pragma once

class QWidget;

namespace velto {

// The width a window needs for its title bar to show the whole title: the title in bold, the
// window's icon and the frame's three buttons.
int titleBarWidth(const QWidget *window);

// Keeps `window` at least that wide. A window shown before its title is final calls it again.
void widenToTitle(QWidget *window);

} // namespace velto
