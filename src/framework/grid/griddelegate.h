#pragma once

#include <QStyledItemDelegate>

namespace velto::grid {

class GridModel;

// The cell editors of columns the window set up: a drop-down list of the column's pick list,
// or an edit with a "..." button that runs the window's action named for the column. Other
// cells get the plain editor. A plain text cell is drawn as the style draws it, with its text
// laid out once instead of twice.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    GridDelegate(GridModel *model, QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    GridModel *m_model;
};

} // namespace velto::grid
