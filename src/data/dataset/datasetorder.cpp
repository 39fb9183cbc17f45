#include "data/dataset/dataset.h"

#include "data/dataset/dataerror.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace velto {

// The order: named indexes and index field names over the shared rows.

void DataSet::addIndex(const IndexDef &index)
{
    for (IndexDef &i : m_indexes) {
        if (i.name.compare(index.name, Qt::CaseInsensitive) == 0) {
            i = index;
            if (m_indexName.compare(index.name, Qt::CaseInsensitive) == 0)
                setIndexName(index.name);
            return;
        }
    }
    for (const QString &n : index.fields)
        fieldByName(n);
    m_indexes << index;
}

void DataSet::deleteIndex(const QString &name)
{
    for (int i = 0; i < m_indexes.size(); ++i) {
        if (m_indexes[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            m_indexes.removeAt(i);
            if (m_indexName.compare(name, Qt::CaseInsensitive) == 0)
                setIndexName(QString());
            return;
        }
    }
    throw DataError(QStringLiteral("Índice '%1' não encontrado").arg(name));
}

const IndexDef *DataSet::findIndex(const QString &name) const
{
    for (const IndexDef &i : m_indexes)
        if (i.name.compare(name, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

void DataSet::setIndexName(const QString &name)
{
    if (name.isEmpty()) {
        m_indexName.clear();
        m_indexFieldNames.clear();
        m_activeIndex = IndexDef();
    } else {
        const IndexDef *index = findIndex(name);
        if (!index)
            throw DataError(QStringLiteral("Índice '%1' não encontrado").arg(name));
        m_activeIndex = *index;
        m_indexName = index->name;
        m_indexFieldNames.clear();
    }
    if (isActive())
        resort(true);
}

void DataSet::setIndexFieldNames(const QString &names)
{
    IndexDef index;
    index.fields = IndexDef::splitNames(names);
    for (const QString &n : index.fields)
        fieldByName(n);
    m_activeIndex = index;
    m_indexFieldNames = index.fields.join(QLatin1Char(';'));
    m_indexName.clear();
    if (isActive())
        resort(true);
}

bool DataSet::lessThan(RowId a, RowId b) const
{
    const IndexDef &ix = m_activeIndex;
    for (const QString &name : ix.fields) {
        const Field *f = findField(name);
        if (!f)
            continue;
        const bool ci = ix.caseInsensitive || ix.caseInsensitiveFields.contains(name, Qt::CaseInsensitive);
        int c = m_store->columns[std::size_t(f->index())].compare(a, b, ci);
        if (c == 0)
            continue;
        if (ix.descFields.contains(name, Qt::CaseInsensitive))
            c = -c;
        return c < 0;
    }
    return false;
}

void DataSet::resort(bool notifyViews)
{
    checkBrowseMode();
    // an index orders every row; the natural order of the rows read stays right as more come
    if (!isNaturalOrder())
        fetchAll();
    const Bookmark current = bookmark();
    if (notifyViews && !quiet())
        emit aboutToReset();
    m_order.clear();
    m_positionsValid = false;
    const RowId n = RowId(m_store->slotCount());
    for (RowId r = 0; r < n; ++r)
        if (m_store->isLive(r))
            m_order.push_back(r);
    m_positionsValid = false;
    if (!m_activeIndex.fields.isEmpty())
        sortOrder();
    const int pos = positionOf(current);
    m_pos = pos >= 0 ? pos : (m_order.empty() ? -1 : 0);
    m_bof = m_pos <= 0;
    m_eof = m_order.empty();
    if (notifyViews && !quiet()) {
        emit reset();
        emit currentChanged(m_pos);
    }
}

namespace {

// A value seen through 8-byte chunks that order as the values do: a text's bytes at a depth,
// big-endian, with a rank for nulls and for how many bytes are left; a number as one chunk.
// The sort compares entries holding one chunk each, so no comparison reads outside them;
// rows whose chunks tie read their next chunk (or the next key) in one pass over the tied
// run, in row order. Reading texts through each comparison instead made every tie a jump
// into memory, which past the processor's caches grew faster than n log n.
constexpr quint8 NullRank = 0;
constexpr quint8 ContinuesRank = 10;   // 1 + more than 8 bytes left

struct SortEntry
{
    quint64 chunk;
    RowId row;
    quint8 rank;
};

// Plain ASCII lowered eight bytes at a time, as the fold lowers it.
quint64 lowerAscii(quint64 x)
{
    constexpr quint64 Ones = 0x0101010101010101ULL;
    const quint64 atLeastA = x + Ones * (0x80 - 'A');
    const quint64 aboveZ = x + Ones * (0x80 - 'Z' - 1);
    return x | (((atLeastA & ~aboveZ) & (Ones * 0x80)) >> 2);
}

bool isAscii(QByteArrayView t)
{
    qsizetype i = 0;
    quint64 high = 0;
    for (; i + 8 <= t.size(); i += 8) {
        quint64 x;
        std::memcpy(&x, t.data() + i, 8);
        high |= x;
    }
    for (; i < t.size(); ++i)
        high |= static_cast<unsigned char>(t[i]);
    return (high & 0x8080808080808080ULL) == 0;
}

struct SortKey
{
    const Column *column = nullptr;
    bool desc = false;
    bool text = false;
    bool real = false;
    // A case-insensitive text key reads plain ASCII texts lowered as it goes; the others are
    // folded once for the whole sort. Either way its chunks are bytes of the folded texts,
    // which order as the comparison that folds them.
    bool caseInsensitive = false;
    std::vector<char> bytes;             // the folded texts
    std::vector<quint64> folded;         // by row: where its folded text lies, or Unfolded
    static constexpr quint64 Unfolded = ~quint64(0);
    static constexpr int LengthBits = 26;

    void fold(const std::vector<RowId> &rows, std::size_t slotCount)
    {
        for (const RowId r : rows) {
            if (column->isNull(r))
                continue;
            const QByteArrayView t = column->textAt(r);
            if (isAscii(t))
                continue;
            if (folded.empty())
                folded.assign(slotCount, Unfolded);
            const std::size_t at = bytes.size();
            appendFolded(t, bytes);
            folded[r] = quint64(at) << LengthBits | quint64(bytes.size() - at);
        }
    }

    // the text and whether it still needs lowering
    std::pair<QByteArrayView, bool> textAt(RowId row) const
    {
        if (!caseInsensitive)
            return {column->textAt(row), false};
        const quint64 f = folded.empty() ? Unfolded : folded[row];
        if (f == Unfolded)
            return {column->textAt(row), true};
        return {QByteArrayView(bytes.data() + (f >> LengthBits), qsizetype(f & ((quint64(1) << LengthBits) - 1))),
                false};
    }

    bool continues(quint8 rank) const { return rank == (desc ? quint8(0xFF - ContinuesRank) : ContinuesRank); }

    void load(SortEntry &e, std::size_t depth) const
    {
        quint64 chunk = 0;
        quint8 rank = NullRank;
        if (!column->isNull(e.row)) {
            if (text) {
                const auto [t, lower] = textAt(e.row);
                const std::size_t left = std::size_t(t.size()) > depth ? std::size_t(t.size()) - depth : 0;
                const std::size_t n = std::min<std::size_t>(left, 8);
                unsigned char b[8] = {};
                if (n > 0)
                    std::memcpy(b, t.data() + depth, n);
                chunk = qFromBigEndian<quint64>(b);
                if (lower)
                    chunk = lowerAscii(chunk);
                rank = quint8(1 + std::min<std::size_t>(left, 9));
            } else if (real) {
                // IEEE order: negatives with every bit turned, the rest with the sign set;
                // -0 is 0
                const double v = column->floatAt(e.row);
                const quint64 bits = std::bit_cast<quint64>(v == 0 ? 0.0 : v);
                chunk = (bits >> 63) ? ~bits : bits | (quint64(1) << 63);
                rank = 1;
            } else {
                chunk = quint64(column->intAt(e.row)) ^ (quint64(1) << 63);
                rank = 1;
            }
        }
        e.chunk = desc ? ~chunk : chunk;
        e.rank = desc ? quint8(0xFF - rank) : rank;
    }
};

bool sameChunk(const SortEntry &a, const SortEntry &b)
{
    return a.chunk == b.chunk && a.rank == b.rank;
}

} // namespace

void DataSet::sortOrder()
{
    std::vector<SortKey> keys;
    for (const QString &name : m_activeIndex.fields) {
        const Field *f = findField(name);
        if (!f)
            continue;
        SortKey key;
        key.column = &m_store->columns[std::size_t(f->index())];
        key.desc = m_activeIndex.descFields.contains(name, Qt::CaseInsensitive);
        key.text = isTextType(f->type());
        key.real = f->type() == FieldType::Float;
        const bool ci = m_activeIndex.caseInsensitive || m_activeIndex.caseInsensitiveFields.contains(name, Qt::CaseInsensitive);
        if (ci && key.text) {
            key.caseInsensitive = true;
            key.fold(m_order, m_store->slotCount());
        }
        keys.push_back(std::move(key));
    }
    if (keys.empty() || m_order.size() < 2)
        return;

    // Rows tied so far, sorted by the chunk of one key at one depth. A run is in row order
    // when it is read, and ties end in row order: rows with equal keys keep the order they
    // came in (the order is built in row order).
    struct Run
    {
        std::size_t begin, end, key, depth;
    };
    std::vector<SortEntry> entries;
    entries.reserve(m_order.size());
    for (const RowId r : m_order)
        entries.push_back({0, r, 0});
    std::vector<Run> runs{{0, entries.size(), 0, 0}};
    while (!runs.empty()) {
        const Run run = runs.back();
        runs.pop_back();
        const SortKey &key = keys[run.key];
        const auto first = entries.begin() + std::ptrdiff_t(run.begin);
        const auto last = entries.begin() + std::ptrdiff_t(run.end);
        for (auto e = first; e != last; ++e)
            key.load(*e, run.depth);
        if (!std::all_of(first + 1, last, [&](const SortEntry &e) { return sameChunk(e, *first); }))
            std::sort(first, last, [](const SortEntry &a, const SortEntry &b) {
                if (a.chunk != b.chunk)
                    return a.chunk < b.chunk;
                if (a.rank != b.rank)
                    return a.rank < b.rank;
                return a.row < b.row;
            });
        for (auto g = first; g != last;) {
            auto h = g + 1;
            while (h != last && sameChunk(*h, *g))
                ++h;
            if (h - g > 1) {
                const std::size_t b = std::size_t(g - entries.begin()), e = std::size_t(h - entries.begin());
                if (key.continues(g->rank))
                    runs.push_back({b, e, run.key, run.depth + 8});
                else if (run.key + 1 < keys.size())
                    runs.push_back({b, e, run.key + 1, 0});
            }
            g = h;
        }
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
        m_order[i] = entries[i].row;
}

int DataSet::sortedPosition(RowId row, int skipPos) const
{
    // after every row that does not sort after this one, so rows with equal keys keep their
    // arrival order; the entry at skipPos is passed over and keeps its place
    const int n = int(m_order.size()) - (skipPos >= 0 ? 1 : 0);
    const auto at = [&](int j) { return m_order[std::size_t(skipPos >= 0 && j >= skipPos ? j + 1 : j)]; };
    int lo = 0, hi = n;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (lessThan(row, at(mid)))
            hi = mid;
        else
            lo = mid + 1;
    }
    return skipPos >= 0 && lo > skipPos ? lo + 1 : lo;
}

void DataSet::takePlace(int pos)
{
    if (m_activeIndex.fields.isEmpty())
        return;
    const RowId row = m_order[std::size_t(pos)];
    // the neighbours that are posted rows: a row being inserted here has no place yet
    const auto postedFrom = [this](int at, int step) {
        while (at >= 0 && at < int(m_order.size()) && m_order[std::size_t(at)] == PendingRow)
            at += step;
        return at >= 0 && at < int(m_order.size()) ? at : -1;
    };
    const int before = postedFrom(pos - 1, -1);
    const int after = postedFrom(pos + 1, 1);
    // Still in order beside them: a row whose keys did not change never moves, nor does one
    // among rows of equal keys.
    if ((before < 0 || !lessThan(row, m_order[std::size_t(before)]))
        && (after < 0 || !lessThan(m_order[std::size_t(after)], row)))
        return;

    // Out and in again by a binary search: one row moves, nothing is sorted again.
    const bool current = m_pos == pos;
    if (!quiet())
        emit rowAboutToBeRemoved(pos);
    m_order.erase(m_order.begin() + pos);
    m_positionsValid = false;
    if (m_pos > pos)
        --m_pos;
    if (!quiet())
        emit rowRemoved(pos);
    const bool inserting = !current && m_state == DataSetState::Insert && m_pos >= 0
                           && m_pos < int(m_order.size()) && m_order[std::size_t(m_pos)] == PendingRow;
    const int pending = inserting ? m_pos : -1;
    const int at = sortedPosition(row, pending);
    if (!quiet())
        emit rowAboutToBeInserted(at);
    m_order.insert(m_order.begin() + at, row);
    m_positionsValid = false;
    if (current)
        m_pos = at;
    else if (m_pos >= at)
        ++m_pos;
    if (!quiet()) {
        emit rowInserted(at);
        if (current)
            emit currentChanged(at);
    }
}

} // namespace velto
