/*
 * Builds the return-call items register. ceItem gathers everything ItemRegister is built from: the
 * table and header links, a two-column form, the grid columns and the extra commands. The
 * constructor then finds those commands by object name, wires each one, and places the scan box in
 * the bottom panel. Settling commands call returncall functions on this window, imports go through
 * distributorimport with the ReturnCall kind, and the export adds a settled-return-call file type
 * that settledreturncall::write produces. The report hook is read once, when the window is built.
 */
#include "stock/tfceitem.h"

#include "stock/returncallbulk.h"
#include "stock/distributorimportflow.h"
#include "stock/returncallscan.h"
#include "stock/settledreturncall.h"

#include "data/dataset/dataset.h"
#include "data/tdma/tdma.h"
#include "framework/grid/sellthroughstyle.h"
#include "framework/cursorespera.h"
#include "framework/grid/tmdbgrid.h"

#include <QAction>
#include <QBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QLineEdit>
#include <QMenu>

using namespace velto;

QPointer<TfCEItem> fCEItem;

namespace {

// The lines are joined with CR LF, so a hint shows as several lines.
QString hintLines(const QStringList &l)
{
    return l.join(QStringLiteral("\r\n"));
}

// The form's fields, built with three helpers. code makes a code edit, plain makes a bare edit,
// and shown makes an info edit without a tab stop, for values that lookups and registers fill in.
// The second list is moved into the form's second column.
QList<FormField> returnCallItemForm()
{
    const auto code = [](const char *name, const char *field, const QString &label = {}) {
        return edit(QLatin1String(name), QLatin1String(field), label).code();
    };
    const auto plain = [](const char *name, const char *field, const QString &label = {}) {
        return edit(QLatin1String(name), QLatin1String(field), label);
    };
    // shown only: filled by the lookups and the registers
    const auto shown = [](const char *name, const char *field, const QString &label = {}) {
        return edit(QLatin1String(name), QLatin1String(field), label).info().noTabStop();
    };
    QList<FormField> f{
        code("dbeCECodigo", "CE_CODIGO", QStringLiteral("&Chamada Encalhe")).withHint(QStringLiteral("Código Chamada Encalhe")),
        code("dbeCECodigof", "CE_CODIGOF")
            .besidePrevious()
            .withHint(QStringLiteral("Códigof Chamada Encalhe"))
            .withButton(QStringLiteral("sbtCE"), QStringLiteral("aCE")),
        plain("dbeItem", "ITEM", QStringLiteral("&Item")),
        shown("dbeFornecedorCodigo", "FORNECEDOR_CODIGO", QStringLiteral("Fornecedor"))
            .withHint(QStringLiteral("Código Fornecedor")),
        shown("dbeFornecedorCodigof", "FORNECEDOR_CODIGOF").besidePrevious().withHint(QStringLiteral("Códigof Fornecedor")),
        shown("dbeFornecedorNome", "FORNECEDOR_NOME")
            .besidePrevious()
            .withHint(QStringLiteral("Nome Fornecedor"))
            .withButton(QStringLiteral("sbtFornecedor"), QStringLiteral("aFornecedor")),
        code("dbeProdutoCodigo", "PRODUTO_CODIGO", QStringLiteral("Prod&uto")).withHint(QStringLiteral("Código Produto")),
        code("dbeProdutoCodigof", "PRODUTO_CODIGOF").besidePrevious().withHint(QStringLiteral("Códigof Produto")),
        plain("dbeProdutoNome", "PRODUTO_NOME")
            .besidePrevious()
            .withHint(QStringLiteral("Nome Produto"))
            .withButton(QStringLiteral("sbtProduto"), QStringLiteral("aProduto")),
        plain("dbeEdicaoCodigo", "EDICAO_CODIGO", QStringLiteral("E&dição")).withHint(QStringLiteral("Código Edição")),
        code("dbeEdicaoCodigof", "EDICAO_CODIGOF")
            .besidePrevious()
            .withHint(hintLines({QStringLiteral("Códigof Edição"), QStringLiteral("Se não informar o códigof,  "),
                             QStringLiteral("códigof será igual ao código.")})),
        plain("dbeTituloCapa", "TITULO_CAPA")
            .besidePrevious()
            .withHint(QStringLiteral("Título Capa"))
            .withButton(QStringLiteral("sbtEdicao"), QStringLiteral("aEdicao")),
    };
    // Each tuple builds a code edit and a name edit side by side, both info-only and out of the
    // tab order. For example, ("Grupo", "Grupo", "aGrupo") gives dbeGrupoCodigo on GRUPO_CODIGO
    // labelled "Grupo", then dbeGrupoNome on GRUPO_NOME with the button sbtGrupo running aGrupo.
    for (const auto &[label, prefix, action] :
         {std::tuple{"Editora", "Editora", "aEditora"}, std::tuple{"Autor", "Autor", "aAutor"},
          std::tuple{"Assunto", "Assunto", "aAssunto"}, std::tuple{"Grupo", "Grupo", "aGrupo"}}) {
        const QString p = QLatin1String(prefix);
        // The field prefix is the uppercased prefix, for example "Editora" becomes "EDITORA",
        // which then takes "_CODIGO" or "_NOME".
        const QString field = p.toUpper();
        f << edit(QStringLiteral("dbe%1Codigo").arg(p), field + QStringLiteral("_CODIGO"), QLatin1String(label))
                 .info()
                 .noTabStop()
          << edit(QStringLiteral("dbe%1Nome").arg(p), field + QStringLiteral("_NOME"))
                 .info()
                 .noTabStop()
                 .besidePrevious()
                 .withButton(QStringLiteral("sbt%1").arg(p), QLatin1String(action));
    }
    // the edition's values and the batch's copies in the second column
    QList<FormField> second{
        shown("dbeEdicaoCapa", "EDICAO_CAPA", QStringLiteral("Edição Capa")),
        plain("dbeCodigoBarras", "CODIGO_BARRAS", QStringLiteral("Código &Barras")),
        shown("dbeISBN", "ISBN", QStringLiteral("ISBN")),
        shown("dbeLancamento", "LANCAMENTO", QStringLiteral("Lançamento")),
        shown("dbeRecolhimento", "RECOLHIMENTO", QStringLiteral("Recolhimento")),
        combo(QStringLiteral("dbcbTipoRecolhimento"), QStringLiteral("TIPO_RECOLHIMENTO"),
              QStringLiteral("&Tipo Recolhimento"), {QStringLiteral("Parcial"), QStringLiteral("Total")}),
        shown("dbePreco", "PRECO", QStringLiteral("Preço")),
        shown("dbeDesconto", "DESCONTO", QStringLiteral("Desconto")),
        plain("dbeRemessa", "REMESSA", QStringLiteral("Reme&ssa")),
        shown("dbeRemessaBruto", "REMESSA_BRUTO").withHint(QStringLiteral("Total bruto remessa")),
        shown("dbeRemessaLiquido", "REMESSA_LIQUIDO").besidePrevious().withHint(QStringLiteral("Total líquido remessa")),
        plain("dbeEncalhe", "ENCALHE", QStringLiteral("&Encalhe")),
        shown("dbeEncalheBruto", "ENCALHE_BRUTO").withHint(QStringLiteral("Total bruto encalhe")),
        shown("dbeEncalheLiquido", "ENCALHE_LIQUIDO").besidePrevious().withHint(QStringLiteral("Total líquido encalhe")),
        plain("dbeVenda", "VENDA", QStringLiteral("&Venda")),
        shown("dbeVendaBruto", "VENDA_BRUTO").withHint(QStringLiteral("Total bruto venda")),
        shown("dbeVendaLiquido", "VENDA_LIQUIDO").besidePrevious().withHint(QStringLiteral("Total líquido venda")),
        shown("dbeCapa", "CAPA", QStringLiteral("Capa")),
        shown("dbeLocalizacao", "LOCALIZACAO", QStringLiteral("Localização")),
        shown("dbeObservacao", "OBSERVACAO", QStringLiteral("Observação")),
        shown("dbeErro", "ERRO", QStringLiteral("Erro")),
    };
    // inColumn(1) puts each field in the second column, keeping the list order after the first
    // column's fields.
    for (FormField &s : second)
        f << s.inColumn(1);
    return f;
}

// The grid columns, in the order of the add calls. Read-only columns take the info colour whatever
// colour the call passes.
QList<GridColumn> returnCallItemColumns()
{
    const QColor info = TfCadastro::infoColor();
    QList<GridColumn> c;
    // from ISBN on, the edition's and the registers' values are shown only
    bool shownOnly = false;
    const auto add = [&c, &shownOnly, info](const char *field, const QColor &color = {}) {
        const QString name = QLatin1String(field);
        if (name == u"ISBN")
            shownOnly = true;
        // EDICAO_CAPA is read-only although it comes before ISBN, and TIPO_RECOLHIMENTO stays
        // editable although it comes after. For example, REMESSA (before ISBN) is editable, while
        // PRECO (after it) is read-only.
        const bool readOnly = name == u"EDICAO_CAPA" || (shownOnly && name != u"TIPO_RECOLHIMENTO");
        GridColumn g = gridColumn(name, readOnly ? info : color);
        g.readOnly = readOnly;
        // codes, numbers and money
        g.titleRight = (name.contains(QLatin1String("CODIGO")) && name != QLatin1String("CODIGO_BARRAS"))
                       || name == QLatin1String("ITEM") || name.startsWith(QLatin1String("REMESSA"))
                       || name.startsWith(QLatin1String("ENCALHE")) || name.startsWith(QLatin1String("VENDA"))
                       || name == QLatin1String("PRECO") || name == QLatin1String("DESCONTO");
        // The six gross and net total columns get a fixed width of 90.
        if (name.endsWith(QLatin1String("_BRUTO")) || name.endsWith(QLatin1String("_LIQUIDO")))
            g.width = 90;
        if (name == u"TIPO_RECOLHIMENTO") {
            // The pick list gives the same two choices as the form's dbcbTipoRecolhimento combo.
            g.pickList = {QStringLiteral("Parcial"), QStringLiteral("Total")};
            g.pickRows = 2;
        }
        c << g;
    };
    // The return call's codes lead the grid in the code colour; the other columns take the default
    // colour unless they are read-only.
    add("CE_CODIGO", TfCadastro::CodeColor);
    add("CE_CODIGOF", TfCadastro::CodeColor);
    // Every field comes after the two CE codes, and ISBN comes after REMESSA, ENCALHE and VENDA.
    // Those three counts therefore stay editable, while everything listed from ISBN on, except
    // TIPO_RECOLHIMENTO, is only shown.
    for (const char *f : {"ITEM", "PRODUTO_CODIGO", "PRODUTO_CODIGOF", "PRODUTO_NOME", "EDICAO_CODIGO", "EDICAO_CODIGOF",
                          "TITULO_CAPA", "EDICAO_CAPA", "CODIGO_BARRAS", "REMESSA", "ENCALHE", "VENDA", "ISBN",
                          "LANCAMENTO", "RECOLHIMENTO", "TIPO_RECOLHIMENTO", "PRECO", "DESCONTO", "CAPA", "LOCALIZACAO",
                          "OBSERVACAO", "ERRO", "FORNECEDOR_CODIGO", "FORNECEDOR_CODIGOF", "FORNECEDOR_NOME",
                          "EDITORA_CODIGO", "EDITORA_NOME", "AUTOR_CODIGO", "AUTOR_NOME", "ASSUNTO_CODIGO",
                          "ASSUNTO_NOME", "GRUPO_CODIGO", "GRUPO_NOME", "REMESSA_BRUTO", "REMESSA_LIQUIDO",
                          "ENCALHE_BRUTO", "ENCALHE_LIQUIDO", "VENDA_BRUTO", "VENDA_LIQUIDO"})
        add(f);
    return c;
}

constexpr int kUpdateImage = 47;
constexpr int kZeroImage = 48;
constexpr int kItemsReportImage = 39;

// aExportarExecute compares the selected filter against this exact text, so the filter offered and
// the filter tested are the same string.
const QString kBaixada = QStringLiteral("Chamada Encalhe Baixada (*.csv)");

// The description ItemRegister builds this window from. Its header is CE under the alias C, and
// its action names are the names the constructor later looks up with findChild.
ItemKind ceItem()
{
    ItemKind k;
    k.table = QStringLiteral("CE_ITEM");
    k.caption = QStringLiteral("Chamada Encalhe Item");
    k.icon = Image::ReturnCallItem;
    k.dataSet = &dmA->cdsCEItem;
    k.header = QStringLiteral("CE");
    k.headerAlias = QStringLiteral("C");
    k.headerControls = QStringLiteral("CE");
    k.headerLabels = {QStringLiteral("&Código CE"), QStringLiteral("Códigof CE"), QStringLiteral("CE E&missão")};
    k.supplierLabel = QStringLiteral("Fornecedor");
    // The three counted columns under the item alias I, written as a fragment ending in a comma
    // and a space, in the same form as the invoice kind's "I.REMESSA, ".
    k.quantities = QStringLiteral("I.REMESSA, I.ENCALHE, I.VENDA, ");
    // There is no minimum here; the form and the grid have no MINIMO field, unlike the invoice
    // items.
    k.minimum = false;
    // The flag reads false while dmA does not exist.
    k.closeFlag = [] { return dmA && dmA->FecharCE; };
    k.close = &returnCallClose();
    k.fields = returnCallItemForm();
    k.columns = returnCallItemColumns();
    // Each command uses its caption as its hint as well and has no shortcut.
    const auto command = [](const char *name, const char *caption, int image) {
        return ActionDefinition{QLatin1String(name), QLatin1String(caption), QLatin1String(caption), {}, image};
    };
    k.actions = {command("aPintarVenda", "Pintar Venda", -1),
                 command("aZerarEncalhe", "Zerar Encalhe", kZeroImage),
                 command("aZerarVenda", "Zerar Venda", kZeroImage),
                 command("aZerarEncalheVenda", "Zerar Encalhe Venda", kZeroImage),
                 command("aAtualizarEncalheVenda", "Atualizar Encalhe Venda", kUpdateImage),
                 ActionDefinition{QStringLiteral("aRelatorioCE"), QStringLiteral("Relatório Chamada Encalhe..."),
                                  QStringLiteral("Relatório Chamada Encalhe"), QKeySequence(Qt::SHIFT | Qt::Key_F12),
                                  kItemsReportImage}};
    // The distributor-import commands follow the window's own commands.
    k.actions << items::distributorImports();
    k.activeControl = QStringLiteral("dbeCECodigo");
    return k;
}

} // namespace

