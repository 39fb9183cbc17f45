/*
 * Fits the checked picker with a time edit shown as hours, minutes and seconds. A time set from
 * code is applied with the edit's signals blocked, so it neither checks the box nor emits edited.
 */
#include "framework/fields/timepicker.h"

#include <QSignalBlocker>
#include <QTimeEdit>

namespace velto {

TimePicker::TimePicker(QWidget *parent) : CheckedPicker(new QTimeEdit(QTime::currentTime()), parent)
{
    m_time = static_cast<QTimeEdit *>(editor());
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    connect(m_time, &QTimeEdit::userTimeChanged, this, &TimePicker::userChanged);
}

QTime TimePicker::time() const
{
    return m_time->time();
}

void TimePicker::setTime(const QTime &time)
{
    const QSignalBlocker quiet(m_time);
    m_time->setTime(time.isValid() ? time : QTime::currentTime());
}

void TimePicker::reset()
{
    setTime(QTime::currentTime());
    setChecked(false);
}

} // namespace velto
