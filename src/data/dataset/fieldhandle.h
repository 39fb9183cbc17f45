#pragma once

#include "data/dataset/dataset.h"

namespace velto {

// A field named in the code, found by its name once and again only when the dataset's fields
// changed: for hooks that read it at every row or cell (a grid's colours, calculated fields),
// where a look-up by name each time would cost more than reading the value.
class FieldHandle
{
public:
    explicit constexpr FieldHandle(QLatin1StringView name) : m_name(name) {}

    // nullptr when the dataset has no such field
    const Field *find(const DataSet &dataSet) const
    {
        const int i = indexIn(dataSet);
        return i < 0 ? nullptr : &dataSet.field(i);
    }
    // As DataSet::fieldByName: a missing field is an error.
    const Field &get(const DataSet &dataSet) const { return resolve(dataSet); }
    // The same for a hook that writes the field (a calculated one).
    Field &get(DataSet &dataSet) const { return resolve(dataSet); }

private:
    Field &resolve(const DataSet &dataSet) const
    {
        const int i = indexIn(dataSet);
        return i < 0 ? dataSet.fieldByName(m_name) : dataSet.field(i);
    }
    int indexIn(const DataSet &dataSet) const
    {
        if (&dataSet != m_dataSet || dataSet.fieldsGeneration() != m_generation) {
            const Field *f = dataSet.findField(m_name);
            m_index = f ? f->index() : -1;
            m_dataSet = &dataSet;
            m_generation = dataSet.fieldsGeneration();
        }
        return m_index;
    }

    QLatin1StringView m_name;
    mutable const DataSet *m_dataSet = nullptr;
    mutable quint64 m_generation = 0;
    mutable int m_index = -1;
};

} // namespace velto
