/*
 * Binds form controls to a dataset's fields by name and moves text both ways. Each bind() records
 * a Link, shows the current value, and hooks the control's edit signal to startEditing, which puts
 * the dataset into edit mode. commit writes the control's text through the field's set-text hook,
 * and the dataset's record updater calls writeAll so pending typing is written before a post or
 * move. Dataset signals call refresh, which repaints clean controls and defers hidden ones to
 * their Show event; m_showing keeps show()'s own widget changes from counting as typing.
 */
#include "framework/fieldbinder.h"

#include "common/log.h"
#include "common/masks.h"
#include "data/dataset/dataerror.h"
#include "framework/fields/datepicker.h"
#include "framework/fields/radiogroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

namespace velto {

namespace {
bool editMaskKeepsLiterals(const QString &editMask)
{
    // True unless the mask's second ';' section is exactly "0": "99/99;0" drops literals, while
    // "99/99" or "99/99;1" keeps them.
    const QStringList parts = editMask.split(QLatin1Char(';'));
    return parts.size() < 2 || parts[1] != QLatin1String("0");
}

// the typed characters of a masked text, its literals dropped
QString withoutLiterals(const QString &text, const QString &editMask)
{
    // Only the part before the first ';' is the pattern. Each text character is paired with the
    // mask character at the same step, skipping the case markers <, > and !. Example: mask "99-99"
    // and text "12-34" keep positions 0, 1, 3 and 4, giving "1234".
    const QString mask = editMask.section(QLatin1Char(';'), 0, 0);
    QString out;
    int m = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++m) {
        while (m < mask.size() && QStringLiteral("<>!").contains(mask[m]))
            ++m;
        // Characters past the end of the mask count as literals and are dropped.
        const bool literal = m >= mask.size() || !QStringLiteral("09#LlAaCc").contains(mask[m]);
        if (!literal)
            out += text[i];
    }
    return out.trimmed();
}
} // namespace

FieldBinder::FieldBinder(DataSet *dataSet, QObject *parent) : QObject(parent), m_dataSet(dataSet)
{
    // Pending typing is written whenever the dataset runs its record updaters. The handle is kept
    // so the destructor can remove the updater.
    m_updater = dataSet->addRecordUpdater([this] { writeAll(); });
    // refreshIfMoved compares a snapshot, so a signal that leaves row, bookmark and state
    // unchanged repaints nothing.
    connect(dataSet, &DataSet::currentChanged, this, &FieldBinder::refreshIfMoved);
    // a dataset whose fields were defined anew (imports) gets its controls linked again
    connect(dataSet, &DataSet::reset, this, [this] {
        resolveFields();
        refresh();
    });
    connect(dataSet, &DataSet::stateChanged, this, &FieldBinder::refreshIfMoved);
    connect(dataSet, &DataSet::rowChanged, this, [this](int pos) {
        // A change to another row leaves these controls alone.
        if (m_dataSet && pos == m_dataSet->recNo())
            refresh();
    });
    connect(dataSet, &DataSet::focusRequested, this, [this](Field *field) {
        // A field with no bound control ignores the request.
        if (QWidget *w = controlFor(field))
            w->setFocus(Qt::OtherFocusReason);
    });
}

FieldBinder::~FieldBinder()
{
    if (m_dataSet)
        m_dataSet->removeRecordUpdater(m_updater);
}

void FieldBinder::bind(QLineEdit *edit, const QString &fieldName, const QString &editMask)
{
    Field &field = m_dataSet->fieldByName(fieldName);
    // A mask passed in overrides the field's own edit mask; masks::toInputMask converts it to Qt's
    // input-mask syntax, and an empty one clears any mask.
    const QString mask = editMask.isEmpty() ? field.def().editMask : editMask;
    m_links.push_back({edit, fieldName, &field, Kind::Line, {}, {}, mask, {}});
    edit->setInputMask(mask.isEmpty() ? QString() : masks::toInputMask(mask));
    edit->setReadOnly(field.isReadOnly() || field.isCalculated());
    // An unmasked sized text field limits typing to its size; show() may raise the limit for a
    // longer display text.
    if (mask.isEmpty() && isTextType(field.type()) && field.size() > 0)
        edit->setMaxLength(field.size());
    edit->installEventFilter(this);
    // textEdited fires for typing, not for setText, so only the user's own keystrokes start an
    // edit.
    connect(edit, &QLineEdit::textEdited, this, [this, edit] {
        // The link is looked up by widget each time, not captured, because later binds and
        // resolveFields change m_links.
        if (Link *l = linkOf(edit))
            startEditing(*l);
    });
    connect(edit, &QLineEdit::returnPressed, this, [this, edit] {
        // Enter commits at once.
        if (Link *l = linkOf(edit))
            commit(*l);
    });
    show(m_links.back());
}

