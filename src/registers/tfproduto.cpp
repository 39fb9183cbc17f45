/*
 * Describes the products register as one RegisterDefinition for TfCadastro. Its query joins each
 * product to supplier, publisher, author, subject and group through dm::productRegisterJoins. It
 * also holds form rows with one reference row per register, grid columns, filters on the product's
 * codes, name and five referenced codes, and five lookups. Each lookup fills one of those code
 * ranges.
 */
#include "registers/tfproduto.h"

#include "data/tdma/joins.h"
#include "data/tdma/tdma.h"
#include "framework/lookuptargets.h"

using namespace velto;

QPointer<TfProduto> fProduto;

namespace {

// Hints of several lines break them as the shop's other programs do.
QString lines(const QStringList &l)
{
    // Joins with CR LF: {"Código Produto", "Preenchimento Automático"} becomes one two-line hint.
    return l.join(QStringLiteral("\r\n"));
}

// A reference row of the form: the code (and own number), the name and the lookup's button.
QList<FormField> reference(const QString &label, const QString &prefix, const QString &field, const QString &action,
                           const QString &codeHint = {}, const QString &ownNumberHint = {})
{
    // Only the supplier passes an own-number hint, so only it gets dbeFornecedorCodigof on
    // FORNECEDOR_CODIGOF between its code and name. The other four rows are code and name alone.
    QList<FormField> row{edit(QStringLiteral("dbe%1Codigo").arg(prefix), field + QStringLiteral("_CODIGO"), label)
                             .withHint(codeHint)};
    if (!ownNumberHint.isEmpty())
        row << edit(QStringLiteral("dbe%1Codigof").arg(prefix), field + QStringLiteral("_CODIGOF"))
                   .withHint(ownNumberHint)
                   .besidePrevious();
    row << edit(QStringLiteral("dbe%1Nome").arg(prefix), field + QStringLiteral("_NOME"))
               .besidePrevious()
               .withButton(QStringLiteral("sbt%1").arg(prefix), action);
    return row;
}

// A filter row of a referenced register's code, with its lookup's button.
SearchFilter referenceFilter(const QString &label, const QString &prefix, const QString &alias, const QString &table,
                             const QString &action)
{
    // For prefix "Editora" and alias "D" this gives eEditoraDe and eEditoraAte over D.CODIGO,
    // named EDITORA_CODIGO, with button sbtPesquisaEditora. There is no name part, so the lookups
    // below target only these two edits.
    SearchFilter f = codeRange(label, QStringLiteral("e%1De").arg(prefix), QStringLiteral("e%1Ate").arg(prefix),
                               alias + QStringLiteral(".CODIGO"), table + QStringLiteral("_CODIGO"))
                         .withButton(QStringLiteral("sbtPesquisa%1").arg(prefix), action);
    // Set as on the product's own code ranges.
    f.copyDown = true;
    return f;
}

RegisterDefinition produto()
{
    // Dereferences dmA, so TdmA must exist before the window is made.
    DataSet &cds = dmA->cdsProduto;
    RegisterDefinition d;
    d.table = QStringLiteral("PRODUTO");
    d.caption = QStringLiteral("Produto");
    d.icon = Image::Product;
    d.dataSet = &cds;
    // the joins are inner: a product whose five pointed rows are not all there is not listed
    d.setQueries(QStringLiteral("P.ID, P.CODIGO, P.CODIGOF, P.NOME, P.FORNECEDOR_ID, "
                                "F.CODIGO FORNECEDOR_CODIGO, F.CODIGOF FORNECEDOR_CODIGOF, F.NOME FORNECEDOR_NOME, "
                                "P.EDITORA_ID, D.CODIGO EDITORA_CODIGO, D.NOME EDITORA_NOME, "
                                "P.AUTOR_ID, U.CODIGO AUTOR_CODIGO, U.NOME AUTOR_NOME, "
                                "P.ASSUNTO_ID, A.CODIGO ASSUNTO_CODIGO, A.NOME ASSUNTO_NOME, "
                                "P.GRUPO_ID, G.CODIGO GRUPO_CODIGO, G.NOME GRUPO_NOME, "
                                "P.CODIGO_BARRAS, P.ISBN, P.PRECO, P.DESCONTO, "
                                "P.MINIMO, P.LOCALIZACAO, P.OBSERVACAO "),
                 QStringLiteral("PRODUTO P ") + dm::productRegisterJoins(),
                 QStringLiteral("P.ID"), QStringLiteral("P.CODIGO"));

    // The first form row holds the product's code (styled as info), its own code CODIGOF (styled
    // as a code) and the name, side by side.
    d.fields = {
        edit(QStringLiteral("dbeCodigo"), QStringLiteral("CODIGO"), QStringLiteral("Pro&duto"))
            .info()
            .withHint(lines({QStringLiteral("Código Produto"), QStringLiteral("Preenchimento Automático")})),
        edit(QStringLiteral("dbeCodigof"), QStringLiteral("CODIGOF"))
            .code()
            .besidePrevious()
            .withHint(lines({QStringLiteral("Códigof Produto"), QStringLiteral("Definido pelo fornecedor"),
                             QStringLiteral("Se não informar, será igual ao código")})),
        edit(QStringLiteral("dbeNome"), QStringLiteral("NOME")).besidePrevious().withHint(QStringLiteral("Nome Produto")),
    };
    // The five referenced registers come in the same order as their filters and lookups.
    d.fields << reference(QStringLiteral("For&necedor"), QStringLiteral("Fornecedor"), QStringLiteral("FORNECEDOR"),
                          QStringLiteral("aFornecedor"), QStringLiteral("Código Fornecedor"),
                          QStringLiteral("Códigof Fornecedor"))
             << reference(QStringLiteral("&Editora"), QStringLiteral("Editora"), QStringLiteral("EDITORA"),
                          QStringLiteral("aEditora"))
             << reference(QStringLiteral("A&utor"), QStringLiteral("Autor"), QStringLiteral("AUTOR"),
                          QStringLiteral("aAutor"))
             << reference(QStringLiteral("A&ssunto"), QStringLiteral("Assunto"), QStringLiteral("ASSUNTO"),
                          QStringLiteral("aAssunto"))
             << reference(QStringLiteral("&Grupo"), QStringLiteral("Grupo"), QStringLiteral("GRUPO"),
                          QStringLiteral("aGrupo"));
    d.fields << edit(QStringLiteral("dbeCodigoBarras"), QStringLiteral("CODIGO_BARRAS"), QStringLiteral("Código &Barras"))
             << edit(QStringLiteral("dbeISBN"), QStringLiteral("ISBN"), QStringLiteral("&ISBN"))
             << edit(QStringLiteral("dbePreco"), QStringLiteral("PRECO"), QStringLiteral("Preç&o"))
             << edit(QStringLiteral("dbeDesconto"), QStringLiteral("DESCONTO"), QStringLiteral("Descon&to"))
                    .withHint(lines({QStringLiteral("Desconto aplicado sobre o preço de venda."),
                                     QStringLiteral("Percentual de lucro sobre o preço de venda."),
                                     QStringLiteral("Exemplo: "),
                                     QStringLiteral("Produto comprado por $0,96, vendido por $1,20, "),
                                     QStringLiteral("lucro $0,24 e desconto 20,00 = 0,24 : 1,20 x 100")}))
             << edit(QStringLiteral("dbeMinimo"), QStringLiteral("MINIMO"), QStringLiteral("&Mínimo"))
                    .withHint(QStringLiteral("Estoque mínimo"))
             << edit(QStringLiteral("dbeLocalizacao"), QStringLiteral("LOCALIZACAO"), QStringLiteral("Locali&zação"))
             << edit(QStringLiteral("dbeObservacao"), QStringLiteral("OBSERVACAO"), QStringLiteral("Obser&vação"));

    // CODIGO uses the info colour, matching the form's .info() edit. CODIGOF uses the code colour.
    d.columns = {GridColumn{QStringLiteral("CODIGO"), {}, 0, true, TfCadastro::infoColor()},
                 gridColumn(QStringLiteral("CODIGOF"), TfCadastro::CodeColor)};
    // The rest follow the select list in plain columns; the ID columns are left out.
    for (const char *c : {"NOME", "FORNECEDOR_CODIGO", "FORNECEDOR_CODIGOF", "FORNECEDOR_NOME", "EDITORA_CODIGO",
                          "EDITORA_NOME", "AUTOR_CODIGO", "AUTOR_NOME", "ASSUNTO_CODIGO", "ASSUNTO_NOME",
                          "GRUPO_CODIGO", "GRUPO_NOME", "CODIGO_BARRAS", "ISBN", "PRECO", "DESCONTO", "MINIMO",
                          "LOCALIZACAO", "OBSERVACAO"})
        d.columns << gridColumn(QLatin1String(c));

    // This range names its two labels, and the name part names lPesquisaNome, unlike the other
    // filters.
    SearchFilter codigo = codeRange(QStringLiteral("&Código Produto"), QStringLiteral("eCodigoDe"),
                                    QStringLiteral("eCodigoAte"), QStringLiteral("P.CODIGO"), QStringLiteral("CODIGO"))
                              .withLabelNames({QStringLiteral("lPesquisaCodigo"), QStringLiteral("lCodigoAte")});
    codigo.copyDown = true;
    // The supplier's own code of the product gets a range of its own, over P.CODIGOF.
    SearchFilter codigof = codeRange(QStringLiteral("Có&digof Produto"), QStringLiteral("eCodigofDe"),
                                     QStringLiteral("eCodigofAte"), QStringLiteral("P.CODIGOF"), QStringLiteral("CODIGOF"));
    codigof.copyDown = true;
    // The page order is the product's code, own code and name, then the five registers' code
    // ranges.
    d.filters = {
        codigo,
        codigof,
        namePart(QStringLiteral("No&me Produto"), QStringLiteral("eNome"), QStringLiteral("P.NOME"), QStringLiteral("NOME"))
            .withLabelNames({QStringLiteral("lPesquisaNome")}),
        referenceFilter(QStringLiteral("For&necedor"), QStringLiteral("Fornecedor"), QStringLiteral("F"),
                        QStringLiteral("FORNECEDOR"), QStringLiteral("aFornecedor")),
        referenceFilter(QStringLiteral("&Editora"), QStringLiteral("Editora"), QStringLiteral("D"),
                        QStringLiteral("EDITORA"), QStringLiteral("aEditora")),
        referenceFilter(QStringLiteral("&Autor"), QStringLiteral("Autor"), QStringLiteral("U"), QStringLiteral("AUTOR"),
                        QStringLiteral("aAutor")),
        referenceFilter(QStringLiteral("Ass&unto"), QStringLiteral("Assunto"), QStringLiteral("A"),
                        QStringLiteral("ASSUNTO"), QStringLiteral("aAssunto")),
        referenceFilter(QStringLiteral("&Grupo"), QStringLiteral("Grupo"), QStringLiteral("G"), QStringLiteral("GRUPO"),
                        QStringLiteral("aGrupo")),
    };

    // the five registers, in the paste's order of targets
    for (const auto &[table, prefix] : {std::pair{"FORNECEDOR", "Fornecedor"}, std::pair{"EDITORA", "Editora"},
                                        std::pair{"AUTOR", "Autor"}, std::pair{"ASSUNTO", "Assunto"},
                                        std::pair{"GRUPO", "Grupo"}})
        d.lookups << lookupTarget(cds, QLatin1String(table),
                                  {QStringLiteral("e%1De").arg(QLatin1String(prefix)),
                                   QStringLiteral("e%1Ate").arg(QLatin1String(prefix))});
    // The product's code edit is named as the active control.
    d.activeControl = QStringLiteral("dbeCodigo");
    return d;
}

} // namespace

TfProduto::TfProduto(QWidget *parent) : TfCadastro(parent, produto())
{
}
