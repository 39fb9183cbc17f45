#pragma once

#include <functional>

class QObject;

namespace velto {

// What the base windows take from the logged-in session (the data module): the rights of a
// window's actions, applied at every show, and the report option "Retornar Janela Anterior".
// The program fills it after the login; before that (the login dialog) nothing is applied.
struct SessaoJanelas
{
    std::function<void(QObject *janela)> configurarPermissao;
    std::function<bool()> retornarJanelaAnterior;
};

SessaoJanelas &sessaoJanelas();

} // namespace velto
