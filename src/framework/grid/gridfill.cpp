/*
 * Writes one text into a field across every row of a dataset, and gives the text a column command
 * copies from a field. writeColumn clears the index, edits and posts each row from the first, then
 * restores the index, the row and the views.
 */
#include "framework/grid/gridfill.h"

#include "data/dataset/dataset.h"

namespace velto::grid {

QString columnText(const Field &field)
{
    if (field.isNull())
        return {};
    // Only money without a getText hook takes this format; with a hook set, the edit text is used
    // as for any other type.
    if (field.type() == FieldType::Money && !field.getText)
        return field.asMoney().format(u"0.####");
    return field.editText();
}

void writeColumn(DataSet &dataSet, Field &target, const std::function<QString()> &textOfRow)
{
    // A row still being edited is posted first, so the walk starts from browse mode.
    dataSet.checkBrowseMode();
    const QString indexName = dataSet.indexName();
    const QString indexFieldNames = dataSet.indexFieldNames();
    const Bookmark start = dataSet.bookmark();
    dataSet.disableControls();
    // back to the row the user was on, or, after a refusal, to the row refused
    const auto restore = [&](Bookmark row) {
        if (!indexName.isEmpty())
            dataSet.setIndexName(indexName);
        else if (!indexFieldNames.isEmpty())
            dataSet.setIndexFieldNames(indexFieldNames);
        if (dataSet.bookmarkValid(row))
            dataSet.gotoBookmark(row);
        dataSet.enableControls();
    };
    try {
        dataSet.setIndexName(QString());
        dataSet.first();
        while (!dataSet.eof()) {
            const QString text = textOfRow();
            dataSet.edit();
            try {
                target.setEditText(text);
                dataSet.post();
            } catch (...) {
                dataSet.cancel();
                throw;
            }
            dataSet.next();
        }
    } catch (...) {
        // A throw that comes after the last row leaves no refused row to show, so the cursor goes
        // back to the row it started on.
        restore(dataSet.eof() ? start : dataSet.bookmark());
        throw;
    }
    restore(start);
}

} // namespace velto::grid
