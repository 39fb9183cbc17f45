#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace velto {

class DataSet;

namespace grid {

// A title's sort mark, shown by its colour: blue ascending, red descending.
enum class SortMark { None, Ascending, Descending };
using SortMarks = QHash<QString, SortMark>;   // by field name

// The grid's sort index: one index named "INDEX", case-insensitive, rebuilt on every click.
inline const QString SortIndexName = QStringLiteral("INDEX");

// Applies a title click on `field` to the dataset's order and to the titles' marks.
// `addToSort` (Shift held) appends the field to the current sort, or turns it descending,
// or back ascending; otherwise the field alone sorts, a second click reversing it.
// `columnFields` are the grid's columns in order, where the descending list is read.
// Nothing happens when the dataset is closed.
void sortByTitle(DataSet &dataSet, const QString &field, bool addToSort, const QStringList &columnFields,
                 SortMarks &marks);

// The marks of the order the dataset's rows are in: those of the sort index while it orders
// them, none while anything else does (the query's order after a search, or another window
// made over the same dataset).
SortMarks marksOf(const DataSet &dataSet);

} // namespace grid
} // namespace velto
