#include "framework/grid/tmdbgrid.h"

#include "common/error.h"
#include "common/messages.h"
#include "framework/errorguard.h"
#include "framework/grid/bandedscrollbar.h"
#include "framework/grid/griddelegate.h"
#include "framework/grid/gridfill.h"
#include "framework/grid/gridheaders.h"
#include "framework/grid/gridlayout.h"
#include "framework/grid/gridlines.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <utility>

using namespace velto;
using velto::grid::SortMark;

namespace {

// The hourglass while a command walks or sorts every row.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QString changeQuestion(const QString &column, const QString &value)
{
    return QStringLiteral("Alterar a coluna ") + column + QStringLiteral(" = ") + value
           + QStringLiteral(" em todas as linhas.\r\rContinuar?");
}

bool askChange(const QString &column, const QString &value)
{
    return messages().confirm(QStringLiteral("Alterar Todos"), changeQuestion(column, value));
}

} // namespace

TMDBGrid::TMDBGrid(QWidget *parent) : QTableView(parent), m_model(new grid::GridModel(this))
{
    setHorizontalHeader(new grid::Titles(this));
    setVerticalHeader(new grid::RowNumbers(this));
    m_model->setSortMarks(&m_marks);
    setModel(m_model);
    setItemDelegate(new grid::GridDelegate(m_model, this));
    // Enter or Tab in a cell being typed: its text is in the row by now
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                if ((hint == QAbstractItemDelegate::SubmitModelCache || hint == QAbstractItemDelegate::EditNextItem)
                    && commitsRow())
                    guard(m_rowCommit);
            });
    m_model->bindSelection(selectionModel());
    connect(m_model, &QAbstractItemModel::modelReset, this, &TMDBGrid::modelWasReset);
    // The light blue row is kept as a row number: rows that go or come before the current one
    // move it, and the view's current cell along, without a change of the current cell.
    const auto followCurrentCell = [this] {
        const QModelIndex current = currentIndex();
        m_model->setCurrentCell(current.row(), current.column());
    };
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, followCurrentCell);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, followCurrentCell);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, followCurrentCell);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, followCurrentCell);
    // a cell being typed into when a search or a sort brings other rows is dropped, as a reset
    // would drop it: committed, it would write into whichever row took that place
    connect(m_model, &DataSetModel::rowsAboutToBeReplaced, this, [this] {
        if (state() == QAbstractItemView::EditingState)
            if (QWidget *editor = indexWidget(currentIndex()))
                closeEditor(editor, QAbstractItemDelegate::NoHint);
    });
    // and the cursor's row is brought into view, as it was when the rows came anew from the top;
    // the titles show the order the rows came in
    connect(m_model, &DataSetModel::rowsReplaced, this, [this] {
        if (currentIndex().isValid())
            scrollTo(currentIndex());
        followOrder();
    });
    // Rows added repaint from the first of them down: the view would redraw every row shown
    // for each one, and a scanned line adds one. The row count reaches the view while the row
    // titles are still taking the rows in; the scroll bars follow once they are done.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int) { m_firstAddedRow = first; });
    disconnect(verticalHeader(), SIGNAL(sectionCountChanged(int,int)), this, SLOT(rowCountChanged(int,int)));
    connect(verticalHeader(), &QHeaderView::sectionCountChanged, this, &TMDBGrid::rowsCounted);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &TMDBGrid::rowsAdded);
    connect(m_model, &DataSetModel::errorOccurred, this, [](const QString &message) {
        showException(std::make_exception_ptr(Error(message)));
    });

    QHeaderView *titles = horizontalHeader();
    titles->setSectionsMovable(true);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setContextMenuPolicy(Qt::CustomContextMenu);
    // a title click sorts or runs a command; it never selects the column
    disconnect(titles, &QHeaderView::sectionPressed, this, nullptr);
    disconnect(titles, &QHeaderView::sectionEntered, this, nullptr);
    titles->viewport()->installEventFilter(this);
    connect(titles, &QHeaderView::sectionClicked, this, &TMDBGrid::titleClicked);
    connect(titles, &QHeaderView::customContextMenuRequested, this, &TMDBGrid::titleMenu);

    // The cells' texts are Latin (the database's character set has nothing else), which needs
    // no shaping: without it a cell's text is laid out for a fraction of the cost, at the price
    // of kerning. Only the font's strategy is set; family and size stay the window's.
    QFont unshaped;
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    setFont(unshaped);
    // the lines between cells are filled by paintEvent: Qt's pen draws none
    setGridStyle(Qt::NoPen);
    setHorizontalScrollBar(new grid::BandedScrollBar(Qt::Horizontal, this));
    setVerticalScrollBar(new grid::BandedScrollBar(Qt::Vertical, this));

    // one row height for every row keeps scrolling through many rows cheap
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
}

