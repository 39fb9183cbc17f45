#include "framework/grid/gridmodel.h"

namespace velto::grid {

void GridModel::setCurrentCell(int row, int column)
{
    const int oldRow = m_currentRow;
    const int oldColumn = m_currentColumn;
    m_currentRow = row;
    m_currentColumn = column;
    if (oldRow == row && oldColumn == column)
        return;
    if (row != oldRow) {
        updateRow(oldRow);
        updateRow(row);
        return;
    }
    // along the row only the two cells trade their look: the rest of it stays light blue, and
    // no style hook can tell the current column
    updateCell(row, oldColumn);
    updateCell(row, column);
}

void GridModel::updateCell(int row, int column)
{
    if (row >= 0 && row < rowCount() && column >= 0 && column < columnCount())
        emit dataChanged(index(row, column), index(row, column), {Qt::BackgroundRole});
}

void GridModel::updateRow(int row)
{
    if (row >= 0 && row < rowCount() && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::BackgroundRole});
}

void GridModel::titlesChanged()
{
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

GridModel::GridModel(QObject *parent) : DataSetModel(parent) {}

// The grid's colours first, the window's own last, so it can paint over them.
void GridModel::styleCell(const QModelIndex &index, const Field &field, CellStyle &style) const
{
    if (const auto column = m_columns.constFind(field.index()); column != m_columns.cend() && column->color.isValid())
        style.background = column->color;
    // the current row is light blue, except its selected cell
    if (index.row() == m_currentRow && index.column() != m_currentColumn)
        style.background = CurrentRowColor;
    const DataSet &ds = *dataSet();
    if (const Field *erro = m_erro.find(ds); erro && !erro->isNull() && !erro->asString().trimmed().isEmpty())
        style.foreground = ErrorColor;
    if (m_windowStyle)
        m_windowStyle(ds, field, style);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const Field *field = fieldAt(section);
        const auto column = m_columns.constFind(section);
        const bool hasColumn = column != m_columns.cend();
        if (field && role == Qt::DisplayRole)
            return hasColumn && !column->title.isEmpty() ? column->title : field->displayLabel();
        // code, number and money titles stand over their right-aligned values; a column may
        // ask for a right-aligned title of its own
        if (field && role == Qt::TextAlignmentRole)
            return hasColumn && column->titleRight ? int(Qt::AlignRight | Qt::AlignVCenter) : int(field->alignment());
        if (field && role == Qt::ForegroundRole && m_marks) {
            switch (m_marks->value(field->name())) {
            case SortMark::Ascending: return AscendingColor;
            case SortMark::Descending: return DescendingColor;
            case SortMark::None: break;
            }
        }
    }
    return DataSetModel::headerData(section, orientation, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = DataSetModel::flags(index);
    if (const auto column = m_columns.constFind(index.column()); column != m_columns.cend() && column->readOnly)
        f &= ~Qt::ItemIsEditable;
    return f;
}

} // namespace velto::grid
