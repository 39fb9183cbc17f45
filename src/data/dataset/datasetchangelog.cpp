/*
 * Keeps and reads the change log that the shared RowStore holds: changeOrder gives each changed
 * row an ordinal, and originals links a modified row to a second slot holding its earlier cells.
 * cancelUpdates rolls the whole log back, revertRecord undoes only the current row, and
 * mergeChangeLog accepts everything as the new base. pendingChanges, rowOldValue and
 * rowChangedFields report the log to readers. refreshRow and rebaseRow write fetched values back
 * into rows, and rowRefreshed then recalculates and notifies this cursor's views and every other
 * cursor on the store.
 */
#include "data/dataset/dataset.h"

#include "data/dataset/dataerror.h"

#include <algorithm>

namespace velto {

// The change log: what is pending, undoing it, accepting it, and what providers read of it.

RowState DataSet::rowState() const
{
    // A row still being inserted has no bookmark yet, so its state is taken from the cursor rather
    // than from the store.
    if (m_state == DataSetState::Insert)
        return RowState::Inserted;
    const Bookmark b = bookmark();
    // With no current row the answer is Unchanged rather than a store lookup.
    return b == NoBookmark ? RowState::Unchanged : m_store->state(b);
}

void DataSet::cancelUpdates()
{
    checkActive();
    cancel();
    RowStore &s = *m_store;
    // Inserted rows are freed. A row with a saved original gets its cells copied back from that
    // slot, and the slot is freed. Every other logged row, deleted ones included, ends Unchanged.
    for (const auto &[row, order] : s.changeOrder) {
        Q_UNUSED(order);
        const RowState st = s.state(row);
        // An inserted row had no earlier values, so freeing its slot is the whole undo.
        if (st == RowState::Inserted) {
            s.setState(row, RowState::Free);
            continue;
        }
        const auto it = s.originals.find(row);
        if (it != s.originals.end()) {
            for (Column &c : s.columns)
                c.copyCell(it->second, row);
            s.setState(it->second, RowState::Free);
            s.originals.erase(it);
            s.rewrote(row);
        }
        s.setState(row, RowState::Unchanged);
    }
    // The log is cleared only after the loop, since the loop walks it.
    s.changeOrder.clear();
    // Every cursor on the store rebuilds its order, this one included, because rows were freed and
    // brought back. The loop runs over a copy of the list.
    for (DataSet *c : std::vector<DataSet *>(s.cursors))
        c->storeReset();
}

void DataSet::revertRecord()
{
    checkActive();
    // A row being inserted exists only in this cursor, so cancelling it is the whole undo.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    cancel();
    // A negative position means there is no current row to revert.
    if (m_pos < 0)
        return;
    RowStore &s = *m_store;
    const RowId row = m_order[std::size_t(m_pos)];
    switch (s.state(row)) {
    // An inserted row leaves the store, this cursor's order and each other cursor's order.
    case RowState::Inserted:
        s.forget(row);
        s.setState(row, RowState::Free);
        storeRowRemoved(row);
        broadcastRemoved(row);
        break;
    // A modified row takes its earlier cells back from its original slot, becomes Unchanged, and
    // every view of it is told.
    case RowState::Modified: {
        const RowId original = s.originalOf(row);
        for (Column &c : s.columns)
            c.copyCell(original, row);
        s.rewrote(row);
        s.forget(row);
        s.setState(row, RowState::Unchanged);
        storeRowChanged(row);
        broadcastChanged(row);
        break;
    }
    // Any other state, Unchanged or Deleted, leaves the row as it is.
    default:
        break;
    }
}

void DataSet::mergeChangeLog()
{
    checkActive();
    RowStore &s = *m_store;
    for (const auto &[row, order] : s.changeOrder) {
        Q_UNUSED(order);
        // An accepted row's original slot is no longer needed, so it is freed.
        const auto it = s.originals.find(row);
        if (it != s.originals.end())
            s.setState(it->second, RowState::Free);
        // Deleted rows are freed; inserted and modified rows become plain Unchanged rows.
        s.setState(row, s.state(row) == RowState::Deleted ? RowState::Free : RowState::Unchanged);
    }
    s.originals.clear();
    s.changeOrder.clear();
}

std::vector<PendingChange> DataSet::pendingChanges() const
{
    std::vector<std::pair<std::uint64_t, RowId>> ordered;
    for (const auto &[row, order] : m_store->changeOrder)
        ordered.emplace_back(order, row);
    // Sorting the (order, row) pairs gives the order the changes were made in; for example, row 7
    // logged second and row 3 logged first yield row 3, then row 7.
    std::sort(ordered.begin(), ordered.end());
    std::vector<PendingChange> out;
    for (const auto &[order, row] : ordered) {
        Q_UNUSED(order);
        const RowState st = m_store->state(row);
        // Anything not Inserted or Deleted is reported as Modify.
        out.push_back({row, st == RowState::Inserted ? ChangeKind::Insert
                            : st == RowState::Deleted ? ChangeKind::Delete
                                                      : ChangeKind::Modify});
    }
    return out;
}

QVariant DataSet::rowValue(RowId row, int field) const
{
    return storedValue(row, field);
}

QVariant DataSet::rowOldValue(RowId row, int field) const
{
    // An inserted row has no old value, so a null QVariant is returned.
    if (m_store->state(row) == RowState::Inserted)
        return {};
    // For a row without a saved original, originalOf gives the row itself, so the old value equals
    // the current one.
    return storedValue(m_store->originalOf(row), field);
}

bool DataSet::rowFieldChanged(RowId row, int field) const
{
    const RowState st = m_store->state(row);
    if (st == RowState::Inserted)
        return true;
    const RowId orig = m_store->originalOf(row);
    // A row that is its own original has no saved copy to differ from.
    if (orig == row)
        return false;
    const Column &c = m_store->columns[std::size_t(field)];
    return !c.equal(row, orig);
}

std::vector<bool> DataSet::rowChangedFields(RowId row) const
{
    std::vector<bool> changed;
    rowChangedFields(row, changed);
    return changed;
}

void DataSet::rowChangedFields(RowId row, std::vector<bool> &changed) const
{
    const std::size_t n = m_store->columns.size();
    const bool inserted = m_store->state(row) == RowState::Inserted;
    // Inserted rows count every field as changed; rows without an original count none. For
    // example, with three columns where only column 1 differs from the original, the result is
    // {false, true, false}.
    changed.assign(n, inserted);
    const RowId orig = inserted ? row : m_store->originalOf(row);
    if (orig != row)
        for (std::size_t f = 0; f < n; ++f)
            changed[f] = !m_store->columns[f].equal(row, orig);
}

void DataSet::refreshRow(RowId row, const std::vector<std::pair<int, QVariant>> &values)
{
    for (const auto &[field, value] : values)
        m_store->columns[std::size_t(field)].setValue(row, value);
    rowRefreshed(row);
}

void DataSet::rebaseRow(RowId row, const std::vector<std::pair<int, QVariant>> &stored, const std::vector<int> &dropped)
{
    RowStore &s = *m_store;
    // Only a modified row has an original to rebase; any other row takes the stored values
    // directly.
    if (s.state(row) != RowState::Modified) {
        refreshRow(row, stored);
        return;
    }
    std::vector<bool> kept;
    rowChangedFields(row, kept);
    // Fields in dropped give up the user's edit and take the stored value.
    for (const int f : dropped)
        kept[std::size_t(f)] = false;
    const RowId original = s.originalOf(row);
    // The original always takes the stored value. The live cell takes it only where the user had
    // made no change. For example, if field 2 was edited and the store returns fields 1 and 2,
    // field 1 changes in both copies, while field 2 keeps the edit.
    for (const auto &[field, value] : stored) {
        s.columns[std::size_t(field)].setValue(original, value);
        if (!kept[std::size_t(field)])
            s.columns[std::size_t(field)].setValue(row, value);
    }
    bool changed = false;
    // Calculated fields never count as a change. If no other field still differs from the
    // original, the row leaves the log as Unchanged.
    for (int f = 0; f < fieldCount() && !changed; ++f)
        changed = !field(f).isCalculated() && !s.columns[std::size_t(f)].equal(row, original);
    if (!changed) {
        s.forget(row);
        s.setState(row, RowState::Unchanged);
    }
    rowRefreshed(row);
}

void DataSet::refreshRow(RowId row, const DataSet &source, RowId sourceRow, const std::vector<int> &fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i)
        m_store->columns[std::size_t(fields[i])].copyCellFrom(source.m_store->columns[i], sourceRow, row);
    rowRefreshed(row);
}

void DataSet::rowRefreshed(RowId row)
{
    m_store->rewrote(row);
    if (onCalcFields)
        calculate(row);
    const int pos = positionOf(row);
    // A row missing from this cursor's order (position -1) sends no rowChanged signal, but the
    // other cursors are still told.
    if (pos >= 0 && !quiet())
        emit rowChanged(pos);
    broadcastChanged(row);
}

void DataSet::forgetRows(const std::vector<RowId> &rows)
{
    checkActive();
    RowStore &s = *m_store;
    for (const RowId row : rows) {
        // Row ids past the store's slots and rows that are no longer live are skipped.
        if (row >= s.slotCount() || !s.isLive(row))
            continue;
        s.forget(row);
        s.setState(row, RowState::Free);
        storeRowRemoved(row);
        broadcastRemoved(row);
    }
}

std::size_t DataSet::memoryBytes() const
{
    // Counts the capacity of this cursor's order, not its size. The store is shared, so summing
    // this over clones counts the store more than once.
    return m_store->memoryBytes() + m_order.capacity() * sizeof(RowId);
}

} // namespace velto
