#pragma once

#include "data/dataset/rowstore.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velto {

// The rows of a store by the values of one of its columns, for a dataset searched again and
// again by that field (a scanner's barcodes): built at the first search, then kept up to date
// from the rows the store wrote over and the rows it added since, so a search reads no row it
// does not find. Each value is a key of bytes in the column's own form (text as UTF-8, folded
// when case is ignored), so equal keys are equal values and a text's key begins with the key
// of any text it begins with. Rows deleted or no longer in a cursor's order may stay among
// those found; the cursor leaves them out by their position.
class KeyLookup
{
public:
    KeyLookup(int field, bool caseInsensitive) : m_field(field), m_caseInsensitive(caseInsensitive) {}

    int field() const { return m_field; }
    bool caseInsensitive() const { return m_caseInsensitive; }

    // Brings the keys up to date with what the store holds now.
    void follow(const RowStore &store);
    // The key of the value of `row` in `column` (a column of the field's type).
    std::string keyOf(const Column &column, RowId row) const;
    // Calls found(row) for each row whose key is `key`, or begins with it.
    template<typename Found>
    void forEachRow(const std::string &key, bool beginning, Found &&found) const
    {
        if (!beginning) {
            const auto [from, to] = m_rows.equal_range(key);
            for (auto it = from; it != to; ++it)
                found(it->second);
            return;
        }
        for (auto it = m_rows.lower_bound(key); it != m_rows.end() && it->first.starts_with(key); ++it)
            found(it->second);
    }

private:
    using Keys = std::multimap<std::string, RowId>;
    void place(const RowStore &store, RowId row);

    int m_field;
    bool m_caseInsensitive;
    Keys m_rows;
    std::vector<Keys::iterator> m_entryOf;   // by slot: its key, or end() when it has none
    std::uint64_t m_epoch = 0;               // of the store's rows, when they were followed last
    std::size_t m_slots = 0;                 // slots followed
    std::size_t m_rewritten = 0;             // entries of the store's rewritten rows followed
};

} // namespace velto