void FieldBinder::bind(QComboBox *combo, const QString &fieldName)
{
    Field &field = m_dataSet->fieldByName(fieldName);
    m_links.push_back({combo, fieldName, &field, Kind::Combo, {}, {}, {}, {}});
    combo->installEventFilter(this);
    combo->setEnabled(!field.isReadOnly() && !field.isCalculated());
    // A choice from the list edits and commits in one step. Typing into an editable combo only
    // starts editing and is committed on focus out.
    connect(combo, &QComboBox::textActivated, this, [this, combo] {
        if (Link *l = linkOf(combo)) {
            startEditing(*l);
            commit(*l);
        }
    });
    if (combo->isEditable()) {
        connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, combo] {
            if (Link *l = linkOf(combo))
                startEditing(*l);
        });
    }
    show(m_links.back());
}

void FieldBinder::bind(QPlainTextEdit *memo, const QString &fieldName)
{
    Field &field = m_dataSet->fieldByName(fieldName);
    m_links.push_back({memo, fieldName, &field, Kind::Memo, {}, {}, {}, {}});
    memo->setReadOnly(field.isReadOnly() || field.isCalculated());
    memo->installEventFilter(this);
    // textChanged also fires for setPlainText in show(); startEditing ignores those while
    // m_showing is set.
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
        if (Link *l = linkOf(memo))
            startEditing(*l);
    });
    show(m_links.back());
}

void FieldBinder::bind(QCheckBox *check, const QString &fieldName, const QString &checkedText,
                       const QString &uncheckedText)
{
    Field &field = m_dataSet->fieldByName(fieldName);
    m_links.push_back({check, fieldName, &field, Kind::Check, checkedText, uncheckedText, {}, {}});
    check->setEnabled(!field.isReadOnly() && !field.isCalculated());
    check->installEventFilter(this);
    // clicked fires for user clicks only, not for setChecked.
    connect(check, &QCheckBox::clicked, this, [this, check] {
        if (Link *l = linkOf(check)) {
            startEditing(*l);
            commit(*l);
        }
    });
    show(m_links.back());
}

void FieldBinder::bind(DatePicker *picker, const QString &fieldName)
{
    Field &field = m_dataSet->fieldByName(fieldName);
    m_links.push_back({picker, fieldName, &field, Kind::Date, {}, {}, {}, {}});
    picker->setEnabled(!field.isReadOnly() && !field.isCalculated());
    picker->installEventFilter(this);
    connect(picker, &DatePicker::edited, this, [this, picker] {
        if (Link *l = linkOf(picker)) {
            startEditing(*l);
            commit(*l);
        }
    });
    show(m_links.back());
}

void FieldBinder::bind(RadioGroup *group, const QString &fieldName, const QStringList &values)
{
    Field &field = m_dataSet->fieldByName(fieldName);
    QStringList texts = values;
    // Items beyond the given values fall back to their own texts: values {"A"} on a 3-item group
    // gives "A" plus the texts of items 1 and 2.
    for (int i = int(texts.size()); i < group->count(); ++i)
        texts << group->itemText(i);
    m_links.push_back({group, fieldName, &field, Kind::Radio, {}, {}, {}, texts});
    group->setEnabled(!field.isReadOnly() && !field.isCalculated());
    group->installEventFilter(this);
    connect(group, &RadioGroup::itemClicked, this, [this, group] {
        if (Link *l = linkOf(group)) {
            startEditing(*l);
            commit(*l);
        }
    });
    show(m_links.back());
}

