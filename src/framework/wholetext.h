#pragma once

class QLineEdit;

namespace velto {

// When the text of an edit is selected whole, so that what the user types replaces it.
enum class WholeText {
    OnEntry,      // entering the edit, by the keyboard, a shortcut or the mouse
    OnEveryClick, // entering it and every click in it
};

// Selects the edit's whole text as `when` says. A click that drags a selection of its own
// keeps that selection.
void selectWholeText(QLineEdit *edit, WholeText when);

} // namespace velto
