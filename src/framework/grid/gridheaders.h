#pragma once

#include <QHeaderView>

namespace velto::grid {

// The title row. It never shows the selection or the current cell, so moving the current
// cell repaints no title; and a cell's value changes no title, so a changed row leaves the
// titles' measure alone (the stock header forgot it at every changed row, and measured every
// title again when the next row came).
class Titles final : public QHeaderView
{
public:
    explicit Titles(QWidget *parent = nullptr);

protected:
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) override;
};

// The row numbers. Their width is measured over every number shown, once per row count the
// stock header does it; rows added only have their own numbers measured, so a row added
// costs one number's measure instead of every number's. Rows added repaint the numbers from
// the first of them down, not every number shown.
class RowNumbers final : public QHeaderView
{
public:
    explicit RowNumbers(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    void setModel(QAbstractItemModel *model) override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void forget() { m_hint = QSize(); }
    void rowsAdded(const QModelIndex &parent, int first, int last);

    mutable QSize m_hint;
    mutable int m_measured = 0;   // the sections m_hint covers: the first ones
};

} // namespace velto::grid