void TMDBGrid::rowsCounted(int oldCount, int newCount)
{
    const int first = std::exchange(m_firstAddedRow, -1);
    if (newCount <= oldCount || first < 0 || first >= newCount || !isVisible()) {
        rowCountChanged(oldCount, newCount);
        return;
    }
    m_addedRows = {first, newCount - oldCount};
}

void TMDBGrid::rowsAdded()
{
    const auto [first, count] = std::exchange(m_addedRows, {-1, 0});
    if (first < 0)
        return;
    const int rows = model()->rowCount();
    // The cursor on a row appended to a view scrolled to its end: the view is about to follow
    // it there (its current row moves next), so it goes now, in one scroll instead of two.
    QScrollBar *bar = verticalScrollBar();
    const DataSet *ds = dataSet();
    const bool follows = count == 1 && first + count == rows && hasAutoScroll() && ds && ds->recNo() == first
                         && bar->value() == bar->maximum();
    // Rows of one height, one a step: a full grid's range grows by the row, so it goes to its
    // new end before the range is worked out again, which then finds nothing to move.
    if (follows && bar->maximum() > 0 && verticalScrollMode() == ScrollPerItem
        && verticalHeader()->sectionResizeMode(0) == QHeaderView::Fixed && verticalHeader()->hiddenSectionCount() == 0) {
        bar->setMaximum(bar->maximum() + count);
        bar->setValue(bar->maximum());
    }
    // A longer range can move the row titles (a view scrolled to its end keeps its last row
    // at the bottom): the rows shown follow them, as a scroll would move them.
    const int titlesLeft = horizontalHeader()->offset();
    const int titlesTop = verticalHeader()->offset();
    updateGeometries();
    const int moved = titlesTop - verticalHeader()->offset();
    if (horizontalHeader()->offset() != titlesLeft) {
        viewport()->update();
        return;
    }
    if (follows && bar->value() != bar->maximum()) {
        // the titles back over the rows shown, which the scroll then moves with them
        verticalHeader()->setOffset(titlesTop);
        bar->setValue(bar->maximum());
    } else if (moved != 0) {
        scrollDirtyRegion(0, moved);
        viewport()->scroll(0, moved);
    }
    // rows added at the end move none; rows added above others move those down
    const int top = std::max(0, rowViewportPosition(first));
    const int bottom = first + count == rows ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : viewport()->height();
    if (top < viewport()->height() && bottom > top)
        viewport()->update(0, top, viewport()->width(), bottom - top);
}

void TMDBGrid::setDataSet(DataSet *dataSet)
{
    m_model->setDataSet(dataSet);
    m_fieldNames.clear();
    setupColumns();
}

DataSet *TMDBGrid::dataSet() const
{
    return m_model->dataSet();
}

void TMDBGrid::setColumns(const QList<GridColumn> &columns)
{
    m_columns = columns;
    setupColumns();
}

void TMDBGrid::changeColumn(const QString &fieldName, const std::function<void(GridColumn &)> &change)
{
    for (GridColumn &c : m_columns) {
        if (c.fieldName != fieldName)
            continue;
        change(c);
        if (const Field *f = dataSet() ? dataSet()->findField(fieldName) : nullptr)
            m_model->setColumnSettings(f->index(), c);
        viewport()->update();
        return;
    }
}

void TMDBGrid::setCellStyle(DataSetModel::StyleHook hook)
{
    m_model->setWindowStyle(std::move(hook));
    viewport()->update();
}

void TMDBGrid::modelWasReset()
{
    // new field definitions (an import, another query) need their columns again
    QStringList names;
    if (DataSet *ds = dataSet())
        for (int i = 0; i < ds->fieldCount(); ++i)
            names << ds->field(i).name();
    if (names != m_fieldNames)
        setupColumns();
    followOrder();
}

