#pragma once

#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;

namespace velto {

// A date with a check box in front: unchecked means "no date" (a filter bound that does not
// apply, an empty date field). Its control state is the check.
class DatePicker : public QWidget
{
    Q_OBJECT

public:
    explicit DatePicker(QWidget *parent = nullptr);

    bool isChecked() const;
    void setChecked(bool checked);
    QDate date() const;
    void setDate(const QDate &date);
    // Unchecked on today's date: how a filter starts.
    void reset();

signals:
    // The user checked, unchecked or changed the date.
    void edited();

private:
    QCheckBox *m_check;
    QDateEdit *m_date;
};

} // namespace velto
