/*
 * Fits the checked picker with a day/month/year date edit that has a calendar popup. A date set
 * from code is applied with the edit's signals blocked, so it neither checks the box nor emits
 * edited.
 */
#include "framework/fields/datepicker.h"

#include <QDateEdit>
#include <QSignalBlocker>

namespace velto {

DatePicker::DatePicker(QWidget *parent) : CheckedPicker(new QDateEdit(QDate::currentDate()), parent)
{
    m_date = static_cast<QDateEdit *>(editor());
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    connect(m_date, &QDateEdit::userDateChanged, this, &DatePicker::userChanged);
}

QDate DatePicker::date() const
{
    return m_date->date();
}

void DatePicker::setDate(const QDate &date)
{
    const QSignalBlocker quiet(m_date);
    // An invalid date, as for an empty field, cannot be shown, so the editor shows today and the
    // unchecked box stands for no date.
    m_date->setDate(date.isValid() ? date : QDate::currentDate());
}

void DatePicker::reset()
{
    setDate(QDate::currentDate());
    setChecked(false);
}

} // namespace velto
