#pragma once

// The shop every sale test works in: one product with two editions under the same barcode
// (the newer one out of stock), a newspaper out of stock, a product sold by its own barcode,
// and customers for the credit checks. Codes equal IDs, so a test reads both alike.

#include <QString>

namespace velto::test {

inline QString saleShopScript()
{
    return QStringLiteral(
        "INSERT INTO FORNECEDOR (ID, CODIGO, NOME) VALUES (100, 100, 'Distribuidora');\n"
        "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID, MINIMO)"
        " VALUES (100, 100, 100, 'REVISTA ALFA SEMANAL', 100, 1, 1, 1, 1, 2);\n"
        "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
        " VALUES (101, 101, 101, 'JORNAL BETA', 100, 1, 1, 1, 1);\n"
        "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID, CODIGO_BARRAS)"
        " VALUES (102, 102, 102, 'GAMA COLECAO', 100, 1, 1, 1, 1, '7890000000017');\n"
        // in stock: 5 delivered
        "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, CODIGO_BARRAS, PRECO, CAPA, REMESSA)"
        " VALUES (100, 100, 100, 'ALFA VERAO', '1', '111', 10.5, 'alfa100', 5);\n"
        // the same barcode, newer, none in stock (all returned)
        "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, CODIGO_BARRAS, PRECO, REMESSA, ENCALHE)"
        " VALUES (101, 101, 100, 'ALFA INVERNO', '2', '111', 11, 4, 4);\n"
        "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, CODIGO_BARRAS, PRECO)"
        " VALUES (102, 102, 101, 'MUNDO BETA', '7', '222', 3);\n"
        "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, CODIGO_BARRAS, PRECO, REMESSA)"
        " VALUES (103, 103, 102, 'GAMA 1', '1', '333', 20, 3);\n"
        "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, CODIGO_BARRAS, PRECO, REMESSA)"
        " VALUES (104, 104, 101, 'BETA DOMINGO', '8', '444', 14.1, 50);\n"
        "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, TITULO_CAPA, EDICAO_CAPA, CODIGO_BARRAS, PRECO, REMESSA)"
        " VALUES (105, 105, 101, 'BETA SABADO', '9', '555', 2.5, 50);\n"
        "INSERT INTO CLIENTE (ID, CODIGO, NOME, CNPJ, PAGAMENTO, LIMITE, SALDO)"
        " VALUES (200, 200, 'MARIA DEVEDORA', '52998224725', CURRENT_DATE, 100, -80);\n"
        "INSERT INTO CLIENTE (ID, CODIGO, NOME, PAGAMENTO, LIMITE, SALDO)"
        " VALUES (201, 201, 'JOAO ATRASADO', CURRENT_DATE - 60, 1000, -10);\n"
        "INSERT INTO CLIENTE (ID, CODIGO, NOME, PAGAMENTO, LIMITE, SALDO)"
        " VALUES (202, 202, 'ANA EM DIA', CURRENT_DATE - 60, 1000, 0);\n"
        "COMMIT;\n");
}

} // namespace velto::test
