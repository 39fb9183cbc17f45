/*
 * Builds the editions register. edicao() assembles a RegisterDefinition with the joined query,
 * form fields, grid columns, search filters, actions and lookups. TfEdicao's constructor takes
 * that definition, finds the created actions by object name and wires them. Each edition is read
 * together with its product's codes, name, discount and minimum, and with the invoice and
 * return-call codes through outer joins. commands() is one shared set of handlers, read whenever a
 * form is built. On show, users other than SYSDBA have price and quantity fields locked in both
 * form and grid, and the export can also write the invoice product list.
 */
#include "registers/tfedicao.h"

#include "registers/covers/covercommands.h"
#include "registers/covers/coverpicture.h"
#include "registers/productexport.h"

#include "common/routines_text.h"
#include "data/tdma/tdma.h"
#include "framework/fieldbinder.h"
#include "framework/grid/sellthroughstyle.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/lookuptargets.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace velto;

QPointer<TfEdicao> fEdicao;

namespace {

QString lines(const QStringList &l)
{
    // Three hint lines become one text with two CR LF breaks.
    return l.join(QStringLiteral("\r\n"));
}

// A range of codes: "e<prefix>De" até "e<prefix>Ate", leaving the first copies it into the second.
SearchFilter codes(const QString &label, const QString &prefix, const QString &column, const QString &param)
{
    // For prefix "EdicaoCodigo" the controls are eEdicaoCodigoDe and eEdicaoCodigoAte.
    SearchFilter f = codeRange(label, QStringLiteral("e%1De").arg(prefix), QStringLiteral("e%1Ate").arg(prefix), column,
                               param);
    f.copyDown = true;
    return f;
}

// A range of a register's codes, with its lookup's button; `join` reaches the register from
// the product when the filter is used.
SearchFilter registerCodes(const QString &label, const QString &prefix, const QString &alias, const QString &table,
                           const QString &action, const QString &join = {})
{
    // With alias "F" and table "FORNECEDOR", the filter compares F.CODIGO with parameter
    // FORNECEDOR_CODIGO. Its button is sbtPesquisaFornecedor, which runs aFornecedor.
    return codes(label, prefix, alias + QStringLiteral(".CODIGO"), table + QStringLiteral("_CODIGO"))
        .withButton(QStringLiteral("sbtPesquisa%1").arg(prefix), action)
        .withJoin(join);
}

QString productJoin(const QString &table, const QString &alias)
{
    // For "EDITORA" and "D" this gives "JOIN EDITORA D ON D.ID = P.EDITORA_ID ". That join needs
    // alias P, which the product join in the filter's lead supplies.
    return QStringLiteral("JOIN %1 %2 ON %2.ID = P.%1_ID ").arg(table, alias);
}

// The product picked into a new edition: its key, codes and name, then its barcode followed by
// the cover number's five digits (when there is one), its ISBN and its price.
void takeProduct(DataSet &edicao, const QVariantMap &produto)
{
    // The cover number is read from the edition, so EDICAO_CAPA must be filled before the product
    // is picked for it to reach the barcode.
    const QString capa = edicao.fieldByName(QStringLiteral("EDICAO_CAPA")).asString().trimmed();
    QString barras = produto.value(QStringLiteral("CODIGO_BARRAS")).toString();
    // Without a cover number, the product's barcode is stored as it is.
    if (!capa.isEmpty())
        barras += ZerosEsquerda(capa, 5);
    // productExportText later reads the EAN from the first 13 characters of this combined value.
    edicao.fieldByName(QStringLiteral("CODIGO_BARRAS")).setValue(barras);
    edicao.fieldByName(QStringLiteral("ISBN")).setValue(produto.value(QStringLiteral("ISBN")));
    edicao.fieldByName(QStringLiteral("PRECO")).setValue(produto.value(QStringLiteral("PRECO")));
}

QList<FormField> formFields()
{
    // Shorthand for edit(...).info(). It is used for the edition code, discount, stock, minimum,
    // loss, invoice and return-call fields.
    const auto info = [](const char *name, const char *field, const QString &label = {}) {
        return edit(QLatin1String(name), QLatin1String(field), label).info();
    };
    // Entries marked besidePrevious() refer to the entry before them, so reordering must keep each
    // one right after its partner.
    QList<FormField> f{
        edit(QStringLiteral("dbeProdutoCodigo"), QStringLiteral("PRODUTO_CODIGO"), QStringLiteral("Prod&uto"))
            .withHint(QStringLiteral("Código Produto")),
        edit(QStringLiteral("dbeProdutoCodigof"), QStringLiteral("PRODUTO_CODIGOF"))
            .besidePrevious()
            .withHint(lines({QStringLiteral("Códigof Produto"), QStringLiteral("Definido pelo fornecedor")})),
        edit(QStringLiteral("dbeProdutoNome"), QStringLiteral("PRODUTO_NOME"))
            .besidePrevious()
            .withHint(QStringLiteral("Nome Produto"))
            .withButton(QStringLiteral("sbtProduto"), QStringLiteral("aProduto")),
        info("dbeEdicaoCodigo", "CODIGO", QStringLiteral("&Edição"))
            .noTabStop()
            .withHint(lines({QStringLiteral("Código Edição"), QStringLiteral("Preenchimento automático")})),
        edit(QStringLiteral("dbeEdicaoCodigof"), QStringLiteral("CODIGOF"))
            .code()
            .besidePrevious()
            .withHint(lines({QStringLiteral("Códigof Edição"), QStringLiteral("Definido pelo fornecedor"),
                             QStringLiteral("Se não informar, será igual ao código")})),
        edit(QStringLiteral("dbeTituloCapa"), QStringLiteral("TITULO_CAPA"))
            .besidePrevious()
            .withHint(QStringLiteral("Título Capa")),
        edit(QStringLiteral("dbeEdicaoCapa"), QStringLiteral("EDICAO_CAPA"), QStringLiteral("Ed&ição Capa")),
        edit(QStringLiteral("dbeCodigoBarras"), QStringLiteral("CODIGO_BARRAS"), QStringLiteral("Código &Barras")),
        edit(QStringLiteral("dbeISBN"), QStringLiteral("ISBN"), QStringLiteral("I&SBN")),
        edit(QStringLiteral("dbeLancamento"), QStringLiteral("LANCAMENTO"), QStringLiteral("Lançamento")),
        edit(QStringLiteral("dbeRecolhimento"), QStringLiteral("RECOLHIMENTO"), QStringLiteral("Recol&himento")),
        combo(QStringLiteral("dbcbTipoRecolhimento"), QStringLiteral("TIPO_RECOLHIMENTO"),
              QStringLiteral("&Tipo Recolhimento"), {QStringLiteral("Parcial"), QStringLiteral("Total")}),
        edit(QStringLiteral("dbePreco"), QStringLiteral("PRECO"), QStringLiteral("Preç&o")),
        info("dbeDesconto", "DESCONTO", QStringLiteral("Desconto"))
            .withHint(lines({QStringLiteral("Desconto aplicado sobre o preço de venda."),
                             QStringLiteral("Percentual de lucro sobre o preço de venda."), QStringLiteral("Exemplo: "),
                             QStringLiteral("Produto comprado por $0,96, vendido por $1,20, "),
                             QStringLiteral("lucro $0,24 e desconto 20,00 = 0,24 : 1,20 x 100")})),
        edit(QStringLiteral("dbeCapa"), QStringLiteral("CAPA"), QStringLiteral("Capa"))
            .withHint(lines({QStringLiteral("Informar o nome do arquivo sem a extensão jpg."),
                             QStringLiteral("O arquivo jpg deve estar na pasta capa que "),
                             QStringLiteral("esta configurado no menu arquivo e configurar"), QStringLiteral("sistema.")}))
            .withButton(QStringLiteral("sbtCapa"), QStringLiteral("aCapa")),
        edit(QStringLiteral("dbeObservacao"), QStringLiteral("OBSERVACAO"), QStringLiteral("Obser&vação")),
    };
    // the quantities, each with its gross and net totals, then stock and links
    for (const auto &[name, label, field] :
         {std::tuple{"Remessa", "Re&messa", "remessa"}, std::tuple{"Encalhe", "E&ncalhe", "encalhe"},
          std::tuple{"Venda", "Ven&da", "venda"}}) {
        // For ("Venda", "Ven&da", "venda") this adds dbeVenda on VENDA. It then adds dbeVendaBruto
        // on VENDA_BRUTO and dbeVendaLiquido on VENDA_LIQUIDO, with hints "Total bruto venda" and
        // "Total líquido venda".
        const QString n = QLatin1String(name);
        f << edit(QStringLiteral("dbe") + n, n.toUpper(), QLatin1String(label)).inColumn(1);
        for (const char *total : {"Bruto", "Liquido"}) {
            const QString t = QLatin1String(total);
            f << edit(QStringLiteral("dbe%1%2").arg(n, t), QStringLiteral("%1_%2").arg(n.toUpper(), t.toUpper()))
                     .info()
                     .besidePrevious()
                     .inColumn(1)
                     .withHint(QStringLiteral("Total %1 %2")
                                   .arg(t == u"Bruto" ? QStringLiteral("bruto") : QStringLiteral("líquido"),
                                        QLatin1String(field)));
        }
    }
    // These follow the three quantity groups in column 1. NOTA_CODIGO and CE_CODIGO are the codes
    // selected from the outer-joined NOTA and CE rows.
    f << edit(QStringLiteral("dbePago"), QStringLiteral("PAGO"), QStringLiteral("Pa&go")).inColumn(1)
      << info("dbeEstoque", "ESTOQUE", QStringLiteral("Estoque")).inColumn(1)
      << info("dbeMinimo", "MINIMO", QStringLiteral("Mínimo")).inColumn(1).withHint(QStringLiteral("Estoque mínimo"))
      << info("dbePerdido", "PERDIDO", QStringLiteral("Perdido")).inColumn(1)
      << info("dbeNota", "NOTA_CODIGO", QStringLiteral("Nota")).inColumn(1).withButton(QStringLiteral("sbtNota"),
                                                                                         QStringLiteral("aNota"))
      << info("dbeCE", "CE_CODIGO", QStringLiteral("Chamada Encalhe"))
             .inColumn(1)
             .withButton(QStringLiteral("sbtCE"), QStringLiteral("aCE"));
    return f;
}

QList<GridColumn> gridColumns()
{
    // The query takes DESCONTO and MINIMO from the product. Here they get the info color but are
    // not marked read-only.
    const QColor info = TfCadastro::infoColor();
    const auto readOnly = [&info](const char *field, const QString &title = {}) {
        return GridColumn{QLatin1String(field), title, 0, true, info};
    };
    QList<GridColumn> c;
    // The grid's order differs from the form's: product fields come first, then the edition codes,
    // with the six gross and net totals last.
    for (const char *f : {"PRODUTO_CODIGO", "PRODUTO_CODIGOF", "PRODUTO_NOME"})
        c << gridColumn(QLatin1String(f));
    c << readOnly("CODIGO", QStringLiteral("Edição Código"))
      << gridColumn(QStringLiteral("CODIGOF"), TfCadastro::CodeColor, 0, QStringLiteral("Edição Códigof"));
    for (const char *f : {"TITULO_CAPA", "EDICAO_CAPA", "CODIGO_BARRAS", "ISBN", "LANCAMENTO", "RECOLHIMENTO"})
        c << gridColumn(QLatin1String(f));
    GridColumn tipo = gridColumn(QStringLiteral("TIPO_RECOLHIMENTO"));
    // Same two choices as the form's combo, so grid and form accept the same values.
    tipo.pickList = {QStringLiteral("Parcial"), QStringLiteral("Total")};
    c << tipo << gridColumn(QStringLiteral("PRECO")) << gridColumn(QStringLiteral("DESCONTO"), info);
    for (const char *f : {"REMESSA", "ENCALHE", "VENDA", "PAGO"})
        c << gridColumn(QLatin1String(f));
    c << readOnly("ESTOQUE") << gridColumn(QStringLiteral("MINIMO"), info) << readOnly("PERDIDO")
      << readOnly("NOTA_CODIGO", QStringLiteral("Nota")) << readOnly("CE_CODIGO", QStringLiteral("Chamada Encalhe"))
      << gridColumn(QStringLiteral("CAPA")) << gridColumn(QStringLiteral("OBSERVACAO"));
    for (const char *f : {"REMESSA_BRUTO", "REMESSA_LIQUIDO", "ENCALHE_BRUTO", "ENCALHE_LIQUIDO", "VENDA_BRUTO",
                          "VENDA_LIQUIDO"})
        c << readOnly(f);
    return c;
}

// The page's filters, in the order their conditions join the search.
QList<SearchFilter> filters()
{
    // An edition has stock when REMESSA - ENCALHE - MAXVALUE(VENDA, PAGO) > 0. With 10 sent, 2
    // returned, 5 sold and 6 paid, that is 10 - 2 - 6 = 2, so it is listed under "S". The trailing
    // space lets "NOT " be prefixed for "N" while keeping the condition separate from what
    // follows.
    const QString stock = QStringLiteral("EXISTS(SELECT 1 FROM EDICAO X WHERE E.ID = X.ID AND "
                                         "X.REMESSA - X.ENCALHE - MAXVALUE(X.VENDA, X.PAGO) > 0) ");
    // conditions on the product or its registers start the search at the products
    const QStringList product{QStringLiteral("JOIN PRODUTO P ON P.ID = E.PRODUTO_ID")};
    // The filters on the product itself and on its registers carry the product join as lead. The
    // register filters add their own join to P through productJoin.
    return {
        registerCodes(QStringLiteral("Código Prod&uto"), QStringLiteral("ProdutoCodigo"), QStringLiteral("P"),
                      QStringLiteral("PRODUTO"), QStringLiteral("aProduto"))
            .withLead(product),
        codes(QStringLiteral("Códigof Produto"), QStringLiteral("ProdutoCodigof"), QStringLiteral("P.CODIGOF"),
              QStringLiteral("PRODUTO_CODIGOF"))
            .withLead(product),
        namePart(QStringLiteral("&Nome Produto"), QStringLiteral("eProdutoNome"), QStringLiteral("P.NOME"),
                 QStringLiteral("NOME"))
            .withLead(product),
        codes(QStringLiteral("Có&digo Edição"), QStringLiteral("EdicaoCodigo"), QStringLiteral("E.CODIGO"),
              QStringLiteral("EDICAO_CODIGO")),
        codes(QStringLiteral("Códigof Edição"), QStringLiteral("EdicaoCodigof"), QStringLiteral("E.CODIGOF"),
              QStringLiteral("EDICAO_CODIGOF")),
        namePart(QStringLiteral("Título Capa"), QStringLiteral("eEdicaoTituloCapa"), QStringLiteral("E.TITULO_CAPA"),
                 QStringLiteral("TITULO_CAPA")),
        registerCodes(QStringLiteral("Fornecedor"), QStringLiteral("Fornecedor"), QStringLiteral("F"),
                      QStringLiteral("FORNECEDOR"), QStringLiteral("aFornecedor"),
                      productJoin(QStringLiteral("FORNECEDOR"), QStringLiteral("F")))
            .withLead(product),
        registerCodes(QStringLiteral("&Editora"), QStringLiteral("Editora"), QStringLiteral("D"),
                      QStringLiteral("EDITORA"), QStringLiteral("aEditora"),
                      productJoin(QStringLiteral("EDITORA"), QStringLiteral("D")))
            .withLead(product),
        registerCodes(QStringLiteral("&Autor"), QStringLiteral("Autor"), QStringLiteral("U"), QStringLiteral("AUTOR"),
                      QStringLiteral("aAutor"), productJoin(QStringLiteral("AUTOR"), QStringLiteral("U")))
            .withLead(product),
        registerCodes(QStringLiteral("Assunto"), QStringLiteral("Assunto"), QStringLiteral("A"),
                      QStringLiteral("ASSUNTO"), QStringLiteral("aAssunto"),
                      productJoin(QStringLiteral("ASSUNTO"), QStringLiteral("A")))
            .withLead(product),
        registerCodes(QStringLiteral("&Grupo"), QStringLiteral("Grupo"), QStringLiteral("G"), QStringLiteral("GRUPO"),
                      QStringLiteral("aGrupo"), productJoin(QStringLiteral("GRUPO"), QStringLiteral("G")))
            .withLead(product),
        // the invoice and the return call are the query's own outer joins
        registerCodes(QStringLiteral("Nota"), QStringLiteral("Nota"), QStringLiteral("N"), QStringLiteral("NOTA"),
                      QStringLiteral("aNota"))
            .withLead({QStringLiteral("LEFT JOIN NOTA N ON N.ID = E.NOTA_ID")}),
        registerCodes(QStringLiteral("C&hamada Encalhe"), QStringLiteral("CE"), QStringLiteral("C"),
                      QStringLiteral("CE"), QStringLiteral("aCE"))
            .withLead({QStringLiteral("LEFT JOIN CE C ON C.ID = E.CE_ID")}),
        dateRange(QStringLiteral("Lan&çamento"), QStringLiteral("dtpLancamentoDe"), QStringLiteral("dtpLancamentoAte"),
                  QStringLiteral("E.LANCAMENTO"), QStringLiteral("LANCAMENTO")),
        dateRange(QStringLiteral("Recolhi&mento"), QStringLiteral("dtpRecolhimentoDe"),
                  QStringLiteral("dtpRecolhimentoAte"), QStringLiteral("E.RECOLHIMENTO"), QStringLiteral("RECOLHIMENTO")),
        choiceFilter(QStringLiteral("Esto&que"), QStringLiteral("cbEstoque"), {QStringLiteral("N"), QStringLiteral("S")},
                     {QStringLiteral("NOT ") + stock, stock}),
    };
}

RegisterDefinition edicao()
{
    DataSet &cds = dmA->cdsEdicao;
    RegisterDefinition d;
    d.table = QStringLiteral("EDICAO");
    d.caption = QStringLiteral("Edição");
    d.icon = Image::Edition;
    d.dataSet = &cds;
    // an edition need not have an invoice or a return call: those two are outer joins
    d.setQueries(QStringLiteral("E.ID, E.CODIGO, E.CODIGOF, E.TITULO_CAPA, E.PRODUTO_ID, P.DESCONTO, P.MINIMO, "
                                "P.CODIGO PRODUTO_CODIGO, "
                                "P.CODIGOF PRODUTO_CODIGOF, "
                                "P.NOME PRODUTO_NOME, "
                                "E.EDICAO_CAPA, E.CODIGO_BARRAS, E.ISBN, E.PRECO, "
                                "E.LANCAMENTO, E.RECOLHIMENTO, E.TIPO_RECOLHIMENTO, "
                                "E.REMESSA, E.ENCALHE, E.VENDA, E.PAGO, "
                                "E.NOTA_ID, N.CODIGO NOTA_CODIGO, "
                                "E.CE_ID, C.CODIGO CE_CODIGO, "
                                "E.CAPA, E.OBSERVACAO "),
                 QStringLiteral("EDICAO E "
                                "JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
                                "LEFT JOIN NOTA N ON N.ID = E.NOTA_ID "
                                "LEFT JOIN CE C ON C.ID = E.CE_ID "),
                 QStringLiteral("E.ID"), QStringLiteral("E.CODIGO"));
    d.fields = formFields();
    d.columns = gridColumns();
    d.filters = filters();

    // The constructor finds these actions by their object names, so a name changed here must
    // change there too.
    d.actions = {
        {QStringLiteral("aPintarVenda"), QStringLiteral("Pintar Venda")},
        {QStringLiteral("aCapa"), {}, QStringLiteral("Capa"), {}, int(Image::Import)},
        {QStringLiteral("aDownloadCapa"), QStringLiteral("Download Capa"), {}, {}, int(Image::Web)},
        {QStringLiteral("aInserirEdicaoCE"), QStringLiteral("Inserir Edição na Chamada Encalhe")},
        {QStringLiteral("aInserirEdicaoCETodos"), QStringLiteral("Inserir Edição na Chamada Encalhe Todos")},
        {QStringLiteral("aRelatorioExtratoEdicao"), QStringLiteral("Relatório Extrato Edição"),
         QStringLiteral("Relatório Extrato Edição"), QKeySequence(Qt::SHIFT | Qt::Key_F7)},
    };

    // The product: picked into a new edition with its barcode, ISBN and price; pasted into an
    // edition being edited or inserted with its key, codes and name alone.
    RegisterLookup produto = lookupTarget(cds, QStringLiteral("PRODUTO"),
                                          {QStringLiteral("eProdutoCodigoDe"), QStringLiteral("eProdutoCodigoAte"),
                                           FilterTarget(QStringLiteral("eProdutoCodigofDe"), QStringLiteral("CODIGOF")),
                                           FilterTarget(QStringLiteral("eProdutoCodigofAte"), QStringLiteral("CODIGOF")),
                                           FilterTarget(QStringLiteral("eProdutoNome"), QStringLiteral("NOME"))});
    produto.complete = &takeProduct;
    produto.paste = produto.copy;
    d.lookups << produto;
    // the registers of the product, the invoice and the return call reach the filters alone
    for (const auto &[table, prefix] :
         {std::pair{"FORNECEDOR", "Fornecedor"}, std::pair{"EDITORA", "Editora"}, std::pair{"AUTOR", "Autor"},
          std::pair{"ASSUNTO", "Assunto"}, std::pair{"GRUPO", "Grupo"}, std::pair{"NOTA", "Nota"},
          std::pair{"CE", "CE"}})
        d.lookups << lookupTarget(cds, QLatin1String(table),
                                  {QStringLiteral("e%1De").arg(QLatin1String(prefix)),
                                   QStringLiteral("e%1Ate").arg(QLatin1String(prefix))});
    d.activeControl = QStringLiteral("dbeProdutoCodigo");
    return d;
}

} // namespace

