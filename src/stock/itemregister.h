#pragma once

#include "framework/tfcadastro.h"
#include "stock/distributor/distributorfile.h"
#include "stock/headerclose.h"

#include <functional>

// What sets an invoice-items window apart from a return-call-items one: the item table and
// dataset, the document header the items belong to, the item's own quantities, and the
// window's form, grid and commands of its own.
struct ItemKind
{
    QString table;                  // "NOTA_ITEM": the count's table and the query's "I"
    QString caption;                // "Nota Item": also the saved searches' window name
    Image icon = Image::InvoiceItem;
    velto::DataSet *dataSet = nullptr;

    // The header: its table, which is also its columns' prefix (NOTA_ID, NOTA_CODIGO...) and
    // the register picked from; its alias in the query; the middle of its filter controls'
    // names (eNotaCodigoDe, dtpNotaEmissaoDe); the labels of its code, own number and issue
    // date filters.
    QString header;                 // "NOTA"
    QString headerAlias;            // "N"
    QString headerControls;         // "Nota"
    QStringList headerLabels;       // "&Código Nota", "Códigof Nota", "Nota Emissão"
    QString supplierLabel = QStringLiteral("Fo&rnecedor");

    QString quantities;             // "I.REMESSA, ": the item's own columns after ITEM
    bool minimum = true;            // the product's MINIMO is listed and picked

    // Closing: while `closeFlag` says so, asks and closes the header of the current item.
    std::function<bool()> closeFlag;
    const velto::HeaderClose *close = nullptr;   // &velto::invoiceClose()

    QList<velto::FormField> fields;
    QList<velto::GridColumn> columns;
    QList<velto::ActionDefinition> actions;
    QString activeControl;
};

// The windows of the items of the distributors' documents: one register over the item
// dataset of TdmA, listing each item joined with its header, edition, product and the
// product's five registers; searched by thirty conditions; picking from eight registers into
// a new item or into the filters, pasting the product into any item being edited; starting
// every showing with no row; closing the current header on leaving when the settings ask so.
class ItemRegister : public TfCadastro
{
    Q_OBJECT

protected:
    ItemRegister(QWidget *parent, const ItemKind &kind);

    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

    // The four commands of velto::items::distributorImports() run `importFile` with their
    // format; they and the register's Importar are enabled while a row can be inserted and no
    // distributor-file import runs.
    void serveDistributorImports(const std::function<void(velto::distributor::Format)> &importFile);

private:
    std::function<bool()> m_closeFlag;
    const velto::HeaderClose *m_close;
};

// The declaration pieces of an item window, for a window that builds its definition itself.
namespace velto::items {

// Every item with its header, edition, product and registers, ending in a blank.
QString selectAll(const ItemKind &kind);
// The search page: header codes, product codes and name, edition codes and cover title, the
// five registers' codes, then the header's issue date and the edition's release and recall.
QList<SearchFilter> filters(const ItemKind &kind);
// The picks, in the paste's order: header, product, edition, supplier, publisher, author,
// subject, group. Each takes a row only into a new item; the paste copies the product alone
// into a row, into an edited one too.
QList<RegisterLookup> lookups(const ItemKind &kind);
// One command per distributor's file format ("aImportarMorvinta" ...), captioned by its own
// name: they run from the import's choice of format, not from a menu.
QList<ActionDefinition> distributorImports();

} // namespace velto::items
