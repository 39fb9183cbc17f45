/*
 * Finds rows by one field's value without a scan. KeyLookup keeps a multimap from byte keys to
 * rows and an iterator per slot. follow keeps it in step with the RowStore: on a new epoch it
 * starts over, otherwise it re-keys rewritten rows and then keys the slots added since.
 * DataSet::locateByKey builds the wanted value's key the same way, keeps one lookup per field and
 * case mode, and moves to the matching row with the lowest cursor position.
 */
#include "data/dataset/keylookup.h"

#include "data/dataset/dataset.h"
#include "data/dataset/fieldvalue.h"

#include <bit>
#include <cstring>

namespace velto {

void KeyLookup::follow(const RowStore &store)
{
    // A changed epoch means the slots no longer hold the rows keyed before, so every key is
    // dropped and rebuilt from slot 0.
    if (m_epoch != store.epoch) {
        m_rows.clear();
        m_entryOf.clear();
        m_slots = 0;
        m_rewritten = 0;
        m_epoch = store.epoch;
    }
    // rows written over since, then the rows added (read with what they hold now)
    for (; m_rewritten < store.rewritten.size(); ++m_rewritten)
        if (const RowId row = store.rewritten[m_rewritten]; row < m_slots)
            place(store, row);
    // Rewritten rows at or past m_slots were skipped above because this loop keys them with their
    // current values.
    const std::size_t count = store.slotCount();
    m_entryOf.resize(count, m_rows.end());
    for (; m_slots < count; ++m_slots)
        place(store, RowId(m_slots));
}

void KeyLookup::place(const RowStore &store, RowId row)
{
    Keys::iterator &entry = m_entryOf[row];
    const RowState state = store.state(row);
    // Original and Free rows lose any key they had, so they are never found.
    if (state == RowState::Original || state == RowState::Free) {   // never shown again
        if (entry != m_rows.end()) {
            m_rows.erase(entry);
            entry = m_rows.end();
        }
        return;
    }
    std::string key = keyOf(store.columns[std::size_t(m_field)], row);
    // An unchanged key keeps its entry; otherwise the old one goes first, so a row has at most one
    // entry.
    if (entry != m_rows.end()) {
        if (entry->first == key)
            return;
        m_rows.erase(entry);
    }
    entry = m_rows.emplace(std::move(key), row);
}

std::string KeyLookup::keyOf(const Column &column, RowId row) const
{
    // null is the empty key; a value starts with a byte of its own
    if (column.isNull(row))
        return {};
    // The leading byte keeps a value's key apart from null's empty key, even for empty text.
    std::string key(1, '\x01');
    if (isTextType(column.type())) {
        const QByteArrayView text = column.textAt(row);
        if (!m_caseInsensitive) {
            key.append(text.data(), std::size_t(text.size()));
            return key;
        }
        std::vector<char> folded;
        appendFolded(text, folded);
        key.append(folded.data(), folded.size());
        return key;
    }
    quint64 bits;
    if (column.type() == FieldType::Float) {
        const double value = column.floatAt(row);
        // 0.0 and -0.0 differ in bits, so both become +0.0 to get one key.
        bits = std::bit_cast<quint64>(value == 0 ? 0.0 : value);   // -0 is 0
    } else {
        bits = quint64(column.intAt(row));
    }
    char bytes[sizeof bits];
    std::memcpy(bytes, &bits, sizeof bits);
    key.append(bytes, sizeof bytes);
    return key;
}

bool DataSet::locateByKey(const QString &fieldName, const QVariant &value, bool caseInsensitive, bool partialKey)
{
    checkActive();
    checkBrowseMode();
    fetchAll();
    const Field &field = fieldByName(fieldName);
    const bool text = isTextType(field.type());
    caseInsensitive = caseInsensitive && text;

    // the value in the column's own form, as locate compares it
    Column wanted(field.type());
    wanted.appendNull();
    // Normalizing into a one-row column gives the stored form that keyOf reads from real rows.
    wanted.setValue(0, normalizeValue(value, field.type(), field.name()));
    partialKey = partialKey && text && !wanted.isNull(0);

    KeyLookup *lookup = nullptr;
    for (const auto &l : m_keyLookups)
        if (l->field() == field.index() && l->caseInsensitive() == caseInsensitive)
            lookup = l.get();
    if (!lookup)
        lookup = m_keyLookups.emplace_back(std::make_unique<KeyLookup>(field.index(), caseInsensitive)).get();
    lookup->follow(*m_store);

    int first = -1;
    // A negative position (a row deleted or outside the cursor's order) is skipped.
    lookup->forEachRow(lookup->keyOf(wanted, 0), partialKey, [&](RowId row) {
        const int pos = positionOf(row);
        if (pos >= 0 && (first < 0 || pos < first))
            first = pos;
    });
    if (first < 0)
        return false;
    moveTo(first);
    m_bof = m_eof = false;
    return true;
}

} // namespace velto
