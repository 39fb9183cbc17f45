/*
 * Clone cursors are further DataSet objects over one RowStore. Each keeps its own fields, index,
 * order and position. When a cursor changes the store, it broadcasts to every other cursor in the
 * store's cursor list. It skips itself because it has already done its own bookkeeping. Each
 * receiving cursor then adjusts its order and position and signals its own views.
 */
#include "data/dataset/dataset.h"

#include "data/dataset/dataerror.h"

#include <algorithm>

namespace velto {

// Clone cursors, and what every cursor on the same rows hears of the others' changes.

void DataSet::cloneCursor(DataSet &source)
{
    source.checkActive();
    // a clone shares the rows as they are: all of them
    source.fetchAll();
    // The clone drops its own rows and fields before it takes the source's.
    close();
    forgetFields();
    for (const auto &f : source.m_fields) {
        // Each field is rebuilt from the source's definition and owned by the clone, with the same
        // index in the same order.
        m_fields.push_back(std::make_unique<Field>(this, int(m_fields.size()), f->def()));
        indexField(*m_fields.back());
        m_fields.back()->originTable = f->originTable;
        m_fields.back()->originColumn = f->originColumn;
    }
    m_indexes = source.m_indexes;
    m_indexName = source.m_indexName;
    m_indexFieldNames = source.m_indexFieldNames;
    m_activeIndex = source.m_activeIndex;
    m_readOnly = source.m_readOnly;
    m_modificationsAllowed = source.m_modificationsAllowed;
    attachStore(source.m_store);
    m_order.clear();
    m_positionsValid = false;
    // PendingRow marks a row the source is inserting but has not posted, so the clone's order
    // holds only posted rows.
    for (RowId r : source.m_order)
        if (r != PendingRow)
            m_order.push_back(r);
    m_positionsValid = false;
    const int pos = positionOf(source.bookmark());
    // The clone starts on the source's current row if it has one, otherwise on the first row, or
    // at -1 when there are no rows.
    m_pos = pos >= 0 ? pos : (m_order.empty() ? -1 : 0);
    m_bof = m_pos <= 0;
    m_eof = m_order.empty();
    m_state = DataSetState::Browse;
    if (!quiet()) {
        emit reset();
        emit stateChanged(m_state);
        emit currentChanged(m_pos);
    }
}

std::unique_ptr<DataSet> DataSet::clone() const
{
    auto c = std::make_unique<DataSet>(objectName());
    // cloneCursor needs a mutable source because it may read the remaining rows into it.
    c->cloneCursor(const_cast<DataSet &>(*this));
    return c;
}

void DataSet::broadcastAdded(RowId row)
{
    // The loop runs over a copy of the cursor list, and the sending cursor is skipped because it
    // has already updated itself.
    for (DataSet *c : std::vector<DataSet *>(m_store->cursors))
        if (c != this)
            c->storeRowAdded(row);
}

void DataSet::broadcastRemoved(RowId row)
{
    for (DataSet *c : std::vector<DataSet *>(m_store->cursors))
        if (c != this)
            c->storeRowRemoved(row);
}

void DataSet::broadcastChanged(RowId row)
{
    for (DataSet *c : std::vector<DataSet *>(m_store->cursors))
        if (c != this)
            c->storeRowChanged(row);
}

void DataSet::broadcastPosted(RowId row)
{
    for (DataSet *c : std::vector<DataSet *>(m_store->cursors))
        if (c != this)
            c->storeRowPosted(row);
}

void DataSet::storeRowAdded(RowId row)
{
    // An inactive cursor keeps no order, so it ignores the row.
    if (!isActive())
        return;
    if (onCalcFields)
        calculate(row);
    // a row this cursor is inserting is not part of the order yet
    const int pending = (m_state == DataSetState::Insert) ? m_pos : -1;
    int at = int(m_order.size());
    if (!m_activeIndex.fields.isEmpty())
        at = sortedPosition(row, pending);
    if (!quiet())
        emit rowAboutToBeInserted(at);
    m_order.insert(m_order.begin() + at, row);
    m_positionsValid = false;
    // A current row at or after the insertion point shifts down; for example, m_pos 3 with the row
    // inserted at 2 becomes 4.
    if (m_pos >= at)
        ++m_pos;
    // An empty cursor gets the new row as its current row.
    if (m_pos < 0)
        m_pos = 0;
    m_eof = false;
    if (!quiet())
        emit rowInserted(at);
}

void DataSet::storeRowRemoved(RowId row)
{
    const int pos = positionOf(row);
    if (pos < 0)
        return;
    if (!quiet())
        emit rowAboutToBeRemoved(pos);
    m_order.erase(m_order.begin() + pos);
    m_positionsValid = false;
    const bool wasCurrent = pos == m_pos;
    // Current rows after the removed entry, or a current row left past the new end, shift back.
    // For example, in five rows with m_pos 4, removing position 4 or position 2 both give 3.
    if (m_pos > pos || m_pos >= int(m_order.size()))
        --m_pos;
    if (m_order.empty())
        m_pos = -1;
    m_eof = m_order.empty();
    m_bof = m_order.empty();
    if (!quiet()) {
        emit rowRemoved(pos);
        if (wasCurrent)
            emit currentChanged(m_pos);
    }
}

void DataSet::storeRowChanged(RowId row)
{
    // a clone has no hooks: the cursor that owns them keeps calculated values right
    if (onCalcFields)
        calculate(row);
    const int pos = positionOf(row);
    if (pos >= 0 && !quiet())
        emit rowChanged(pos);
}

// Each cursor places a row another one posted by its own order.
void DataSet::storeRowPosted(RowId row)
{
    storeRowChanged(row);
    const int pos = positionOf(row);
    // After the change, takePlace moves the row to its sorted position if its keys changed.
    if (pos >= 0)
        takePlace(pos);
}

void DataSet::storeReset()
{
    // The store was rolled back, so an active cursor rebuilds its whole order from the live rows.
    if (isActive())
        resort(true);
}

} // namespace velto
