#pragma once

#include <QTime>
#include <QWidget>

class QCheckBox;
class QTimeEdit;

namespace velto {

// A time of day with a check box in front: unchecked means the bound does not apply.
class TimePicker : public QWidget
{
    Q_OBJECT

public:
    explicit TimePicker(QWidget *parent = nullptr);

    bool isChecked() const;
    void setChecked(bool checked);
    QTime time() const;
    void setTime(const QTime &time);
    // Unchecked on the current time: how a filter starts.
    void reset();

signals:
    void edited();

private:
    QCheckBox *m_check;
    QTimeEdit *m_time;
};

} // namespace velto
