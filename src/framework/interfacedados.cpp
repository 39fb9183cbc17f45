/*
 * Routes the data module's information boxes through the shared message facade and shows its wait
 * cursor as the application override cursor.
 */
#include "framework/interfacedados.h"

#include "common/messages.h"

#include <QApplication>

namespace velto {

void InterfaceDados::information(const QString &caption, const QString &text)
{
    messages().information(caption, text);
}

void InterfaceDados::setWaitCursor(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace velto
