#pragma once

#include <QString>

class QWidget;

namespace velto {

// The help file "Velto.chm" in the program's folder.
QString helpFile();

// The help-context number of a window: its own, or 1 when it has none.
int helpContextOf(const QWidget *window);

// Opens the help file with the desktop's viewer at `context`, as far as the viewer lets a
// page be chosen; says so when the file or a viewer is missing.
void openHelp(int context);

} // namespace velto
