#include "framework/datasetmodel.h"

#include "common/abort.h"
#include "data/dataset/dataerror.h"

#include <QItemSelectionModel>
#include <QScopedValueRollback>

#include <algorithm>
#include <optional>

namespace velto {

DataSetModel::DataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

void DataSetModel::setDataSet(DataSet *dataSet)
{
    beginResetModel();
    if (m_dataSet)
        m_dataSet->disconnect(this);
    m_dataSet = dataSet;
    m_rows = dataSet ? dataSet->rowCount() : 0;
    m_columns = dataSet ? dataSet->fieldCount() : 0;
    m_fields = dataSet ? dataSet->fieldsGeneration() : 0;
    endResetModel();
    if (!dataSet)
        return;
    connect(dataSet, &DataSet::aboutToReset, this, &DataSetModel::beginReset);
    connect(dataSet, &DataSet::reset, this, &DataSetModel::endReset);
    // While rows come and go the view moves its current row by itself; that move must not
    // reach the dataset, which is in the middle of the change (a cancelled new row would be
    // cancelled twice and a real row removed in its place).
    connect(dataSet, &DataSet::rowAboutToBeInserted, this, [this](int pos) {
        m_changingRows = true;
        beginInsertRows(QModelIndex(), pos, pos);
    });
    connect(dataSet, &DataSet::rowInserted, this, [this](int) {
        ++m_rows;
        endInsertRows();
        m_changingRows = false;
    });
    connect(dataSet, &DataSet::rowAboutToBeRemoved, this, [this](int pos) {
        m_changingRows = true;
        beginRemoveRows(QModelIndex(), pos, pos);
    });
    connect(dataSet, &DataSet::rowRemoved, this, [this](int) {
        --m_rows;
        endRemoveRows();
        m_changingRows = false;
    });
    // rows read after the open come at the end, a slice at a time
    connect(dataSet, &DataSet::rowsAppended, this, [this] {
        const int rows = m_dataSet->rowCount();
        if (m_resetting || rows <= m_rows)
            return;
        m_changingRows = true;
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
        m_changingRows = false;
    });
    connect(dataSet, &DataSet::rowChanged, this, &DataSetModel::rowDataChanged);
    connect(dataSet, &DataSet::currentChanged, this, &DataSetModel::followCursor);
}

// A dataset's reset (a new search, a sort, changes undone) comes to the views as the rows they
// hold taking the new values, with only the rows beyond the shorter count removed or added, so
// that a grid keeps its columns, titles, current cell and scroll range as they are; only fields
// defined anew reset the model. Until the reset is done the rows read blank.
void DataSetModel::beginReset()
{
    m_resetting = true;
}

void DataSetModel::endReset()
{
    m_resetting = false;
    const int rows = m_dataSet ? m_dataSet->rowCount() : 0;
    const int columns = m_dataSet ? m_dataSet->fieldCount() : 0;
    const quint64 fields = m_dataSet ? m_dataSet->fieldsGeneration() : 0;
    const bool newFields = columns != m_columns || fields != m_fields;
    if (newFields) {
        beginResetModel();
        m_rows = rows;
        m_columns = columns;
        m_fields = fields;
        endResetModel();
    } else {
        replaceRows(rows);
    }
    if (m_dataSet)
        followCursor(m_dataSet->recNo());
    if (!newFields)
        emit rowsReplaced();
}

// Removing every row and inserting the new ones would cost a grid its layout, its row titles
// and its current cell twice over at every search.
void DataSetModel::replaceRows(int rows)
{
    emit rowsAboutToBeReplaced();
    QScopedValueRollback changing(m_changingRows, true);
    const int kept = std::min(rows, m_rows);
    if (rows < m_rows) {
        beginRemoveRows(QModelIndex(), rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    if (kept > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(kept - 1, m_columns - 1));
    if (rows > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
}

void DataSetModel::rowDataChanged(int pos)
{
    if (pos >= 0 && pos < m_rows && m_columns > 0)
        emit dataChanged(index(pos, 0), index(pos, m_columns - 1));
}

Field *DataSetModel::fieldAt(int column) const
{
    if (!m_dataSet || column < 0 || column >= m_dataSet->fieldCount() || column >= m_columns)
        return nullptr;
    return &m_dataSet->field(column);
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    QModelRoleData one(role);
    multiData(index, QModelRoleDataSpan(one));
    return std::move(one.data());
}

void DataSetModel::multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const
{
    for (QModelRoleData &r : roleDataSpan)
        r.clearData();
    Field *field = fieldAt(index.column());
    if (!field || index.row() >= m_dataSet->rowCount() || m_resetting)
        return;
    bool readsRow = false;
    for (QModelRoleData &r : roleDataSpan) {
        switch (r.role()) {
        case Qt::TextAlignmentRole:
            r.setData(int(field->alignment()));
            break;
        case Qt::DisplayRole:
        case Qt::EditRole:
        case ValueRole:
        case Qt::ForegroundRole:
        case Qt::BackgroundRole:
        case Qt::FontRole:
            readsRow = true;
            break;
        default:
            break;
        }
    }
    if (!readsRow)
        return;
    DataSet::RowReader reader(*m_dataSet, index.row());
    std::optional<CellStyle> style;
    for (QModelRoleData &r : roleDataSpan) {
        const int role = r.role();
        if (role == Qt::ForegroundRole || role == Qt::BackgroundRole || role == Qt::FontRole) {
            if (!style) {
                style.emplace();
                try {
                    styleCell(index, *field, *style);
                } catch (const Error &) {
                    *style = {};   // a hook that cannot show a value shows nothing
                }
            }
            if (role == Qt::ForegroundRole && style->foreground)
                r.setData(*style->foreground);
            else if (role == Qt::BackgroundRole && style->background)
                r.setData(*style->background);
            else if (role == Qt::FontRole && style->font)
                r.setData(*style->font);
            continue;
        }
        try {
            switch (role) {
            case Qt::DisplayRole: r.setData(field->displayText()); break;
            case Qt::EditRole: r.setData(field->editText()); break;
            case ValueRole: r.setData(field->value()); break;
            default: break;
            }
        } catch (const Error &) {
            // a hook that cannot show a value shows nothing
        }
    }
}

void DataSetModel::styleCell(const QModelIndex &, const Field &field, CellStyle &style) const
{
    if (m_style)
        m_style(*m_dataSet, field, style);
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Field *field = fieldAt(index.column());
    if (!field || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    try {
        if (m_dataSet->recNo() != index.row())
            m_dataSet->setRecNo(index.row());
        if (field->editText() == value.toString() && !m_dataSet->isEditing())
            return true;   // nothing typed, nothing to start
        m_dataSet->edit();
        field->setEditText(value.toString());
        return true;
    } catch (const Error &e) {
        emit errorOccurred(e.message());
        return false;
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const Field *field = fieldAt(section);
    return field ? QVariant(field->displayLabel()) : QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Field *field = fieldAt(index.column());
    if (!field)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const bool newRow = m_dataSet->state() == DataSetState::Insert && index.row() == m_dataSet->recNo();
    const bool rowWritable = newRow || m_dataSet->canModify() || (m_dataSet->isEmpty() && m_dataSet->canInsert());
    if (rowWritable && !field->isReadOnly() && !field->isCalculated())
        f |= Qt::ItemIsEditable;
    return f;
}

void DataSetModel::bindSelection(QItemSelectionModel *selection)
{
    if (m_selection)
        m_selection->disconnect(this);
    m_selection = selection;
    if (!selection)
        return;
    connect(selection, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (m_syncing || m_changingRows || !m_dataSet || !current.isValid() || current.row() == m_dataSet->recNo())
            return;
        QScopedValueRollback guard(m_syncing, true);
        try {
            m_dataSet->setRecNo(current.row());
        } catch (const Error &e) {
            followCursor(m_dataSet->recNo());
            emit errorOccurred(e.message());
        } catch (const Abort &) {
            followCursor(m_dataSet->recNo());   // a row that may not be left yet, refused without a word
        }
    });
    followCursor(m_dataSet ? m_dataSet->recNo() : -1);
}

void DataSetModel::followCursor(int pos)
{
    if (!m_selection || m_resetting || pos < 0 || pos >= m_rows)
        return;
    // the view follows the cursor; a refused move leaves the view on the dataset's row
    const QModelIndex current = m_selection->currentIndex();
    if (current.isValid() && current.row() == pos)
        return;
    QScopedValueRollback guard(m_syncing, true);
    m_selection->setCurrentIndex(index(pos, current.isValid() ? current.column() : 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace velto
