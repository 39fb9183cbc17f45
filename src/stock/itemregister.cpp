/*
 * Builds a register window for the items of a header table from an ItemKind. The kind supplies the
 * SELECT joining header, edition, product and its registers, the search-page filters with the
 * joins each needs, and the lookups that fill a new item from a picked register. ItemRegister
 * hands that definition to TfCadastro and empties its dataset on every showing. On an accepted
 * close it closes the current header. It also wires the four distributor-import actions to a
 * caller-given import function, enabled only while the dataset can insert and no import runs.
 */
#include "stock/itemregister.h"

#include "common/messages.h"
#include "common/routines_text.h"
#include "data/dataset/dataset.h"
#include "data/tdma/joins.h"
#include "data/tdma/tdma.h"
#include "framework/errorguard.h"
#include "framework/lookuptargets.h"
#include "stock/distributorimportflow.h"

#include <QAction>
#include <QCloseEvent>

using namespace velto;

namespace {

using distributor::Format;

// The commands in their menu order, with the format each reads.
const std::pair<const char *, Format> kDistributorImports[] = {
    {"aImportarMorvinta", Format::Morvinta},
    {"aImportarDistrib", Format::Distrib},
    {"aImportarSIC", Format::Sic},
    {"aImportarTransbanca", Format::Transbanca},
};

} // namespace

