#pragma once

#include <QString>

namespace velto {

// The quantity guard's own database objects: the marker table AJUSTAR_EM_CURSO and the delta
// procedures AJUSTAR_EDICAO and AJUSTAR_SALDO. A privilege on any of them would let a user set
// quantities and balances, so the rights never list them and never grant anything on them.
inline bool isGuardObject(const QString &name)
{
    return name.trimmed().startsWith(QLatin1String("AJUSTAR_"), Qt::CaseInsensitive);
}

} // namespace velto
