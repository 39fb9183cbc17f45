#pragma once

#include <QKeySequence>

class QKeyEvent;
class QWidget;

namespace velto {

// The keys one key press stands for, its modifiers included; empty for a modifier alone.
QKeySequence pressedKeys(const QKeyEvent *event);

// True when `window` has an enabled command of its own (an action or a shortcut of one of
// its widgets, not of a window it owns) on `keys`.
bool windowUsesKeys(QWidget *window, const QKeySequence &keys);

// In our windows a key held with Ctrl or Alt is the window's before it is the focused
// control's: a Ctrl key the window has a command on runs it even where an edit would take the
// key for itself (Ctrl+E, the end of the line on Linux desktops), and Alt with a letter never
// types into a grid's cell. Either first leaves a cell being typed as the focus leaving it
// does, its text stored, so the command sees the row as typed and the commands the row
// enables are there for this very key. Keys no command uses stay the control's. Once for the
// application; every window does it.
void routeCommandKeys();

} // namespace velto
