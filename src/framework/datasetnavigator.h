#pragma once

#include "data/dataset/dataset.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QToolButton;

namespace velto {

// The row of buttons under a register's grid: first, prior, next, last, insert, delete, post,
// cancel and refresh, enabled as the dataset's position, state and allowed changes permit.
class DataSetNavigator : public QWidget
{
    Q_OBJECT

public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Post, Cancel, Refresh, ButtonCount };

    explicit DataSetNavigator(QWidget *parent = nullptr);

    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const { return m_dataSet; }
    QToolButton *button(Button which) const { return m_buttons[which]; }
    void click(Button which);

    // Asked before a delete (false keeps the row); none means no question.
    std::function<bool()> confirmDelete;
    // What refresh does; without it the refresh button stays disabled.
    std::function<void()> refresh;

    void updateButtons();

signals:
    void errorOccurred(const QString &message);
    // The insert button made a new row: the window puts the focus where it is typed.
    void inserted();

private:
    QPointer<DataSet> m_dataSet;
    std::array<QToolButton *, ButtonCount> m_buttons{};
};

} // namespace velto
