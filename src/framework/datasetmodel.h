#pragma once

#include "data/dataset/dataset.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QPointer>

#include <functional>
#include <optional>

class QItemSelectionModel;

namespace velto {

// A table model over a dataset, one column per field in field order, rows in the dataset's
// current order. Text goes through the fields' get-text and set-text hooks, so a grid shows
// and writes exactly what an edit would. Refusals come out as errorOccurred, never as
// exceptions into the view.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct CellStyle
    {
        std::optional<QColor> foreground;
        std::optional<QColor> background;
        std::optional<QFont> font;
    };
    // The dataset is positioned for reading on the row being drawn (fields read that row).
    using StyleHook = std::function<void(const DataSet &, const Field &, CellStyle &)>;
    static constexpr int ValueRole = Qt::UserRole + 1;   // the raw value

    explicit DataSetModel(QObject *parent = nullptr);

    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const { return m_dataSet; }
    Field *fieldAt(int column) const;
    void setStyleHook(StyleHook hook) { m_style = std::move(hook); }

    // Keeps the view's current row and the dataset's cursor in step, both ways.
    void bindSelection(QItemSelectionModel *selection);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Every role a view asks of one cell at once (a delegate asks text, alignment and colours
    // together): the row is read once and the cell's style worked out once.
    void multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void errorOccurred(const QString &message);
    // The rows shown are about to take a reset's rows in place: what a view has typed into
    // one of them belongs to a row that is gone.
    void rowsAboutToBeReplaced();
    // They have, and the view's current row is the dataset's.
    void rowsReplaced();

protected:
    // The style of a cell, the dataset read on its row: the hook's, when there is one.
    virtual void styleCell(const QModelIndex &index, const Field &field, CellStyle &style) const;

private:
    void beginReset();
    void endReset();
    void replaceRows(int rows);
    void rowDataChanged(int pos);
    void followCursor(int pos);

    QPointer<DataSet> m_dataSet;
    QPointer<QItemSelectionModel> m_selection;
    StyleHook m_style;
    int m_rows = 0;
    int m_columns = 0;
    quint64 m_fields = 0;   // the dataset's fields the columns stand for (DataSet::fieldsGeneration)
    bool m_resetting = false;
    bool m_syncing = false;
    bool m_changingRows = false;
};

} // namespace velto
