/*
 * Builds the invoice items register. notaItem gathers the form, the grid columns and the
 * distributor-import commands into the ItemKind that ItemRegister is built from. The constructor
 * finds the four import commands by object name and routes them, like "Importar...", to
 * distributorimport with the Invoice kind. Unlike the return-call items, most fields can be edited
 * here, and the kind carries a MINIMO column.
 */
#include "stock/tfnotaitem.h"

#include "stock/distributorimportflow.h"

#include "data/dataset/dataset.h"
#include "data/tdma/tdma.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>

using namespace velto;

QPointer<TfNotaItem> fNotaItem;

namespace {

// The lines are joined with CR LF, so a hint shows as several lines.
QString lines(const QStringList &l)
{
    return l.join(QStringLiteral("\r\n"));
}

// The second hint line shared by the codigof fields of the invoice, supplier, product and edition.
const QString kDefinido = QStringLiteral("Definido pelo fornecedor");

// The form's fields. Here the supplier and lookup fields are editable and in the tab order;
// EDICAO_CODIGO and the two remessa totals are the only info fields.
QList<FormField> form()
{
    const auto code = [](const char *name, const char *field, const QString &label = {}) {
        return edit(QLatin1String(name), QLatin1String(field), label).code();
    };
    const auto plain = [](const char *name, const char *field, const QString &label = {}) {
        return edit(QLatin1String(name), QLatin1String(field), label);
    };
    // The first column holds the invoice codes, the item, the supplier, the product and the
    // edition, each with its lookup button at the end of its line.
    QList<FormField> f{
        code("dbeNotaCodigo", "NOTA_CODIGO", QStringLiteral("&Nota")).withHint(QStringLiteral("Código Nota")),
        code("dbeNotaCodigof", "NOTA_CODIGOF")
            .besidePrevious()
            .withHint(lines({QStringLiteral("Códigof Nota"), kDefinido}))
            .withButton(QStringLiteral("sbtNota"), QStringLiteral("aNota")),
        plain("dbeItem", "ITEM", QStringLiteral("&Item")),
        plain("dbeFornecedorCodigo", "FORNECEDOR_CODIGO", QStringLiteral("Forne&cedor"))
            .withHint(QStringLiteral("Código Fornecedor")),
        plain("dbeFornecedorCodigof", "FORNECEDOR_CODIGOF")
            .besidePrevious()
            .withHint(lines({QStringLiteral("Códigof Fornecedor"), kDefinido})),
        plain("dbeFornecedorNome", "FORNECEDOR_NOME")
            .besidePrevious()
            .withHint(QStringLiteral("Nome Fornecedor"))
            .withButton(QStringLiteral("sbtFornecedor"), QStringLiteral("aFornecedor")),
        code("dbeProdutoCodigo", "PRODUTO_CODIGO", QStringLiteral("Prod&uto")).withHint(QStringLiteral("Código Produto")),
        code("dbeProdutoCodigof", "PRODUTO_CODIGOF")
            .besidePrevious()
            .withHint(lines({QStringLiteral("Códigof Produto"), kDefinido})),
        plain("dbeProdutoNome", "PRODUTO_NOME")
            .besidePrevious()
            .withHint(QStringLiteral("Nome Produto"))
            .withButton(QStringLiteral("sbtProduto"), QStringLiteral("aProduto")),
        plain("dbeEdicaoCodigo", "EDICAO_CODIGO", QStringLiteral("&Edição"))
            .info()
            .noTabStop()
            .withHint(lines({QStringLiteral("Código Edição"), QStringLiteral("Preenchimento automático")})),
        code("dbeEdicaoCodigof", "EDICAO_CODIGOF")
            .besidePrevious()
            .withHint(lines({QStringLiteral("Códigof Edição"), kDefinido,
                             QStringLiteral("Se não informar, será igual ao código")})),
        plain("dbeTituloCapa", "TITULO_CAPA")
            .besidePrevious()
            .withHint(QStringLiteral("Título Capa"))
            .withButton(QStringLiteral("sbtEdicao"), QStringLiteral("aEdicao")),
    };
    // Each tuple gives an editable code and name pair with a lookup button. Only the Grupo label
    // carries a mnemonic, "&Grupo", while its prefix stays plain, so the control and field names
    // are unaffected.
    for (const auto &[label, prefix, action] :
         {std::tuple{"Editora", "Editora", "aEditora"}, std::tuple{"Autor", "Autor", "aAutor"},
          std::tuple{"Assunto", "Assunto", "aAssunto"}, std::tuple{"&Grupo", "Grupo", "aGrupo"}}) {
        const QString p = QLatin1String(prefix);
        // The field prefix is the uppercased prefix, for example "Autor" becomes "AUTOR".
        const QString field = p.toUpper();
        f << edit(QStringLiteral("dbe%1Codigo").arg(p), field + QStringLiteral("_CODIGO"), QLatin1String(label))
          << edit(QStringLiteral("dbe%1Nome").arg(p), field + QStringLiteral("_NOME"))
                 .besidePrevious()
                 .withButton(QStringLiteral("sbt%1").arg(p), QLatin1String(action));
    }
    // the edition's and the batch's values in the second column
    QList<FormField> second{
        plain("dbeEdicaoCapa", "EDICAO_CAPA", QStringLiteral("Edição Capa")),
        plain("dbeCodigoBarras", "CODIGO_BARRAS", QStringLiteral("Código &Barras")),
        plain("dbeISBN", "ISBN", QStringLiteral("ISBN")),
        plain("dbeLancamento", "LANCAMENTO", QStringLiteral("Lançamento")),
        plain("dbeRecolhimento", "RECOLHIMENTO", QStringLiteral("Recol&himento")),
        combo(QStringLiteral("dbcbTipoRecolhimento"), QStringLiteral("TIPO_RECOLHIMENTO"),
              QStringLiteral("&Tipo Recolhimento"), {QStringLiteral("Parcial"), QStringLiteral("Total")}),
        plain("dbeMinimo", "MINIMO", QStringLiteral("&Mínimo")),
        plain("dbePreco", "PRECO", QStringLiteral("Preç&o")),
        plain("dbeDesconto", "DESCONTO", QStringLiteral("&Desconto"))
            .withHint(lines({QStringLiteral("Desconto aplicado sobre o preço de venda."),
                             QStringLiteral("Percentual de lucro sobre o preço de venda."), QStringLiteral("Exemplo: "),
                             QStringLiteral("Produto comprado por $0,96, vendido por $1,20, "),
                             QStringLiteral("lucro $0,24 e desconto 20,00 = 0,24 : 1,20 x 100")})),
        plain("dbeRemessa", "REMESSA", QStringLiteral("Reme&ssa")),
        plain("dbeRemessaBruto", "REMESSA_BRUTO").info().noTabStop().withHint(QStringLiteral("Total bruto remessa")),
        plain("dbeRemessaLiquido", "REMESSA_LIQUIDO")
            .info()
            .noTabStop()
            .besidePrevious()
            .withHint(QStringLiteral("Total líquido remessa")),
        plain("dbeCapa", "CAPA", QStringLiteral("Capa")),
        plain("dbeLocalizacao", "LOCALIZACAO", QStringLiteral("Locali&zação")),
        plain("dbeObservacao", "OBSERVACAO", QStringLiteral("Obser&vação")),
    };
    // inColumn(1) puts each field in the second column, keeping the list order.
    for (FormField &s : second)
        f << s.inColumn(1);
    return f;
}

// The grid columns, in the order of the add calls.
QList<GridColumn> columns()
{
    const QColor info = TfCadastro::infoColor();
    QList<GridColumn> c;
    // add returns a pointer to the column it appended, so a caller can set readOnly or width. The
    // pointer is valid only until the next append, which may reallocate the list.
    const auto add = [&c](const char *field, const QColor &color = {}) {
        GridColumn g = gridColumn(QLatin1String(field), color);
        const QString name = g.fieldName;
        // codes, numbers and money
        g.titleRight = (name.contains(QLatin1String("CODIGO")) && name != QLatin1String("CODIGO_BARRAS"))
                       || name == QLatin1String("ITEM") || name.startsWith(QLatin1String("REMESSA"))
                       || name == QLatin1String("PRECO") || name == QLatin1String("MINIMO")
                       || name == QLatin1String("DESCONTO");
        c << g;
        return &c.last();
    };
    // The invoice codes lead the grid in the code colour, as the product and edition codes do
    // further on.
    add("NOTA_CODIGO", TfCadastro::CodeColor);
    add("NOTA_CODIGOF", TfCadastro::CodeColor);
    for (const char *f : {"ITEM", "FORNECEDOR_CODIGO", "FORNECEDOR_CODIGOF", "FORNECEDOR_NOME"})
        add(f);
    add("PRODUTO_CODIGO", TfCadastro::CodeColor);
    add("PRODUTO_CODIGOF", TfCadastro::CodeColor);
    add("PRODUTO_NOME");
    // Only EDICAO_CODIGO is read-only among the edition's columns, matching the form, where it is
    // an info field.
    add("EDICAO_CODIGO", info)->readOnly = true;
    add("EDICAO_CODIGOF", TfCadastro::CodeColor);
    for (const char *f : {"TITULO_CAPA", "EDICAO_CAPA", "CODIGO_BARRAS", "ISBN", "LANCAMENTO", "RECOLHIMENTO",
                          "TIPO_RECOLHIMENTO", "PRECO", "REMESSA", "MINIMO", "DESCONTO", "CAPA", "LOCALIZACAO",
                          "OBSERVACAO", "EDITORA_CODIGO", "EDITORA_NOME", "AUTOR_CODIGO", "AUTOR_NOME",
                          "ASSUNTO_CODIGO", "ASSUNTO_NOME", "GRUPO_CODIGO", "GRUPO_NOME"})
        add(f);
    // The two remessa totals close the grid: read-only, in the info colour, with a width of 90.
    for (const char *f : {"REMESSA_BRUTO", "REMESSA_LIQUIDO"}) {
        GridColumn *g = add(f, info);
        g->readOnly = true;
        g->width = 90;
    }
    return c;
}

// The description ItemRegister builds this window from. Its header is NOTA under the alias N.
ItemKind notaItem()
{
    ItemKind k;
    k.table = QStringLiteral("NOTA_ITEM");
    k.caption = QStringLiteral("Nota Item");
    k.icon = Image::InvoiceItem;
    k.dataSet = &dmA->cdsNotaItem;
    k.header = QStringLiteral("NOTA");
    k.headerAlias = QStringLiteral("N");
    k.headerControls = QStringLiteral("Nota");
    k.headerLabels = {QStringLiteral("&Código Nota"), QStringLiteral("Códigof Nota"), QStringLiteral("Nota Emissão")};
    // Only the delivered copies are counted, as a fragment in the same form as the return-call
    // kind's list.
    k.quantities = QStringLiteral("I.REMESSA, ");
    // The invoice kind has a minimum, shown in the form as MINIMO.
    k.minimum = true;
    // The flag reads false while dmA does not exist.
    k.closeFlag = [] { return dmA && dmA->FecharNota; };
    k.close = &invoiceClose();
    k.fields = form();
    k.columns = columns();
    // The import commands are the window's only extra commands.
    k.actions = items::distributorImports();
    k.activeControl = QStringLiteral("dbeNotaCodigo");
    return k;
}

} // namespace

// Each findChild name must match an import action name from items::distributorImports.
TfNotaItem::TfNotaItem(QWidget *parent)
    : ItemRegister(parent, notaItem()),
      aImportarMorvinta(findChild<QAction *>(QStringLiteral("aImportarMorvinta"))),
      aImportarDistrib(findChild<QAction *>(QStringLiteral("aImportarDistrib"))),
      aImportarSIC(findChild<QAction *>(QStringLiteral("aImportarSIC"))),
      aImportarTransbanca(findChild<QAction *>(QStringLiteral("aImportarTransbanca")))
{
    // Each format's command imports the first file selected in odCadastro, which is empty when
    // none is selected, together with the modifier keys held at that moment.
    serveDistributorImports([this](distributor::Format f) {
        distributorimport::importFile(this, distributorimport::Kind::Invoice, f, odCadastro->selectedFiles().value(0),
                                      QGuiApplication::queryKeyboardModifiers());
    });
}

void TfNotaItem::aImportarExecute()
{
    // The file dialog and the choice of format come from distributorimport, with the Invoice kind.
    distributorimport::aImportarExecute(this, odCadastro, distributorimport::Kind::Invoice);
}