void TMDBGrid::setupColumns()
{
    DataSet *ds = dataSet();
    QHeaderView *titles = horizontalHeader();
    m_columnFields.clear();
    m_hiddenWidths.clear();
    m_marks.clear();
    m_fieldNames.clear();
    QHash<int, GridColumn> settings;
    if (ds) {
        for (int i = 0; i < ds->fieldCount(); ++i)
            m_fieldNames << ds->field(i).name();
        if (m_columns.isEmpty()) {
            for (int i = 0; i < ds->fieldCount(); ++i)
                if (ds->field(i).isVisible())
                    m_columnFields << i;
        } else {
            for (const GridColumn &c : m_columns) {
                const Field *f = ds->findField(c.fieldName);
                if (f && !m_columnFields.contains(f->index())) {
                    m_columnFields << f->index();
                    settings.insert(f->index(), c);
                }
            }
        }
    }
    m_model->setColumnSettings(settings);
    const int sections = titles->count();
    QList<int> order = m_columnFields;
    for (int i = 0; i < sections; ++i)
        if (!order.contains(i))
            order << i;
    for (int visual = 0; visual < order.size(); ++visual) {
        const int logical = order[visual];
        titles->moveSection(titles->visualIndex(logical), visual);
        const bool column = m_columnFields.contains(logical);
        titles->setSectionHidden(logical, !column);
        if (column) {
            // a width the window gives still shows the whole title
            const int width = settings.value(logical).width;
            titles->resizeSection(logical, width > 0 ? std::max(width, titleWidth(logical))
                                                     : defaultWidth(ds->field(logical)));
        }
    }
    m_model->titlesChanged();
}

int TMDBGrid::defaultWidth(const Field &field) const
{
    // the field's width in digits, at most fifty, or its title when that is wider
    const int digits = std::min(field.displayWidth(), 50) * fontMetrics().horizontalAdvance(QLatin1Char('0')) + 8;
    return std::max(digits, titleWidth(field.index()));
}

int TMDBGrid::titleWidth(int logical) const
{
    // as the title row draws it: its font and its margins on both sides
    const QHeaderView *titles = horizontalHeader();
    const int margin = titles->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, titles);
    return titles->fontMetrics().horizontalAdvance(m_model->headerData(logical, Qt::Horizontal).toString())
           + 2 * margin + 4;
}

int TMDBGrid::fullWidth() const
{
    // the row numbers grow with the rows: room for four digits
    const QHeaderView *rows = verticalHeader();
    const int margin = rows->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, rows);
    const int numbers = std::max(rows->sizeHint().width(),
                                 rows->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 2 * margin + 4);
    return horizontalHeader()->length() + numbers + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}

QList<int> TMDBGrid::orderedLogicals() const
{
    QList<int> order = m_columnFields;
    const QHeaderView *titles = horizontalHeader();
    std::sort(order.begin(), order.end(), [titles](int a, int b) { return titles->visualIndex(a) < titles->visualIndex(b); });
    return order;
}

int TMDBGrid::logicalAt(int position) const
{
    const QList<int> order = orderedLogicals();
    return position >= 0 && position < order.size() ? order[position] : -1;
}

Field *TMDBGrid::fieldAtPosition(int position) const
{
    const int logical = logicalAt(position);
    return logical >= 0 ? m_model->fieldAt(logical) : nullptr;
}

int TMDBGrid::positionOfField(const QString &fieldName) const
{
    const QList<int> order = orderedLogicals();
    for (int p = 0; p < order.size(); ++p)
        if (Field *f = m_model->fieldAt(order[p]); f && f->name() == fieldName)
            return p;
    return -1;
}

bool TMDBGrid::isPositionHidden(int position) const
{
    const int logical = logicalAt(position);
    return logical < 0 || horizontalHeader()->isSectionHidden(logical);
}

int TMDBGrid::positionWidth(int position) const
{
    const int logical = logicalAt(position);
    if (logical < 0)
        return 0;
    if (horizontalHeader()->isSectionHidden(logical))
        return m_hiddenWidths.value(logical, defaultWidth(*m_model->fieldAt(logical)));
    return horizontalHeader()->sectionSize(logical);
}

Field *TMDBGrid::selectedField() const
{
    return m_model->fieldAt(currentIndex().column());
}