TfEdicao::Commands &TfEdicao::commands()
{
    // A function-local static, so there is one Commands for every TfEdicao, created on first use.
    // Handlers set before a form is built are the ones that form binds.
    static Commands c;
    return c;
}

const QStringList &TfEdicao::administratorFields()
{
    // PRECO and the four quantities. lockAdministratorFields makes each read-only, in the form and
    // in the grid.
    static const QStringList fields{QStringLiteral("PRECO"), QStringLiteral("REMESSA"), QStringLiteral("ENCALHE"),
                                    QStringLiteral("VENDA"), QStringLiteral("PAGO")};
    return fields;
}

// The base class is built first from edicao(), so the actions it created from the definition exist
// when these lookups run. Each name must match one, because the body uses the pointers without
// checks.
TfEdicao::TfEdicao(QWidget *parent)
    : TfCadastro(parent, edicao()),
      aProduto(findChild<QAction *>(QStringLiteral("aProduto"))),
      aNota(findChild<QAction *>(QStringLiteral("aNota"))),
      aCE(findChild<QAction *>(QStringLiteral("aCE"))),
      aPintarVenda(findChild<QAction *>(QStringLiteral("aPintarVenda"))),
      aCapa(findChild<QAction *>(QStringLiteral("aCapa"))),
      aDownloadCapa(findChild<QAction *>(QStringLiteral("aDownloadCapa"))),
      aInserirEdicaoCE(findChild<QAction *>(QStringLiteral("aInserirEdicaoCE"))),
      aInserirEdicaoCETodos(findChild<QAction *>(QStringLiteral("aInserirEdicaoCETodos"))),
      aRelatorioExtratoEdicao(findChild<QAction *>(QStringLiteral("aRelatorioExtratoEdicao")))
{
    // the cover's page, filled by whoever shows covers; the bottom bar has nothing for it
    tsCapa = new QWidget;
    tsCapa->setObjectName(QStringLiteral("tsCapa"));
    auto *capa = new QVBoxLayout(tsCapa);
    capa->setContentsMargins(0, 0, 0, 0);
    pcCadastro->addTab(tsCapa, ilVelto(45), QStringLiteral("Capa"));
    // Only selecting the cover tab hides pInferior; no other tab change acts here.
    connect(pcCadastro, &QTabWidget::currentChanged, this, [this] {
        if (pcCadastro->currentWidget() == tsCapa)
            pInferior->hide();
    });

    aPintarVenda->setCheckable(true);
    aPintarVenda->setChecked(true);
    connect(aPintarVenda, &QAction::toggled, this, [this] { aPintarVendaExecute(); });
    // setChecked(true) runs before the connect, so no toggled signal reaches the lambda then. The
    // direct call applies the initial painting.
    aPintarVendaExecute();

    // The last argument is needsRows, as in bindCommand. Choosing a cover is served even without
    // rows, while downloading covers needs rows.
    serveCommand(aCapa, [this] { chooseCover(this, dmA->cdsEdicao); }, false);
    serveCommand(aDownloadCapa, [this] { downloadCovers(this, dmA->cdsEdicao); }, true);
    auto *picture = new CoverPicture(tsCapa);
    picture->setDataSet(&dmA->cdsEdicao);
    capa->addWidget(picture);
    // Adds the invoice file type to the export dialog once. aExportarExecute acts on the choice
    // after the common export.
    offerProductExport(*sdCadastro);

    // bindCommand copies each handler into its closure, so a later change to commands() leaves
    // this form as bound.
    const Commands &c = commands();
    bindCommand(aInserirEdicaoCE, c.aInserirEdicaoCE, true);
    bindCommand(aInserirEdicaoCETodos, c.aInserirEdicaoCETodos, true);
    // an edition goes into the return call whose items are being entered
    for (QAction *a : {aInserirEdicaoCE, aInserirEdicaoCETodos})
        if (a->isEnabled())
            onUpdate(a, [this] {
                return dsCadastro()->isActive() && !dsCadastro()->isEmpty() && dmA->cdsCEItem.isActive();
            });
    bindCommand(aRelatorioExtratoEdicao, c.aRelatorioExtratoEdicao, true);

    pmBase->addSeparator();
    // The context menu gets a separator, then these five actions in this order.
    pmBase->addActions({aPintarVenda, aDownloadCapa, aInserirEdicaoCE, aInserirEdicaoCETodos, aRelatorioExtratoEdicao});
}

