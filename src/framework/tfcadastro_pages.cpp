#include "framework/tfcadastro.h"

#include "common/error.h"
#include "data/dataset/dataset.h"
#include "framework/editwidth.h"
#include "framework/errorguard.h"
#include "framework/fieldbinder.h"
#include "framework/speedbutton.h"
#include "framework/fields/datepicker.h"
#include "framework/fields/radiogroup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QValidator>

using namespace velto;

// The search page and the form page, built from the register's definition.

namespace {

// The saved-search list fills itself when it drops down empty.
class SavedSearchCombo final : public QComboBox
{
public:
    using QComboBox::QComboBox;
    // Runs through guard just before the list opens, so items it loads appear in that same
    // drop-down.
    std::function<void()> beforePopup;

    // The callback runs before the base popup, because the base shows only the items present at
    // that moment.
    void showPopup() override
    {
        if (beforePopup)
            guard(beforePopup);
        QComboBox::showPopup();
    }
};

// Letters typed into the edit come out in upper case.
class UpperCaseValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    // Only changes case and always answers Acceptable, so no keystroke is ever refused: "abc1"
    // becomes "ABC1".
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// Parses a code filter's text and throws an Error quoting the text when it is not a valid qint32;
// empty text, "12a" or a value past the 32-bit range all throw, while "0042" gives 42.
qint32 integerOf(const QString &text)
{
    bool ok = false;
    const qint32 v = text.toInt(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    return v;
}

// The parameter a condition sets: its first ":NAME".
QString parameterOf(const QString &condition)
{
    // A name starts with a letter or underscore and may continue with letters, digits, "_" or "$";
    // only the first match counts, so "CODIGO BETWEEN :DE AND :ATE" gives "DE", and a condition
    // without ":" gives a null string.
    static const QRegularExpression name(QStringLiteral(":([A-Za-z_][A-Za-z0-9_$]*)"));
    const auto m = name.match(condition);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString backgroundStyle(const QColor &color)
{
    // The colour goes in as QColor::name(), the "#rrggbb" form.
    return QStringLiteral("background-color: %1").arg(color.name());
}

} // namespace

// Lays out, top to bottom: rbFiltro, one row per definition filter, an extra grid, the
// Personalizada radio, the saved-search combo with its button, rbTodos with bContar, a stretch
// row, and bPesquisar last.
void TfCadastro::buildSearchPage()
{
    m_searchGrid = new QGridLayout(tsPesquisa);
    const auto radio = [this](const char *nome, const QString &texto) {
        auto *r = new QRadioButton(texto, tsPesquisa);
        r->setObjectName(QLatin1String(nome));
        return r;
    };

    rbFiltro = radio("rbFiltro", QStringLiteral("Filtr&o"));
    m_searchGrid->addWidget(rbFiltro, 0, 0, 1, 5);
    buildFilters();
    // rbFiltro holds row 0, so the first filter lands on row 1 and the rows after the filters
    // continue from here.
    int row = m_searchGrid->rowCount();
    // An empty nested grid spanning all five columns right below the definition's filters, kept in
    // m_extraFilters; nothing is placed in it here.
    m_extraFilters = new QGridLayout;
    m_searchGrid->addLayout(m_extraFilters, row++, 0, 1, 5);

    rbPersonalizada = radio("rbPersonalizada", QStringLiteral("Personali&zada"));
    auto *combo = new SavedSearchCombo(tsPesquisa);
    combo->setObjectName(QStringLiteral("cbPersonalizada"));
    combo->setMaxVisibleItems(20);
    // Saved searches load lazily, and only while the list is empty, so later openings keep what
    // was loaded; the lambda reads cbPersonalizada when it runs, after the assignment below.
    combo->beforePopup = [this] {
        if (cbPersonalizada->count() == 0)
            loadSavedSearches();
    };
    cbPersonalizada = combo;
    sbtPesquisa = speedButton(tsPesquisa, QStringLiteral("sbtPesquisa"));

    rbTodos = radio("rbTodos", QStringLiteral("&Todos"));
    bContar = new QPushButton(tsPesquisa);
    bContar->setObjectName(QStringLiteral("bContar"));
    bPesquisar = new QPushButton(tsPesquisa);
    bPesquisar->setObjectName(QStringLiteral("bPesquisar"));

    m_searchGrid->addWidget(rbPersonalizada, row++, 0, 1, 5);
    // The combo spans columns 1 to 3 and its speed button sits in column 4, the column every
    // filter button also uses.
    m_searchGrid->addWidget(cbPersonalizada, row, 1, 1, 3);
    m_searchGrid->addWidget(sbtPesquisa, row++, 4);
    m_searchGrid->addWidget(rbTodos, row, 0, 1, 2);
    m_searchGrid->addWidget(bContar, row++, 3);
    // The stretch row takes the spare height, which pushes bPesquisar to the bottom of the page.
    m_searchGrid->setRowStretch(row++, 1);
    m_searchGrid->addWidget(bPesquisar, row, 3);

    // Entering a mode's control selects the mode and keeps what was typed; a click on a mode's
    // radio button (the mouse, its Alt key, Space or an arrow) that changes the mode empties
    // the filters.
    for (QWidget *w : {static_cast<QWidget *>(cbPersonalizada), static_cast<QWidget *>(bContar)})
        w->installEventFilter(this);
    for (QRadioButton *r : {rbFiltro, rbPersonalizada, rbTodos}) {
        // pressed arrives before the click changes the check, so m_modeWasChecked holds the state
        // from before the click; a click on the mode already chosen therefore keeps the filters.
        connect(r, &QAbstractButton::pressed, this, [this, r] { m_modeWasChecked = r->isChecked(); });
        connect(r, &QAbstractButton::clicked, this, [this](bool marcado) {
            if (marcado && !m_modeWasChecked)
                clearFilters();
        });
        // a mnemonic checks it a moment after its key: Pesquisar follows the mode at once
        connect(r, &QRadioButton::toggled, this, [] { requestActionUpdate(); });
    }
    // Enter on the search button searches, as a click does.
    bPesquisar->setAutoDefault(true);

    // These lookups come after buildFilters, which gives each filter control the object name
    // listed in the definition.
    eCodigoDe = control<QLineEdit>(QStringLiteral("eCodigoDe"));
    eCodigoAte = control<QLineEdit>(QStringLiteral("eCodigoAte"));
    eNome = control<QLineEdit>(QStringLiteral("eNome"));
    lPesquisaCodigo = control<QLabel>(QStringLiteral("lPesquisaCodigo"));
    lCodigoAte = control<QLabel>(QStringLiteral("lCodigoAte"));
    lPesquisaNome = control<QLabel>(QStringLiteral("lPesquisaNome"));
}

void TfCadastro::buildFilters()
{
    for (const SearchFilter &f : std::as_const(m_definition.filters)) {
        // Read before anything of this filter is added, so each filter starts a new row.
        const int row = m_searchGrid->rowCount();
        auto *label = new QLabel(f.label, tsPesquisa);
        label->setObjectName(f.labelNames.value(0));
        m_searchGrid->addWidget(label, row, 0);
        const bool range = f.kind == SearchFilter::Kind::CodeRange || f.kind == SearchFilter::Kind::DateRange;
        QList<QWidget *> controls;
        for (int i = 0; i < f.names.size(); ++i) {
            const QString &name = f.names.at(i);
            const QString condition = f.conditions.value(i);
            // The parameter is the first ":NAME" of its condition; filled, value and clear are set
            // per kind below.
            ActiveFilter active{nullptr, condition, parameterOf(condition), {}, {}, {}};
            switch (f.kind) {
            case SearchFilter::Kind::CodeRange:
            case SearchFilter::Kind::Name:
            case SearchFilter::Kind::Text: {
                auto *e = new QLineEdit(tsPesquisa);
                e->setMaxLength(f.maxLength);
                active.control = e;
                active.filled = [e] { return !e->text().isEmpty(); };
                active.clear = [e] { e->clear(); };
                if (f.kind == SearchFilter::Kind::CodeRange) {
                    bindFormKeyPress(e);
                    // A typed code is read through integerOf, so a non-numeric code throws when
                    // its value is asked for.
                    active.value = [e] { return QVariant(integerOf(e->text())); };
                } else if (f.kind == SearchFilter::Kind::Name) {
                    // Only the first 28 characters are used, wrapped in "%" signs: "SILVA" gives
                    // "%SILVA%".
                    active.value = [e] { return QVariant(QLatin1Char('%') + e->text().left(28) + QLatin1Char('%')); };
                } else {
                    active.value = [e] { return QVariant(e->text()); };
                }
                break;
            }
            case SearchFilter::Kind::DateRange: {
                auto *d = new DatePicker(tsPesquisa);
                // Starts in the same state that its clear closure restores.
                d->reset();
                active.control = d;
                active.filled = [d] { return d->isChecked(); };
                active.value = [d] { return QVariant(d->date()); };
                active.clear = [d] { d->reset(); };
                break;
            }
            case SearchFilter::Kind::Combo: {
                auto *c = new QComboBox(tsPesquisa);
                c->addItems(f.items);
                // No item is selected at first, so the filter counts as empty until the user picks
                // one.
                c->setCurrentIndex(-1);
                active.control = c;
                active.filled = [c] { return c->currentIndex() >= 0; };
                active.value = [c] { return QVariant(c->currentText()); };
                active.clear = [c] { c->setCurrentIndex(-1); };
                if (f.itemConditions) {
                    // one condition per item; only the selected one is filled
                    for (int item = 1; item < f.items.size(); ++item)
                        addFilter(ActiveFilter{c, f.conditions.value(item), {},
                                               [c, item] { return c->currentIndex() == item; }, {}, {}, f.join});
                    active.condition = f.conditions.value(0);
                    active.parameter.clear();
                    active.filled = [c] { return c->currentIndex() == 0; };
                    active.value = {};
                }
                break;
            }
            }
            // Every control of the filter carries the same join and leads.
            active.join = f.join;
            active.leads = f.leads;
            // Only the "to" edit of a code range with an equality condition gets it; single holds
            // when "to" is non-empty and equal to "from", so "15" and "15" count as one code,
            // while "15" and "" do not.
            if (f.kind == SearchFilter::Kind::CodeRange && i == 1 && !f.equality.isEmpty()) {
                const auto *de = static_cast<QLineEdit *>(controls.first());
                const auto *ate = static_cast<QLineEdit *>(active.control);
                active.equality = f.equality;
                active.single = [de, ate] { return !ate->text().isEmpty() && ate->text() == de->text(); };
            }
            // The object name comes from the definition, which is how buildSearchPage's control
            // lookups find these edits.
            active.control->setObjectName(name);
            controls << active.control;
            addFilter(std::move(active));
        }
        // The label's mnemonic moves the focus to the first control.
        if (!controls.isEmpty())
            label->setBuddy(controls.first());
        // Only a range with exactly two controls gets the "até" layout; otherwise only the first
        // control is placed, spanning columns 1 to 3.
        if (range && controls.size() == 2) {
            auto *until = new QLabel(QStringLiteral("até"), tsPesquisa);
            until->setObjectName(f.labelNames.value(1));
            until->setBuddy(controls.at(1));
            m_searchGrid->addWidget(controls.at(0), row, 1);
            m_searchGrid->addWidget(until, row, 2);
            m_searchGrid->addWidget(controls.at(1), row, 3);
            // The pair is used on leaving the "from" edit, when its text is copied into the "to"
            // edit.
            if (f.copyDown)
                m_copyDown.append(qMakePair(static_cast<QLineEdit *>(controls.at(0)),
                                            static_cast<QLineEdit *>(controls.at(1))));
        } else if (!controls.isEmpty()) {
            m_searchGrid->addWidget(controls.first(), row, 1, 1, 3);
        }
        if (!f.buttonName.isEmpty()) {
            m_searchGrid->addWidget(speedButton(tsPesquisa, f.buttonName), row, 4);
            // The button's name and action are recorded in m_buttons, the same way addButton
            // records form buttons.
            m_buttons.append(qMakePair(f.buttonName, f.buttonAction));
        }
    }
}

// Appends a filter and watches its control together with the child widgets it has at this moment,
// so that focus reaching any part selects the filter mode.
void TfCadastro::addFilter(ActiveFilter filter)
{
    if (filter.control) {
        // a compound control (a date picker) is entered through its parts
        filter.control->installEventFilter(this);
        for (QWidget *part : filter.control->findChildren<QWidget *>())
            part->installEventFilter(this);
    }
    m_filters << std::move(filter);
}

void TfCadastro::clearFilters()
{
    // Filters without a clear closure, such as the per-item combo conditions, are skipped; their
    // combo is emptied by its main filter.
    for (const ActiveFilter &f : std::as_const(m_filters))
        if (f.clear)
            f.clear();
}

// Gives the first filter whose control is the watched object or contains it; the pointer is into
// m_filters, so it stays valid only while that list is not changed.
const TfCadastro::ActiveFilter *TfCadastro::filterOf(QObject *watched) const
{
    for (const ActiveFilter &f : m_filters)
        if (f.control && (f.control == watched || f.control->isAncestorOf(qobject_cast<QWidget *>(watched))))
            return &f;
    return nullptr;
}

// No filter edit follows this one before the search button in tab order.
bool TfCadastro::isLastFilterEdit(QWidget *w) const
{
    if (!isPlainEdit(w) || !filterOf(w))
        return false;
    // Walks the tab chain from w and stops on coming back to w, reaching bPesquisar or running
    // out; a visible, enabled, tab-reachable filter edit on the search page found on the way means
    // w is not the last.
    for (QWidget *next = w->nextInFocusChain(); next && next != w && next != bPesquisar;
         next = next->nextInFocusChain())
        if (tsPesquisa->isAncestorOf(next) && next->isVisibleTo(this) && next->isEnabled()
            && (next->focusPolicy() & Qt::TabFocus) && isPlainEdit(next) && filterOf(next))
            return false;
    return true;
}

// Enter in the last filter edit of the search page moves the focus to bPesquisar, whose
// autoDefault makes the next Enter search; when Pesquisar stays disabled, or in any other case,
// the key goes to the base handling.
void TfCadastro::FormKeyDown(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && pcCadastro->currentWidget() == tsPesquisa && isLastFilterEdit(QApplication::focusWidget())) {
        // the filter just typed may not have enabled Pesquisar yet
        updateActions();
        if (bPesquisar->isEnabled()) {
            bPesquisar->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    TfBase::FormKeyDown(event);
}

bool TfCadastro::eventFilter(QObject *watched, QEvent *event)
{
    // A pick that consumes the event ends the handling here.
    if (choosesPick(watched, event))
        return true;
    // setChecked emits toggled but not clicked, so entering a control changes the mode without
    // clearing the filters.
    if (event->type() == QEvent::FocusIn) {
        if (watched == cbPersonalizada)
            rbPersonalizada->setChecked(true);
        else if (watched == bContar)
            rbTodos->setChecked(true);
        else if (filterOf(watched))
            rbFiltro->setChecked(true);
    } else if (event->type() == QEvent::FocusOut) {
        // one code typed searches exactly that code
        for (const auto &[from, to] : std::as_const(m_copyDown))
            if (watched == from)
                to->setText(from->text());
    }
    // The event always goes on to the base filter, so focus changes still reach the watched
    // controls.
    return TfBase::eventFilter(watched, event);
}

void TfCadastro::addButton(QWidget *page, QLayout *layout, const QString &name, const QString &action)
{
    layout->addWidget(speedButton(page, name));
    m_buttons.append(qMakePair(name, action));
}

void TfCadastro::buildForm()
{
    // No form is built without fields or without a binder, which every field binds through.
    if (m_definition.fields.isEmpty() || !m_binder)
        return;
    // Each form column uses two grid columns: its labels at column*2 and its rows of controls at
    // column*2+1.
    auto *grid = new QGridLayout(tsFormulario);
    QList<int> rows{0, 0};                  // the next row of each form column
    QList<QHBoxLayout *> current{nullptr, nullptr};
    QHash<QHBoxLayout *, bool> rowGrows;    // a row without a growing control keeps left
    // Set by a memo; without one, a stretch row under the last field keeps the form at the top.
    bool grows = false;
    for (const FormField &f : std::as_const(m_definition.fields)) {
        // Any column other than 0 or 1 is clamped: 5 goes to column 1, -1 to column 0.
        const int column = qBound(0, f.column, 1);
        QWidget *w = nullptr;
        int stretch = 1;
        switch (f.kind) {
        case FormField::Kind::Edit: {
            auto *e = new QLineEdit(tsFormulario);
            m_binder->bind(e, f.field, f.mask);
            if (f.readOnly)
                e->setReadOnly(true);
            if (f.digitsOnly)
                bindFormKeyPress(e);
            if (f.upperCase)
                e->setValidator(new UpperCaseValidator(e));
            // a code or number as wide as its digits, a text as its field, a name the rest
            if (const Field *field = m_binder->fieldOf(e); field && !fitEdit(e, capacityOf(*field, e)))
                stretch = 0;
            w = e;
            break;
        }
        case FormField::Kind::Combo: {
            stretch = 0;
            auto *c = new QComboBox(tsFormulario);
            c->addItems(f.items);
            if (f.rows > 0)
                c->setMaxVisibleItems(f.rows);
            m_binder->bind(c, f.field);
            w = c;
            break;
        }
        case FormField::Kind::Memo: {
            auto *m = new QPlainTextEdit(tsFormulario);
            m->setTabChangesFocus(true);
            if (f.rows > 0)
                m->setFixedHeight(m->fontMetrics().lineSpacing() * f.rows + 12);
            m_binder->bind(m, f.field);
            if (f.readOnly)
                m->setReadOnly(true);
            grows = true;
            w = m;
            break;
        }
        case FormField::Kind::Check: {
            auto *c = new QCheckBox(f.label, tsFormulario);
            // The check box's two bound values are items 0 and 1; a missing item gives an empty
            // string.
            m_binder->bind(c, f.field, f.items.value(0), f.items.value(1));
            w = c;
            break;
        }
        case FormField::Kind::Date: {
            stretch = 0;
            auto *d = new DatePicker(tsFormulario);
            m_binder->bind(d, f.field);
            w = d;
            break;
        }
        case FormField::Kind::Radio: {
            auto *g = new RadioGroup(f.label, f.items, tsFormulario);
            m_binder->bind(g, f.field, f.values);
            w = g;
            break;
        }
        }
        w->setObjectName(f.name);
        if (!f.hint.isEmpty())
            w->setToolTip(f.hint);
        // Tab skips the control, but a mouse click still focuses it.
        if (!f.tabStop)
            w->setFocusPolicy(Qt::ClickFocus);
        // Only the edit and the memo have a read-only mode set above; every other read-only
        // control is disabled instead.
        if (f.readOnly && f.kind != FormField::Kind::Edit && f.kind != FormField::Kind::Memo)
            w->setEnabled(false);
        if (f.look == FormField::Look::Info)
            w->setStyleSheet(backgroundStyle(infoColor()));
        else if (f.look == FormField::Look::Code)
            w->setStyleSheet(backgroundStyle(CodeColor));

        // a check box and a radio group carry their own caption
        const bool captioned = f.kind == FormField::Kind::Check || f.kind == FormField::Kind::Radio;
        // A field starts a new row unless it is marked beside and its column already has a row, so
        // a beside field that comes first in a column still starts one.
        if (!f.beside || !current[column]) {
            const int row = rows[column]++;
            current[column] = new QHBoxLayout;
            if (!f.label.isEmpty() && !captioned) {
                auto *label = new QLabel(f.label, tsFormulario);
                label->setBuddy(w);
                // Top alignment keeps a tall control's caption level with its first line.
                grid->addWidget(label, row, column * 2, Qt::AlignTop);
            }
            grid->addLayout(current[column], row, column * 2 + 1);
        }
        if (f.kind == FormField::Kind::Check)
            stretch = 0;
        current[column]->addWidget(w, stretch);
        // The hash entry starts as false, so a row counts as growing once any control in it has a
        // stretch above zero.
        rowGrows[current[column]] |= stretch > 0;
        if (!f.buttonName.isEmpty())
            addButton(tsFormulario, current[column], f.buttonName, f.buttonAction);
    }
    // A row with no growing control gets a trailing stretch, which keeps its controls at their
    // natural width on the left.
    for (auto row = rowGrows.cbegin(); row != rowGrows.cend(); ++row)
        if (!row.value())
            row.key()->addStretch(1);
    // a form of one column takes the whole width
    grid->setColumnStretch(1, 1);
    // The second form column's controls stretch only when it has rows; otherwise column 1 takes
    // all the width.
    grid->setColumnStretch(3, rows[1] > 0 ? 1 : 0);
    if (!grows)
        grid->setRowStretch(std::max(rows[0], rows[1]), 1);
}
