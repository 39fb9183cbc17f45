#include "app/windowregistry.h"

#include "admin/tfbancodados.h"
#include "admin/tfpermissao.h"
#include "data/tdma/tdma.h"
#include "registers/tfassunto.h"
#include "registers/tfautor.h"
#include "registers/tfeditora.h"
#include "registers/tfgrupo.h"
#include "registers/tfhistorico.h"
#include "registers/tfproduto.h"
#include "framework/lookuptargets.h"
#include "framework/tfgenerico.h"
#include "framework/tfpesquisa.h"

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
    r.addModeless(QStringLiteral("aAssunto"), fAssunto);
    r.addModeless(QStringLiteral("aGrupo"), fGrupo);
    r.addModeless(QStringLiteral("aHistorico"), fHistorico);
    r.addModeless(QStringLiteral("aEditora"), fEditora);
    r.addModeless(QStringLiteral("aAutor"), fAutor);
    r.addModeless(QStringLiteral("aProduto"), fProduto);
    r.addModeless(QStringLiteral("aPesquisa"), fPesquisa);
    r.addModeless(QStringLiteral("aGenerico"), fGenerico);
    r.addModeless(QStringLiteral("aPermissao"), fPermissao);
    r.addModal<TfBancoDados>(QStringLiteral("aBancoDados"));
    // every register's F9 edits the saved searches in a modal instance of their own
    TfCadastro::savedSearchFactory() = [] { return new TfPesquisa(nullptr); };
    offerRegisterWindows(r);
    return r;
}

void offerRegisterWindows(const WindowRegistry &r)
{
    // a register another window picks from opens as its command makes it, without owner
    for (const PickedRegister &p : pickedRegisters())
        if (const WindowRegistry::Entry *e = r.find(p.action.name)) {
            const WindowRegistry::Factory create = e->create;
            registerWindows().insert(p.action.name,
                                     [create] { return qobject_cast<TfCadastro *>(create(nullptr)); });
        }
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
