#include "framework/fields/datepicker.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QSignalBlocker>

namespace velto {

DatePicker::DatePicker(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_check = new QCheckBox(this);
    m_date = new QDateEdit(QDate::currentDate(), this);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    row->addWidget(m_check);
    row->addWidget(m_date, 1);
    setFocusProxy(m_date);
    connect(m_check, &QCheckBox::clicked, this, &DatePicker::edited);
    // choosing a date checks the picker, as the user means that date
    connect(m_date, &QDateEdit::userDateChanged, this, [this] {
        m_check->setChecked(true);
        emit edited();
    });
}

bool DatePicker::isChecked() const
{
    return m_check->isChecked();
}

void DatePicker::setChecked(bool checked)
{
    m_check->setChecked(checked);
}

QDate DatePicker::date() const
{
    return m_date->date();
}

void DatePicker::setDate(const QDate &date)
{
    const QSignalBlocker quiet(m_date);
    m_date->setDate(date.isValid() ? date : QDate::currentDate());
}

void DatePicker::reset()
{
    setDate(QDate::currentDate());
    setChecked(false);
}

} // namespace velto
