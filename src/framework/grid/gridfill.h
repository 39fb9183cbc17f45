#pragma once

#include <QString>

#include <functional>

namespace velto {

class DataSet;
class Field;

namespace grid {

// The text a column command writes for a field's value in the current row: its edit text,
// money with all four decimals (an edit format of two would cut them); empty when null.
QString columnText(const Field &field);

// Writes `textOfRow()` as the edit text of `target` in every row, walking the rows in their
// natural order (so rows whose sort key changes are neither skipped nor met twice) with the
// views quiet, and restores the order after. Every write goes through the field's text hook
// and the dataset's post checks. A refusal cancels the refused row (it stays as it was),
// keeps the rows written before it, and is thrown on.
void writeColumn(DataSet &dataSet, Field &target, const std::function<QString()> &textOfRow);

} // namespace grid
} // namespace velto
