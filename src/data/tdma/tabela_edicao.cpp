/*
 * Defines the edition table as its own columns plus product, invoice and return-call columns read
 * through the aliases P, N and C. Value columns that exist only on the client are added for stock,
 * losses and gross and net amounts.
 */
#include "data/tdma/tabelas.h"

namespace velto::dm {

// The four quantities are kept by the database's triggers (only SYSDBA corrects them, and only
// over the value read: tills sell meanwhile), so copies and imports start them at 0.
// An edition need not have an invoice or a return call: those two are outer joins.
Tabela tabelaEdicao()
{
    // Columns marked de(...) are read from the joined tables, and those marked calculado have no
    // column in EDICAO. DESCONTO and MINIMO come from the product and are read-only.
    // TIPO_RECOLHIMENTO starts as "T", and CODIGO_BARRAS holds up to 18 characters.
    return tabelaJuntada(QStringLiteral("EDICAO"), QStringLiteral("E"), {
        chave(),
        codigo(),
        inteiro("CODIGOF", "Códigof"),
        texto("TITULO_CAPA", 30, "Título Capa"),
        inteiro("PRODUTO_ID", "Produto ID").obrigatorio(),
        inteiro("PRODUTO_CODIGO", "Produto Código").obrigatorio().de("P.CODIGO"),
        inteiro("PRODUTO_CODIGOF", "Produto Códigof").obrigatorio().de("P.CODIGOF"),
        texto("PRODUTO_NOME", 30, "Produto Nome").obrigatorio().de("P.NOME"),
        texto("EDICAO_CAPA", 6, "Edição Capa").obrigatorio(),
        texto("CODIGO_BARRAS", 18, "Código Barras"),
        texto("ISBN", 13),
        dinheiro("PRECO", "Preço").obrigatorio().comZero(),
        dinheiro("DESCONTO", "Desconto").de("P.DESCONTO").somenteLeitura().comZero(),
        data("LANCAMENTO", "Lançamento").obrigatorio(),
        data("RECOLHIMENTO", "Recolhimento").obrigatorio(),
        fixo("TIPO_RECOLHIMENTO", 1, "Tipo Recolhimento").obrigatorio().comPadrao("T")
            .comTexto(Texto::Recolhimento),
        inteiro("REMESSA", "Remessa").obrigatorio().comZero().mantidoPeloBanco(),
        inteiro("ENCALHE", "Encalhe").obrigatorio().comZero().mantidoPeloBanco(),
        inteiro("VENDA", "Venda").obrigatorio().comZero().mantidoPeloBanco(),
        inteiro("PAGO", "Pago").obrigatorio().comZero().mantidoPeloBanco(),
        inteiro("NOTA_ID", "Nota ID"),
        inteiro("NOTA_CODIGO", "Nota Código").de("N.CODIGO"),
        inteiro("CE_ID", "CE ID"),
        inteiro("CE_CODIGO", "CE Código").de("C.CODIGO"),
        texto("CAPA", 30, "Capa"),
        texto("OBSERVACAO", 30, "Observação"),
        inteiro("ESTOQUE", "Estoque").calculado(),
        inteiro("MINIMO", "Mínimo").de("P.MINIMO").somenteLeitura().comZero(),
        inteiro("PERDIDO", "Perdido").calculado(),
        dinheiro("REMESSA_BRUTO", "Remessa Bruto").calculado(),
        dinheiro("REMESSA_LIQUIDO", "Remessa Líquido").calculado(),
        dinheiro("ENCALHE_BRUTO", "Encalhe Bruto").calculado(),
        dinheiro("ENCALHE_LIQUIDO", "Encalhe Líquido").calculado(),
        dinheiro("VENDA_BRUTO", "Venda Bruto").calculado(),
        dinheiro("VENDA_LIQUIDO", "Venda Líquido").calculado(),
    }, QStringLiteral("FROM EDICAO E "
                      "JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
                      "LEFT JOIN NOTA N ON N.ID = E.NOTA_ID "
                      "LEFT JOIN CE C ON C.ID = E.CE_ID "));
}

} // namespace velto::dm
