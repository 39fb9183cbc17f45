/*
 * Turns the application-wide wait cursor on or off; Qt stacks these overrides, so each true needs
 * a matching false.
 */
#include "framework/cursorespera.h"

#include <QApplication>

namespace velto {

void cursorEspera(bool ativo)
{
    if (ativo)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace velto
