#pragma once

#include "framework/grid/gridmodel.h"
#include "framework/grid/gridsort.h"

#include <QSet>
#include <QTableView>

#include <functional>
#include <utility>

class QMenu;

// The data grid of the register, item, import and sale windows: a table over a dataset
// whose title clicks sort it through the dataset's own index (Shift adds columns) and, with
// modifier keys, copy or fill a column, hide one, and save or forget the column layout; rows
// with a non-blank ERRO are drawn red and the current row on light blue; the saved layout is
// loaded whenever the grid takes the focus. Every title command is also in the title's
// context menu, for the key combinations a desktop cannot report or swallows.
class TMDBGrid : public QTableView
{
    Q_OBJECT

public:
    explicit TMDBGrid(QWidget *parent = nullptr);

    void setDataSet(velto::DataSet *dataSet);
    velto::DataSet *dataSet() const;
    velto::grid::GridModel *gridModel() const { return m_model; }

    // The window's columns, in order; without them every visible field is a column.
    void setColumns(const QList<velto::GridColumn> &columns);
    // Changes the settings of the window's column of `fieldName` (read-only, colour) where it
    // stands, keeping its place and width.
    void changeColumn(const QString &fieldName, const std::function<void(velto::GridColumn &)> &change);
    // The window's own cell colouring, applied after the grid's.
    void setCellStyle(velto::DataSetModel::StyleHook hook);

    // Columns by position (0, 1, 2, ... in their current order, hidden ones included).
    int gridColumnCount() const { return int(m_columnFields.size()); }
    velto::Field *fieldAtPosition(int position) const;
    int positionOfField(const QString &fieldName) const;   // -1 when it has no column
    bool isPositionHidden(int position) const;
    int positionWidth(int position) const;                 // pixels, also while hidden
    velto::Field *selectedField() const;                   // the current cell's field
    // The width that shows every column without a horizontal scroll bar.
    int fullWidth() const;

    velto::grid::SortMark sortMark(const QString &fieldName) const { return m_marks.value(fieldName); }
    void clearSortMarks();   // a new search starts unsorted

    // The usual data-grid keys: Ctrl+Delete deletes the current row (asking first unless
    // switched off), Insert inserts a row, Down on the last row appends one, Esc cancels the
    // row's edit; optionally an untouched new row is dropped when the grid loses the focus.
    void setConfirmDelete(bool confirm) { m_confirmDelete = confirm; }
    void setCancelOnExit(bool cancel) { m_cancelOnExit = cancel; }
    // Enter or Tab on a row being edited or inserted, on the grid or in a cell being typed
    // (its text stored first), runs `commit` instead of moving on; `commit` posts the row.
    void setRowCommit(std::function<void()> commit) { m_rowCommit = std::move(commit); }

    // The text still in an open cell editor reaches its field, and the editor closes.
    void commitEditor();
    // Makes the current row's cell of `fieldName` the current cell and scrolls it into view;
    // nothing when the field has no column shown.
    void showCurrentCell(const QString &fieldName);

    // "fNota.dbgCadastro": the owning window's name and the grid's.
    QString layoutName() const;

    // The title commands, by column position.
    void sortByTitle(int position, bool addToSort);
    void copyColumnPosition(int position);
    void pasteColumn(int position);   // from the column whose position is on the clipboard
    void fillColumn(int position);    // every row gets the current row's value
    void hideColumnAt(int position);
    void SalvarColunas();
    void ApagarColunas();
    void CarregarColunas();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void titleClicked(int logical);
    void titleMenu(const QPoint &at);
    void setupColumns();
    void modelWasReset();
    void followOrder();   // the sort marks of the order the dataset's rows are in
    void rowsCounted(int oldCount, int newCount);
    void rowsAdded();
    QList<int> orderedLogicals() const;
    int logicalAt(int position) const;
    int defaultWidth(const velto::Field &field) const;
    int titleWidth(int logical) const;
    void moveToPosition(int logical, int position);
    bool canChangeRows() const;
    bool rowKey(QKeyEvent *event);
    bool commitsRow() const;

    velto::grid::GridModel *m_model;
    QList<velto::GridColumn> m_columns;
    QList<int> m_columnFields;       // field indexes that have a column
    QStringList m_fieldNames;        // the fields the columns were set up for
    QHash<int, int> m_hiddenWidths;  // by field index
    velto::grid::SortMarks m_marks;
    QSet<int> m_heldKeys;            // C, V and Esc, as the grid heard them
    Qt::KeyboardModifiers m_clickModifiers;
    bool m_confirmDelete = true;
    bool m_cancelOnExit = false;
    std::function<void()> m_rowCommit;
    int m_firstAddedRow = -1;        // of the rows being added, for the repaint
    std::pair<int, int> m_addedRows{-1, 0};   // first and count, till the titles have them
};
