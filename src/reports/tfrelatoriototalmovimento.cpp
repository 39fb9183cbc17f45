/*
 * Totals movements per group, with the grouping chosen in rgAgrupar and an optional seller and
 * period as filters, printed on paper or on the receipt printer. AbrirRelatorio builds the SQL
 * through movementTotalsSql from the grouping index, the seller filter and the checked dates, and
 * loads cdsRelatorio ordered by Codigo. aOKExecute then prints either the roll or the pages. Each
 * output walks the rows, feeds them into a MovementTotals and ends with a totals line, and the two
 * totals lines differ in the Caixa column.
 */
#include "reports/tfrelatoriototalmovimento.h"
#include "reports/reportfields.h"

#include "common/error.h"
#include "common/formats.h"
#include "common/routines_text.h"
#include "data/tdma/tdma.h"
#include "framework/cursorespera.h"
#include "framework/errorguard.h"
#include "framework/fields/datepicker.h"
#include "framework/fields/radiogroup.h"
#include "reporting/bobina/bobinatxt.h"
#include "reporting/reportenvironment.h"
#include "reporting/reportrows.h"
#include "reporting/tdmr.h"
#include "reports/codenamelookup.h"
#include "reports/movementtotals.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

#include <limits>

using namespace velto;
using namespace velto::reportfields;

namespace {

// Formats a field's money value with the given pattern; the paper uses the grouped ",##0.00"
// pattern and the roll the plain "0.00".
QString money(const Field &field, QStringView format)
{
    return field.asMoney().format(format);
}

} // namespace

TfRelatorioTotalMovimento::TfRelatorioTotalMovimento(QWidget *parent)
    : ReportDialog(parent)
{
    setWindowTitle(QStringLiteral("Relatório Total Movimento"));

    // A chosen seller's code and name go straight into the two fields.
    const RegisterPicker vendedor = addRegisterPicker(
        QStringLiteral("Vendedor"), Qt::Key_F4, QStringLiteral("SELECT CODIGO, NOME FROM VENDEDOR "),
        [this](const DataSet &row) {
            eVendedorCodigo->setText(row.fieldByName(Codigo).asString());
            eVendedorNome->setText(row.fieldByName(Nome).asString());
        },
        [this] { aVendedorExecute(); });
    eVendedorCodigo = vendedor.codigo;
    eVendedorNome = vendedor.nome;
    aVendedor = vendedor.action;
    sbtVendedor = vendedor.button;
    m_vendedor = vendedor.lookup;
    onExecute(aColar, [this] { aColarExecute(); });

    dtpInicio = new DatePicker(this);
    dtpInicio->setObjectName(QStringLiteral("dtpInicio"));
    dtpInicio->setToolTip(QStringLiteral("Início Período"));
    dtpFim = new DatePicker(this);
    dtpFim->setObjectName(QStringLiteral("dtpFim"));
    dtpFim->setToolTip(QStringLiteral("Fim Período"));

    cbBobina = new QCheckBox(QStringLiteral("&Bobina"), this);
    cbBobina->setObjectName(QStringLiteral("cbBobina"));

    // Ten captions in two columns; index 7 preselects "Histórico". The index, not the caption,
    // reaches movementTotalsSql, so reordering groupingCaptions changes which grouping each choice
    // runs.
    rgAgrupar = new RadioGroup(QStringLiteral("&Agrupar"), groupingCaptions(), this, 2);
    rgAgrupar->setObjectName(QStringLiteral("rgAgrupar"));
    rgAgrupar->setItemIndex(7);

    auto *grid = new QGridLayout;
    const auto label = [&](const QString &text, QWidget *buddy, int row) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        grid->addWidget(l, row, 0);
    };
    vendedor.place(grid, 0);
    label(QStringLiteral("&Início"), dtpInicio, 1);
    grid->addWidget(dtpInicio, 1, 1);
    label(QStringLiteral("&Fim"), dtpFim, 2);
    grid->addWidget(dtpFim, 2, 1);
    grid->addWidget(cbBobina, 3, 1);
    // The radio group spans columns 0 to 3 of row 4.
    grid->addWidget(rgAgrupar, 4, 0, 1, 4);
    grid->setColumnStretch(2, 1);
    corpo()->addLayout(grid);

    setTabOrder(eVendedorNome, dtpInicio);
    setTabOrder(dtpInicio, dtpFim);
    setTabOrder(dtpFim, cbBobina);
    setTabOrder(cbBobina, rgAgrupar);
}

TfRelatorioTotalMovimento::~TfRelatorioTotalMovimento() = default;

void TfRelatorioTotalMovimento::Executar()
{
    TfRelatorioTotalMovimento dialog;
    dialog.ShowModal();
}