namespace velto::items {

namespace {

bool inserting(const DataSet &row)
{
    // Used as each pick's `takes`, so a picked register is copied only into a row being inserted.
    return row.state() == DataSetState::Insert;
}

// A code range whose first edit, left, copies itself into the second.
SearchFilter range(const QString &label, const QString &controls, const QString &column, const QString &param)
{
    // The two edits are named from `controls`: "ProdutoCodigo" gives eProdutoCodigoDe and
    // eProdutoCodigoAte.
    SearchFilter f = codeRange(label, QStringLiteral("e%1De").arg(controls), QStringLiteral("e%1Ate").arg(controls),
                               column, param);
    f.copyDown = true;
    return f;
}

// A register's code range on the search page, with its pick's button.
SearchFilter registerRange(const QString &label, const QString &prefix, const QString &alias, const QString &table)
{
    // For example, prefix "Editora", alias "D" and table "EDITORA" give column D.CODIGO, parameter
    // EDITORA_CODIGO, and button sbtPesquisaEditora running the action of
    // pickedRegister("EDITORA").
    return range(label, prefix, alias + QStringLiteral(".CODIGO"), table + QStringLiteral("_CODIGO"))
        .withButton(QStringLiteral("sbtPesquisa%1").arg(prefix), pickedRegister(table)->action.name);
}

QList<FilterTarget> rangeTargets(const QString &controls, const QString &column)
{
    // Names both edits the same way range() does, so a pick made from the search page can fill
    // either bound with the register's `column`.
    return {FilterTarget(QStringLiteral("e%1De").arg(controls), column),
            FilterTarget(QStringLiteral("e%1Ate").arg(controls), column)};
}

// The pick of `table` into a new item, while one of `targets` has the focus, copying just
// what `copied` names (item column, register column); the register opens on the item's
// <table>_CODIGO. Not pasted into the row.
RegisterLookup pick(const DataSet &cds, const QString &table, const QStringList &targets,
                    const QList<QPair<QString, QString>> &copied, const QList<FilterTarget> &filters)
{
    // Starts from lookupTarget's defaults and overrides them field by field. The completion step
    // and every paste setting are cleared here, so a caller that wants them, as the product lookup
    // does, must set them again afterwards.
    RegisterLookup r = lookupTarget(cds, table, filters);
    r.codeField = table + QStringLiteral("_CODIGO");
    r.targets = targets;
    r.copy = copied;
    r.takes = &inserting;
    r.complete = {};
    r.pasteTargets.clear();
    r.paste.clear();
    r.pastesIntoRow = false;
    return r;
}

// The key, code (own number) and name of a register into <prefix>_ID, _CODIGO (_CODIGOF), _NOME.
RegisterLookup registerPick(const DataSet &cds, const QString &table, const QString &controls, bool ownNumber = false)
{
    // For FORNECEDOR with ownNumber, the targets are FORNECEDOR_CODIGO, FORNECEDOR_CODIGOF and
    // FORNECEDOR_NOME. Each target takes its own column, and FORNECEDOR_ID takes ID without being
    // a focus target.
    QStringList columns{QStringLiteral("CODIGO")};
    if (ownNumber)
        columns << QStringLiteral("CODIGOF");
    columns << QStringLiteral("NOME");
    QStringList targets;
    QList<QPair<QString, QString>> copied{{table + QStringLiteral("_ID"), QStringLiteral("ID")}};
    for (const QString &c : std::as_const(columns)) {
        targets << table + u'_' + c;
        copied.append({targets.last(), c});
    }
    // The search-page bounds of this register are matched on CODIGO only.
    return pick(cds, table, targets, copied, rangeTargets(controls, QStringLiteral("CODIGO")));
}

} // namespace

QString selectAll(const ItemKind &kind)
{
    const QString &h = kind.header;
    const QString &a = kind.headerAlias;
    // kind.quantities is spliced right after "I.ITEM, " and must end with its own ", ". For header
    // "NOTA" with alias "N", this adds "I.NOTA_ID, N.CODIGO NOTA_CODIGO, N.CODIGOF NOTA_CODIGOF"
    // and "JOIN NOTA N ON N.ID = I.NOTA_ID". The aliases E, P, F, D, U, A and G must match those
    // the joins of dm::itemEditionJoins() introduce. No WHERE is added, so itemDefinition can
    // append one.
    return QStringLiteral("SELECT I.ID, I.ITEM, ") + kind.quantities
         + QStringLiteral("I.%1_ID, %2.CODIGO %1_CODIGO, %2.CODIGOF %1_CODIGOF, ").arg(h, a)
         + QStringLiteral("E.ID EDICAO_ID, E.CODIGO EDICAO_CODIGO, E.CODIGOF EDICAO_CODIGOF, "
                          "E.TITULO_CAPA, E.EDICAO_CAPA, E.CODIGO_BARRAS, E.ISBN, E.PRECO, "
                          "E.LANCAMENTO, E.RECOLHIMENTO, E.TIPO_RECOLHIMENTO, E.CAPA, E.OBSERVACAO, "
                          "P.ID PRODUTO_ID, P.CODIGO PRODUTO_CODIGO, P.CODIGOF PRODUTO_CODIGOF, ")
         + (kind.minimum ? QStringLiteral("P.NOME PRODUTO_NOME, P.DESCONTO, P.MINIMO, P.LOCALIZACAO, ")
                         : QStringLiteral("P.NOME PRODUTO_NOME, P.DESCONTO, P.LOCALIZACAO, "))
         + QStringLiteral("F.ID FORNECEDOR_ID, F.CODIGO FORNECEDOR_CODIGO, F.CODIGOF FORNECEDOR_CODIGOF, "
                          "F.NOME FORNECEDOR_NOME, "
                          "D.ID EDITORA_ID, D.CODIGO EDITORA_CODIGO, D.NOME EDITORA_NOME, "
                          "U.ID AUTOR_ID, U.CODIGO AUTOR_CODIGO, U.NOME AUTOR_NOME, "
                          "A.ID ASSUNTO_ID, A.CODIGO ASSUNTO_CODIGO, A.NOME ASSUNTO_NOME, "
                          "G.ID GRUPO_ID, G.CODIGO GRUPO_CODIGO, G.NOME GRUPO_NOME ")
         + QStringLiteral("FROM %1 I ").arg(kind.table)
         + QStringLiteral("JOIN %1 %2 ON %2.ID = I.%1_ID ").arg(h, a)
         + dm::itemEditionJoins();
}

QList<SearchFilter> filters(const ItemKind &kind)
{
    const QString &h = kind.header;
    const QString &a = kind.headerAlias;
    const QString &c = kind.headerControls;
    // the search starts at the header, the edition or the product its conditions are on
    const QStringList header{QStringLiteral("JOIN %1 %2 ON %2.ID = I.%1_ID").arg(h, a)};
    const QStringList edition{QStringLiteral("JOIN EDICAO E ON E.ID = I.EDICAO_ID")};
    // A product is reached only through the item's edition, so its lead is the edition join
    // followed by the product join.
    const QStringList product = edition + QStringList{QStringLiteral("JOIN PRODUTO P ON P.ID = E.PRODUTO_ID")};
    return {
        range(kind.headerLabels.value(0), c + QStringLiteral("Codigo"), a + QStringLiteral(".CODIGO"),
              h + QStringLiteral("_CODIGO"))
            .withButton(QStringLiteral("sbtPesquisa") + c, pickedRegister(h)->action.name)
            .withLead(header),
        range(kind.headerLabels.value(1), c + QStringLiteral("Codigof"), a + QStringLiteral(".CODIGOF"),
              h + QStringLiteral("_CODIGOF"))
            .withLead(header),
        range(QStringLiteral("Código Produto"), QStringLiteral("ProdutoCodigo"), QStringLiteral("P.CODIGO"),
              QStringLiteral("PRODUTO_CODIGO"))
            .withButton(QStringLiteral("sbtPesquisaProduto"), QStringLiteral("aProduto"))
            .withLead(product),
        range(QStringLiteral("Códigof Produto"), QStringLiteral("ProdutoCodigof"), QStringLiteral("P.CODIGOF"),
              QStringLiteral("PRODUTO_CODIGOF"))
            .withLead(product),
        namePart(QStringLiteral("&Nome Produto"), QStringLiteral("eProdutoNome"), QStringLiteral("P.NOME"),
                 QStringLiteral("NOME"))
            .withLead(product),
        range(QStringLiteral("Có&digo Edição"), QStringLiteral("EdicaoCodigo"), QStringLiteral("E.CODIGO"),
              QStringLiteral("EDICAO_CODIGO"))
            .withButton(QStringLiteral("sbtPesquisaEdicao"), QStringLiteral("aEdicao"))
            .withLead(edition),
        range(QStringLiteral("Códigof Edição"), QStringLiteral("EdicaoCodigof"), QStringLiteral("E.CODIGOF"),
              QStringLiteral("EDICAO_CODIGOF"))
            .withLead(edition),
        namePart(QStringLiteral("Tít&ulo Capa"), QStringLiteral("eEdicaoTituloCapa"), QStringLiteral("E.TITULO_CAPA"),
                 QStringLiteral("TITULO_CAPA"))
            .withLead(edition),
        registerRange(kind.supplierLabel, QStringLiteral("Fornecedor"), QStringLiteral("F"), QStringLiteral("FORNECEDOR"))
            .withLead(product),
        registerRange(QStringLiteral("&Editora"), QStringLiteral("Editora"), QStringLiteral("D"), QStringLiteral("EDITORA"))
            .withLead(product),
        registerRange(QStringLiteral("&Autor"), QStringLiteral("Autor"), QStringLiteral("U"), QStringLiteral("AUTOR"))
            .withLead(product),
        registerRange(QStringLiteral("Assunto"), QStringLiteral("Assunto"), QStringLiteral("A"), QStringLiteral("ASSUNTO"))
            .withLead(product),
        registerRange(QStringLiteral("&Grupo"), QStringLiteral("Grupo"), QStringLiteral("G"), QStringLiteral("GRUPO"))
            .withLead(product),
        dateRange(kind.headerLabels.value(2), QStringLiteral("dtp%1EmissaoDe").arg(c),
                  QStringLiteral("dtp%1EmissaoAte").arg(c), a + QStringLiteral(".EMISSAO"), h + QStringLiteral("_EMISSAO"))
            .withLead(header),
        dateRange(QStringLiteral("Lan&çamento"), QStringLiteral("dtpLancamentoDe"), QStringLiteral("dtpLancamentoAte"),
                  QStringLiteral("E.LANCAMENTO"), QStringLiteral("LANCAMENTO"))
            .withLead(edition),
        dateRange(QStringLiteral("Recolhi&mento"), QStringLiteral("dtpRecolhimentoDe"),
                  QStringLiteral("dtpRecolhimentoAte"), QStringLiteral("E.RECOLHIMENTO"), QStringLiteral("RECOLHIMENTO"))
            .withLead(edition),
    };
}

QList<RegisterLookup> lookups(const ItemKind &kind)
{
    const DataSet &cds = *kind.dataSet;
    const QString &h = kind.header;
    const QString &c = kind.headerControls;

    // an open header only: the shared table refuses a closed one
    RegisterLookup header = pick(cds, h, {h + QStringLiteral("_CODIGO"), h + QStringLiteral("_CODIGOF")},
                                 {{h + QStringLiteral("_ID"), QStringLiteral("ID")},
                                  {h + QStringLiteral("_CODIGO"), QStringLiteral("CODIGO")},
                                  {h + QStringLiteral("_CODIGOF"), QStringLiteral("CODIGOF")}},
                                 rangeTargets(c + QStringLiteral("Codigo"), QStringLiteral("CODIGO"))
                                     + rangeTargets(c + QStringLiteral("Codigof"), QStringLiteral("CODIGOF")));

    // The product's barcode with the item's cover number as its add-on, its ISBN and price;
    // neither the product's discount nor its registers.
    RegisterLookup product = pick(cds, QStringLiteral("PRODUTO"),
                                  {QStringLiteral("PRODUTO_CODIGO"), QStringLiteral("PRODUTO_CODIGOF"),
                                   QStringLiteral("PRODUTO_NOME")},
                                  {{QStringLiteral("PRODUTO_ID"), QStringLiteral("ID")},
                                   {QStringLiteral("PRODUTO_CODIGO"), QStringLiteral("CODIGO")},
                                   {QStringLiteral("PRODUTO_CODIGOF"), QStringLiteral("CODIGOF")},
                                   {QStringLiteral("PRODUTO_NOME"), QStringLiteral("NOME")}},
                                  rangeTargets(QStringLiteral("ProdutoCodigo"), QStringLiteral("CODIGO"))
                                      + rangeTargets(QStringLiteral("ProdutoCodigof"), QStringLiteral("CODIGOF"))
                                      + QList<FilterTarget>{FilterTarget(QStringLiteral("eProdutoNome"),
                                                                         QStringLiteral("NOME"))});
    // Captured by value, so the completion keeps no reference to `kind` after lookups() returns.
    const bool minimum = kind.minimum;
    product.complete = [minimum](DataSet &row, const QVariantMap &chosen) {
        QString barras = chosen.value(QStringLiteral("CODIGO_BARRAS")).toString();
        const QString capa = row.fieldByName(QStringLiteral("EDICAO_CAPA")).asString();
        // With an empty EDICAO_CAPA, the product's barcode is kept as it is; otherwise
        // ZerosEsquerda(capa, 5) is appended to it.
        if (!capa.isEmpty())
            barras += ZerosEsquerda(capa, 5);
        row.fieldByName(QStringLiteral("CODIGO_BARRAS")).setValue(barras);
        QStringList copied{QStringLiteral("ISBN"), QStringLiteral("PRECO")};
        // MINIMO is copied only when kind.minimum holds, matching selectAll, which selects
        // P.MINIMO only then.
        if (minimum)
            copied << QStringLiteral("MINIMO");
        for (const QString &f : std::as_const(copied))
            row.fieldByName(f).setValue(chosen.value(f));
    };
    // any item being edited takes the pasted product's key, code and name
    product.pastesIntoRow = true;
    // A paste writes the key as well, but only the code and name controls receive it.
    product.pasteTargets = {QStringLiteral("PRODUTO_CODIGO"), QStringLiteral("PRODUTO_NOME")};
    product.paste = {{QStringLiteral("PRODUTO_ID"), QStringLiteral("ID")},
                     {QStringLiteral("PRODUTO_CODIGO"), QStringLiteral("CODIGO")},
                     {QStringLiteral("PRODUTO_NOME"), QStringLiteral("NOME")}};

    // The edition's descriptive values; the item keeps its own edition key and code.
    QList<QPair<QString, QString>> edicao{{QStringLiteral("EDICAO_CODIGOF"), QStringLiteral("CODIGOF")}};
    // EDICAO_ID and EDICAO_CODIGO are not in this list, so picking an edition leaves the item's
    // own key and code in place.
    for (const char *f : {"TITULO_CAPA", "CODIGO_BARRAS", "ISBN", "PRECO", "CAPA"})
        edicao.append({QLatin1String(f), QLatin1String(f)});
    const RegisterLookup edition =
        pick(cds, QStringLiteral("EDICAO"),
             {QStringLiteral("EDICAO_CODIGO"), QStringLiteral("EDICAO_CODIGOF"), QStringLiteral("TITULO_CAPA")}, edicao,
             rangeTargets(QStringLiteral("EdicaoCodigo"), QStringLiteral("CODIGO"))
                 + rangeTargets(QStringLiteral("EdicaoCodigof"), QStringLiteral("CODIGOF"))
                 + QList<FilterTarget>{FilterTarget(QStringLiteral("eEdicaoTituloCapa"), QStringLiteral("TITULO_CAPA"))});

    // The header comes first, then product and edition, then the five registers. Only the supplier
    // also carries its CODIGOF.
    return {header,
            product,
            edition,
            registerPick(cds, QStringLiteral("FORNECEDOR"), QStringLiteral("Fornecedor"), true),
            registerPick(cds, QStringLiteral("EDITORA"), QStringLiteral("Editora")),
            registerPick(cds, QStringLiteral("AUTOR"), QStringLiteral("Autor")),
            registerPick(cds, QStringLiteral("ASSUNTO"), QStringLiteral("Assunto")),
            registerPick(cds, QStringLiteral("GRUPO"), QStringLiteral("Grupo"))};
}

QList<ActionDefinition> distributorImports()
{
    QList<ActionDefinition> commands;
    for (const auto &[name, format] : kDistributorImports)
        commands << ActionDefinition{QLatin1String(name), QLatin1String(name), {}, {}};
    return commands;
}

} // namespace velto::items

