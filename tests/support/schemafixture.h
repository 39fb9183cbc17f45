#pragma once

#include <QString>

// A small trade on top of the seed rows: one supplier, one product, editions 100 and 101,
// invoice 100, return calls 100 and 101, customer 100 and movement kinds 9 ("D") and 10
// ("C") above the fixed eight.
inline QString tradeFixture()
{
    return QStringLiteral(
        "INSERT INTO FORNECEDOR (ID, NOME) VALUES (100, 'Distribuidora');\n"
        "INSERT INTO PRODUTO (ID, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
        " VALUES (100, 'Revista', 100, 1, 1, 1, 1);\n"
        "INSERT INTO EDICAO (ID, PRODUTO_ID, EDICAO_CAPA, PRECO) VALUES (100, 100, '1', 10);\n"
        "INSERT INTO EDICAO (ID, PRODUTO_ID, EDICAO_CAPA, PRECO) VALUES (101, 100, '2', 10);\n"
        "INSERT INTO NOTA (ID) VALUES (100);\n"
        "INSERT INTO CE (ID) VALUES (100);\n"
        "INSERT INTO CE (ID) VALUES (101);\n"
        "INSERT INTO CLIENTE (ID, NOME, LIMITE) VALUES (100, 'Maria', 500);\n"
        "INSERT INTO HISTORICO (ID, NOME, CREDITO_DEBITO) VALUES (9, 'Estorno', 'D');\n"
        "INSERT INTO HISTORICO (ID, NOME, CREDITO_DEBITO) VALUES (10, 'Bonus', 'C');\n"
        "COMMIT;\n");
}

// Back to the fixture as created: no items, no movements, every quantity and balance 0.
inline QString resetTradeFixture()
{
    return QStringLiteral("UPDATE CONFIGURAR SET EXPURGO = 'S';\n"
                          "DELETE FROM MOVIMENTO;\nDELETE FROM NOTA_ITEM;\nDELETE FROM CE_ITEM;\n"
                          "UPDATE CONFIGURAR SET EXPURGO = 'N';\n"
                          "UPDATE EDICAO SET REMESSA = 0, ENCALHE = 0, VENDA = 0, PAGO = 0, CE_ID = NULL;\n"
                          "UPDATE CLIENTE SET SALDO = 0;\nCOMMIT;\n");
}

// The four quantities of an edition as isql lists them, for compact comparisons.
inline QString quantitiesQuery(int edicao)
{
    return QStringLiteral("SELECT REMESSA || '/' || ENCALHE || '/' || VENDA || '/' || PAGO AS Q"
                          " FROM EDICAO WHERE ID = %1").arg(edicao);
}