void TfEdicao::bindCommand(QAction *action, const Command &handler, bool needsRows)
{
    // An empty handler becomes an empty std::function for serveCommand. Otherwise the form itself
    // is passed to the handler when the action runs.
    serveCommand(action, handler ? std::function<void()>([this, handler] { handler(*this); }) : nullptr, needsRows);
}

void TfEdicao::aPintarVendaExecute()
{
    // The current checked state is passed each time, at construction and on every toggle.
    paintSellThrough(*dbgCadastro, aPintarVenda->isChecked());
}

void TfEdicao::aExportarExecute()
{
    // The common export runs first, and its dialog's outcome then decides whether the product list
    // is written too. A velto::Error from writing propagates out of this method.
    TfCadastro::aExportarExecute();
    exportProductsForInvoices(*sdCadastro, dmA->cdsEdicao);
}

void TfEdicao::FormShow()
{
    TfCadastro::FormShow();
    // Any user other than exactly "SYSDBA" has the fields locked, because QString comparison is
    // case-sensitive. The lock is applied again on each show.
    if (dmA->Usuario != u"SYSDBA")
        lockAdministratorFields();
}

void TfEdicao::lockAdministratorFields()
{
    // The same info color the read-only columns use, as a style sheet for the line edits.
    const QString estilo = QStringLiteral("background-color: %1").arg(infoColor().name());
    for (const QString &field : administratorFields()) {
        // When the bound control is not a QLineEdit, the cast yields null and only the grid column
        // changes.
        if (auto *e = qobject_cast<QLineEdit *>(binder()->controlFor(dsCadastro()->findField(field)))) {
            e->setReadOnly(true);
            e->setStyleSheet(estilo);
        }
        // The column is changed in place to read-only with the info color, matching the locked
        // editor.
        dbgCadastro->changeColumn(field, [](GridColumn &c) {
            c.readOnly = true;
            c.color = infoColor();
        });
    }
}
