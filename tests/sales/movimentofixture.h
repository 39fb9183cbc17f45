#pragma once

#include <QString>

// A small trade for the movement tests: supplier, product and edition 100 (price 12,50),
// customer 100, sellers JOANA (100), MARIANA (101), ANA (102) and ANA PAULA (103), and kind
// 20 whose credit/debit letter is neither "C" nor "D", beside the seeded kinds 1 ("C") and 8 ("D").
inline QString movimentoFixture()
{
    return QStringLiteral(
        "INSERT INTO FORNECEDOR (ID, CODIGO, NOME) VALUES (100, 100, 'Distribuidora');\n"
        "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
        " VALUES (100, 100, 555, 'Revista Semanal', 100, 1, 1, 1, 1);\n"
        "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, PRECO)"
        " VALUES (100, 100, 777, 100, 'Capa Cem', '12', 12.5);\n"
        "INSERT INTO CLIENTE (ID, CODIGO, NOME) VALUES (100, 100, 'Maria Clara');\n"
        "INSERT INTO VENDEDOR (ID, CODIGO, NOME) VALUES (100, 100, 'JOANA');\n"
        "INSERT INTO VENDEDOR (ID, CODIGO, NOME) VALUES (101, 101, 'MARIANA');\n"
        "INSERT INTO VENDEDOR (ID, CODIGO, NOME) VALUES (102, 102, 'ANA');\n"
        "INSERT INTO VENDEDOR (ID, CODIGO, NOME) VALUES (103, 103, 'ANA PAULA');\n"
        "INSERT INTO HISTORICO (ID, CODIGO, NOME, CREDITO_DEBITO) VALUES (20, 20, 'Ajuste', 'X');\n"
        "COMMIT;\n");
}
