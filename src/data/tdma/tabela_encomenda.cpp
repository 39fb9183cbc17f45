/*
 * Defines the order table. An order ties one product (P), one customer (L) and one seller (V), and
 * all three IDs are required, so each is joined with an inner join.
 */
#include "data/tdma/tabelas.h"

namespace velto::dm {

Tabela tabelaEncomenda()
{
    // Of the four S/N flags, only EMAIL starts as "S"; PEDIDO, ESTOQUE and ENTREGA start as "N".
    // The codes and names of product, customer and seller are read through the joins.
    return tabelaJuntada(QStringLiteral("ENCOMENDA"), QStringLiteral("O"), {
        chave(),
        codigo(),
        inteiro("PRODUTO_ID", "Produto ID").obrigatorio(),
        inteiro("PRODUTO_CODIGO", "Produto Código").de("P.CODIGO"),
        texto("PRODUTO_NOME", 30, "Produto Nome").de("P.NOME"),
        inteiro("CLIENTE_ID", "Cliente ID").obrigatorio(),
        inteiro("CLIENTE_CODIGO", "Cliente Código").de("L.CODIGO"),
        texto("CLIENTE_NOME", 30, "Cliente Nome").de("L.NOME"),
        inteiro("VENDEDOR_ID", "Vendedor ID").obrigatorio(),
        inteiro("VENDEDOR_CODIGO", "Vendedor Código").de("V.CODIGO"),
        texto("VENDEDOR_NOME", 30, "Vendedor Nome").de("V.NOME"),
        data("CADASTRO", "Cadastro").obrigatorio(),
        fixo("PEDIDO", 1, "Pedido").obrigatorio().comPadrao("N").comTexto(Texto::SimNao),
        fixo("ESTOQUE", 1, "Estoque").obrigatorio().comPadrao("N").comTexto(Texto::SimNao),
        fixo("ENTREGA", 1, "Entrega").obrigatorio().comPadrao("N").comTexto(Texto::SimNao),
        fixo("EMAIL", 1, "Email").obrigatorio().comPadrao("S").comTexto(Texto::SimNao),
        texto("OBSERVACAO", 100, "Observação"),
    }, QStringLiteral("FROM ENCOMENDA O "
                      "JOIN PRODUTO P ON P.ID = O.PRODUTO_ID "
                      "JOIN CLIENTE L ON L.ID = O.CLIENTE_ID "
                      "JOIN VENDEDOR V ON V.ID = O.VENDEDOR_ID "));
}

} // namespace velto::dm
