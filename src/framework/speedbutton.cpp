/*
 * Creates a flat tool button that never takes keyboard focus and, when given one, runs and shows
 * an action.
 */
#include "framework/speedbutton.h"

#include <QToolButton>

namespace velto {

QToolButton *speedButton(QWidget *parent, const QString &name, QAction *action)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    // Without an action, the button is returned with no caption or command set here.
    if (action)
        b->setDefaultAction(action);
    return b;
}

} // namespace velto
