#pragma once

#include <QString>
#include <QStringView>

class QObject;

// The permission codes of every window's actions and the windows' help contexts, kept in one
// table so windows only look their codes up. An action's code lives in its "Tag" property;
// a code is governed by character `code` of the user's permission text.
namespace velto::codes {

// The code of action `action` (objectName, "aFornecedor") in window class `window`
// ("TfProduto"); 0 when the action carries none.
int actionCode(QStringView window, QStringView action);

// The window's base code, which is also its help context; 0 for windows without a base code.
int baseCode(QStringView window);

// The help-context number of a window: its base code, the fixed context of the windows that
// have one without a base code (login 2, labels 6, ...), otherwise 1.
int helpContext(QStringView window);

// The action's code as stored on it, 0 when it has none.
int tag(const QObject *action);
void setTag(QObject *action, int code);

// A denied action stays disabled while its window lives; the update mechanism leaves it alone.
bool isDenied(const QObject *action);
void deny(QObject *action);

} // namespace velto::codes
