#pragma once

// The return call the return-call benchmarks work on: return call 100 with `items` items,
// item i of edition i (its barcode i in 13 digits), every one a total recall of 1,000 copies
// stored as all sold; each edition has sold `unsettled` copies more than were settled (fewer
// when negative). With `calls` above 1, return calls 101, 102... follow alike, each with the
// next `items` items and editions, for a floor to write rows the window never reads.

#include "data/tdma/tdma.h"
#include "testdatabase.h"

namespace bench {

inline void createReturnCall(velto::test::TestDatabase &db, int items, int unsettled, int calls = 1)
{
    db.isql(QStringLiteral(
        "INSERT INTO FORNECEDOR (ID, CODIGO, CODIGOF, NOME) VALUES (100, 100, 100, 'F');\n"
        "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
        "  VALUES (100, 100, 100, 'PRODUTO', 100, 1, 1, 1, 1);\n"
        "SET TERM ^;\n"
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
        "  WHILE (I < %3) DO BEGIN\n"
        "    INSERT INTO CE (ID, CODIGO, CODIGOF) VALUES (100 + :I, 100 + :I, 100 + :I);\n"
        "    I = I + 1;\n"
        "  END\n"
        "END^\n"
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN\n"
        "  WHILE (I <= %1 * %3) DO BEGIN\n"
        "    INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, CODIGO_BARRAS, PRECO, TIPO_RECOLHIMENTO)"
        "      VALUES (:I, :I, :I, 100, '1', LPAD(:I, 13, '0'), 9.9, 'T');\n"
        "    INSERT INTO CE_ITEM (ID, ITEM, CE_ID, EDICAO_ID, REMESSA, ENCALHE, VENDA)"
        "      VALUES (:I, :I, 100 + (:I - 1) / %1, :I, 1000, 0, 1000);\n"
        "    I = I + 1;\n"
        "  END\n"
        "END^\n"
        "SET TERM ;^\n"
        "UPDATE EDICAO SET VENDA = PAGO + %2;\n"
        "COMMIT;\n").arg(items).arg(unsettled).arg(calls));
}

// The items of return call 100 in the data module's list, as the items window shows them.
inline void openReturnCall(TdmA &dm)
{
    dm.provedor(dm.cdsCEItem).setSql(dm.sqldsCEItem.selecao + QStringLiteral("WHERE I.CE_ID = 100"));
    dm.Abrir(dm.cdsCEItem);
}

} // namespace bench
