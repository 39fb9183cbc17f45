/*
 * Rebuilds the dataset's sort index from a title click, and reads the title marks back from the
 * index. sortByTitle posts any pending edit, quiets the views, copies the old index's fields,
 * drops the index and adds the new one. marksOf derives the marks only while that index orders the
 * rows.
 */
#include "framework/grid/gridsort.h"

#include "data/dataset/dataset.h"

namespace velto::grid {

namespace {

// Re-sorts once, however many index changes it takes.
struct QuietViews
{
    // Controls stay disabled for the whole scope and are enabled again on any exit, a throw
    // included.
    explicit QuietViews(DataSet &d) : dataSet(d) { dataSet.disableControls(); }
    ~QuietViews() { dataSet.enableControls(); }
    DataSet &dataSet;
};

bool containsName(const QStringList &list, const QString &name)
{
    return list.contains(name, Qt::CaseInsensitive);
}

} // namespace

void sortByTitle(DataSet &dataSet, const QString &field, bool addToSort, const QStringList &columnFields,
                 SortMarks &marks)
{
    if (!dataSet.isActive())
        return;
    // a row being edited is posted first: a refusal leaves the order and the titles as they were
    dataSet.checkBrowseMode();
    QuietViews quiet(dataSet);

    QStringList sortList;
    QStringList descList;
    const IndexDef *current = dataSet.findIndex(SortIndexName);
    const bool sorted = current != nullptr;
    if (sorted) {
        // The fields are copied out before deleteIndex removes the index that current points at.
        sortList = current->fields;
        // The descending list is rebuilt from the marks, walking the grid's columns in their
        // order.
        for (const QString &name : columnFields)
            if (marks.value(name) == SortMark::Descending)
                descList << name;
        dataSet.deleteIndex(SortIndexName);
        dataSet.setIndexName(QString());
    }

    IndexDef index;
    index.name = SortIndexName;
    index.caseInsensitive = true;
    // Shift on a dataset with no sort index falls through to a plain sort of the one field.
    if (addToSort && sorted) {
        if (!containsName(sortList, field)) {
            sortList << field;
            marks[field] = SortMark::Ascending;
        } else if (!containsName(descList, field)) {
            descList << field;
            marks[field] = SortMark::Descending;
        } else {
            descList.removeIf([&](const QString &n) { return n.compare(field, Qt::CaseInsensitive) == 0; });
            marks[field] = SortMark::Ascending;
        }
        index.fields = sortList;
        index.descFields = descList;
    } else {
        // On a plain click, a field marked ascending turns descending, alone; an unmarked or
        // descending field starts ascending. Two plain clicks on NOME give ascending, then
        // descending.
        const bool wasAscending = marks.value(field) == SortMark::Ascending;
        marks.clear();
        index.fields = QStringList{field};
        if (wasAscending)
            index.descFields = QStringList{field};
        marks[field] = wasAscending ? SortMark::Descending : SortMark::Ascending;
    }
    dataSet.addIndex(index);
    dataSet.setIndexName(SortIndexName);
}

SortMarks marksOf(const DataSet &dataSet)
{
    SortMarks marks;
    const IndexDef *index = dataSet.findIndex(SortIndexName);
    // The name is compared ignoring case, so a differently cased active index name still counts.
    if (!index || dataSet.indexName().compare(SortIndexName, Qt::CaseInsensitive) != 0)
        return marks;
    for (const QString &name : index->fields)
        marks.insert(name, containsName(index->descFields, name) ? SortMark::Descending : SortMark::Ascending);
    return marks;
}

} // namespace velto::grid