namespace {

RegisterDefinition itemDefinition(const ItemKind &kind)
{
    RegisterDefinition d;
    d.table = kind.table;
    d.caption = kind.caption;
    d.icon = kind.icon;
    d.dataSet = kind.dataSet;
    // no other window opens an item window on a code
    d.SelectTodos = items::selectAll(kind);
    // Valid only because selectAll ends without a WHERE clause; the ID 0 condition gives the
    // window an empty result with the full column layout.
    d.SelectNenhum = d.SelectTodos + QStringLiteral("WHERE I.ID = 0");
    d.fields = kind.fields;
    d.columns = kind.columns;
    d.filters = items::filters(kind);
    d.actions = kind.actions;
    d.lookups = items::lookups(kind);
    d.activeControl = kind.activeControl;
    return d;
}

} // namespace

ItemRegister::ItemRegister(QWidget *parent, const ItemKind &kind)
    : TfCadastro(parent, itemDefinition(kind)),
      m_closeFlag(kind.closeFlag),
      m_close(kind.close)
{
    resize(631, 482);
}

// Every showing starts with no row, whatever the dataset held.
void ItemRegister::FormShow()
{
    // The dataset is closed before the base showing runs, so a row left from an earlier use never
    // appears.
    if (DataSet *cds = dsCadastro())
        cds->close();
    TfCadastro::FormShow();
}

