#pragma once

#include "data/dataset/dataset.h"
#include "data/dataset/provider.h"
#include "data/firebird/preparedstatementcache.h"

#include <QHash>
#include <QVariantList>

#include <array>

namespace velto {

// The fields of an invoice-item dataset (cdsNotaItem) that its write reads and an import
// sets, found once for the many rows they go through.
struct InvoiceItemFields
{
    explicit InvoiceItemFields(DataSet &items);

    DataSet &dataSet;
    Field &ID, &ITEM, &REMESSA;
    Field &NOTA_ID, &NOTA_CODIGO, &NOTA_CODIGOF;
    Field &EDICAO_ID, &EDICAO_CODIGO, &EDICAO_CODIGOF, &TITULO_CAPA, &EDICAO_CAPA, &CODIGO_BARRAS, &ISBN, &PRECO,
        &LANCAMENTO, &RECOLHIMENTO, &TIPO_RECOLHIMENTO, &CAPA, &OBSERVACAO;
    Field &PRODUTO_ID, &PRODUTO_CODIGO, &PRODUTO_CODIGOF, &PRODUTO_NOME, &DESCONTO, &MINIMO, &LOCALIZACAO;
    Field &FORNECEDOR_ID, &FORNECEDOR_CODIGO, &EDITORA_ID, &EDITORA_CODIGO, &AUTOR_ID, &AUTOR_CODIGO, &ASSUNTO_ID,
        &ASSUNTO_CODIGO, &GRUPO_ID, &GRUPO_CODIGO;
};

// A product as the invoice item's lookups find it, its columns by place, the same whatever the
// product was found by; a column the lookup did not read is null. The registers' codes are read
// only where the registers are looked up too.
struct ItemProduct
{
    enum Column {
        ID, CODIGO, CODIGOF, NOME, CODIGO_BARRAS, ISBN, PRECO, DESCONTO,
        FORNECEDOR, EDITORA, AUTOR, ASSUNTO, GRUPO,   // the registers' codes
        MINIMO, LOCALIZACAO,
        ColumnCount
    };
    const QVariant &operator[](Column c) const { return values[c]; }
    QVariant &operator[](Column c) { return values[c]; }

    std::array<QVariant, ColumnCount> values;
};

// The statements an item's write runs, each taken from the connection's cache at its first use
// and held while this lives: an import holds them for its whole apply, a typed item for its row.
struct InvoiceItemStatements
{
    fb::PreparedStatement stored;   // what of the item's invoice, product and edition is stored
    fb::PreparedStatement invoiceNumber, invoiceInsert;
    fb::PreparedStatement productUpdate, productInsert;
    fb::PreparedStatement editionUpdate, editionInsert;
};

// What the caller of one apply of cdsNotaItem already knows of the items it posted, having
// found or reserved their keys itself (an import): the item's write then asks the database
// nothing of them and writes each product once. It is handed to that one apply
// (TdmA::Aplicar) and to no other; an item it does not list takes the write's every check.
class KnownInvoiceItems : public ApplyContext
{
public:
    explicit KnownInvoiceItems(DataSet &itemSet) : fields(itemSet) {}

    struct Item
    {
        bool newInvoice = false;   // its invoice goes in with this item; else it is stored already
        bool newProduct = false;   // its product is new to the database
        // the product is written at this item with the values of that row (its last among the
        // items); none: an earlier item wrote it. The edition is always new.
        RowId productValues = NoBookmark;
        // a known product's columns as stored, in the order the write sets them: a product
        // whose values would not change is not written again
        QVariantList storedProduct;
    };
    QHash<RowId, Item> items;

    // The dataset's fields, found once for the whole apply.
    const InvoiceItemFields fields;

    // Set by the write when a new invoice took another code than its items hold (another
    // workstation stored it first): the items are read back from then on.
    bool invoiceRecoded = false;

    // The write's statements, taken once for the apply's thousands of items.
    InvoiceItemStatements statements;
};

} // namespace velto
