#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QObject;

// The option controls' states a window keeps per workstation user, one 32-bit integer per
// control, under "Software\\Velto\\<window name>": radio buttons and check boxes, combo boxes'
// and radio groups' selected item, date pickers' check and checkable actions. Only these exact
// classes count, not subclasses.
namespace velto {

// Sets every control whose class is kept and whose value exists. A value that is not an
// integer stops the restore with an error. An index beyond a combo box's items is ignored.
void restoreControls(QObject *window, const QString &windowName);

// Writes every kept control's state, changed or not.
void saveControls(QObject *window, const QString &windowName);

// Deletes the window's key.
void forgetControls(const QString &windowName);

// Adds a kind of control by its exact class name (for instance a date picker with a check
// box): how to read its state as an integer and set it back.
void registerControlKind(const char *className, std::function<int(QObject *)> read,
                         std::function<void(QObject *, int)> write);

} // namespace velto
