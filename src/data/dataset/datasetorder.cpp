#include "data/dataset/dataset.h"

#include "data/dataset/dataerror.h"

#include <algorithm>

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

// One key of a sort, resolved once. A case-insensitive text key is folded once for the whole
// sort, so a comparison is a byte comparison instead of decoding and folding both texts.
struct SortKey
{
    const Column *column = nullptr;
    bool desc = false;
    bool text = false;
    bool folded = false;
    bool prefixed = false;            // text or a whole number: a leading part fits a number
    std::size_t common = 0;           // bytes every text of the key starts with
    std::vector<char> bytes;          // folded texts, one after another
    std::vector<std::size_t> start;   // by row: where its folded text starts (one more at the end)

    QByteArrayView textAt(RowId row) const
    {
        if (!folded)
            return column->textAt(row);
        return QByteArrayView(bytes.data() + start[row], qsizetype(start[row + 1] - start[row]));
    }
    int compare(RowId a, RowId b) const
    {
        if (!folded)
            return column->compare(a, b, false);
        const bool na = column->isNull(a), nb = column->isNull(b);
        if (na || nb)
            return na == nb ? 0 : (na ? -1 : 1);
        return compareUtf8(textAt(a), textAt(b), false);
    }
    // The value's leading part as a number that orders as the values do: for a text, the
    // eight bytes after the part all texts share; for a whole number, the number itself.
    quint64 prefix(RowId row) const
    {
        if (!text)
            return quint64(column->intAt(row)) ^ (quint64(1) << 63);
        const QByteArrayView t = textAt(row);
        quint64 p = 0;
        for (qsizetype i = qsizetype(common); i < qsizetype(common) + 8; ++i)
            p = (p << 8) | (i < t.size() ? quint64(static_cast<unsigned char>(t[i])) : 0);
        return p;
    }
};

// A row in the sort with the leading parts of its first two keys beside it, so most
// comparisons never leave the entries.
struct SortEntry
{
    quint64 prefix[2];
    quint32 length[2];
    RowId row;
    bool null[2];
};

int compareEntries(const SortKey &key, int k, const SortEntry &a, const SortEntry &b)
{
    if (a.null[k] || b.null[k])
        return a.null[k] == b.null[k] ? 0 : (a.null[k] ? -1 : 1);
    if (!key.prefixed)
        return key.compare(a.row, b.row);
    if (a.prefix[k] != b.prefix[k])
        return a.prefix[k] < b.prefix[k] ? -1 : 1;
    if (!key.text)
        return 0;
    // texts no longer than the shared part and the prefix are wholly in the prefix
    const std::size_t covered = key.common + 8;
    if (a.length[k] <= covered && b.length[k] <= covered)
        return a.length[k] < b.length[k] ? -1 : a.length[k] > b.length[k] ? 1 : 0;
    return key.compare(a.row, b.row);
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
        key.prefixed = key.text || f->type() != FieldType::Float;
        const bool ci = m_activeIndex.caseInsensitive || m_activeIndex.caseInsensitiveFields.contains(name, Qt::CaseInsensitive);
        if (ci && key.text) {
            key.folded = true;
            const RowId rows = RowId(m_store->slotCount());
            key.start.reserve(std::size_t(rows) + 1);
            key.bytes.reserve(key.column->memoryBytes());
            for (RowId r = 0; r < rows; ++r) {
                key.start.push_back(key.bytes.size());
                if (m_store->isLive(r) && !key.column->isNull(r))
                    appendFolded(key.column->textAt(r), key.bytes);
            }
            key.start.push_back(key.bytes.size());
        }
        keys.push_back(std::move(key));
    }
    if (keys.empty())
        return;

    std::vector<SortEntry> entries(m_order.size());
    for (std::size_t k = 0; k < std::min<std::size_t>(2, keys.size()); ++k) {
        SortKey &key = keys[k];
        if (key.text) {
            // the part every text shares decides nothing: the prefix starts after it
            bool first = true;
            QByteArrayView shared;
            for (const RowId r : m_order) {
                if (key.column->isNull(r))
                    continue;
                const QByteArrayView t = key.textAt(r);
                if (first) {
                    shared = t;
                    first = false;
                    continue;
                }
                qsizetype n = 0;
                const qsizetype most = std::min(shared.size(), t.size());
                while (n < most && shared[n] == t[n])
                    ++n;
                shared.truncate(n);
            }
            key.common = std::size_t(shared.size());
        }
    }
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        SortEntry &e = entries[i];
        e.row = m_order[i];
        for (std::size_t k = 0; k < 2; ++k) {
            e.prefix[k] = 0;
            e.length[k] = 0;
            e.null[k] = k < keys.size() && keys[k].column->isNull(e.row);
            if (k >= keys.size() || e.null[k] || !keys[k].prefixed)
                continue;
            e.prefix[k] = keys[k].prefix(e.row);
            if (keys[k].text)
                e.length[k] = quint32(std::min<qsizetype>(keys[k].textAt(e.row).size(), 0xFFFFFFFF));
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [&keys](const SortEntry &a, const SortEntry &b) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const int c = k < 2 ? compareEntries(keys[k], int(k), a, b) : keys[k].compare(a.row, b.row);
            if (c != 0)
                return keys[k].desc ? c > 0 : c < 0;
        }
        return false;
    });
    for (std::size_t i = 0; i < entries.size(); ++i)
        m_order[i] = entries[i].row;
}

int DataSet::sortedPosition(RowId row, int skipPos) const
{
    // position in the order without the entry at skipPos, after every row that does not sort
    // after this one, so rows with equal keys keep their arrival order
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
    return lo;
}

} // namespace velto