std::function<void(const QString &, const QString &)> &TfCEItem::returnCallReport()
{
    // Separate from TfCE's hook: setting one leaves the other empty.
    static std::function<void(const QString &, const QString &)> report;
    return report;
}

// Each findChild name must match an action name given in ceItem; findChild returns null for a name
// that has no matching action.
TfCEItem::TfCEItem(QWidget *parent)
    : ItemRegister(parent, ceItem()),
      scanBox(new ReturnCallScanBox(dmA->cdsCEItem, pInferior)),
      aPintarVenda(findChild<QAction *>(QStringLiteral("aPintarVenda"))),
      aZerarEncalhe(findChild<QAction *>(QStringLiteral("aZerarEncalhe"))),
      aZerarVenda(findChild<QAction *>(QStringLiteral("aZerarVenda"))),
      aZerarEncalheVenda(findChild<QAction *>(QStringLiteral("aZerarEncalheVenda"))),
      aAtualizarEncalheVenda(findChild<QAction *>(QStringLiteral("aAtualizarEncalheVenda"))),
      aRelatorioCE(findChild<QAction *>(QStringLiteral("aRelatorioCE"))),
      aImportarMorvinta(findChild<QAction *>(QStringLiteral("aImportarMorvinta"))),
      aImportarDistrib(findChild<QAction *>(QStringLiteral("aImportarDistrib"))),
      aImportarSIC(findChild<QAction *>(QStringLiteral("aImportarSIC"))),
      aImportarTransbanca(findChild<QAction *>(QStringLiteral("aImportarTransbanca")))
{
    setWindowTitle(ReturnCallScanBox::restingCaption());
    // between the navigator and the buttons
    scanBox->setObjectName(QStringLiteral("pEncalhe"));
    // The scan box is laid out only when the bottom panel's layout is a box layout.
    if (auto *bottom = qobject_cast<QBoxLayout *>(pInferior->layout()))
    {
        // the room between the box and the buttons is the scan's outcome's
        bottom->insertWidget(1, scanBox, 1);
        // After the insert, index 2 holds what was at index 1; with no stretch, it leaves the
        // spare room to the box.
        bottom->setStretch(2, 0);
    }
    bindFormKeyPress(scanBox->eQuantidade);
    // what a scan counts stays in view, however far right its column stands, with the sale
    // beside it (shown first, so the scroll brings both in)
    connect(scanBox, &ReturnCallScanBox::countingRow, dbgCadastro, [this] {
        dbgCadastro->showCurrentCell(QStringLiteral("VENDA"));
        dbgCadastro->showCurrentCell(QStringLiteral("ENCALHE"));
    });

    aPintarVenda->setCheckable(true);
    // setChecked runs before the connect, so its toggle reaches no handler; the explicit call
    // below paints the grid for this starting state.
    aPintarVenda->setChecked(true);
    connect(aPintarVenda, &QAction::toggled, this, [this] { aPintarVendaExecute(); });
    aPintarVendaExecute();

    // Each settling command is paired with the returncall function it runs on this window.
    for (const auto &[action, run] : {std::pair{aZerarEncalhe, &returncall::zeroReturns},
                                      std::pair{aZerarVenda, &returncall::zeroSales},
                                      std::pair{aZerarEncalheVenda, &returncall::zeroReturnsAndSales},
                                      std::pair{aAtualizarEncalheVenda, &returncall::updateReturnsAndSales}}) {
        // The structured binding is copied into a plain local so the lambda can capture it by
        // value, which C++17 does not allow for a binding itself.
        const auto settle = run;
        serveCommand(action, [this, settle] { settle(this); }, true);
    }
    // The hook is tested here, once: a window built while the hook is empty gets an empty handler.
    // The handler itself reads the current item's CE_CODIGO and CE_CODIGOF.
    serveCommand(aRelatorioCE,
                 returnCallReport() ? std::function<void()>([this] {
                     const DataSet &cds = *dsCadastro();
                     returnCallReport()(cds.fieldByName(QStringLiteral("CE_CODIGO")).asString(),
                                        cds.fieldByName(QStringLiteral("CE_CODIGOF")).asString());
                 })
                                    : std::function<void()>(),
                 true);

    // the window's own commands lead the menu; the report of the return call closes it
    pmBase->removeAction(aClonar);
    // The resulting menu order is these six commands, then the menu's earlier actions, then the
    // report last.
    const QList<QAction *> own{aPintarVenda, aClonar, aZerarEncalhe, aZerarVenda, aZerarEncalheVenda,
                               aAtualizarEncalheVenda};
    // On an empty menu, value(0) is null, and insertActions then appends the list.
    pmBase->insertActions(pmBase->actions().value(0), own);
    pmBase->addAction(aRelatorioCE);

    // Each format's command imports the first file selected in odCadastro, which is empty when
    // none is selected, together with the modifier keys held at that moment.
    serveDistributorImports([this](distributor::Format f) {
        distributorimport::importFile(this, distributorimport::Kind::ReturnCall, f, odCadastro->selectedFiles().value(0),
                                      QGuiApplication::queryKeyboardModifiers());
    });
}

