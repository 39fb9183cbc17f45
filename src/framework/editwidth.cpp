/*
 * Sizes line edits to the text they must hold. capacityOf turns a field, or the edit's input mask,
 * into a character count and a digits-or-letters flag. editWidth measures a sample of that many
 * characters the way QLineEdit sizes itself, and fitEdit fixes the width or sets a minimum from
 * it.
 */
#include "framework/editwidth.h"

#include "data/dataset/field.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace velto {

EditCapacity capacityOf(const Field &field, const QLineEdit *edit)
{
    const bool masked = edit && !edit->inputMask().isEmpty();
    // A masked edit's count is its maxLength, at least 1. Otherwise the field's display width is
    // used, so a width of 60 is capped to MaxEditChars, 40.
    const int chars = masked ? std::max(edit->maxLength(), 1) : field.displayWidth();
    const bool digits = masked || !isTextType(field.type());
    return {std::min(chars, MaxEditChars), digits};
}

int editWidth(const QLineEdit *edit, EditCapacity capacity)
{
    // as QLineEdit sizes itself, for the text given instead of its usual seventeen 'x'
    const QFontMetrics metrics = edit->fontMetrics();
    // '0' samples digits and 'N' letters; capacity {5, true} measures "00000".
    const QString sample(capacity.chars, capacity.digits ? QLatin1Char('0') : QLatin1Char('N'));
    const QMargins text = edit->textMargins();
    const QMargins contents = edit->contentsMargins();
    constexpr int innerMargin = 2;   // QLineEdit's own, each side
    const int width = metrics.horizontalAdvance(sample) + 2 * innerMargin + 1 + text.left() + text.right()
                      + contents.left() + contents.right();
    const int height = std::max(metrics.height(), 14) + text.top() + text.bottom() + contents.top() + contents.bottom();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), edit).width();
}

bool fitEdit(QLineEdit *edit, EditCapacity capacity)
{
    const int width = editWidth(edit, capacity);
    // Example: any digits, or a 10-character text, get exactly this width and false. A
    // 30-character text gets it as a minimum and true.
    if (capacity.digits || capacity.chars <= ShortTextChars) {
        edit->setFixedWidth(width);
        return false;
    }
    edit->setMinimumWidth(width);
    return true;
}

} // namespace velto
