#include "framework/grid/griddelegate.h"

#include "framework/grid/gridmodel.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace velto::grid {

namespace {

// An edit with the column's "..." button beside it.
class ButtonEditor final : public QWidget
{
public:
    ButtonEditor(QWidget *parent, QAction *action) : QWidget(parent), edit(new QLineEdit(this))
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(edit, 1);
        auto *button = new QToolButton(this);
        button->setText(QStringLiteral("..."));
        button->setFocusPolicy(Qt::NoFocus);
        button->setEnabled(action && action->isEnabled());
        if (action)
            connect(button, &QToolButton::clicked, action, [action] {
                if (action->isEnabled())
                    action->trigger();
            });
        layout->addWidget(button);
        setFocusProxy(edit);
    }

    QLineEdit *edit;
};

} // namespace

GridDelegate::GridDelegate(GridModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const GridColumn column = m_model->columnSettings(index.column());
    if (!column.pickList.isEmpty()) {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->addItems(column.pickList);
        if (column.pickRows > 0)
            combo->setMaxVisibleItems(column.pickRows);
        return combo;
    }
    if (!column.buttonAction.isEmpty()) {
        QAction *action = parent->window()->findChild<QAction *>(column.buttonAction);
        return new ButtonEditor(parent, action);
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setCurrentText(text);
    else if (auto *button = dynamic_cast<ButtonEditor *>(editor))
        button->edit->setText(text);
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        model->setData(index, combo->currentText(), Qt::EditRole);
    else if (auto *button = dynamic_cast<ButtonEditor *>(editor))
        model->setData(index, button->edit->text(), Qt::EditRole);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace velto::grid
