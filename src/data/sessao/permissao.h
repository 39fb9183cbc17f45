#pragma once

#include <QString>

class QObject;

// The user's action rights applied to a window: every action (class exactly QAction) of the
// window whose code is denied is disabled for as long as the window lives.
namespace velto {

// Denies the actions whose code n has "N" at character n of `permite`; a code beyond the
// text is not denied. Never enables anything.
void AplicarPermissao(QObject *janela, const QString &permite);

// Denies every action of the window that carries a code.
void NegarTodas(QObject *janela);

} // namespace velto