const QStringList &TfRelatorioTotalMovimento::groupingCaptions()
{
    // Built once on first use and shared by every dialog.
    static const QStringList captions = {
        QStringLiteral("Assunto"), QStringLiteral("Autor"), QStringLiteral("Cliente"),
        QStringLiteral("Edição"), QStringLiteral("Editora"), QStringLiteral("Fornecedor"),
        QStringLiteral("Grupo"), QStringLiteral("Histórico"), QStringLiteral("Produto"),
        QStringLiteral("Vendedor")};
    return captions;
}

void TfRelatorioTotalMovimento::FormShow()
{
    ReportDialog::FormShow();
    eVendedorCodigo->setFocus();
    // Both dates are reset to today on each show, so the default period is the current day.
    dtpInicio->setDate(QDate::currentDate());
    dtpFim->setDate(QDate::currentDate());
}

// ---- seller ----

void TfRelatorioTotalMovimento::eVendedorCodigoExit()
{
    m_vendedor->codigoExit();
}

void TfRelatorioTotalMovimento::eVendedorNomeExit()
{
    m_vendedor->nomeExit();
}

void TfRelatorioTotalMovimento::aVendedorExecute()
{
    m_vendedor->fromRegister(aVendedor->objectName(), dmA->cdsVendedor);
}

void TfRelatorioTotalMovimento::aColarExecute()
{
    m_vendedor->paste(dmA->cdsVendedor);
}

// ---- the run ----

void TfRelatorioTotalMovimento::aOKExecute()
{
    startRun(*m_vendedor, [this] { return AbrirRelatorio(); });
    if (cbBobina->isChecked()) {
        ImprimirBobina();
        return;
    }
    printPages({QStringLiteral("Total Movimento"), [this](ReportCanvas &c) { RelatorioPrintHeader(c); },
                [this](ReportCanvas &c) { RelatorioPrint(c); }, std::nullopt, {}});
}

bool TfRelatorioTotalMovimento::AbrirRelatorio()
{
    cursorEspera(true);
    const auto restaurar = qScopeGuard([] { cursorEspera(false); });
    DataSet &cds = dmA->cdsRelatorio;
    Provider &dsp = dmA->provedor(cds);
    cds.close();
    // An empty code means no seller filter. toLongLong returns 0 for text that is not a number,
    // and that 0 is passed as the parameter.
    const bool vendedor = !eVendedorCodigo->text().isEmpty();
    dsp.setSql(movementTotalsSql(rgAgrupar->itemIndex(), vendedor, dtpInicio->isChecked(), dtpFim->isChecked()));
    dsp.clearParams();
    if (vendedor)
        dsp.setParam(QStringLiteral("VENDEDOR_CODIGO"), eVendedorCodigo->text().toLongLong());
    if (dtpInicio->isChecked())
        dsp.setParam(QStringLiteral("INICIO"), dtpInicio->date());
    if (dtpFim->isChecked())
        dsp.setParam(QStringLiteral("FIM"), dtpFim->date());
    dmA->Abrir(cds);
    // Rows are ordered by group code, and an empty result returns false.
    cds.setIndexFieldNames(Codigo);
    return !cds.isEmpty();
}

// ---- on paper ----

void TfRelatorioTotalMovimento::RelatorioPrintHeader(ReportCanvas &c)
{
    dmR->Cabecalho(QDate::currentDate());
    const double left = c.marginLeft();
    const double right = c.pageWidth() - c.marginRight();
    // The seller line appears only when the report is filtered by a seller.
    if (!eVendedorCodigo->text().isEmpty()) {
        c.printLeft(left, QStringLiteral("Vendedor"));
        c.printRight(left + 25, eVendedorCodigo->text());
        c.printLeft(left + 30, eVendedorNome->text());
        c.rule(0.7);
        c.newLine();
    }
    // The offsets 20, 22, 102, 117, 144 and 171 must match RelatorioPrint's.
    c.printRight(left + 20, QStringLiteral("Código"));
    c.printLeft(left + 22, rgAgrupar->itemText(rgAgrupar->itemIndex()));
    c.printRight(left + 102, QStringLiteral("Lançamento"));
    c.printRight(left + 117, QStringLiteral("Qtde"));
    c.printRight(left + 144, QStringLiteral("Caixa"));
    c.printRight(left + 171, QStringLiteral("Fornecedor"));
    c.printRight(right, QStringLiteral("Lucro"));
    c.rule(0.7);
    c.newLine();
}

