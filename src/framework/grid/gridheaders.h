#pragma once

#include <QHeaderView>

namespace velto::grid {

// The title row. It never shows the selection or the current cell, so moving the current
// cell repaints no title.
class Titles final : public QHeaderView
{
public:
    explicit Titles(QWidget *parent = nullptr);

protected:
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
};

// The row numbers. Their width is measured over every number shown, once per row count the
// stock header does it; rows added only have their own numbers measured, so a row added
// costs one number's measure instead of every number's.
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

    mutable QSize m_hint;
    mutable int m_measured = 0;   // the sections m_hint covers: the first ones
};

} // namespace velto::grid
