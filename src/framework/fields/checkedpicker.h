#pragma once

#include <QWidget>

class QCheckBox;
class QDateTimeEdit;

namespace velto {

// A date or a time with a check box in front: unchecked means "no value" (a filter bound that
// does not apply, an empty date field). Its control state is the check; choosing a value
// checks it, as the user means that value.
class CheckedPicker : public QWidget
{
    Q_OBJECT

public:
    bool isChecked() const;
    void setChecked(bool checked);

signals:
    // The user checked, unchecked or changed the value.
    void edited();

protected:
    // `editor` shows the value, beside the check box; the picker takes it.
    CheckedPicker(QDateTimeEdit *editor, QWidget *parent);

    QDateTimeEdit *editor() const { return m_editor; }
    // What the editor's own signal of a user's change is bound to.
    void userChanged();

private:
    QCheckBox *m_check;
    QDateTimeEdit *m_editor;
};

} // namespace velto
