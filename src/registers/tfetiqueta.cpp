/*
 * A dialog for the label sheet's geometry, kept in the CONFIGURAR row with ID 1. Eight edits map
 * by position to kColunas, to edits() and to LabelGeometry's fields, so all three must stay in the
 * same order. geometry() turns the edits into whole numbers or throws. OK then checks the labels
 * against the default page before closing. Executar shows the dialog and passes the result to
 * Imprimir. Imprimir copies the listed rows into dmA->cdsRelatorio and runs the report, whose
 * print handler draws labels from that copy.
 */
#include "registers/tfetiqueta.h"

#include "common/error.h"
#include "data/dataset/datasetcopy.h"
#include "data/tdma/tdma.h"
#include "reporting/tdmr.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace velto;

namespace {

// The order of these columns is the order of edits() and of the :CODIGO1 to :CODIGO8 parameters.
// FormShow reads them by position.
const QString kColunas = QStringLiteral(
    "ETIQUETA_MARGEM_ESQUERDA, ETIQUETA_MARGEM_DIREITA, ETIQUETA_MARGEM_SUPERIOR, ETIQUETA_MARGEM_INFERIOR, "
    "ETIQUETA_LARGURA, ETIQUETA_ALTURA, ETIQUETA_ESPACO, ETIQUETA_FONTE");

// Only digits, and no more than an int holds: the key filter is bypassed by a drop, and a
// sign or blank would be taken by a lenient conversion.
bool wholeNumber(const QString &text, int &value)
{
    // An empty edit is refused rather than read as 0.
    if (text.isEmpty())
        return false;
    // Any character outside '0' to '9' refuses the text, including '-', '+' and spaces.
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    bool ok = false;
    // toInt fails past the int range. "9999999999" fits the edit's 10 characters but is over
    // 2147483647, so it is refused.
    value = text.toInt(&ok);
    return ok;
}

} // namespace

TfEtiqueta::TfEtiqueta(QWidget *parent) : TfDialogo(parent)
{
    setWindowTitle(QStringLiteral("Etiqueta"));

    auto *grid = new QGridLayout;
    const auto edit = [&](QLineEdit *&e, const char *name, const QString &caption, const QString &hint,
                          int row, int column) {
        // Each edit starts at "0" and holds at most 10 characters.
        e = new QLineEdit(QStringLiteral("0"), this);
        e->setObjectName(QLatin1StringView(name));
        e->setMaxLength(10);
        if (!hint.isEmpty())
            e->setToolTip(hint);
        bindFormKeyPress(e);
        bindFormKeyDown(e);
        auto *label = new QLabel(caption, this);
        // The buddy lets the label's & mnemonic focus the edit. It is also how geometry() finds a
        // caption for its message.
        label->setBuddy(e);
        // Column 0 fills grid columns 0 and 1, and column 1 fills 2 and 3: the margins on the
        // left, size, gap and font on the right.
        grid->addWidget(label, row, column * 2, Qt::AlignRight);
        grid->addWidget(e, row, column * 2 + 1);
    };
    edit(eMargemEsquerda, "eMargemEsquerda", QStringLiteral("Margem &Esquerda"), {}, 0, 0);
    edit(eMargemDireita, "eMargemDireita", QStringLiteral("Margem &Direita"), {}, 1, 0);
    edit(eMargemSuperior, "eMargemSuperior", QStringLiteral("Margem &Superior"), {}, 2, 0);
    edit(eMargemInferior, "eMargemInferior", QStringLiteral("Margem &Inferior"), {}, 3, 0);
    edit(eLargura, "eLargura", QStringLiteral("&Largura"), QStringLiteral("Largura da etiqueta."), 0, 1);
    edit(eAltura, "eAltura", QStringLiteral("&Altura"), QStringLiteral("Atura da etiqueta."), 1, 1);
    edit(eEspaco, "eEspaco", QStringLiteral("Espaç&o"), QStringLiteral("Espaço entre as etiquetas."), 2, 1);
    edit(eFonte, "eFonte", QStringLiteral("&Fonte"), {}, 3, 1);
    corpo()->addLayout(grid);

    QWidget *const order[] = {eMargemEsquerda, eMargemDireita, eMargemSuperior, eMargemInferior,
                              eLargura, eAltura, eEspaco, eFonte, bOK, bCancelar};
    // Chains each pair so Tab runs down the margins, then width, height, gap and font, then OK and
    // Cancel.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // "Salvar" is reached only through the popup menu.
    aSalvar = newAction(QStringLiteral("aSalvar"), QStringLiteral("Salvar"), {}, [this] { aSalvarExecute(); });
    pmBase->addAction(aSalvar);
}

QList<QLineEdit *> TfEtiqueta::edits() const
{
    return {eMargemEsquerda, eMargemDireita, eMargemSuperior, eMargemInferior,
            eLargura, eAltura, eEspaco, eFonte};
}

