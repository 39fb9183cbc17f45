/*
 * Describes the customer orders register as one RegisterDefinition and gives it to TfCadastro,
 * which builds the form, grid, search page and lookups from it. The definition holds several
 * things: a query that joins each order to its product, customer and seller; rows for the form;
 * columns for the grid; filters; and three lookups that take picked or pasted codes. The
 * constructor then finds the "aEnviarEmail" command the base made from the definition, wires it
 * and puts it in the popup menu. aEnviarEmailExecute asks MassEmail for a run first, then walks
 * every listed order and fetches each customer's address on its own.
 */
#include "registers/tfencomenda.h"

#include "data/tdma/tdma.h"
#include "framework/cursorespera.h"
#include "framework/lookuptargets.h"
#include "registers/massemail.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>

using namespace velto;

QPointer<TfEncomenda> fEncomenda;

namespace {

// The two values shared by the four flag combos on the form, their grid pick lists and their
// search combos, so every place offers the same N/S choices.
const QStringList flags{QStringLiteral("N"), QStringLiteral("S")};

// A reference row of the form: code, name and the lookup's button.
QList<FormField> reference(const QString &label, const QString &prefix, const QString &field, const QString &action)
{
    // For prefix "Cliente" and field "CLIENTE", this makes edit dbeClienteCodigo on CLIENTE_CODIGO
    // with the label, and dbeClienteNome on CLIENTE_NOME beside it. The button sbtCliente runs
    // aCliente. The field names match the aliases in the select list below.
    return {edit(QStringLiteral("dbe%1Codigo").arg(prefix), field + QStringLiteral("_CODIGO"), label),
            edit(QStringLiteral("dbe%1Nome").arg(prefix), field + QStringLiteral("_NOME"))
                .besidePrevious()
                .withButton(QStringLiteral("sbt%1").arg(prefix), action)};
}

// The code range of a referenced register, with its lookup's button, and its name part.
QList<SearchFilter> referenceFilters(const QString &codeLabel, const QString &nameLabel, const QString &prefix,
                                     const QString &alias, const QString &table, const QString &action)
{
    // For prefix "Vendedor", alias "V" and table "VENDEDOR", this gives edits eVendedorCodigoDe
    // and eVendedorCodigoAte over V.CODIGO, named VENDEDOR_CODIGO. Button sbtPesquisaVendedor runs
    // the action. The name part, eVendedorNome, goes over V.NOME.
    SearchFilter codigo = codeRange(codeLabel, QStringLiteral("e%1CodigoDe").arg(prefix),
                                    QStringLiteral("e%1CodigoAte").arg(prefix), alias + QStringLiteral(".CODIGO"),
                                    table + QStringLiteral("_CODIGO"))
                              .withButton(QStringLiteral("sbtPesquisa%1").arg(prefix), action);
    // Set the same way as the order-number range in encomenda().
    codigo.copyDown = true;
    return {codigo, namePart(nameLabel, QStringLiteral("e%1Nome").arg(prefix), alias + QStringLiteral(".NOME"),
                             table + QStringLiteral("_NOME"))};
}

SearchFilter flagFilter(const QString &label, const QString &name, const QString &column)
{
    // The column is used both as the column and as the parameter name. "PEDIDO" gives the
    // condition "O.PEDIDO = :PEDIDO ", and the combo offers N and S.
    return comboFilter(label, name, flags, QStringLiteral("O.%1 = :%1 ").arg(column));
}

RegisterLookup lookup(const DataSet &cds, const QString &table, const QString &prefix)
{
    // The three targets are the filter page's code-from, code-to and name edits of that register.
    // Only the name target names a column, NOME.
    RegisterLookup r = lookupTarget(cds, table,
                                    {FilterTarget(QStringLiteral("e%1CodigoDe").arg(prefix)),
                                     FilterTarget(QStringLiteral("e%1CodigoAte").arg(prefix)),
                                     FilterTarget(QStringLiteral("e%1Nome").arg(prefix), QStringLiteral("NOME"))});
    // an order's customer and seller are picked while it is new; its product also later
    if (table != u"PRODUTO")
        r.takes = [](const DataSet &row) { return row.state() == DataSetState::Insert; };
    // The product lookup keeps whatever `takes` lookupTarget gave it.
    return r;
}

RegisterDefinition encomenda()
{
    // Each call builds a fresh definition. It dereferences dmA, so TdmA must already exist when a
    // window is made.
    DataSet &cds = dmA->cdsEncomenda;
    RegisterDefinition d;
    d.table = QStringLiteral("ENCOMENDA");
    d.caption = QStringLiteral("Encomenda");
    d.icon = Image::Order;
    d.dataSet = &cds;
    // the joins are inner: an order whose product, customer or seller is gone is not listed
    d.setQueries(QStringLiteral("O.ID, O.CODIGO, "
                                "O.PRODUTO_ID, P.CODIGO PRODUTO_CODIGO, P.NOME PRODUTO_NOME, "
                                "O.CLIENTE_ID, L.CODIGO CLIENTE_CODIGO, L.NOME CLIENTE_NOME, "
                                "O.VENDEDOR_ID, V.CODIGO VENDEDOR_CODIGO, V.NOME VENDEDOR_NOME, "
                                "O.CADASTRO, O.PEDIDO, O.ESTOQUE, O.ENTREGA, O.EMAIL, O.OBSERVACAO "),
                 QStringLiteral("ENCOMENDA O "
                                "JOIN PRODUTO P ON P.ID = O.PRODUTO_ID "
                                "JOIN CLIENTE L ON L.ID = O.CLIENTE_ID "
                                "JOIN VENDEDOR V ON V.ID = O.VENDEDOR_ID "),
                 QStringLiteral("O.ID"), QStringLiteral("O.CODIGO"));

    // The order's own code comes first, then the customer, seller and product rows, each a code
    // with its name beside it.
    d.fields << edit(QStringLiteral("dbeCodigo"), QStringLiteral("CODIGO"), QStringLiteral("&Código")).code();
    d.fields << reference(QStringLiteral("Cli&ente"), QStringLiteral("Cliente"), QStringLiteral("CLIENTE"),
                          QStringLiteral("aCliente"))
             << reference(QStringLiteral("Ve&ndedor"), QStringLiteral("Vendedor"), QStringLiteral("VENDEDOR"),
                          QStringLiteral("aVendedor"))
             << reference(QStringLiteral("Prod&uto"), QStringLiteral("Produto"), QStringLiteral("PRODUTO"),
                          QStringLiteral("aProduto"));
    // CADASTRO is a plain edit; the four flags are combos limited to the same N/S list as the grid
    // and filters.
    d.fields << edit(QStringLiteral("dbeCadastro"), QStringLiteral("CADASTRO"), QStringLiteral("Ca&dastro"))
             << combo(QStringLiteral("dbcbPedido"), QStringLiteral("PEDIDO"), QStringLiteral("Ped&ido"), flags)
             << combo(QStringLiteral("dbcbEstoque"), QStringLiteral("ESTOQUE"), QStringLiteral("E&stoque"), flags)
             << combo(QStringLiteral("dbcbEntrega"), QStringLiteral("ENTREGA"), QStringLiteral("En&trega"), flags)
             << combo(QStringLiteral("dbcbEmail"), QStringLiteral("EMAIL"), QStringLiteral("E&mail"), flags)
             << edit(QStringLiteral("dbeObservacao"), QStringLiteral("OBSERVACAO"), QStringLiteral("Obser&vação"));

    // A grid column whose title is aligned right, for code-like fields; a width of 0 is passed
    // when none is given.
    const auto code = [](const char *field, int width = 0) {
        GridColumn c = gridColumn(QLatin1String(field), {}, width);
        c.titleRight = true;
        return c;
    };
    GridColumn codigo = code("CODIGO");
    // Only the order's own code gets the code colour. The referenced codes keep the default.
    codigo.color = TfCadastro::CodeColor;
    // The grid follows the form: order code, then customer, seller (its code 88 wide), product and
    // date.
    d.columns = {codigo, code("CLIENTE_CODIGO"), gridColumn(QStringLiteral("CLIENTE_NOME")),
                 code("VENDEDOR_CODIGO", 88), gridColumn(QStringLiteral("VENDEDOR_NOME")), code("PRODUTO_CODIGO"),
                 gridColumn(QStringLiteral("PRODUTO_NOME")), gridColumn(QStringLiteral("CADASTRO"))};
    // The four flags come after the date, each 50 wide, with the N/S pick list for typing in the
    // grid.
    for (const char *flag : {"PEDIDO", "ESTOQUE", "ENTREGA", "EMAIL"}) {
        GridColumn c = gridColumn(QLatin1String(flag), {}, 50);
        c.pickList = flags;
        d.columns << c;
    }
    // The observation closes the grid at 300 wide.
    d.columns << gridColumn(QStringLiteral("OBSERVACAO"), {}, 300);

    // The order-number range goes over O.CODIGO under the name ENCOMENDA_CODIGO, so it does not
    // clash with the referenced registers' codes.
    SearchFilter numero = codeRange(QStringLiteral("&Encomenda"), QStringLiteral("eEncomendaCodigoDe"),
                                    QStringLiteral("eEncomendaCodigoAte"), QStringLiteral("O.CODIGO"),
                                    QStringLiteral("ENCOMENDA_CODIGO"));
    numero.copyDown = true;
    d.filters = {numero};
    // Each referenced register gives a code range with its lookup button, then a name part. They
    // are added in the page order customer, seller, product.
    d.filters << referenceFilters(QStringLiteral("Códi&go Cliente"), QStringLiteral("&Nome Cliente"),
                                  QStringLiteral("Cliente"), QStringLiteral("L"), QStringLiteral("CLIENTE"),
                                  QStringLiteral("aCliente"))
              << referenceFilters(QStringLiteral("Código &Vendedor"), QStringLiteral("Nome Vendedor"),
                                  QStringLiteral("Vendedor"), QStringLiteral("V"), QStringLiteral("VENDEDOR"),
                                  QStringLiteral("aVendedor"))
              << referenceFilters(QStringLiteral("&Código Produto"), QStringLiteral("Nome Prod&uto"),
                                  QStringLiteral("Produto"), QStringLiteral("P"), QStringLiteral("PRODUTO"),
                                  QStringLiteral("aProduto"));
    // The date range on O.CADASTRO comes after the references, then one N/S combo per flag, each
    // comparing its own column.
    d.filters << dateRange(QStringLiteral("Ca&dastro"), QStringLiteral("dtpCadastroDe"),
                           QStringLiteral("dtpCadastroAte"), QStringLiteral("O.CADASTRO"), QStringLiteral("CADASTRO"))
              << flagFilter(QStringLiteral("Ped&ido"), QStringLiteral("cbPedido"), QStringLiteral("PEDIDO"))
              << flagFilter(QStringLiteral("E&stoque"), QStringLiteral("cbEstoque"), QStringLiteral("ESTOQUE"))
              << flagFilter(QStringLiteral("Entrega"), QStringLiteral("cbEntrega"), QStringLiteral("ENTREGA"))
              << flagFilter(QStringLiteral("E&mail"), QStringLiteral("cbEmail"), QStringLiteral("EMAIL"));
    // the product's conditions come before the customer's and the seller's, unlike the page
    d.conditionOrder = {QStringLiteral("eEncomendaCodigoDe"), QStringLiteral("eEncomendaCodigoAte"),
                        QStringLiteral("eProdutoCodigoDe"), QStringLiteral("eProdutoCodigoAte"),
                        QStringLiteral("eProdutoNome")};

    // The base creates this command. Its name, aEnviarEmail, is what the constructor looks it up
    // by.
    d.actions = {{QStringLiteral("aEnviarEmail"), QStringLiteral("Enviar Email..."), QStringLiteral("Enviar Email"),
                  {}, int(Image::Mail)}};
    // the paste tries the product first, then the customer, then the seller
    d.lookups << lookup(cds, QStringLiteral("PRODUTO"), QStringLiteral("Produto"))
              << lookup(cds, QStringLiteral("CLIENTE"), QStringLiteral("Cliente"))
              << lookup(cds, QStringLiteral("VENDEDOR"), QStringLiteral("Vendedor"));
    // The order's code edit is named as the active control.
    d.activeControl = QStringLiteral("dbeCodigo");
    return d;
}

} // namespace

