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
    if (!m_activeIndex.fields.isEmpty()) {
        // resolve the index once, then compare columns directly
        struct Key { const Column *column; bool desc; bool ci; };
        std::vector<Key> keys;
        for (const QString &name : m_activeIndex.fields) {
            if (const Field *f = findField(name))
                keys.push_back({&m_store->columns[std::size_t(f->index())],
                                m_activeIndex.descFields.contains(name, Qt::CaseInsensitive),
                                m_activeIndex.caseInsensitive
                                    || m_activeIndex.caseInsensitiveFields.contains(name, Qt::CaseInsensitive)});
        }
        std::stable_sort(m_order.begin(), m_order.end(), [&keys](RowId a, RowId b) {
            for (const Key &k : keys) {
                const int c = k.column->compare(a, b, k.ci);
                if (c != 0)
                    return k.desc ? c > 0 : c < 0;
            }
            return false;
        });
    }
    const int pos = positionOf(current);
    m_pos = pos >= 0 ? pos : (m_order.empty() ? -1 : 0);
    m_bof = m_pos <= 0;
    m_eof = m_order.empty();
    if (notifyViews && !quiet()) {
        emit reset();
        emit currentChanged(m_pos);
    }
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
