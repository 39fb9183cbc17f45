#pragma once

class QLineEdit;

namespace velto {

class Field;

// A line edit is as wide as what it holds, up to this many characters; a longer text scrolls.
constexpr int MaxEditChars = 40;
// Texts up to this many characters keep their width; longer ones (names) take the room left.
constexpr int ShortTextChars = 20;

// What a line edit shows whole: so many characters, digits or letters.
struct EditCapacity
{
    int chars = 0;
    bool digits = false;
};

// What an edit of `field` holds: its display width (the input mask's length when it has
// one, digits for numbers, dates and masks), at most MaxEditChars.
EditCapacity capacityOf(const Field &field, const QLineEdit *edit);

// The width `edit` needs to show `capacity` whole, frame and margins included.
int editWidth(const QLineEdit *edit, EditCapacity capacity);

// Sizes an edit for `capacity`: numbers and short texts get that width exactly, longer texts
// at least that. True when the edit may grow (a name taking the rest of its row).
bool fitEdit(QLineEdit *edit, EditCapacity capacity);

} // namespace velto
