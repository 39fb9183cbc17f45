// The date and time pickers as a clerk uses them, by the keyboard: a value stepped in the
// editor checks the picker and tells that the user edited it, Space on the check box tells it
// too; a value or a check the program sets tells nothing.
#include "clerk.h"
#include "framework/fields/datepicker.h"
#include "framework/fields/timepicker.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace velto;
using velto::test::Clerk;

namespace {

// `set(picker, n)` shows the value n steps of the editor's first section (a day, an hour)
// after a fixed one; `value(picker)` reads it.
template<typename Picker, typename Set, typename Value>
void keysCheckAndTell(Set set, Value value)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *before = new QLineEdit(&window);
    column->addWidget(before);
    auto *picker = new Picker(&window);
    column->addWidget(picker);
    set(picker, 1);
    const auto later = value(picker);
    set(picker, 0);
    QSignalSpy edited(picker, &Picker::edited);
    QVERIFY(Clerk::bringUp(&window));
    before->setFocus();

    QVERIFY(Clerk::press(Qt::Key_Tab));   // into the editor, on its first section
    QCOMPARE(Clerk::focused(), picker->focusProxy());
    QVERIFY(Clerk::press(Qt::Key_Up));
    QCOMPARE(value(picker), later);
    QVERIFY(picker->isChecked());
    QCOMPARE(edited.count(), 1);

    QVERIFY(Clerk::press(Qt::Key_Backtab, Qt::ShiftModifier));   // back to the check box
    QVERIFY(Clerk::press(Qt::Key_Space));
    QVERIFY(!picker->isChecked());
    QCOMPARE(value(picker), later);
    QCOMPARE(edited.count(), 2);

    picker->setChecked(true);
    set(picker, 5);
    QVERIFY(picker->isChecked());
    QCOMPARE(edited.count(), 2);
}

} // namespace

class TestPickers : public QObject
{
    Q_OBJECT

private slots:
    void datePicker()
    {
        keysCheckAndTell<DatePicker>([](DatePicker *p, int n) { p->setDate(QDate(2026, 3, 2).addDays(n)); },
                                     [](DatePicker *p) { return p->date(); });
    }

    void timePicker()
    {
        keysCheckAndTell<TimePicker>([](TimePicker *p, int n) { p->setTime(QTime(8, 0).addSecs(3600 * n)); },
                                     [](TimePicker *p) { return p->time(); });
    }
};

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
