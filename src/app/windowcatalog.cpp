/*
 * Fills the program's WindowRegistry, keyed by the objectName of the main window's commands:
 * modeless registers, modal dialogs and reports, and the edition-statement picker. Along the way
 * it installs the callbacks through which other windows reach reports, lookups and the
 * saved-search editor. Once every entry exists, offerRegisterWindows copies the registers'
 * factories into the framework's registerWindows(), so one catalog line serves both the menu and
 * the windows that pick from a register.
 */
#include "app/windowregistry.h"

#include "admin/tfbancodados.h"
#include "admin/tfconfigurarsistema.h"
#include "admin/tfpermissao.h"
#include "data/tdma/tdma.h"
#include "registers/tfassunto.h"
#include "registers/tfautor.h"
#include "registers/tfcliente.h"
#include "registers/tfeditora.h"
#include "registers/tfetiqueta.h"
#include "registers/tffornecedor.h"
#include "registers/tfgrupo.h"
#include "registers/tfhistorico.h"
#include "registers/personlookups.h"
#include "sales/tfmovimento.h"
#include "registers/tfvendedor.h"
#include "registers/tfproduto.h"
#include "registers/tfencomenda.h"
#include "registers/tfedicao.h"
#include "framework/lookuptargets.h"
#include "framework/tfgenerico.h"
#include "framework/tfpesquisa.h"
#include "sales/tfvenda.h"
#include "stock/editionreturncall.h"
#include "stock/tfce.h"
#include "stock/tfceitem.h"
#include "stock/tfnota.h"
#include "stock/tfnotaitem.h"
#include "reports/editionstatement.h"
#include "reports/tfrelatoriototalmovimento.h"
#include "reports/tfrelatorioextratocliente.h"
#include "reports/tfrelatorioce.h"

// The windows the main window opens, by the command that opens them. Each window adds its
// line once it exists, for instance
//   r.addModeless(QStringLiteral("aCliente"), fCliente);      // QPointer<TfCliente> fCliente
//   r.addModal<TfConfigurarSistema>(QStringLiteral("aConfigurarSistema"));
//   addEditionStatement(r, [](QWidget *) -> QWidget * { return new TfEdicao(nullptr); });
// A command without a window here stays disabled.