void ItemRegister::closeEvent(QCloseEvent *event)
{
    TfCadastro::closeEvent(event);
    // Only a close the base class accepted goes on to close a header.
    if (!event->isAccepted())
        return;
    // the current item's header only: the others may still be receiving items elsewhere
    guard([this] {
        // Without a close routine or a dataset, nothing is closed. A missing m_closeFlag passes
        // false.
        if (m_close && dsCadastro())
            velto::closeCurrentHeader(*dmA, *dsCadastro(), *m_close, m_closeFlag && m_closeFlag());
    });
}

void ItemRegister::serveDistributorImports(const std::function<void(distributor::Format)> &importFile)
{
    // distributorimport::running() covers the shared flow, so an import started from any window
    // disables these commands here.
    const auto canImport = [this] { return dsCadastro()->canInsert() && !distributorimport::running(); };
    for (const auto &[name, format] : kDistributorImports) {
        QAction *action = findChild<QAction *>(QLatin1String(name));
        // Copied into a plain variable because a structured binding cannot be captured by a lambda
        // before C++20.
        const Format f = format;
        onExecute(action, [importFile, f] { importFile(f); });
        onUpdate(action, canImport);
    }
    // the distributor-file import takes the place of the register's own
    onUpdate(aImportar, canImport);
}
