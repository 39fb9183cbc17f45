#pragma once

#include "data/dataset/column.h"

#include <atomic>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace velto {

class DataSet;

enum class RowState : std::uint8_t { Unchanged, Inserted, Modified, Deleted, Free, Original };

// The rows of a dataset, shared by the dataset and its clone cursors: one column per field,
// each row's state, the copies of original values of changed rows, and the change order.
struct RowStore
{
    std::vector<Column> columns;
    ChunkedVector<std::uint8_t> states;
    std::unordered_map<RowId, RowId> originals;       // changed row -> slot holding its old values
    std::unordered_map<RowId, std::uint64_t> changeOrder;
    std::uint64_t nextChange = 1;
    std::vector<DataSet *> cursors;
    // The rows whose stored values were written over, in the order it happened, since `epoch`
    // began; rows added show in the slot count. A new epoch when the rows are replaced
    // wholesale, or when the list outgrows the rows (reading them all again is cheaper then).
    // Readers that follow the values (key lookups) go on from where they stopped.
    std::vector<RowId> rewritten;
    std::uint64_t epoch = newEpoch();

    static std::uint64_t newEpoch()
    {
        static std::atomic<std::uint64_t> last{0};
        return ++last;
    }
    void rewrote(RowId row)
    {
        if (rewritten.size() >= 1024 && rewritten.size() >= slotCount()) {
            rewritten.clear();
            epoch = newEpoch();
            return;
        }
        rewritten.push_back(row);
    }

    std::size_t slotCount() const { return states.size(); }
    RowState state(RowId row) const { return RowState(states[row]); }
    void setState(RowId row, RowState s) { states[row] = std::uint8_t(s); }
    bool isLive(RowId row) const
    {
        const RowState s = state(row);
        return s == RowState::Unchanged || s == RowState::Inserted || s == RowState::Modified;
    }

    RowId appendRow()
    {
        for (Column &c : columns)
            c.appendNull();
        states.push_back(std::uint8_t(RowState::Unchanged));
        return RowId(states.size() - 1);
    }
    // the row whose cells were appended to every column already
    RowId appendAppendedRow()
    {
        states.push_back(std::uint8_t(RowState::Unchanged));
        return RowId(states.size() - 1);
    }
    RowId copyRow(RowId from, RowState state)
    {
        const RowId to = appendRow();
        for (Column &c : columns)
            c.copyCell(from, to);
        setState(to, state);
        return to;
    }
    // the slot holding the values a pending change started from
    RowId originalOf(RowId row) const
    {
        const auto it = originals.find(row);
        return it == originals.end() ? row : it->second;
    }
    void logChange(RowId row)
    {
        if (changeOrder.find(row) == changeOrder.end())
            changeOrder.emplace(row, nextChange++);
    }
    void forget(RowId row)
    {
        changeOrder.erase(row);
        const auto it = originals.find(row);
        if (it != originals.end()) {
            setState(it->second, RowState::Free);
            originals.erase(it);
        }
    }
    // No rows and no changes, the columns kept with the room of their first blocks.
    void clearRows()
    {
        for (Column &c : columns)
            c.clearRows();
        states.clearKeepingFirstBlock(Column::KeptRows);
        originals.clear();
        changeOrder.clear();
        nextChange = 1;
        std::vector<RowId>().swap(rewritten);
        epoch = newEpoch();
    }
    std::size_t memoryBytes() const
    {
        std::size_t n = states.memoryBytes();
        for (const Column &c : columns)
            n += c.memoryBytes();
        return n;
    }
};

} // namespace velto
