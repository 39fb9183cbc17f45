#include "app/windowregistry.h"

// The windows the main window opens, by the command that opens them. Each window adds its
// line once it exists, for instance
//   r.addModeless(QStringLiteral("aCliente"), fCliente);      // QPointer<TfCliente> fCliente
//   r.addModal<TfConfigurarSistema>(QStringLiteral("aConfigurarSistema"));
//   r.addPicker(QStringLiteral("aRelatorioExtratoEdicao"),
//               [](QWidget *) -> QWidget * { return new TfEdicao(nullptr); },
//               [] { /* CODIGO of dmA's cdsEdicao's current row is not 0 */ },
//               QStringLiteral("aRelatorioExtratoEdicao"), QStringLiteral("Não selecionou edição"));
// A command without a window here stays disabled.

namespace velto {

WindowRegistry windowCatalog()
{
    WindowRegistry r;
    return r;
}

} // namespace velto
