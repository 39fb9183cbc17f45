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
    updateRow(oldRow);
    if (row != oldRow)
        updateRow(row);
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

GridModel::GridModel(QObject *parent) : DataSetModel(parent)
{
    // the grid's colours first, the window's own last, so it can paint over them
    setStyleHook([this](const DataSet &ds, const Field &field, CellStyle &style) {
        const QColor colour = m_columns.value(field.index()).color;
        if (colour.isValid())
            style.background = colour;
        if (m_drawingCurrentRow)
            style.background = CurrentRowColor;
        if (const Field *erro = ds.findField(QStringLiteral("ERRO")); erro && !erro->asString().trimmed().isEmpty())
            style.foreground = ErrorColor;
        if (m_windowStyle)
            m_windowStyle(ds, field, style);
    });
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    // the current row is light blue, except its selected cell
    m_drawingCurrentRow = index.row() == m_currentRow && index.column() != m_currentColumn;
    return DataSetModel::data(index, role);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const Field *field = fieldAt(section);
        if (field && role == Qt::DisplayRole) {
            const QString title = m_columns.value(section).title;
            return title.isEmpty() ? field->displayLabel() : title;
        }
        // code, number and money titles stand over their right-aligned values; a column may
        // ask for a right-aligned title of its own
        if (field && role == Qt::TextAlignmentRole)
            return m_columns.value(section).titleRight ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                       : int(field->alignment());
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
    if (m_columns.value(index.column()).readOnly)
        f &= ~Qt::ItemIsEditable;
    return f;
}

} // namespace velto::grid
