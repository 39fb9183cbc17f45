#include "app/windowregistry.h"

#include "data/tdma/tdma.h"

// The windows the main window opens, by the command that opens them. Each window adds its
// line once it exists, for instance
//   r.addModeless(QStringLiteral("aCliente"), fCliente);      // QPointer<TfCliente> fCliente
//   r.addModal<TfConfigurarSistema>(QStringLiteral("aConfigurarSistema"));
//   addEditionStatement(r, [](QWidget *) -> QWidget * { return new TfEdicao(nullptr); });
// A command without a window here stays disabled.

namespace velto {

WindowRegistry windowCatalog()
{
    WindowRegistry r;
    return r;
}

bool edicaoEscolhida()
{
    const DataSet &cds = dmA->cdsEdicao;
    return !cds.isEmpty() && cds.fieldByName(QStringLiteral("CODIGO")).asInteger() != 0;
}

void addEditionStatement(WindowRegistry &r, WindowRegistry::Factory createEdicao)
{
    const QString command = QStringLiteral("aRelatorioExtratoEdicao");
    r.addPicker(command, std::move(createEdicao), edicaoEscolhida, command,
                QStringLiteral("Não selecionou edição"));
}

} // namespace velto
