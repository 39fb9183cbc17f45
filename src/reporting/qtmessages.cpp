/*
 * Shows the Messages boxes with Qt dialogs parented to the active window, with Portuguese button
 * texts. Each box is widened to at least the width of its title before it runs modally.
 */
#include "reporting/qtmessages.h"

#include "reporting/windowtitle.h"

#include <QApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace velto {

namespace {

// A box is at least as wide as its caption. Both boxes size themselves from their layout's
// minimum, so the layout gets an empty item that wide.
void holdTitle(QWidget *box)
{
    // Grid layouts get the spacer in a new bottom row spanning every column; box layouts get it
    // appended; with any other layout it is deleted and the box keeps its own width.
    auto *width = new QSpacerItem(titleBarWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(width, grid->rowCount(), 0, 1, grid->columnCount());
    else if (auto *column = qobject_cast<QBoxLayout *>(box->layout()))
        column->addItem(width);
    else
        delete width;
}

} // namespace

Messages::Button QtMessages::show(Icon icon, const QString &caption, const QString &text, Buttons buttons,
                                  Button defaultButton)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    // Buttons are added in this order; only those present in `buttons` appear.
    struct Choice { Button button; QMessageBox::StandardButton standard; const char *text; };
    static const Choice choices[] = {
        {Yes, QMessageBox::Yes, "&Sim"},
        {No, QMessageBox::No, "&Não"},
        {Ok, QMessageBox::Ok, "OK"},
        {Cancel, QMessageBox::Cancel, "Cancelar"},
    };
    QHash<QAbstractButton *, Button> answers;
    for (const Choice &c : choices) {
        if (!(buttons & c.button))
            continue;
        QPushButton *b = box.addButton(c.standard);
        b->setText(QString::fromUtf8(c.text));
        answers.insert(b, c.button);
        if (c.button == defaultButton)
            box.setDefaultButton(b);
    }
    holdTitle(&box);
    box.exec();
    // A click that is not on one of these buttons, for example closing the box, falls back to
    // Cancel if it was offered, otherwise No, otherwise Ok.
    return answers.value(box.clickedButton(), (buttons & Cancel) ? Cancel : (buttons & No) ? No : Ok);
}

std::optional<QString> QtMessages::input(const QString &caption, const QString &prompt, const QString &initial)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(initial);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    holdTitle(&dialog);
    // Returning nullopt keeps a cancel distinct from an accepted empty text.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace velto
