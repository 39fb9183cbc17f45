// What the movement register shows and searches, and the registers it picks from.
#include "sales/tfmovimento_definicao.h"

#include "data/tdma/tdma.h"
#include "framework/lookuptargets.h"
#include "framework/tfcadastro.h"

using namespace velto;

namespace {

// Every register is reached by LEFT JOIN, so a movement without an edition, customer or seller
// still appears, with those columns null. The product is joined through the edition, so a movement
// without an edition shows no product. The trailing space lets definition() append a WHERE.
const QString SelectMovimento = QStringLiteral(
    "SELECT M.ID, "
    "M.VENDEDOR_ID, V.CODIGO VENDEDOR_CODIGO, V.NOME VENDEDOR_NOME, "
    "M.CLIENTE_ID, L.CODIGO CLIENTE_CODIGO, L.NOME CLIENTE_NOME, "
    "P.ID PRODUTO_ID, P.CODIGO PRODUTO_CODIGO, P.CODIGOF PRODUTO_CODIGOF, P.NOME PRODUTO_NOME, "
    "M.EDICAO_ID, E.CODIGO EDICAO_CODIGO, E.CODIGOF EDICAO_CODIGOF, E.TITULO_CAPA, E.EDICAO_CAPA, "
    "M.HISTORICO_ID, H.CODIGO HISTORICO_CODIGO, H.NOME HISTORICO_NOME, H.CREDITO_DEBITO, "
    "M.COMPLEMENTO, M.QUANTIDADE, M.VALOR, M.DATA, M.HORA, M.USUARIO "
    "FROM MOVIMENTO M "
    "LEFT JOIN VENDEDOR V ON V.ID = M.VENDEDOR_ID "
    "LEFT JOIN CLIENTE L ON L.ID = M.CLIENTE_ID "
    "LEFT JOIN EDICAO E ON E.ID = M.EDICAO_ID "
    "LEFT JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
    "LEFT JOIN HISTORICO H ON H.ID = M.HISTORICO_ID ");

// The literals hold accented text such as "Código", so they are read as UTF-8 rather than Latin-1.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// A code range whose "from" edit copies itself into the "to" edit when left.
SearchFilter range(const char *label, const char *from, const char *to, const char *column, const char *param,
                   const char *button = nullptr, const char *action = nullptr)
{
    // Ranges given no button name, such as the Códigof ones, get no pick button.
    SearchFilter f = codeRange(s(label), s(from), s(to), s(column), s(param));
    f.copyDown = true;
    if (button)
        f.withButton(s(button), s(action));
    return f;
}

QList<SearchFilter> filters()
{
    // Every register is an outer join of the movement's: a filter on one starts the search at
    // it, joined inner, since its conditions refuse movements without it.
    const QStringList edicao{s("LEFT JOIN EDICAO E ON E.ID = M.EDICAO_ID")};
    // The product join reads E.PRODUTO_ID, so its lead carries the edition join before it. The
    // supplier, publisher, author, subject and group filters use this same lead, because their
    // codes are reached through P.
    const QStringList produto = edicao + QStringList{s("LEFT JOIN PRODUTO P ON P.ID = E.PRODUTO_ID")};
    return {
        range("&Código Produto", "eProdutoCodigoDe", "eProdutoCodigoAte", "P.CODIGO", "PRODUTO_CODIGO",
              "sbtProdutoPesquisa", "aProduto")
            .withLead(produto),
        range("Códigof Produto", "eProdutoCodigofDe", "eProdutoCodigofAte", "P.CODIGOF", "PRODUTO_CODIGOF")
            .withLead(produto),
        namePart(s("&Nome Produto"), s("eProdutoNome"), s("P.NOME"), s("NOME"))
            .withLead(produto),
        range("Có&digo Edição", "eEdicaoCodigoDe", "eEdicaoCodigoAte", "E.CODIGO", "EDICAO_CODIGO",
              "sbtEdicaoPesquisa", "aEdicao")
            .withLead(edicao),
        range("Códigof Edição", "eEdicaoCodigofDe", "eEdicaoCodigofAte", "E.CODIGOF", "EDICAO_CODIGOF")
            .withLead(edicao),
        namePart(s("Tít&ulo Capa"), s("eEdicaoTituloCapa"), s("E.TITULO_CAPA"), s("TITULO_CAPA"))
            .withLead(edicao),
        range("&Histórico", "eHistoricoDe", "eHistoricoAte", "H.CODIGO", "HISTORICO_CODIGO",
              "sbtHistoricoPesquisa", "aHistorico")
            .withLead({s("LEFT JOIN HISTORICO H ON H.ID = M.HISTORICO_ID")}),
        range("Cliente", "eClienteDe", "eClienteAte", "L.CODIGO", "CLIENTE_CODIGO", "sbtClientePesquisa",
              "aCliente")
            .withLead({s("LEFT JOIN CLIENTE L ON L.ID = M.CLIENTE_ID")}),
        range("&Vendedor", "eVendedorDe", "eVendedorAte", "V.CODIGO", "VENDEDOR_CODIGO", "sbtVendedorPesquisa",
              "aVendedor")
            .withLead({s("LEFT JOIN VENDEDOR V ON V.ID = M.VENDEDOR_ID")}),
        range("Fornecedor", "eFornecedorDe", "eFornecedorAte", "F.CODIGO", "FORNECEDOR_CODIGO",
              "sbtFornecedorPesquisa", "aFornecedor")
            .withLead(produto),
        range("&Editora", "eEditoraDe", "eEditoraAte", "D.CODIGO", "EDITORA_CODIGO", "sbtEditoraPesquisa",
              "aEditora")
            .withLead(produto),
        range("&Autor", "eAutorDe", "eAutorAte", "U.CODIGO", "AUTOR_CODIGO", "sbtAutorPesquisa", "aAutor")
            .withLead(produto),
        range("Assunto", "eAssuntoDe", "eAssuntoAte", "A.CODIGO", "ASSUNTO_CODIGO", "sbtAssuntoPesquisa",
              "aAssunto")
            .withLead(produto),
        range("&Grupo", "eGrupoDe", "eGrupoAte", "G.CODIGO", "GRUPO_CODIGO", "sbtGrupoPesquisa", "aGrupo")
            .withLead(produto),
        dateRange(s("Data"), s("dtpDataDe"), s("dtpDataAte"), s("M.DATA"), s("DATA")),
    };
}

QList<FormField> form()
{
    // This makes an edit that is info, skipped by Tab and has no label of its own. Edits that need
    // a label, such as dbeProdutoCodigo, chain info().noTabStop() directly.
    const auto info = [](const char *name, const char *field) { return edit(s(name), s(field)).info().noTabStop(); };
    // Appended to a hint, this puts the remark on a second line below the column's name.
    const QString definido = s("\nDefinido pelo fornecedor");
    // The eleven entries marked info here are the same names TfMovimento's SempreLeitura keeps
    // read-only. A field added as info must also be added there, or followState will make it
    // editable on insert.
    return {
        edit(s("dbeHistoricoCodigo"), s("HISTORICO_CODIGO"), s("&Histórico")),
        edit(s("dbeHistoricoNome"), s("HISTORICO_NOME")).besidePrevious(),
        info("dbeCreditoDebito", "CREDITO_DEBITO").besidePrevious().withButton(s("sbtHistorico"), s("aHistorico")),
        edit(s("dbeComplemento"), s("COMPLEMENTO"), s("Co&mplemento")),
        edit(s("dbeClienteCodigo"), s("CLIENTE_CODIGO"), s("&Cliente")),
        edit(s("dbeClienteNome"), s("CLIENTE_NOME")).besidePrevious().withButton(s("sbtCliente"), s("aCliente")),
        edit(s("dbeVendedorCodigo"), s("VENDEDOR_CODIGO"), s("Ve&ndedor")),
        edit(s("dbeVendedorNome"), s("VENDEDOR_NOME")).besidePrevious().withButton(s("sbtVendedor"), s("aVendedor")),
        edit(s("dbeProdutoCodigo"), s("PRODUTO_CODIGO"), s("Produto")).info().noTabStop().withHint(s("Código Produto")),
        info("dbeProdutoCodigof", "PRODUTO_CODIGOF").besidePrevious().withHint(s("Códigof Produto") + definido),
        info("dbeProdutoNome", "PRODUTO_NOME")
            .besidePrevious()
            .withHint(s("Nome Produto"))
            .withButton(s("sbtProduto"), s("aProduto")),
        edit(s("dbeEdicaoCodigo"), s("EDICAO_CODIGO"), s("&Edição")).withHint(s("Código Edição")),
        info("dbeEdicaoCodigof", "EDICAO_CODIGOF").besidePrevious().withHint(s("Códigof Edição") + definido),
        info("dbeTituloCapa", "TITULO_CAPA")
            .besidePrevious()
            .withHint(s("Título Capa"))
            .withButton(s("sbtEdicao"), s("aEdicao")),
        edit(s("dbeEdicaoCapa"), s("EDICAO_CAPA"), s("Edição Capa")).info().noTabStop(),
        edit(s("dbeQuantidade"), s("QUANTIDADE"), s("&Quantidade")),
        edit(s("dbeValor"), s("VALOR"), s("&Valor")),
        edit(s("dbeTotal"), s("TOTAL"), s("Total")).info().noTabStop(),
        edit(s("dbeData"), s("DATA"), s("Data")).info().noTabStop(),
        edit(s("dbeHora"), s("HORA"), s("Hora")).info().noTabStop(),
        edit(s("dbeUsuario"), s("USUARIO"), s("Usuário")).info().noTabStop(),
    };
}

QList<GridColumn> columns(bool sellerLocked)
{
    // The add helper passes an invalid QColor for columns that are not given a color, and readOnly
    // stays false unless it is passed as true.
    const QColor info = TfCadastro::infoColor();
    QList<GridColumn> c;
    const auto add = [&c](const char *field, const QColor &color = {}, bool readOnly = false) {
        GridColumn g = gridColumn(s(field), color);
        g.readOnly = readOnly;
        c << g;
    };
    add("HISTORICO_CODIGO");
    add("HISTORICO_NOME");
    add("CREDITO_DEBITO", info, true);
    add("COMPLEMENTO");
    // The seller columns change with the lock. columns(false) is the register's default, and
    // FormShow swaps in gridColumns(true) when the user may not choose a seller, making those
    // columns info-colored and read-only.
    add("VENDEDOR_CODIGO", sellerLocked ? info : QColor(), sellerLocked);
    add("VENDEDOR_NOME", sellerLocked ? info : QColor(), sellerLocked);
    add("CLIENTE_CODIGO");
    add("CLIENTE_NOME");
    for (const char *f : {"PRODUTO_CODIGO", "PRODUTO_CODIGOF", "PRODUTO_NOME"})
        add(f, info, true);
    add("EDICAO_CODIGO");
    for (const char *f : {"EDICAO_CODIGOF", "TITULO_CAPA", "EDICAO_CAPA"})
        add(f, info, true);
    add("QUANTIDADE");
    add("VALOR");
    add("TOTAL", info, true);
    for (const char *f : {"DATA", "HORA", "USUARIO"})
        add(f, info, true);
    return c;
}

// A register's code range on the search page, taking the chosen row's code.
QList<FilterTarget> codes(const char *prefix)
{
    // Example: codes("Cliente") gives eClienteDe and eClienteAte, each taking the chosen row's
    // code.
    return {FilterTarget(QStringLiteral("e%1De").arg(QLatin1String(prefix))),
            FilterTarget(QStringLiteral("e%1Ate").arg(QLatin1String(prefix)))};
}

// The product's and the edition's filter edits, each taking its own column of the chosen row.
QList<FilterTarget> ownColumns(const char *prefix, const char *name, const char *nameColumn)
{
    const QString p = QLatin1String(prefix);
    // Example: ownColumns("Edicao", "eEdicaoTituloCapa", "TITULO_CAPA") fills eEdicaoCodigoDe and
    // eEdicaoCodigoAte with the code, eEdicaoCodigofDe and eEdicaoCodigofAte with CODIGOF, and
    // eEdicaoTituloCapa with TITULO_CAPA.
    return {FilterTarget(QStringLiteral("e%1CodigoDe").arg(p)), FilterTarget(QStringLiteral("e%1CodigoAte").arg(p)),
            FilterTarget(QStringLiteral("e%1CodigofDe").arg(p), s("CODIGOF")),
            FilterTarget(QStringLiteral("e%1CodigofAte").arg(p), s("CODIGOF")),
            FilterTarget(s(name), s(nameColumn))};
}

// In the paste's order: movement kind, seller, customer and edition rows first. TdmA's
// references of the movement give the kind, seller and customer their targets; the seller's
// takes a pick only while TdmA lets the user choose the seller.
QList<RegisterLookup> lookups()
{
    // The lookups are built from the movement dataset of dmA, so dmA must already exist when
    // definition() is called.
    const DataSet &cds = dmA->cdsMovimento;

    // the kind's letter goes with the kind, picked or pasted, and is a target of its own
    RegisterLookup historico = lookupTarget(cds, s("HISTORICO"), codes("Historico"));
    // CREDITO_DEBITO is copied field for field, so a picked kind also shows its credit or debit
    // letter. Completion and both paste settings are emptied for this lookup.
    historico.targets << s("CREDITO_DEBITO");
    historico.copy << qMakePair(s("CREDITO_DEBITO"), s("CREDITO_DEBITO"));
    historico.complete = {};
    historico.pasteTargets.clear();
    historico.paste.clear();

    // an edition brings its product, and its price as the unit value
    RegisterLookup edicao = lookupTarget(cds, s("EDICAO"), ownColumns("Edicao", "eEdicaoTituloCapa", "TITULO_CAPA"));
    edicao.codeField = s("EDICAO_CODIGO");
    // The targets are replaced outright rather than extended, so an edition fills the product
    // columns and VALOR as well as its own.
    edicao.targets = {s("PRODUTO_CODIGO"), s("PRODUTO_CODIGOF"), s("PRODUTO_NOME"), s("EDICAO_CODIGO"),
                      s("EDICAO_CODIGOF"), s("TITULO_CAPA"), s("EDICAO_CAPA"), s("VALOR")};
    for (const char *c : {"PRODUTO_ID", "PRODUTO_CODIGO", "PRODUTO_CODIGOF", "PRODUTO_NOME", "TITULO_CAPA",
                          "EDICAO_CAPA"})
        edicao.copy << qMakePair(s(c), s(c));
    // Each pair is (movement field, edition column): EDICAO_ID takes the edition's ID and VALOR
    // takes its PRECO, so a picked edition sets the unit value to its price.
    edicao.copy << qMakePair(s("EDICAO_ID"), s("ID")) << qMakePair(s("EDICAO_CODIGO"), s("CODIGO"))
                << qMakePair(s("EDICAO_CODIGOF"), s("CODIGOF")) << qMakePair(s("VALOR"), s("PRECO"));

    RegisterLookup produto = lookupTarget(cds, s("PRODUTO"), ownColumns("Produto", "eProdutoNome", "NOME"));
    produto.codeField = s("PRODUTO_CODIGO");

    // The list order is the paste order described above lookups, so historico must stay first and
    // the others must keep their places.
    return {historico,
            lookupTarget(cds, s("VENDEDOR"), codes("Vendedor")),
            lookupTarget(cds, s("CLIENTE"), codes("Cliente")),
            edicao,
            lookupTarget(cds, s("FORNECEDOR"), codes("Fornecedor")),
            produto,
            lookupTarget(cds, s("AUTOR"), codes("Autor")),
            lookupTarget(cds, s("ASSUNTO"), codes("Assunto")),
            lookupTarget(cds, s("EDITORA"), codes("Editora")),
            lookupTarget(cds, s("GRUPO"), codes("Grupo"))};
}

} // namespace

namespace movimento {

RegisterDefinition definition()
{
    RegisterDefinition d;
    d.table = QStringLiteral("MOVIMENTO");
    d.caption = QStringLiteral("Movimento");
    d.icon = Image::Movement;
    d.dataSet = &dmA->cdsMovimento;
    d.SelectTodos = SelectMovimento;
    // This is the statement FormShow opens for an empty list; it is appended after
    // SelectMovimento's trailing space.
    d.SelectNenhum = SelectMovimento + QStringLiteral("WHERE M.ID = 0");
    d.fields = form();
    d.columns = columns(false);
    d.filters = filters();
    d.activeControl = QStringLiteral("dbeHistoricoCodigo");
    // This is the action TfMovimento's constructor finds by object name and ties to totalsReport.
    d.actions << ActionDefinition{QStringLiteral("aRelatorioTotalMovimento"), s("Relatório Total Movimento..."),
                                  s("Relatório Total Movimento"), QKeySequence(Qt::SHIFT | Qt::Key_M), 38};
    d.lookups = lookups();
    return d;
}

QList<GridColumn> gridColumns(bool sellerLocked)
{
    return columns(sellerLocked);
}

} // namespace movimento
