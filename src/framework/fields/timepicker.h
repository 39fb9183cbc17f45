#pragma once

#include "framework/fields/checkedpicker.h"

#include <QTime>

class QTimeEdit;

namespace velto {

// A time of day with a check box in front: unchecked means the bound does not apply.
class TimePicker : public CheckedPicker
{
    Q_OBJECT

public:
    explicit TimePicker(QWidget *parent = nullptr);

    QTime time() const;
    void setTime(const QTime &time);
    // Unchecked on the current time: how a filter starts.
    void reset();

private:
    QTimeEdit *m_time;
};

} // namespace velto