// findChild runs after TfCadastro's constructor has built the command from d.actions. The base is
// constructed before members, so the lookup finds it.
TfEncomenda::TfEncomenda(QWidget *parent)
    : TfCadastro(parent, encomenda()), aEnviarEmail(findChild<QAction *>(QStringLiteral("aEnviarEmail")))
{
    // The command runs aEnviarEmailExecute on the current list.
    onExecute(aEnviarEmail, [this] { aEnviarEmailExecute(); });
    // The command is enabled only while the list is open and holds at least one order.
    onUpdate(aEnviarEmail, [this] { return dsCadastro()->isActive() && !dsCadastro()->isEmpty(); });
    const QList<QAction *> menu = pmBase->actions();
    // Puts the command second in the popup menu, before the current second entry. With one entry
    // or none, the null `before` makes insertAction append it.
    pmBase->insertAction(menu.size() > 1 ? menu.at(1) : nullptr, aEnviarEmail);
}

// One message per listed order, to that order's customer, composed from the order's own row.
// The list is left on its last order.
void TfEncomenda::aEnviarEmailExecute()
{
    DataSet *cds = dsCadastro();
    // A closed list does nothing, not even the dialog.
    if (!cds->isActive())
        return;
    // An empty optional means the dialog was cancelled and nothing is sent.
    std::optional<MassEmail> run = MassEmail::ask();
    if (!run)
        return;

    // Settles an edit in progress before the loop moves the cursor away from it.
    cds->checkBrowseMode();
    // The waiting cursor and disabled controls keep the grid from following each move. The guard
    // restores both on every exit, an exception from a query or a send included.
    cursorEspera(true);
    cds->disableControls();
    const auto restore = qScopeGuard([cds] {
        cds->enableControls();
        cursorEspera(false);
    });
    // Reads a field of the current order as text.
    const auto texto = [cds](const char *field) { return cds->fieldByName(QLatin1String(field)).asString(); };
    for (cds->first(); !cds->eof(); cds->next()) {
        // One query per order. The select list carries no customer address (O.EMAIL is one of the
        // flags), so it is read from CLIENTE by the order's CLIENTE_ID.
        const auto cliente = dmA->Pesquisar(QStringLiteral("SELECT EMAIL FROM CLIENTE WHERE ID = :ID"),
                                            {cds->fieldByName(QStringLiteral("CLIENTE_ID")).value()});
        QString endereco;
        // No matching customer row leaves the address empty. So does an address that is blank
        // after trimming. Either way the run records the customer's code and name and the order is
        // skipped.
        if (!cliente->isEmpty()) {
            cliente->first();
            endereco = cliente->fieldByName(QStringLiteral("EMAIL")).asString().trimmed();
        }
        if (endereco.isEmpty()) {
            run->noAddress(texto("CLIENTE_CODIGO"), texto("CLIENTE_NOME"));
            continue;
        }
        // For order 12 of customer 5 and product 40, the lines are "Encomenda: 12", "Cliente: 5 "
        // plus the name, and "Produto: 40 " plus the name, followed by a blank line.
        const QString pedido = QStringLiteral("Encomenda: ") + texto("CODIGO") + u'\n'
                               + QStringLiteral("Cliente: ") + texto("CLIENTE_CODIGO") + u' ' + texto("CLIENTE_NOME")
                               + u'\n' + QStringLiteral("Produto: ") + texto("PRODUTO_CODIGO") + u' '
                               + texto("PRODUTO_NOME") + QStringLiteral("\n\n");
        // The order's lines go through the run's text() to make the message, which is sent to the
        // customer's address.
        run->send(endereco, run->text(pedido));
    }
    // The loop stops past the last row, so the cursor is moved back onto a row.
    cds->last();
    // The result shows while the controls are still disabled; the guard restores them only when
    // the method returns.
    run->showResult();
}
