/*
 * Looks up each named column of a return-call-item dataset once, at construction, and binds a
 * reference to it. A command that walks many rows can then read and write through these members
 * instead of looking each field up by name on every row.
 */
#include "data/tdma/returncallitemfields.h"

namespace velto {

// Members are initialised in the header's declaration order, with dataSet first. Each Field member
// binds by reference to what fieldByName returns for the same dataset.
ReturnCallItemFields::ReturnCallItemFields(DataSet &items)
    : dataSet(items),
      ID(items.fieldByName(QLatin1String("ID"))),
      ITEM(items.fieldByName(QLatin1String("ITEM"))),
      CE_ID(items.fieldByName(QLatin1String("CE_ID"))),
      CE_CODIGO(items.fieldByName(QLatin1String("CE_CODIGO"))),
      CE_CODIGOF(items.fieldByName(QLatin1String("CE_CODIGOF"))),
      EDICAO_CODIGO(items.fieldByName(QLatin1String("EDICAO_CODIGO"))),
      TITULO_CAPA(items.fieldByName(QLatin1String("TITULO_CAPA"))),
      CODIGO_BARRAS(items.fieldByName(QLatin1String("CODIGO_BARRAS"))),
      CAPA(items.fieldByName(QLatin1String("CAPA"))),
      TIPO_RECOLHIMENTO(items.fieldByName(QLatin1String("TIPO_RECOLHIMENTO"))),
      REMESSA(items.fieldByName(QLatin1String("REMESSA"))),
      ENCALHE(items.fieldByName(QLatin1String("ENCALHE"))),
      VENDA(items.fieldByName(QLatin1String("VENDA"))),
      PRECO(items.fieldByName(QLatin1String("PRECO"))),
      DESCONTO(items.fieldByName(QLatin1String("DESCONTO"))),
      ERRO(items.fieldByName(QLatin1String("ERRO")))
{
}

} // namespace velto
