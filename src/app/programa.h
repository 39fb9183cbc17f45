#pragma once

#include "app/inicio.h"
#include "reporting/shopidentity.h"

#include <memory>

class TdmA;
class TfPrincipal;

namespace velto {

// The program's whole start on `dm`, as main runs it: the login and settings (Iniciar), then
// everything the windows and reports take from the data module (the wait cursor, the hints,
// the report settings with the readers of the shop's row and of the report's first row, the
// rights of every window) and the main window, shown. Nothing when the user cancelled the
// login; a failure is thrown with its text.
std::unique_ptr<TfPrincipal> IniciarPrograma(TdmA &dm, const QString &arquivoIni,
                                             const PedirLogin &pedir = pedirLoginNaJanela);

// The shop as the settings row describes it, read now; empty texts when the row is missing.
ShopIdentity LerLoja(TdmA &dm);

} // namespace velto