// The file dialog and the choice of format come from distributorimport, with the ReturnCall kind.
void TfCEItem::aImportarExecute()
{
    distributorimport::aImportarExecute(this, odCadastro, distributorimport::Kind::ReturnCall);
}

void TfCEItem::aExportarExecute()
{
    // The settled-return-call filter is added as the fifth file type, after the four types the
    // base export offers.
    sdCadastro->setNameFilters({QStringLiteral("Texto (*.csv)"), QStringLiteral("Texto (*.txt)"),
                                QStringLiteral("XML (*.xml)"), QStringLiteral("Binário (*.cds)"), kBaixada});
    // an earlier export's answer must not count when this one shows no dialog
    sdCadastro->setResult(QDialog::Rejected);
    // The base export handles its own four file types; only the settled-return-call type is
    // handled below.
    ItemRegister::aExportarExecute();
    // The method returns when the dialog was cancelled, when another filter was chosen or when no
    // file was chosen.
    if (sdCadastro->result() != QDialog::Accepted || sdCadastro->selectedNameFilter() != kBaixada
        || sdCadastro->selectedFiles().isEmpty())
        return;
    QString arquivo = sdCadastro->selectedFiles().first();
    // For example, "encalhe" becomes "encalhe.csv", while "encalhe.txt" is kept as it is.
    if (QFileInfo(arquivo).suffix().isEmpty())
        arquivo += QStringLiteral(".csv");
    cursorEspera(true);
    // The guard restores the cursor however the block ends, including when write throws.
    const auto restaurar = qScopeGuard([] { cursorEspera(false); });
    // The listed rows are written from the register's data set; a file error propagates out of
    // this method.
    settledreturncall::write(*dsCadastro(), arquivo);
}

void TfCEItem::aPintarVendaExecute()
{
    // The grid is coloured by sell-through when the action is checked and left uncoloured when it
    // is not.
    paintSellThrough(*dbgCadastro, aPintarVenda->isChecked());
}
