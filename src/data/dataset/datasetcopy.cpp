/*
 * Replaces target's fields and rows with the source's posted rows, in the source's current order.
 * Values are read through rowValue, so changes not yet applied are included.
 */
#include "data/dataset/datasetcopy.h"

#include "data/dataset/dataset.h"

namespace velto {

void copyRows(const DataSet &source, DataSet &target)
{
    source.fetchAll();
    target.close();
    target.clearFields();
    for (FieldDef def : source.fieldDefs()) {
        // Every field becomes a plain data field, so calculated values are copied as stored.
        def.kind = FieldKind::Data;
        target.addField(def);
    }
    DataSet::Loader loader(target);
    const int fields = source.fieldCount();
    for (int pos = 0; pos < source.rowCount(); ++pos) {
        const Bookmark row = source.rowAt(pos);
        if (row == NoBookmark)
            continue;   // a new row not posted yet
        loader.beginRow();
        for (int f = 0; f < fields; ++f)
            loader.setValue(f, source.rowValue(row, f));
    }
}

} // namespace velto