void FieldBinder::resolveFields()
{
    std::erase_if(m_links, [this](Link &l) {
        // Each link looks its field up again by name. Links whose field is no longer found, or
        // whose widget is gone, are dropped, and unwritten typing is discarded.
        l.field = m_dataSet ? m_dataSet->findField(l.fieldName) : nullptr;
        l.dirty = false;
        return !l.field || !l.widget;
    });
}

QWidget *FieldBinder::controlFor(const Field *field) const
{
    for (const Link &l : m_links)
        if (l.field == field && l.widget)
            return l.widget;
    return nullptr;
}

const Field *FieldBinder::fieldOf(const QWidget *control) const
{
    for (const Link &l : m_links)
        if (l.widget == control)
            return l.field;
    return nullptr;
}

FieldBinder::Link *FieldBinder::linkOf(const QObject *widget)
{
    for (Link &l : m_links)
        if (l.widget == widget)
            return &l;
    return nullptr;
}

void FieldBinder::refresh()
{
    // The snapshot lets refreshIfMoved tell a real move. Dirty controls keep the user's typing.
    m_shown = shownNow();
    for (Link &l : m_links)
        if (!l.dirty)
            showWhenSeen(l);
}

// Setting a control's text lays it out again, visible or not: on a page that is not up
// (the form behind the list after a search) that would be most of a search's own work.
void FieldBinder::showWhenSeen(Link &link)
{
    // Visibility is judged against the control's window, so a control on a hidden page is only
    // marked stale and is repainted on its Show event.
    if (link.widget && !link.widget->isVisibleTo(link.widget->window())) {
        link.stale = true;
        return;
    }
    show(link);
}

void FieldBinder::showStale(Link &link)
{
    // A control typed into since it went stale keeps its text.
    if (link.dirty) {
        link.stale = false;
        return;
    }
    // from a show event, where no exception may go
    try {
        show(link);
    } catch (const std::exception &e) {
        link.stale = false;
        qCWarning(lcHandled) << "control not brought up to date:" << e.what();
    }
}

FieldBinder::Shown FieldBinder::shownNow() const
{
    if (!m_dataSet)
        return {};
    // A change in having rows, position, bookmark or state counts as a move.
    return {m_dataSet->isActive() && m_dataSet->rowCount() > 0, m_dataSet->recNo(), m_dataSet->bookmark(),
            m_dataSet->state()};
}

void FieldBinder::refreshIfMoved()
{
    // With no snapshot yet, the controls are always refreshed.
    if (!m_shown || *m_shown != shownNow())
        refresh();
}

void FieldBinder::show(Link &link)
{
    if (!link.widget || !m_dataSet)
        return;
    // While set, startEditing ignores the change signals this method raises. The old value comes
    // back on scope exit, exceptions included.
    QScopedValueRollback guard(m_showing, true);
    link.stale = false;
    const bool active = m_dataSet->isActive() && m_dataSet->rowCount() > 0;
    // an edit being typed into shows the edit text, otherwise the display text
    const QString text = !active ? QString()
        : link.widget->hasFocus() ? link.field->editText() : link.field->displayText();
    switch (link.kind) {
    case Kind::Line: {
        auto *edit = static_cast<QLineEdit *>(link.widget.data());
        // a display text may be longer than what is typed (a phone or CNPJ with its punctuation)
        if (link.editMask.isEmpty() && isTextType(link.field->type()) && link.field->size() > 0)
            edit->setMaxLength(std::max(link.field->size(), int(text.size())));
        edit->setText(text);
        break;
    }
    case Kind::Combo: {
        auto *combo = static_cast<QComboBox *>(link.widget.data());
        // In a non-editable combo, a text not in the list gives index -1, which clears the
        // selection.
        const int i = combo->findText(text);
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(i);
        break;
    }
    case Kind::Check:
        // Checked only when the edit text equals checkedText exactly; uncheckedText, an empty
        // value or anything else shows unchecked.
        static_cast<QCheckBox *>(link.widget.data())->setChecked(active && link.field->editText() == link.checkedText);
        break;
    case Kind::Memo:
        static_cast<QPlainTextEdit *>(link.widget.data())->setPlainText(text);
        break;
    case Kind::Date: {
        auto *picker = static_cast<DatePicker *>(link.widget.data());
        // No rows or a null value give an invalid date, which shows the picker unchecked.
        const QDate date = active ? link.field->value().toDate() : QDate();
        picker->setDate(date);
        picker->setChecked(date.isValid());
        break;
    }
    case Kind::Radio:
        // A value not among link.values gives -1, selecting no item.
        static_cast<RadioGroup *>(link.widget.data())->setItemIndex(active ? int(link.values.indexOf(link.field->editText())) : -1);
        break;
    }
}