namespace velto {

namespace {

// VENDEDOR maps to Seller and CLIENTE to Customer; any other table name maps to Supplier.
PersonKind personKind(const PersonTable &person)
{
    if (person.table == u"VENDEDOR")
        return PersonKind::Seller;
    return person.table == u"CLIENTE" ? PersonKind::Customer : PersonKind::Supplier;
}

} // namespace

WindowRegistry windowCatalog()
{
    WindowRegistry r;
    r.addModeless(QStringLiteral("aAssunto"), fAssunto);
    r.addModeless(QStringLiteral("aGrupo"), fGrupo);
    r.addModeless(QStringLiteral("aHistorico"), fHistorico);
    r.addModeless(QStringLiteral("aMovimento"), fMovimento);
    // This callback opens the totals report through its static Executar; the widget argument is
    // ignored.
    TfMovimento::totalsReport() = [](QWidget *) { TfRelatorioTotalMovimento::Executar(); };
    r.addModeless(QStringLiteral("aEditora"), fEditora);
    r.addModeless(QStringLiteral("aAutor"), fAutor);
    r.addModeless(QStringLiteral("aCliente"), fCliente);
    r.addModeless(QStringLiteral("aVendedor"), fVendedor);
    r.addModeless(QStringLiteral("aFornecedor"), fFornecedor);
    // The person registers' commands served by other windows.
    PersonRegister::Commands &pessoa = PersonRegister::commands();
    // Each person-register callback receives the register whose command was triggered and works on
    // that register's dataset. aEtiqueta uses dsCadastro, and the other commands use the current
    // row of person().dataSet.
    pessoa.aEtiqueta = [](PersonRegister &w) { TfEtiqueta::Executar(*w.dsCadastro()); };
    pessoa.aCEP = [](PersonRegister &w) { fillRowFromPostalCode(*w.person().dataSet, &w); };
    pessoa.aCNPJ = [](PersonRegister &w) {
        fillRowFromCompanyRegistry(*w.person().dataSet, personKind(w.person()), &w);
    };
    pessoa.aRota = [](PersonRegister &w) { openRouteToRow(*dmA, *w.person().dataSet); };
    pessoa.aRelatorioExtratoCliente = [](PersonRegister &w) {
        TfRelatorioExtratoCliente::Executar(*w.person().dataSet);
    };
    r.addModeless(QStringLiteral("aProduto"), fProduto);
    r.addModeless(QStringLiteral("aEncomenda"), fEncomenda);
    r.addModeless(QStringLiteral("aEdicao"), fEdicao);
    // The picker gets its own TfEdicao created without an owner, separate from the modeless
    // instance kept in fEdicao.
    addEditionStatement(r, [](QWidget *) -> QWidget * { return new TfEdicao(nullptr); });
    // Three positional callbacks. The first two pass dmA->cdsEdicao to inserirEdicaoCE and
    // inserirEdicaoCETodos, and the third calls showEditionStatement; none of them uses the
    // TfEdicao argument.
    TfEdicao::commands() = {[](TfEdicao &) { inserirEdicaoCE(dmA->cdsEdicao); },
                            [](TfEdicao &) { inserirEdicaoCETodos(dmA->cdsEdicao); },
                            [](TfEdicao &) { showEditionStatement(); }};
    r.addModeless(QStringLiteral("aPesquisa"), fPesquisa);
    r.addModeless(QStringLiteral("aGenerico"), fGenerico);
    r.addModeless(QStringLiteral("aPermissao"), fPermissao);
    r.addModal<TfBancoDados>(QStringLiteral("aBancoDados"));
    r.addModal<TfConfigurarSistema>(QStringLiteral("aConfigurarSistema"));
    r.addModeless(QStringLiteral("aVenda"), fVenda);
    r.addModeless(QStringLiteral("aNota"), fNota);
    r.addModeless(QStringLiteral("aCE"), fCE);
    r.addModeless(QStringLiteral("aNotaItem"), fNotaItem);
    r.addModeless(QStringLiteral("aCEItem"), fCEItem);
    r.addModal<TfRelatorioTotalMovimento>(QStringLiteral("aRelatorioTotalMovimento"));
    r.addModal<TfRelatorioExtratoCliente>(QStringLiteral("aRelatorioExtratoCliente"));
    r.addModal<TfRelatorioCE>(QStringLiteral("aRelatorioCE"));
    TfCE::returnCallReport() = [](const QString &codigo, const QString &codigof) {
        TfRelatorioCE::Executar(codigo, codigof);
    };
    // This copies the callable assigned just above, so it must come after that assignment, or
    // TfCEItem would receive an empty function.
    TfCEItem::returnCallReport() = TfCE::returnCallReport();
    // every register's F9 edits the saved searches in a modal instance of their own
    TfCadastro::savedSearchFactory() = [] { return new TfPesquisa(nullptr); };
    // This must run after every add call, because a register added later would not be offered to
    // the windows that pick from it.
    offerRegisterWindows(r);
    return r;
}

void offerRegisterWindows(const WindowRegistry &r)
{
    // a register another window picks from opens as its command makes it, without owner
    for (const PickedRegister &p : pickedRegisters())
        if (const WindowRegistry::Entry *e = r.find(p.action.name)) {
            // The factory is copied by value, because `e` points into r's hash. That hash belongs
            // to the registry that windowCatalog returns by value, so a captured pointer could
            // outlive it.
            const WindowRegistry::Factory create = e->create;
            // Picked registers are created without an owner. qobject_cast yields nullptr when the
            // created widget is not a TfCadastro.
            registerWindows().insert(p.action.name,
                                     [create] { return qobject_cast<TfCadastro *>(create(nullptr)); });
        }
}

bool edicaoEscolhida()
{
    const DataSet &cds = dmA->cdsEdicao;
    // This is false for an empty dataset or a current row whose CODIGO is 0; in either case the
    // picker raises "Não selecionou edição".
    return !cds.isEmpty() && cds.fieldByName(QStringLiteral("CODIGO")).asInteger() != 0;
}

void addEditionStatement(WindowRegistry &r, WindowRegistry::Factory createEdicao)
{
    // The same name is the main window's command and the objectName of the action that the picker
    // triggers inside the edition window after a pick.
    const QString command = QStringLiteral("aRelatorioExtratoEdicao");
    r.addPicker(command, std::move(createEdicao), edicaoEscolhida, command,
                QStringLiteral("Não selecionou edição"));
}

} // namespace velto