// The dataset is shared: another window made over it, or its search, puts its rows back in
// the query's order, and another grid's title click sorts them.
void TMDBGrid::followOrder()
{
    const DataSet *ds = dataSet();
    grid::SortMarks marks = ds ? grid::marksOf(*ds) : grid::SortMarks();
    if (marks == m_marks)
        return;
    m_marks = std::move(marks);
    m_model->titlesChanged();
}

void TMDBGrid::clearSortMarks()
{
    // every search clears them: titles that had none are not painted again for it
    if (m_marks.isEmpty())
        return;
    m_marks.clear();
    m_model->titlesChanged();
}

QString TMDBGrid::layoutName() const
{
    return window()->objectName() + QLatin1Char('.') + objectName();
}

bool TMDBGrid::canChangeRows() const
{
    const DataSet *ds = dataSet();
    return ds && ds->isActive() && ds->canModify();
}

// ---- title commands ----

bool TMDBGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader()->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease))
        m_clickModifiers = static_cast<QMouseEvent *>(event)->modifiers();
    return QTableView::eventFilter(watched, event);
}

void TMDBGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // a line style of the grid's own is Qt's to draw
    if (gridStyle() != Qt::NoPen)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor colour = QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    QPainter painter(viewport());
    grid::fillGridLines(*this, painter, event->region(), colour);
}

void TMDBGrid::keyPressEvent(QKeyEvent *event)
{
    if (!event->isAutoRepeat())
        m_heldKeys.insert(event->key());
    if (!rowKey(event))
        QTableView::keyPressEvent(event);
}

bool TMDBGrid::rowKey(QKeyEvent *event)
{
    DataSet *ds = dataSet();
    if (!ds || !ds->isActive() || state() == QAbstractItemView::EditingState)
        return false;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool lastRow = ds->recNo() == ds->rowCount() - 1;
    // a change the user has no right to is not offered: the key does nothing
    if (event->key() == Qt::Key_Delete && mods == Qt::ControlModifier) {
        if (ds->canDelete() && !ds->isEmpty() && (!m_confirmDelete || messages().confirm(QStringLiteral("Confirmação"), QStringLiteral("Excluir registro?"))))
            guard([ds] { ds->deleteRecord(); });
    } else if (event->key() == Qt::Key_Insert && mods == Qt::NoModifier) {
        if (ds->canInsert())
            guard([ds] { ds->insert(); });
    } else if (event->key() == Qt::Key_Down && mods == Qt::NoModifier && (lastRow || ds->isEmpty())
               && !ds->isLoading()) {   // while rows are still read, the last one shown is not the last
        // a new row only after a real one: an untouched new row stays the last
        if (ds->canInsert() && !(ds->state() == DataSetState::Insert && !ds->isModified()))
            guard([ds] { ds->append(); });
    } else if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier && ds->isEditing()) {
        ds->cancel();
    } else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Tab)
               && mods == Qt::NoModifier && commitsRow()) {
        guard(m_rowCommit);
    } else {
        return false;
    }
    return true;
}

void TMDBGrid::keyReleaseEvent(QKeyEvent *event)
{
    if (!event->isAutoRepeat())
        m_heldKeys.remove(event->key());
    QTableView::keyReleaseEvent(event);
}

void TMDBGrid::titleClicked(int logical)
{
    // a click first drops a selection of several rows, keeping the current cell
    if (selectionModel()->selectedIndexes().size() > 1)
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
    const int position = orderedLogicals().indexOf(logical);
    if (position < 0)
        return;
    const Qt::KeyboardModifiers mods = m_clickModifiers;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    if (ctrl && m_heldKeys.contains(Qt::Key_C))
        copyColumnPosition(position);
    else if (ctrl && m_heldKeys.contains(Qt::Key_V))
        pasteColumn(position);
    else if (ctrl && alt)
        fillColumn(position);
    else if (m_heldKeys.contains(Qt::Key_Escape))
        hideColumnAt(position);
    else if (alt)
        SalvarColunas();
    else if (ctrl)
        ApagarColunas();
    else
        sortByTitle(position, mods & Qt::ShiftModifier);
}

