#pragma once

#include "data/dataset/dataset.h"

namespace velto {

// The fields of a return-call-item dataset (cdsCEItem) that a command going through many
// rows reads and sets (an import, the bulk settling of the list), found once for the command.
struct ReturnCallItemFields
{
    explicit ReturnCallItemFields(DataSet &items);

    DataSet &dataSet;
    Field &ID, &ITEM, &CE_ID, &CE_CODIGO, &CE_CODIGOF, &EDICAO_CODIGO, &TITULO_CAPA, &CODIGO_BARRAS, &CAPA,
        &TIPO_RECOLHIMENTO, &REMESSA, &ENCALHE, &VENDA, &PRECO, &DESCONTO, &ERRO;
};

} // namespace velto
