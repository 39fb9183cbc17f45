/*
 * Defines the cash-movement table as its own columns plus seller, customer, edition, product and
 * history columns read through aliases V, L, E, P and H.
 */
#include "data/tdma/tabelas.h"

namespace velto::dm {

// A movement may lack a customer or an edition (a counter sale, a payment on account), so
// every join is an outer join. DATA, HORA and USUARIO are filled by the database.
Tabela tabelaMovimento()
{
    // PRODUTO_ID is read as P.ID, not stored. The product is reached only through the edition
    // (E.PRODUTO_ID), so a movement without an edition also shows no product. CREDITO_DEBITO comes
    // from the history row. QUANTIDADE starts at 1 and VALOR at 0, and TOTAL exists only on the
    // client.
    return tabelaJuntada(QStringLiteral("MOVIMENTO"), QStringLiteral("M"), {
        chave(),
        inteiro("VENDEDOR_ID", "Vendedor ID").obrigatorio(),
        inteiro("VENDEDOR_CODIGO", "Vendedor Código").de("V.CODIGO"),
        texto("VENDEDOR_NOME", 30, "Vendedor Nome").de("V.NOME"),
        inteiro("CLIENTE_ID", "Cliente ID"),
        inteiro("CLIENTE_CODIGO", "Cliente Código").de("L.CODIGO"),
        texto("CLIENTE_NOME", 30, "Cliente Nome").de("L.NOME"),
        inteiro("PRODUTO_ID", "Produto ID").de("P.ID"),
        inteiro("PRODUTO_CODIGO", "Produto Código").de("P.CODIGO"),
        inteiro("PRODUTO_CODIGOF", "Produto Códigof").de("P.CODIGOF"),
        texto("PRODUTO_NOME", 30, "Produto Nome").de("P.NOME"),
        inteiro("EDICAO_ID", "Edição ID"),
        inteiro("EDICAO_CODIGO", "Edição Código").de("E.CODIGO"),
        inteiro("EDICAO_CODIGOF", "Edição Códigof").de("E.CODIGOF"),
        texto("TITULO_CAPA", 30, "Título Capa").de("E.TITULO_CAPA"),
        texto("EDICAO_CAPA", 6, "Edição Capa").de("E.EDICAO_CAPA"),
        inteiro("HISTORICO_ID", "Histórico ID").obrigatorio(),
        inteiro("HISTORICO_CODIGO", "Histórico Código").de("H.CODIGO"),
        texto("HISTORICO_NOME", 30, "Histórico Nome").de("H.NOME"),
        fixo("CREDITO_DEBITO", 1, "Crédito Débito").de("H.CREDITO_DEBITO"),
        texto("COMPLEMENTO", 30, "Complemento"),
        inteiro("QUANTIDADE", "Quantidade").obrigatorio().comPadrao(1),
        dinheiro("VALOR", "Valor").obrigatorio().comZero(),
        dinheiro("TOTAL", "Total").calculado(),
        dataSemMascara("DATA", "Data").somenteLeitura(),
        hora("HORA", "Hora").somenteLeitura(),
        texto("USUARIO", 31, "Usuário").somenteLeitura(),
    }, QStringLiteral("FROM MOVIMENTO M "
                      "LEFT JOIN VENDEDOR V ON V.ID = M.VENDEDOR_ID "
                      "LEFT JOIN CLIENTE L ON L.ID = M.CLIENTE_ID "
                      "LEFT JOIN EDICAO E ON E.ID = M.EDICAO_ID "
                      "LEFT JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
                      "LEFT JOIN HISTORICO H ON H.ID = M.HISTORICO_ID "));
}

} // namespace velto::dm