void TMDBGrid::titleMenu(const QPoint &at)
{
    const int position = orderedLogicals().indexOf(horizontalHeader()->logicalIndexAt(at));
    if (position < 0)
        return;
    bool pasteable = false;
    const int source = QApplication::clipboard()->text().trimmed().toInt(&pasteable);
    pasteable = pasteable && source >= 0 && source < gridColumnCount();

    QMenu menu(this);
    menu.addAction(QStringLiteral("Ordenar"), this, [=, this] { sortByTitle(position, false); });
    menu.addAction(QStringLiteral("Acrescentar à ordenação"), this, [=, this] { sortByTitle(position, true); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Copiar posição da coluna"), this, [=, this] { copyColumnPosition(position); });
    menu.addAction(QStringLiteral("Colar coluna copiada"), this, [=, this] { pasteColumn(position); })
        ->setEnabled(pasteable && canChangeRows());
    menu.addAction(QStringLiteral("Preencher com o valor da linha atual"), this, [=, this] { fillColumn(position); })
        ->setEnabled(canChangeRows());
    menu.addAction(QStringLiteral("Ocultar coluna"), this, [=, this] { hideColumnAt(position); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Salvar colunas"), this, &TMDBGrid::SalvarColunas);
    menu.addAction(QStringLiteral("Apagar colunas salvas"), this, &TMDBGrid::ApagarColunas);
    menu.exec(horizontalHeader()->viewport()->mapToGlobal(at));
}

void TMDBGrid::sortByTitle(int position, bool addToSort)
{
    const Field *field = fieldAtPosition(position);
    DataSet *ds = dataSet();
    if (!field || !ds)
        return;
    guard([&] {
        WaitCursor wait;
        QStringList columnFields;
        for (int logical : orderedLogicals())
            columnFields << m_model->fieldAt(logical)->name();
        grid::sortByTitle(*ds, field->name(), addToSort, columnFields, m_marks);
    });
    m_model->titlesChanged();
}

void TMDBGrid::copyColumnPosition(int position)
{
    QApplication::clipboard()->setText(QString::number(position));
}

void TMDBGrid::pasteColumn(int position)
{
    bool ok = false;
    const int source = QApplication::clipboard()->text().trimmed().toInt(&ok);
    Field *target = fieldAtPosition(position);
    // a number that names no column of this grid is no column to copy
    Field *from = ok ? fieldAtPosition(source) : nullptr;
    DataSet *ds = dataSet();
    if (!from || !target || !canChangeRows())
        return;
    const QString title = m_model->headerData(logicalAt(source), Qt::Horizontal).toString();
    if (!askChange(target->displayLabel(), title))
        return;
    guard([&] {
        WaitCursor wait;
        grid::writeColumn(*ds, *target, [from] { return grid::columnText(*from); });
    });
}

void TMDBGrid::fillColumn(int position)
{
    Field *target = fieldAtPosition(position);
    DataSet *ds = dataSet();
    if (!target || !canChangeRows())
        return;
    QString text;
    if (!guard([&] { text = grid::columnText(*target); }))
        return;
    if (!askChange(target->displayLabel(), text))
        return;
    guard([&] {
        WaitCursor wait;
        grid::writeColumn(*ds, *target, [&text] { return text; });
    });
}

void TMDBGrid::hideColumnAt(int position)
{
    const int logical = logicalAt(position);
    if (logical < 0 || horizontalHeader()->isSectionHidden(logical))
        return;
    m_hiddenWidths.insert(logical, horizontalHeader()->sectionSize(logical));
    horizontalHeader()->hideSection(logical);
}

// ---- saved layout ----

void TMDBGrid::SalvarColunas()
{
    QList<grid::ColumnLayout> layout;
    const QList<int> order = orderedLogicals();
    for (int p = 0; p < order.size(); ++p)
        layout.append({p, m_model->fieldAt(order[p])->name(), positionWidth(p), !isPositionHidden(p)});
    grid::writeLayout(layoutName(), grid::formatLayout(layout));
}

void TMDBGrid::ApagarColunas()
{
    grid::deleteLayout(layoutName());
}

void TMDBGrid::CarregarColunas()
{
    const std::optional<QString> value = grid::readLayout(layoutName());
    if (!value || value->isEmpty())
        return;
    const grid::ParsedLayout parsed = grid::parseLayout(*value, gridColumnCount());
    QHeaderView *titles = horizontalHeader();
    for (const grid::ColumnLayout &saved : parsed.groups) {
        const int position = positionOfField(saved.fieldName);
        if (position < 0)
            continue;   // a column this grid no longer has
        const int logical = logicalAt(position);
        if (saved.width > 0) {
            titles->resizeSection(logical, saved.width);
            if (titles->isSectionHidden(logical))
                m_hiddenWidths.insert(logical, saved.width);
        }
        if (saved.visible && titles->isSectionHidden(logical)) {
            titles->showSection(logical);
            m_hiddenWidths.remove(logical);
        } else if (!saved.visible && !titles->isSectionHidden(logical)) {
            hideColumnAt(position);
        }
        moveToPosition(logical, std::clamp(saved.position, 0, gridColumnCount() - 1));
    }
    if (!parsed.complete)
        ApagarColunas();
}

void TMDBGrid::moveToPosition(int logical, int position)
{
    QHeaderView *titles = horizontalHeader();
    const int target = logicalAt(position);
    if (target >= 0 && target != logical)
        titles->moveSection(titles->visualIndex(logical), titles->visualIndex(target));
}

// ---- focus and current row ----

void TMDBGrid::commitEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TMDBGrid::showCurrentCell(const QString &fieldName)
{
    const DataSet *ds = dataSet();
    const Field *field = ds ? ds->findField(fieldName) : nullptr;
    if (!field || !m_columnFields.contains(field->index()) || horizontalHeader()->isSectionHidden(field->index()))
        return;
    const QModelIndex cell = m_model->index(ds->recNo(), field->index());
    if (!cell.isValid())
        return;
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
    scrollTo(cell);   // also when it was current already, but scrolled away
}

bool TMDBGrid::commitsRow() const
{
    const DataSet *ds = dataSet();
    return m_rowCommit && ds && ds->isEditing();
}

void TMDBGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab out of a cell being typed commits the row (the delegate's signal, above) rather than
    // opening the next cell: a row the commit refuses keeps the cursor where it was
    if (hint == QAbstractItemDelegate::EditNextItem && commitsRow())
        hint = QAbstractItemDelegate::NoHint;
    QTableView::closeEditor(editor, hint);
}

void TMDBGrid::focusInEvent(QFocusEvent *event)
{
    // entering the grid, not the window coming back or a menu closing
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        CarregarColunas();
    QTableView::focusInEvent(event);
}

void TMDBGrid::focusOutEvent(QFocusEvent *event)
{
    m_heldKeys.clear();
    // Only leaving the grid for another control drops an untouched new row: the cell editor
    // the grid opens as the user types, a box or a menu is no leaving.
    DataSet *ds = dataSet();
    const QWidget *next = QApplication::focusWidget();
    const bool intoOwnEditor = next && isAncestorOf(next);
    if (m_cancelOnExit && ds && ds->state() == DataSetState::Insert && !ds->isModified() && !intoOwnEditor
        && event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        ds->cancel();
    QTableView::focusOutEvent(event);
}

void TMDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // the cursor stays on a column the user can see
    if (current.isValid() && horizontalHeader()->isSectionHidden(current.column())) {
        for (int logical : orderedLogicals()) {
            if (!horizontalHeader()->isSectionHidden(logical)) {
                setCurrentIndex(current.siblingAtColumn(logical));
                return;
            }
        }
    }
    m_model->setCurrentCell(current.row(), current.column());
}

void TMDBGrid::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    // A click or a drag selects the cell at the spot once it has made that cell's row the
    // current one. Going there posts the row being edited, which may move under a sort and take
    // the rows between along; a row that may not be left keeps the cursor. Either way the spot
    // may show another record by now: the selection goes with the current one.
    const QModelIndex current = currentIndex();
    const QModelIndex atSpot = indexAt(rect.topLeft());
    if (selectionMode() == SingleSelection && current.isValid() && atSpot.isValid() && atSpot.row() != current.row()) {
        selectionModel()->select(current, command);
        return;
    }
    QTableView::setSelection(rect, command);
}

void TMDBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The press before a double click made the row at the spot current; when its post moved
    // the rows, the spot shows another record by the second click. The double click is meant
    // for the record the first one landed on, the current one.
    const QModelIndex current = currentIndex();
    const QModelIndex atSpot = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !current.isValid() || !atSpot.isValid()
        || atSpot.row() == current.row()) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    const QPointF there = visualRect(current.siblingAtColumn(atSpot.column())).center();
    QMouseEvent onCurrent(event->type(), there, viewport()->mapToGlobal(there), event->button(), event->buttons(),
                          event->modifiers(), event->pointingDevice());
    QTableView::mouseDoubleClickEvent(&onCurrent);
    event->setAccepted(onCurrent.isAccepted());
}
