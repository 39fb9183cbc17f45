/*
 * Finds each named field of an invoice-item dataset once and keeps a reference to it, so code that
 * goes through thousands of rows reaches a field directly instead of searching by name on every
 * row. The references are only as good as the dataset's fields, so an InvoiceItemFields must not
 * outlive the dataset it was built from. Its members are declared in the same order as these
 * initializers, and the fields are bound in that order.
 */
#include "data/tdma/knowninvoiceitems.h"

namespace velto {

// Each reference is bound to the result of fieldByName at construction and is never rebound. The
// DataSet reference comes first, so code holding only this struct can still reach the dataset
// itself. Because members are initialized in declaration order, this list must keep the
// declaration's order for the code to read as it runs.
InvoiceItemFields::InvoiceItemFields(DataSet &items)
    : dataSet(items),
      ID(items.fieldByName(QLatin1String("ID"))),
      ITEM(items.fieldByName(QLatin1String("ITEM"))),
      REMESSA(items.fieldByName(QLatin1String("REMESSA"))),
      NOTA_ID(items.fieldByName(QLatin1String("NOTA_ID"))),
      NOTA_CODIGO(items.fieldByName(QLatin1String("NOTA_CODIGO"))),
      NOTA_CODIGOF(items.fieldByName(QLatin1String("NOTA_CODIGOF"))),
      EDICAO_ID(items.fieldByName(QLatin1String("EDICAO_ID"))),
      EDICAO_CODIGO(items.fieldByName(QLatin1String("EDICAO_CODIGO"))),
      EDICAO_CODIGOF(items.fieldByName(QLatin1String("EDICAO_CODIGOF"))),
      TITULO_CAPA(items.fieldByName(QLatin1String("TITULO_CAPA"))),
      EDICAO_CAPA(items.fieldByName(QLatin1String("EDICAO_CAPA"))),
      CODIGO_BARRAS(items.fieldByName(QLatin1String("CODIGO_BARRAS"))),
      ISBN(items.fieldByName(QLatin1String("ISBN"))),
      PRECO(items.fieldByName(QLatin1String("PRECO"))),
      LANCAMENTO(items.fieldByName(QLatin1String("LANCAMENTO"))),
      RECOLHIMENTO(items.fieldByName(QLatin1String("RECOLHIMENTO"))),
      TIPO_RECOLHIMENTO(items.fieldByName(QLatin1String("TIPO_RECOLHIMENTO"))),
      CAPA(items.fieldByName(QLatin1String("CAPA"))),
      OBSERVACAO(items.fieldByName(QLatin1String("OBSERVACAO"))),
      PRODUTO_ID(items.fieldByName(QLatin1String("PRODUTO_ID"))),
      PRODUTO_CODIGO(items.fieldByName(QLatin1String("PRODUTO_CODIGO"))),
      PRODUTO_CODIGOF(items.fieldByName(QLatin1String("PRODUTO_CODIGOF"))),
      PRODUTO_NOME(items.fieldByName(QLatin1String("PRODUTO_NOME"))),
      DESCONTO(items.fieldByName(QLatin1String("DESCONTO"))),
      MINIMO(items.fieldByName(QLatin1String("MINIMO"))),
      LOCALIZACAO(items.fieldByName(QLatin1String("LOCALIZACAO"))),
      FORNECEDOR_ID(items.fieldByName(QLatin1String("FORNECEDOR_ID"))),
      FORNECEDOR_CODIGO(items.fieldByName(QLatin1String("FORNECEDOR_CODIGO"))),
      EDITORA_ID(items.fieldByName(QLatin1String("EDITORA_ID"))),
      EDITORA_CODIGO(items.fieldByName(QLatin1String("EDITORA_CODIGO"))),
      AUTOR_ID(items.fieldByName(QLatin1String("AUTOR_ID"))),
      AUTOR_CODIGO(items.fieldByName(QLatin1String("AUTOR_CODIGO"))),
      ASSUNTO_ID(items.fieldByName(QLatin1String("ASSUNTO_ID"))),
      ASSUNTO_CODIGO(items.fieldByName(QLatin1String("ASSUNTO_CODIGO"))),
      GRUPO_ID(items.fieldByName(QLatin1String("GRUPO_ID"))),
      GRUPO_CODIGO(items.fieldByName(QLatin1String("GRUPO_CODIGO")))
{
}

} // namespace velto
