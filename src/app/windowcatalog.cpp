#include "app/windowregistry.h"

#include "admin/tfbancodados.h"
#include "admin/tfpermissao.h"
#include "data/tdma/tdma.h"
#include "registers/tfassunto.h"
#include "registers/tfautor.h"
#include "registers/tfcliente.h"
#include "registers/tfeditora.h"
#include "registers/tffornecedor.h"
#include "registers/tfgrupo.h"
#include "registers/tfhistorico.h"
#include "registers/tfvendedor.h"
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
    r.addModeless(QStringLiteral("aCliente"), fCliente);
    r.addModeless(QStringLiteral("aVendedor"), fVendedor);
    r.addModeless(QStringLiteral("aFornecedor"), fFornecedor);
    // The person registers' labels, postal-code, company-registry, route and customer-statement
    // commands stay disabled until their handler is given here, one line each:
    //   PersonRegister::commands().aEtiqueta = [](PersonRegister &w) { ... };
    r.addModeless(QStringLiteral("aPesquisa"), fPesquisa);
    r.addModeless(QStringLiteral("aGenerico"), fGenerico);
    r.addModeless(QStringLiteral("aPermissao"), fPermissao);
    r.addModal<TfBancoDados>(QStringLiteral("aBancoDados"));
    // every register's F9 edits the saved searches in a modal instance of their own
    TfCadastro::savedSearchFactory() = [] { return new TfPesquisa(nullptr); };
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