void TfEtiqueta::FormShow()
{
    TfDialogo::FormShow();
    // Only the row with ID 1 is read. Its fields are taken by position in kColunas order.
    const auto cds = dmA->Pesquisar(QStringLiteral("SELECT ") + kColunas + QStringLiteral(" FROM CONFIGURAR WHERE ID = 1"));
    // Without that row the edits keep their "0".
    if (!cds->isEmpty()) {
        const QList<QLineEdit *> e = edits();
        for (int i = 0; i < e.size(); ++i)
            e[i]->setText(cds->field(i).asString());   // an empty column gives an empty edit
    }
    eMargemEsquerda->setFocus();
}

LabelGeometry TfEtiqueta::geometry() const
{
    // Starts at zero; a failing edit throws before the values are used.
    int values[8] = {};
    const QList<QLineEdit *> e = edits();
    for (int i = 0; i < e.size(); ++i) {
        // The first bad edit stops the check, takes the focus with its text selected, and names
        // itself. "Margem &Esquerda" gives "Margem Esquerda: informe um número inteiro.".
        if (!wholeNumber(e[i]->text(), values[i])) {
            e[i]->setFocus();
            e[i]->selectAll();
            QString caption;
            for (QLabel *l : findChildren<QLabel *>())
                if (l->buddy() == e[i])
                    caption = l->text().remove(QLatin1Char('&'));
            throw Error(caption + QStringLiteral(": informe um número inteiro."));
        }
    }
    // Positional, in the order of edits().
    return LabelGeometry{values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7]};
}

void TfEtiqueta::aSalvarExecute()
{
    // Reading first means a bad edit throws before any UPDATE runs.
    const LabelGeometry g = geometry();
    // execute returns the number of rows changed, which is 0 when row 1 is missing.
    const qint64 gravadas = dmA->sqlcPrincipal.execute(
        QStringLiteral("UPDATE CONFIGURAR SET ETIQUETA_MARGEM_ESQUERDA = :CODIGO1, ETIQUETA_MARGEM_DIREITA = :CODIGO2, "
                       "ETIQUETA_MARGEM_SUPERIOR = :CODIGO3, ETIQUETA_MARGEM_INFERIOR = :CODIGO4, "
                       "ETIQUETA_LARGURA = :CODIGO5, ETIQUETA_ALTURA = :CODIGO6, ETIQUETA_ESPACO = :CODIGO7, "
                       "ETIQUETA_FONTE = :CODIGO8 WHERE ID = 1"),
        {g.marginLeft, g.marginRight, g.marginTop, g.marginBottom, g.width, g.height, g.gap, g.fontSize});
    // Without the settings row nothing was kept: not a success.
    if (gravadas == 0)
        throw Error(QStringLiteral("Não salvou a etiqueta: a configuração do sistema não foi encontrada."));
}

void TfEtiqueta::aOKExecute()
{
    // Any error thrown by geometry() or checkLabelGeometry below stops before the modal result is
    // set.
    TfDialogo::aOKExecute();
    const LabelGeometry g = geometry();
    const PageLayout page = defaultPageLayout();
    checkLabelGeometry(g, page.width, page.height);
    // Closes whatever the report dialogs' option says.
    setModalResultQuietly(mrOk);
}

void TfEtiqueta::Executar(DataSet &listed)
{
    LabelGeometry geometry;
    {
        TfEtiqueta dialog;
        if (dialog.ShowModal() != mrOk)
            return;
        // The geometry is read while the dialog still exists. The block then destroys the dialog
        // before printing starts.
        geometry = dialog.geometry();
    }
    Imprimir(listed, geometry);
}

void TfEtiqueta::Imprimir(DataSet &listed, const LabelGeometry &g)
{
    // What is being typed counts, as on every move of the list.
    listed.checkBrowseMode();
    // Without an order of fields, a sort by a click on a column title included, the labels
    // and the list go by code.
    if (listed.indexFieldNames().isEmpty())
        listed.setIndexFieldNames(QStringLiteral("CODIGO"));

    DataSet &cdsRelatorio = dmA->cdsRelatorio;
    // Closes cdsRelatorio on every way out, the "Não encontrou registro" error included. Declared
    // before `run`, so it is destroyed after it.
    struct Close { DataSet &cds; ~Close() { cds.close(); } } close{cdsRelatorio};
    copyRows(listed, cdsRelatorio);
    if (cdsRelatorio.isEmpty())
        throw Error(QStringLiteral("Não encontrou registro"));

    TdmRScope run;
    run->MargemEsquerda = g.marginLeft;
    run->MargemDireita = g.marginRight;
    run->MargemSuperior = g.marginTop;
    run->MargemInferior = g.marginBottom;
    run->Largura = g.width;
    run->Altura = g.height;
    run->Espaco = g.gap;
    run->Fonte = g.fontSize;
    run->rvsRelatorio.title = QStringLiteral("Etiqueta");
    // The handler reads dmA->cdsRelatorio, which stays open until `close` runs after execute
    // returns.
    run->rvsRelatorio.onPrint = [](ReportCanvas &canvas) { dmR->EtiquetaPrint(canvas, dmA->cdsRelatorio); };
    run->rvsRelatorio.execute();
}
