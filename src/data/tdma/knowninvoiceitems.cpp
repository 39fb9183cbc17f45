#include "data/tdma/knowninvoiceitems.h"

namespace velto {

InvoiceItemFields::InvoiceItemFields(DataSet &itens)
    : dataSet(itens),
      ID(itens.fieldByName(QLatin1String("ID"))),
      ITEM(itens.fieldByName(QLatin1String("ITEM"))),
      REMESSA(itens.fieldByName(QLatin1String("REMESSA"))),
      NOTA_ID(itens.fieldByName(QLatin1String("NOTA_ID"))),
      NOTA_CODIGO(itens.fieldByName(QLatin1String("NOTA_CODIGO"))),
      NOTA_CODIGOF(itens.fieldByName(QLatin1String("NOTA_CODIGOF"))),
      EDICAO_ID(itens.fieldByName(QLatin1String("EDICAO_ID"))),
      EDICAO_CODIGO(itens.fieldByName(QLatin1String("EDICAO_CODIGO"))),
      EDICAO_CODIGOF(itens.fieldByName(QLatin1String("EDICAO_CODIGOF"))),
      TITULO_CAPA(itens.fieldByName(QLatin1String("TITULO_CAPA"))),
      EDICAO_CAPA(itens.fieldByName(QLatin1String("EDICAO_CAPA"))),
      CODIGO_BARRAS(itens.fieldByName(QLatin1String("CODIGO_BARRAS"))),
      ISBN(itens.fieldByName(QLatin1String("ISBN"))),
      PRECO(itens.fieldByName(QLatin1String("PRECO"))),
      LANCAMENTO(itens.fieldByName(QLatin1String("LANCAMENTO"))),
      RECOLHIMENTO(itens.fieldByName(QLatin1String("RECOLHIMENTO"))),
      TIPO_RECOLHIMENTO(itens.fieldByName(QLatin1String("TIPO_RECOLHIMENTO"))),
      CAPA(itens.fieldByName(QLatin1String("CAPA"))),
      OBSERVACAO(itens.fieldByName(QLatin1String("OBSERVACAO"))),
      PRODUTO_ID(itens.fieldByName(QLatin1String("PRODUTO_ID"))),
      PRODUTO_CODIGO(itens.fieldByName(QLatin1String("PRODUTO_CODIGO"))),
      PRODUTO_CODIGOF(itens.fieldByName(QLatin1String("PRODUTO_CODIGOF"))),
      PRODUTO_NOME(itens.fieldByName(QLatin1String("PRODUTO_NOME"))),
      DESCONTO(itens.fieldByName(QLatin1String("DESCONTO"))),
      MINIMO(itens.fieldByName(QLatin1String("MINIMO"))),
      LOCALIZACAO(itens.fieldByName(QLatin1String("LOCALIZACAO"))),
      FORNECEDOR_ID(itens.fieldByName(QLatin1String("FORNECEDOR_ID"))),
      FORNECEDOR_CODIGO(itens.fieldByName(QLatin1String("FORNECEDOR_CODIGO"))),
      EDITORA_ID(itens.fieldByName(QLatin1String("EDITORA_ID"))),
      EDITORA_CODIGO(itens.fieldByName(QLatin1String("EDITORA_CODIGO"))),
      AUTOR_ID(itens.fieldByName(QLatin1String("AUTOR_ID"))),
      AUTOR_CODIGO(itens.fieldByName(QLatin1String("AUTOR_CODIGO"))),
      ASSUNTO_ID(itens.fieldByName(QLatin1String("ASSUNTO_ID"))),
      ASSUNTO_CODIGO(itens.fieldByName(QLatin1String("ASSUNTO_CODIGO"))),
      GRUPO_ID(itens.fieldByName(QLatin1String("GRUPO_ID"))),
      GRUPO_CODIGO(itens.fieldByName(QLatin1String("GRUPO_CODIGO")))
{
}

} // namespace velto
