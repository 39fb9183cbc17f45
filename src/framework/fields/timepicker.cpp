#include "framework/fields/timepicker.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTimeEdit>

namespace velto {

TimePicker::TimePicker(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_check = new QCheckBox(this);
    m_time = new QTimeEdit(QTime::currentTime(), this);
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    row->addWidget(m_check);
    row->addWidget(m_time, 1);
    setFocusProxy(m_time);
    connect(m_check, &QCheckBox::clicked, this, &TimePicker::edited);
    // choosing a time checks the picker, as the user means that time
    connect(m_time, &QTimeEdit::userTimeChanged, this, [this] {
        m_check->setChecked(true);
        emit edited();
    });
}

bool TimePicker::isChecked() const
{
    return m_check->isChecked();
}

void TimePicker::setChecked(bool checked)
{
    m_check->setChecked(checked);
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
