#pragma once

#include "data/dataset/dataset.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace velto {

class DatePicker;
class RadioGroup;

// Links plain, masked and combo edits, memos, check boxes, date pickers and radio groups to fields of a dataset's current row:
// they show the field's text, typing starts editing, and what was typed goes through the
// field's set-text hook when the control is left, when the row is posted or when the cursor
// moves. A field that must be completed gets its control focused. A control on a page not
// shown (the form while the list is up) is brought up to date when it is shown, not at
// every search or move.
class FieldBinder : public QObject
{
    Q_OBJECT

public:
    explicit FieldBinder(DataSet *dataSet, QObject *parent = nullptr);
    ~FieldBinder() override;

    // A line edit takes `editMask`, or else the field's edit mask when it has one, as its input
    // mask.
    void bind(QLineEdit *edit, const QString &fieldName, const QString &editMask = {});
    void bind(QComboBox *combo, const QString &fieldName);
    // A memo: multi-line text, written when it is left.
    void bind(QPlainTextEdit *memo, const QString &fieldName);
    void bind(QCheckBox *check, const QString &fieldName, const QString &checkedText = QStringLiteral("S"),
              const QString &uncheckedText = QStringLiteral("N"));
    // A date picker: unchecked is an empty date.
    void bind(DatePicker *picker, const QString &fieldName);
    // A radio group: item i stands for values[i] (the item's own text when values is empty).
    void bind(RadioGroup *group, const QString &fieldName, const QStringList &values = {});

    QWidget *controlFor(const Field *field) const;
    const Field *fieldOf(const QWidget *control) const;   // nullptr when not bound here
    void refresh();   // every control shows the current row again (a hidden one once shown)

signals:
    void errorOccurred(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Kind { Line, Combo, Check, Memo, Date, Radio };
    struct Link
    {
        QPointer<QWidget> widget;
        QString fieldName;
        Field *field;   // found again by name whenever the dataset is rebuilt
        Kind kind;
        QString checkedText;
        QString uncheckedText;
        QString editMask;       // Line: the input mask's source
        QStringList values;     // Radio: the text of each item
        bool dirty = false;
        bool refusalShown = false;   // the text as typed was refused and said so
        bool stale = false;          // hidden when the row or state last changed
    };

    Link *linkOf(const QObject *widget);
    void show(Link &link);
    void showWhenSeen(Link &link);
    void showStale(Link &link);
    void write(Link &link);        // throws DataError
    bool commit(Link &link);       // false when refused (reported)
    void startEditing(Link &link);
    void writeAll();
    void resolveFields();
    // The row and state the controls show. A move or a change of state that leaves them as
    // they were shows nothing again: an open announces its first row as reset, new state
    // and new current row, and the controls show it once.
    struct Shown
    {
        bool rows = false;
        int pos = -1;
        Bookmark row = NoBookmark;
        DataSetState state = DataSetState::Inactive;
        bool operator==(const Shown &) const = default;
    };
    Shown shownNow() const;
    void refreshIfMoved();

    QPointer<DataSet> m_dataSet;
    std::vector<Link> m_links;
    int m_updater = 0;
    bool m_showing = false;
    std::optional<Shown> m_shown;   // none until every control was shown
};

} // namespace velto
