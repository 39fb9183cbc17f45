#include "framework/grid/gridheaders.h"

#include <QEvent>

#include <algorithm>

namespace velto::grid {

Titles::Titles(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

QRegion Titles::visualRegionForSelection(const QItemSelection &selection) const
{
    return highlightSections() ? QHeaderView::visualRegionForSelection(selection) : QRegion();
}

void Titles::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (highlightSections())
        QHeaderView::currentChanged(current, previous);
}

void Titles::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // only a column sized to its cells hears of them
    for (int logical = topLeft.column(); logical <= bottomRight.column(); ++logical) {
        if (logical >= 0 && logical < count() && sectionResizeMode(logical) == ResizeToContents) {
            QHeaderView::dataChanged(topLeft, bottomRight, roles);
            return;
        }
    }
}

RowNumbers::RowNumbers(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
{
    // as the table view's own row header
    setSectionsClickable(true);
    setHighlightSections(true);
    // the numbers are 1 to the count: rows added anywhere only add the highest ones
    connect(this, &QHeaderView::sectionCountChanged, this, [this](int oldCount, int newCount) {
        if (newCount < oldCount)
            forget();
    });
}

QSize RowNumbers::sizeHint() const
{
    // the stock hint looks at the first and the last hundred numbers only
    if (!m_hint.isValid() || count() > 200) {
        m_hint = QHeaderView::sizeHint();
        m_measured = count();
        return m_hint;
    }
    for (; m_measured < count(); ++m_measured)
        if (!isSectionHidden(m_measured))
            m_hint = m_hint.expandedTo(sectionSizeFromContents(m_measured));
    return m_hint;
}

void RowNumbers::setModel(QAbstractItemModel *model)
{
    if (this->model())
        this->model()->disconnect(this);
    QHeaderView::setModel(model);
    forget();
    if (!model)
        return;
    // Qt's own handling of rows added, unhooked by its slot name: should a later Qt name it
    // otherwise, the numbers are simply all repainted again
    if (disconnect(model, SIGNAL(rowsInserted(QModelIndex,int,int)), this, SLOT(sectionsInserted(QModelIndex,int,int))))
        connect(model, &QAbstractItemModel::rowsInserted, this, &RowNumbers::rowsAdded);
    connect(model, &QAbstractItemModel::modelReset, this, [this] { forget(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { forget(); });
    connect(model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation orientation) {
        if (orientation == Qt::Vertical)
            forget();
    });
}

void RowNumbers::rowsAdded(const QModelIndex &parent, int first, int last)
{
    // the stock handling, without its repaint of every number shown
    QWidget *numbers = viewport();
    const bool held = numbers->testAttribute(Qt::WA_UpdatesDisabled);
    numbers->setAttribute(Qt::WA_UpdatesDisabled);
    sectionsInserted(parent, first, last);
    numbers->setAttribute(Qt::WA_UpdatesDisabled, held);
    if (parent.isValid())
        return;
    // the rows below the first added moved down a number
    const int top = std::max(0, sectionViewportPosition(first));
    if (top < numbers->height())
        numbers->update(0, top, numbers->width(), numbers->height() - top);
}

void RowNumbers::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        forget();
    QHeaderView::changeEvent(event);
}

} // namespace velto::grid
