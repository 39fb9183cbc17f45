/*
 * Builds the check box and editor row that the date and time pickers share. The box reports the
 * user's clicks as edited. A subclass binds its editor's change signal to userChanged, which
 * checks the box before reporting.
 */
#include "framework/fields/checkedpicker.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>

namespace velto {

CheckedPicker::CheckedPicker(QDateTimeEdit *editor, QWidget *parent) : QWidget(parent), m_editor(editor)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_check = new QCheckBox(this);
    m_editor->setParent(this);
    row->addWidget(m_check);
    row->addWidget(m_editor, 1);
    // Focus given to the picker goes to the editor, not to the check box.
    setFocusProxy(m_editor);
    // clicked comes only from the user's clicks, so setChecked from code emits no edited.
    connect(m_check, &QCheckBox::clicked, this, &CheckedPicker::edited);
}

bool CheckedPicker::isChecked() const
{
    return m_check->isChecked();
}

void CheckedPicker::setChecked(bool checked)
{
    m_check->setChecked(checked);
}

void CheckedPicker::userChanged()
{
    m_check->setChecked(true);
    emit edited();
}

} // namespace velto
