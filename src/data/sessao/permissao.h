#pragma once

#include <QString>

class QObject;

namespace velto::fb {
class Connection;
}

// The user's action rights applied to a window: every action (class exactly QAction) of the
// window whose code is denied is disabled for as long as the window lives.
namespace velto {

// PERMISSAO.PERMITE of the user; empty when the user has no row (every right).
QString LerPermissao(fb::Connection &conexao, const QString &usuario);

// Denies the actions whose code n has "N" at character n of `permite`; a code beyond the
// text is not denied. Never enables anything.
void AplicarPermissao(QObject *janela, const QString &permite);

// Denies every action of the window that carries a code.
void NegarTodas(QObject *janela);

// The rights of `usuario` on `janela`: nothing for SYSDBA; when they cannot be read, every
// coded action is denied and the failure is passed on to be shown.
void ConfigurarPermissao(QObject *janela, fb::Connection &conexao, const QString &usuario);

} // namespace velto
