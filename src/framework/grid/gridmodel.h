#pragma once

#include "data/dataset/fieldhandle.h"
#include "framework/datasetmodel.h"
#include "framework/grid/gridsort.h"

#include <QColor>
#include <QHash>
#include <QStringList>

namespace velto {

// A column a window gives its grid: the field shown, and what the window sets on it.
struct GridColumn
{
    QString fieldName;
    QString title;         // the field's display label when empty
    int width = 0;         // pixels; 0 picks one from the field
    bool readOnly = false;
    QColor color;          // cell background; none when invalid
    QStringList pickList = {};  // the texts a cell's editor offers in a drop-down list
    int pickRows = 0;      // rows the list shows; 0: as many as it has
    bool titleRight = false;
    QString buttonAction = {};  // a "..." button in the cell's editor runs this action of the window
};

namespace grid {

// The grid's view of a dataset: the window's titles and read-only columns, the sort marks
// as title colours, and the row colours (text red where ERRO is not blank, the current row on
// light blue), with the window's own cell style applied last so it can paint over.
class GridModel : public DataSetModel
{
    Q_OBJECT

public:
    static inline const QColor CurrentRowColor = QColor(0xAD, 0xD8, 0xE6);
    static inline const QColor AscendingColor = QColor(Qt::blue);
    static inline const QColor DescendingColor = QColor(Qt::red);
    static inline const QColor ErrorColor = QColor(Qt::red);

    explicit GridModel(QObject *parent = nullptr);

    void setColumnSettings(const QHash<int, GridColumn> &byField) { m_columns = byField; }
    void setColumnSettings(int field, const GridColumn &column) { m_columns.insert(field, column); }
    GridColumn columnSettings(int field) const { return m_columns.value(field); }
    void setSortMarks(const SortMarks *marks) { m_marks = marks; }
    void setWindowStyle(StyleHook hook) { m_windowStyle = std::move(hook); }
    void setCurrentCell(int row, int column);
    void titlesChanged();

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

protected:
    void styleCell(const QModelIndex &index, const Field &field, CellStyle &style) const override;

private:
    void updateRow(int row);
    void updateCell(int row, int column);

    QHash<int, GridColumn> m_columns;
    const SortMarks *m_marks = nullptr;
    StyleHook m_windowStyle;
    int m_currentRow = -1;
    int m_currentColumn = -1;
    FieldHandle m_erro{QLatin1StringView("ERRO")};
};

} // namespace grid
} // namespace velto
