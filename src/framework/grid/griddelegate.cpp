/*
 * Makes the grid's cell editors and a faster way to paint cells. createEditor chooses from the
 * model's column settings: an editable combo for a pick list, a line edit with a "..." button that
 * triggers a window action found by name, or else the stock editor. setEditorData and setModelData
 * pass the edit-role text through whichever editor was made. paint fills in the item option, and
 * under the Fusion style it draws a plain one-line cell itself; every other cell goes to the
 * style's item drawing.
 */
#include "framework/grid/griddelegate.h"

#include "framework/grid/gridmodel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QTextLayout>
#include <QToolButton>

namespace velto::grid {

namespace {

// An edit with the column's "..." button beside it.
class ButtonEditor final : public QWidget
{
public:
    // The button never takes focus, so a click leaves the edit focused. It starts disabled when no
    // action was found or the action was disabled when the editor was made.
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

// The item drawing of the Fusion style, under any proxies: the one plainCellDrawn matches.
bool fusionItems(const QStyle *style)
{
    // Proxies are peeled off until a style that is not a proxy remains, and its name is compared
    // without regard to case.
    while (const auto *proxy = qobject_cast<const QProxyStyle *>(style))
        style = proxy->baseStyle();
    return style && style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

// A cell showing only a line of text that fits, neither current, selected, hovered nor being
// typed into, drawn with the same pixels as the style's item drawing: its background brush,
// then its text in the palette's text colour, inside the focus frame's margin, centred as the
// style centres it. The style lays the text out once to see whether it fits and again to draw
// it; here it is laid out once. False, with nothing drawn, for any other cell.
bool plainCellDrawn(QPainter *painter, const QStyleOptionViewItem &opt, const QStyle *style)
{
    constexpr QStyle::State Special = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver
                                      | QStyle::State_Editing;
    constexpr QStyleOptionViewItem::ViewItemFeatures Extras = QStyleOptionViewItem::HasCheckIndicator
                                                             | QStyleOptionViewItem::HasDecoration
                                                             | QStyleOptionViewItem::WrapText;
    const Qt::Alignment vertical = opt.displayAlignment & Qt::AlignVertical_Mask;
    // Selection, focus, hover, editing, a check box, an icon, wrapping, a line separator, or a
    // vertical alignment other than top, bottom or centred (none given, for example) each leave
    // the cell to the style.
    if ((opt.state & Special) || (opt.features & Extras) || opt.text.contains(QChar::LineSeparator)
        || (vertical != Qt::AlignTop && vertical != Qt::AlignBottom && vertical != Qt::AlignVCenter))
        return false;
    // The margin is the focus frame's margin plus one pixel, taken off each side: with a metric of
    // 2, a 100-pixel cell leaves 94 pixels for the text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    QTextLayout layout(opt.text, opt.font);
    if (!opt.text.isEmpty()) {
        QTextOption textOption;
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(opt.direction);
        textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
        layout.setTextOption(textOption);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(textRect.width());
        line.setPosition(QPointF(0, 0));
        // The text fits only when it makes a single line no wider than the text rect; a second
        // line or a wider natural width does not fit.
        const bool more = layout.createLine().isValid();
        layout.endLayout();
        if (more || line.naturalTextWidth() > textRect.width())
            return false;   // cut short with an ellipsis: the style's own drawing
    }
    if (opt.backgroundBrush.style() != Qt::NoBrush) {
        const QPointF origin = painter->brushOrigin();
        // The brush origin moves to the cell's corner so a patterned brush lines up with the cell,
        // and is then put back.
        painter->setBrushOrigin(opt.rect.topLeft());
        painter->fillRect(opt.rect, opt.backgroundBrush);
        painter->setBrushOrigin(origin);
    }
    if (opt.text.isEmpty())
        return true;
    // The group is Disabled when the view is disabled (or, with no widget, when the option is not
    // enabled), Inactive when the window is not active, and Normal otherwise.
    QPalette::ColorGroup group = (opt.widget ? opt.widget->isEnabled() : bool(opt.state & QStyle::State_Enabled))
                                     ? QPalette::Normal
                                     : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const qreal height = layout.lineAt(0).height();
    qreal top = textRect.top();
    // Example: a text rect from top 0 to bottom 29 with a 16-pixel line starts at 0, at 13, or at
    // (0 + 29 − 16) / 2 = 6.5.
    if (vertical == Qt::AlignBottom)
        top = textRect.bottom() - height;
    else if (vertical == Qt::AlignVCenter)
        top = (textRect.top() + textRect.bottom() - height) / 2;
    painter->save();
    // The clip keeps glyphs that overhang the rect out of the neighbouring cells, and save and
    // restore give back the painter's clip and pen.
    painter->setClipRect(opt.rect);
    painter->setPen(opt.palette.color(group, QPalette::Text));
    layout.draw(painter, QPointF(textRect.left(), top));
    painter->restore();
    return true;
}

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
        // The action is found by object name among the window's children. When none matches, the
        // editor still opens, with its button disabled.
        QAction *action = parent->window()->findChild<QAction *>(column.buttonAction);
        return new ButtonEditor(parent, action);
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    // ButtonEditor has no Q_OBJECT, so qobject_cast cannot be used on it and dynamic_cast tells it
    // apart.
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

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    // Fusion is checked first, since the hand drawing matches only that style's pixels.
    if (fusionItems(style) && plainCellDrawn(painter, opt, style))
        return;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}

} // namespace velto::grid
