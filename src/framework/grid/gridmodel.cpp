#include "framework/grid/gridmodel.h"

#include "data/dataset/dataerror.h"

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

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::ForegroundRole && role != Qt::BackgroundRole && role != Qt::FontRole)
        return DataSetModel::data(index, role);
    Field *field = fieldAt(index.column());
    DataSet *ds = dataSet();
    if (!field || index.row() >= ds->rowCount())
        return {};
    CellStyle style;
    const GridColumn column = m_columns.value(index.column());
    if (column.color.isValid())
        style.background = column.color;
    if (index.row() == m_currentRow && index.column() != m_currentColumn)
        style.background = CurrentRowColor;
    DataSet::RowReader reader(*ds, index.row());
    try {
        if (const Field *erro = ds->findField(QStringLiteral("ERRO")); erro && !erro->asString().trimmed().isEmpty())
            style.foreground = ErrorColor;
        if (m_windowStyle)
            m_windowStyle(*ds, *field, style);
    } catch (const DataError &) {
        // a hook that cannot read the row leaves the grid's colours
    }
    if (role == Qt::ForegroundRole && style.foreground)
        return *style.foreground;
    if (role == Qt::BackgroundRole && style.background)
        return *style.background;
    if (role == Qt::FontRole && style.font)
        return *style.font;
    return {};
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const Field *field = fieldAt(section);
        if (field && role == Qt::DisplayRole) {
            const QString title = m_columns.value(section).title;
            return title.isEmpty() ? field->displayLabel() : title;
        }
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
