/*
 * Builds the invoice-item and return-call-item tables from shared column groups: the edition's
 * columns, the product's, its five registers, and gross and net values per quantity. Each table
 * lists its own columns first, appends the groups in the same order, and joins its header as N or
 * C. The group columns name aliases E, P, F, D, U, A and G, which the FROM text after the header
 * join must define.
 */
#include "data/tdma/tabelas.h"

#include "data/tdma/joins.h"

namespace velto::dm {

namespace {

// The edition's columns as both item tables read them.
QList<Campo> edicao()
{
    // Each column is read from the edition (E.*), so both item tables expose them under the same
    // names and labels.
    return {
        texto("TITULO_CAPA", 30, "Título Capa").de("E.TITULO_CAPA"),
        texto("EDICAO_CAPA", 6, "Edição Capa").obrigatorio().de("E.EDICAO_CAPA"),
        texto("CODIGO_BARRAS", 18, "Código Barras").de("E.CODIGO_BARRAS"),
        texto("ISBN", 13).de("E.ISBN"),
        dinheiro("PRECO", "Preço").obrigatorio().comZero().de("E.PRECO"),
        data("LANCAMENTO", "Lançamento").obrigatorio().de("E.LANCAMENTO"),
        data("RECOLHIMENTO", "Recolhimento").obrigatorio().de("E.RECOLHIMENTO"),
        fixo("TIPO_RECOLHIMENTO", 1, "Tipo Recolhimento").obrigatorio().comPadrao("T")
            .comTexto(Texto::Recolhimento).de("E.TIPO_RECOLHIMENTO"),
        texto("CAPA", 30, "Capa").de("E.CAPA"),
        texto("OBSERVACAO", 30, "Observação").de("E.OBSERVACAO"),
    };
}

QList<Campo> produto(bool comMinimo)
{
    QList<Campo> c{
        inteiro("PRODUTO_ID", "Produto ID").obrigatorio().de("P.ID"),
        inteiro("PRODUTO_CODIGO", "Produto Código").obrigatorio().de("P.CODIGO"),
        inteiro("PRODUTO_CODIGOF", "Produto Códigof").obrigatorio().de("P.CODIGOF"),
        texto("PRODUTO_NOME", 30, "Produto Nome").obrigatorio().de("P.NOME"),
        dinheiro("DESCONTO", "Desconto").obrigatorio().comZero().de("P.DESCONTO"),
    };
    // Invoice items pass true and get MINIMO; return-call items pass false and go without it.
    if (comMinimo)
        c << inteiro("MINIMO", "Mínimo").obrigatorio().comZero().de("P.MINIMO");
    c << texto("LOCALIZACAO", 30, "Localização").de("P.LOCALIZACAO");
    return c;
}

// The product's supplier, publisher, author, subject and group.
QList<Campo> cadastros(const QString &rotuloFornecedorNome)
{
    // Every register column is required. The supplier-name label is a parameter, so each item
    // table supplies its own text.
    return {
        inteiro("FORNECEDOR_ID", "Fornecedor ID").obrigatorio().de("F.ID"),
        inteiro("FORNECEDOR_CODIGO", "Fornecedor Código").obrigatorio().de("F.CODIGO"),
        inteiro("FORNECEDOR_CODIGOF", "Fornecedor Códigof").obrigatorio().de("F.CODIGOF"),
        texto("FORNECEDOR_NOME", 30, rotuloFornecedorNome).obrigatorio().de("F.NOME"),
        inteiro("EDITORA_ID", "Editora ID").obrigatorio().de("D.ID"),
        inteiro("EDITORA_CODIGO", "Editora Código").obrigatorio().de("D.CODIGO"),
        texto("EDITORA_NOME", 30, "Editora Nome").obrigatorio().de("D.NOME"),
        inteiro("AUTOR_ID", "Autor ID").obrigatorio().de("U.ID"),
        inteiro("AUTOR_CODIGO", "Autor Código").obrigatorio().de("U.CODIGO"),
        texto("AUTOR_NOME", 30, "Autor Nome").obrigatorio().de("U.NOME"),
        inteiro("ASSUNTO_ID", "Assunto ID").obrigatorio().de("A.ID"),
        inteiro("ASSUNTO_CODIGO", "Assunto Código").obrigatorio().de("A.CODIGO"),
        texto("ASSUNTO_NOME", 30, "Assunto Nome").obrigatorio().de("A.NOME"),
        inteiro("GRUPO_ID", "Grupo ID").obrigatorio().de("G.ID"),
        inteiro("GRUPO_CODIGO", "Grupo Código").obrigatorio().de("G.CODIGO"),
        texto("GRUPO_NOME", 30, "Grupo Nome").obrigatorio().de("G.NOME"),
    };
}

QList<Campo> valores(const QStringList &quantidades)
{
    // Maps a quantity column to its label prefix. A quantity missing from the map gets an empty
    // prefix, since the const operator[] returns a default-constructed string.
    static const QHash<QString, QString> nomes{
        {QStringLiteral("REMESSA"), QStringLiteral("Remessa")},
        {QStringLiteral("ENCALHE"), QStringLiteral("Encalhe")},
        {QStringLiteral("VENDA"), QStringLiteral("Venda")},
    };
    QList<Campo> c;
    // Each quantity adds two columns that exist only on the client. {"REMESSA"} gives
    // REMESSA_BRUTO "Remessa Bruto" and REMESSA_LIQUIDO "Remessa Líquido", so three quantities
    // give six columns.
    for (const QString &q : quantidades)
        c << dinheiro(q + QStringLiteral("_BRUTO"), nomes[q] + QStringLiteral(" Bruto")).calculado()
          << dinheiro(q + QStringLiteral("_LIQUIDO"), nomes[q] + QStringLiteral(" Líquido")).calculado();
    return c;
}

} // namespace

// An invoice item is one delivered batch of one edition; its own columns are ID, ITEM,
// REMESSA, NOTA_ID and EDICAO_ID, the rest is read from the invoice, edition and product.
Tabela tabelaNotaItem()
{
    // Here EDICAO_ID is not marked required, while the return-call item requires it along with its
    // codes.
    QList<Campo> c{
        chave(),
        inteiro("ITEM", "Item").obrigatorio().comPadrao(1),
        inteiro("REMESSA", "Remessa").obrigatorio().comZero(),
        inteiro("NOTA_ID", "Nota ID").obrigatorio(),
        inteiro("NOTA_CODIGO", "Nota Código").de("N.CODIGO"),
        inteiro("NOTA_CODIGOF", "Nota Códigof").de("N.CODIGOF"),
        inteiro("EDICAO_ID", "Edição ID"),
        inteiro("EDICAO_CODIGO", "Edição Código").de("E.CODIGO"),
        inteiro("EDICAO_CODIGOF", "Edição Códigof").de("E.CODIGOF"),
    };
    // The order of the appends sets the column order. Invoice items carry only the REMESSA values.
    c << edicao() << produto(true) << cadastros(QStringLiteral("Fornecedor Nome"))
      << valores({QStringLiteral("REMESSA")});
    return tabelaJuntada(QStringLiteral("NOTA_ITEM"), QStringLiteral("I"), c,
                         QStringLiteral("FROM NOTA_ITEM I JOIN NOTA N ON N.ID = I.NOTA_ID ") + itemEditionJoins());
}

// A return-call item settles one delivered batch: copies returned (ENCALHE) and sold (VENDA).
// ERRO holds what an import found wrong with the row; it lives only on the client.
Tabela tabelaCEItem()
{
    // The header columns CE_CODIGO and CE_CODIGOF are required here, unlike NOTA_CODIGO on invoice
    // items.
    QList<Campo> c{
        chave(),
        inteiro("ITEM", "Item").obrigatorio().comPadrao(1),
        inteiro("REMESSA", "Remessa").obrigatorio().comZero(),
        inteiro("ENCALHE", "Encalhe").obrigatorio().comZero(),
        inteiro("VENDA", "Venda").obrigatorio().comZero(),
        inteiro("CE_ID", "CE ID").obrigatorio(),
        inteiro("CE_CODIGO", "CE Código").obrigatorio().de("C.CODIGO"),
        inteiro("CE_CODIGOF", "CE Códigof").obrigatorio().de("C.CODIGOF"),
        inteiro("EDICAO_ID", "Edição ID").obrigatorio(),
        inteiro("EDICAO_CODIGO", "Edição Código").obrigatorio().de("E.CODIGO"),
        inteiro("EDICAO_CODIGOF", "Edição Códigof").obrigatorio().de("E.CODIGOF"),
    };
    // ERRO is a client-only text column of up to 100 characters. Values are added for all three
    // quantities, giving six calculated amount columns.
    c << edicao() << produto(false) << cadastros(QStringLiteral("Fernecedor Nome"))
      << texto("ERRO", 100, "Erro").calculado()
      << valores({QStringLiteral("REMESSA"), QStringLiteral("ENCALHE"), QStringLiteral("VENDA")});
    // Items use alias I, and their header CE is joined as C before the edition joins.
    return tabelaJuntada(QStringLiteral("CE_ITEM"), QStringLiteral("I"), c,
                         QStringLiteral("FROM CE_ITEM I JOIN CE C ON C.ID = I.CE_ID ") + itemEditionJoins());
}

} // namespace velto::dm
