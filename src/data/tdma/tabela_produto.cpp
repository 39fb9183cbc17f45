/*
 * Defines the product table as its own columns plus the code and name of its supplier (F),
 * publisher (D), author (U), subject (A) and group (G). These are read through the joins that
 * productRegisterJoins appends after FROM PRODUTO P.
 */
#include "data/tdma/tabelas.h"

#include "data/tdma/joins.h"

namespace velto::dm {

// Every product needs its five pointed rows, so the joins are inner joins.
Tabela tabelaProduto()
{
    // Here DESCONTO is the product's own required column. It is the value editions and items read
    // as P.DESCONTO. CODIGO_BARRAS holds 13 characters, where the edition's holds 18.
    return tabelaJuntada(QStringLiteral("PRODUTO"), QStringLiteral("P"), {
        chave(),
        codigo(),
        inteiro("CODIGOF", "Códigof"),
        texto("NOME", 30, "Nome").obrigatorio(),
        inteiro("FORNECEDOR_ID", "Fornecedor ID").obrigatorio(),
        inteiro("FORNECEDOR_CODIGO", "Fornecedor Código").de("F.CODIGO"),
        inteiro("FORNECEDOR_CODIGOF", "Fornecedor Códigof").de("F.CODIGOF"),
        texto("FORNECEDOR_NOME", 30, "Fornecedor Nome").de("F.NOME"),
        inteiro("EDITORA_ID", "Editora ID").obrigatorio(),
        inteiro("EDITORA_CODIGO", "Editora Código").de("D.CODIGO"),
        texto("EDITORA_NOME", 30, "Editora Nome").de("D.NOME"),
        inteiro("AUTOR_ID", "Autor ID").obrigatorio(),
        inteiro("AUTOR_CODIGO", "Autor Código").de("U.CODIGO"),
        texto("AUTOR_NOME", 30, "Autor Nome").de("U.NOME"),
        inteiro("ASSUNTO_ID", "Assunto ID").obrigatorio(),
        inteiro("ASSUNTO_CODIGO", "Assunto Código").de("A.CODIGO"),
        texto("ASSUNTO_NOME", 30, "Assunto Nome").de("A.NOME"),
        inteiro("GRUPO_ID", "Grupo ID").obrigatorio(),
        inteiro("GRUPO_CODIGO", "Grupo Código").de("G.CODIGO"),
        texto("GRUPO_NOME", 30, "Grupo Nome").de("G.NOME"),
        texto("CODIGO_BARRAS", 13, "Código Barras"),
        texto("ISBN", 13),
        dinheiro("PRECO", "Preço").obrigatorio().comZero(),
        dinheiro("DESCONTO", "Desconto").obrigatorio().comZero(),
        inteiro("MINIMO", "Mínimo").obrigatorio().comZero(),
        texto("LOCALIZACAO", 30, "Localização"),
        texto("OBSERVACAO", 30, "Observação"),
    }, QStringLiteral("FROM PRODUTO P ") + productRegisterJoins());
}

} // namespace velto::dm