void TfRelatorioTotalMovimento::RelatorioPrint(ReportCanvas &c)
{
    const double left = c.marginLeft();
    const double right = c.pageWidth() - c.marginRight();
    DataSet &cds = dmA->cdsRelatorio;
    // The totals start from zero on each print and take in each row after it is drawn.
    MovementTotals total;
    printRows(c, cds, dmA->LinhaSeparadora, [&] {
        c.printRight(left + 20, cds.fieldByName(Codigo).asString());
        c.printLeft(left + 22, cds.fieldByName(Nome).asString());
        c.printRight(left + 102, formatInteger(cds.fieldByName(QStringLiteral("LANCAMENTO")).asInteger(), u",##0"));
        c.printRight(left + 117, formatInteger(cds.fieldByName(QStringLiteral("QUANTIDADE")).asInteger(), u",##0"));
        c.printRight(left + 144, money(cds.fieldByName(QStringLiteral("CAIXA")), u",##0.00"));
        c.printRight(left + 171, money(cds.fieldByName(QStringLiteral("FORNECEDOR")), u",##0.00"));
        c.printRight(right, money(cds.fieldByName(QStringLiteral("LUCRO")), u",##0.00"));
        total.add(cds);
    });
    // Under "Caixa" the paper adds the credit sales to the rows' cash; the roll does not.
    c.printRight(left + 20, formatInteger(total.rows, u",##0"));
    c.printRight(left + 102, formatInteger(total.lancamento, u",##0"));
    c.printRight(left + 117, formatInteger(total.quantidade, u",##0"));
    c.printRight(left + 144, (total.caixa + total.fiado).format(u",##0.00"));
    c.printRight(left + 171, total.fornecedor.format(u",##0.00"));
    c.printRight(right, total.lucro.format(u",##0.00"));
}

// ---- on the receipt printer ----

void TfRelatorioTotalMovimento::ImprimirBobina()
{
    // The widths 3, 1, 9, 4, 4, 9, 9 and 9 add up to a 48-character line; the grouping caption is
    // cut to 9 characters to fit.
    BobinaTxt bobina(BobinaTxt::Framing::Full);
    bobina.reportHeader(shop(), dmA->Usuario, QDateTime::currentDateTime());
    if (!eVendedorCodigo->text().isEmpty()) {
        bobina.text(QStringLiteral("Vendedor ") + eVendedorCodigo->text() + QLatin1Char(' ') + eVendedorNome->text());
        bobina.rule();
    }
    bobina.text(CompletarEsquerda(QStringLiteral("Cod"), 3) + QLatin1Char(' ')
                + CompletarDireita(rgAgrupar->itemText(rgAgrupar->itemIndex()).left(9), 9)
                + CompletarEsquerda(QStringLiteral("Lan"), 4) + CompletarEsquerda(QStringLiteral("Qde"), 4)
                + CompletarEsquerda(QStringLiteral("Caixa"), 9) + CompletarEsquerda(QStringLiteral("Fornec"), 9)
                + CompletarEsquerda(QStringLiteral("Lucro"), 9));
    bobina.rule();

    DataSet &cds = dmA->cdsRelatorio;
    MovementTotals total;
    for (cds.first(); !cds.eof(); cds.next()) {
        bobina.text(CompletarEsquerda(cds.fieldByName(Codigo).asString(), 3) + QLatin1Char(' ')
                    + CompletarDireita(cds.fieldByName(Nome).asString().left(9), 9)
                    + CompletarEsquerda(formatInteger(cds.fieldByName(QStringLiteral("LANCAMENTO")).asInteger(), u"0"), 4)
                    + CompletarEsquerda(formatInteger(cds.fieldByName(QStringLiteral("QUANTIDADE")).asInteger(), u"0"), 4)
                    + CompletarEsquerda(money(cds.fieldByName(QStringLiteral("CAIXA")), u"0.00"), 9)
                    + CompletarEsquerda(money(cds.fieldByName(QStringLiteral("FORNECEDOR")), u"0.00"), 9)
                    + CompletarEsquerda(money(cds.fieldByName(QStringLiteral("LUCRO")), u"0.00"), 9));
        total.add(cds);
    }
    bobina.rule();
    // The 14-character field covers the space, the name and the Lan columns (1 + 9 + 4), so the
    // launch total lines up under Lan.
    bobina.text(CompletarEsquerda(formatInteger(total.rows, u"0"), 3)
                + CompletarEsquerda(formatInteger(total.lancamento, u"0"), 14)
                + CompletarEsquerda(formatInteger(total.quantidade, u"0"), 4)
                + CompletarEsquerda(total.caixa.format(u"0.00"), 9)
                + CompletarEsquerda(total.fornecedor.format(u"0.00"), 9)
                + CompletarEsquerda(total.lucro.format(u"0.00"), 9));
    bobina.rule();
    bobina.finish();
}
