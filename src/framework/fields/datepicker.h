#pragma once

#include "framework/fields/checkedpicker.h"

#include <QDate>

class QDateEdit;

namespace velto {

// A date with a check box in front: unchecked means "no date" (a filter bound that does not
// apply, an empty date field).
class DatePicker : public CheckedPicker
{
    Q_OBJECT

public:
    explicit DatePicker(QWidget *parent = nullptr);

    QDate date() const;
    void setDate(const QDate &date);
    // Unchecked on today's date: how a filter starts.
    void reset();

private:
    QDateEdit *m_date;
};

} // namespace velto
