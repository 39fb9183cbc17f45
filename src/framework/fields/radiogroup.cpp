/*
 * Lays out one radio button per item inside a group box, each button's id being its item's index.
 * Clicks on the button group go out as itemClicked. The button group holds the selection: it is
 * read as the checked id and set or cleared through setItemIndex.
 */
#include "framework/fields/radiogroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QGridLayout>

namespace velto {

RadioGroup::RadioGroup(const QString &title, const QStringList &items, QWidget *parent, int columns)
    : QGroupBox(title, parent), m_buttons(new QButtonGroup(this)), m_items(items)
{
    auto *grid = new QGridLayout(this);
    // Rounds up: 5 items in 2 columns gives 3 per column. A column count below 1 counts as 1.
    const int perColumn = int((items.size() + qMax(1, columns) - 1) / qMax(1, columns));
    for (int i = 0; i < items.size(); ++i) {
        // unnamed: the group keeps the state, not its buttons
        auto *b = new QRadioButton(items.at(i), this);
        m_buttons->addButton(b, i);
        // Row i mod perColumn and column i div perColumn fill each column downward: with 3 per
        // column, item 4 sits at row 1 of column 1.
        grid->addWidget(b, i % qMax(1, perColumn), i / qMax(1, perColumn));
    }
    connect(m_buttons, &QButtonGroup::idClicked, this, &RadioGroup::itemClicked);
}

int RadioGroup::count() const
{
    return int(m_items.size());
}

QString RadioGroup::itemText(int index) const
{
    return m_items.value(index);
}

int RadioGroup::itemIndex() const
{
    return m_buttons->checkedId();
}

bool RadioGroup::setItemIndex(int index)
{
    if (index < -1 || index >= count())
        return false;
    if (index == -1) {
        // an exclusive group never unchecks its last button by itself
        m_buttons->setExclusive(false);
        for (QAbstractButton *b : m_buttons->buttons())
            b->setChecked(false);
        m_buttons->setExclusive(true);
    } else {
        m_buttons->button(index)->setChecked(true);
    }
    return true;
}

} // namespace velto
