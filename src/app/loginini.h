#pragma once

#include "app/inicio.h"

#include <QString>

namespace velto {

// The connection defaults of the login: section "FB" of `arquivo` (keys "Server",
// "Database", "User", "Password"); a missing file or key takes the program's built-in
// default. Nothing is upper-cased here.
LoginValores LerLoginIni(const QString &arquivo);

// "Velto.ini" in the program's folder.
QString ArquivoIni();

} // namespace velto