void FieldBinder::startEditing(Link &link)
{
    if (m_showing || !m_dataSet)
        return;
    // dirty first: starting the edit refreshes the other controls, not this one
    link.dirty = true;
    link.refusalShown = false;
    try {
        if (!m_dataSet->isEditing())
            m_dataSet->edit();
    } catch (const Error &e) {
        // On a refusal the control shows the field's value again and the error is reported;
        // nothing is thrown.
        link.dirty = false;
        show(link);
        emit errorOccurred(e.message());
    }
}

void FieldBinder::write(Link &link)
{
    // Only dirty links write, so untouched controls never overwrite values set elsewhere.
    if (!link.dirty || !link.widget)
        return;
    QString text;
    switch (link.kind) {
    case Kind::Line: {
        auto *edit = static_cast<QLineEdit *>(link.widget.data());
        text = edit->text();
        const QString &mask = link.editMask;
        // When the mask drops literals, displayText is taken with its literals removed; otherwise
        // text() is written as is.
        if (!mask.isEmpty() && !editMaskKeepsLiterals(mask))
            text = withoutLiterals(edit->displayText(), mask);
        break;
    }
    case Kind::Combo:
        text = static_cast<QComboBox *>(link.widget.data())->currentText();
        break;
    case Kind::Check:
        text = static_cast<QCheckBox *>(link.widget.data())->isChecked() ? link.checkedText : link.uncheckedText;
        break;
    case Kind::Memo:
        text = static_cast<QPlainTextEdit *>(link.widget.data())->toPlainText();
        break;
    case Kind::Date: {
        auto *picker = static_cast<DatePicker *>(link.widget.data());
        // A date goes in as a value, not as text; an unchecked picker writes null.
        link.field->setValue(picker->isChecked() ? QVariant(picker->date()) : QVariant());
        link.dirty = false;
        return;
    }
    case Kind::Radio:
        // An index outside values, -1 for no selection, gives an empty string.
        text = link.values.value(static_cast<RadioGroup *>(link.widget.data())->itemIndex());
        break;
    }
    // If setEditText throws, dirty stays true, so the typing is kept and written again later.
    link.field->setEditText(text);
    link.dirty = false;
}

bool FieldBinder::commit(Link &link)
{
    try {
        write(link);
        link.refusalShown = false;
        // Showing after the write makes the control show what the field kept.
        show(link);
        return true;
    } catch (const Error &e) {
        if (link.widget)
            link.widget->setFocus(Qt::OtherFocusReason);
        // Enter both confirms and moves on, so one refusal would be told twice; it is told
        // again once the user has typed
        if (!link.refusalShown) {
            link.refusalShown = true;
            emit errorOccurred(e.message());
        }
        return false;
    }
}

void FieldBinder::writeAll()
{
    // a refusal stops the post or the move that asked for it
    for (Link &l : m_links) {
        if (!l.dirty)
            continue;
        try {
            write(l);
        } catch (const Error &) {
            if (l.widget)
                l.widget->setFocus(Qt::OtherFocusReason);
            throw;
        }
    }
}

bool FieldBinder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        if (Link *l = linkOf(watched); l && l->stale)
            showStale(*l);
    } else if (event->type() == QEvent::FocusOut || event->type() == QEvent::FocusIn) {
        // check boxes, date pickers and radio groups write on their own signals
        if (Link *l = linkOf(watched); l && (l->kind == Kind::Line || l->kind == Kind::Combo || l->kind == Kind::Memo)) {
            // Focus out commits typing. Focus in on a clean control repaints it, and since show()
            // checks hasFocus it then shows the edit text.
            if (event->type() == QEvent::FocusOut && l->dirty)
                commit(*l);
            else if (!l->dirty)
                show(*l);
        }
    }
    // The event is never eaten, so the control still handles it.
    return QObject::eventFilter(watched, event);
}

} // namespace velto
