/*
 * Runs the return-call report dialog. A return call is picked by CODIGO or CODIGOF through a
 * CodeNameLookup, and the layout options are offered beside it. On OK the dialog opens the items
 * into dmA->cdsRelatorio and sends them to the page printer or to the roll. The options depend on
 * each other: each price checkbox enables its decimal radio pair, and Bobina shows the second-line
 * group. FormShow reapplies these links after saved states are restored. definirFormatos turns the
 * options into sPrecoLiquido and sTotalLiquido before any output reads them.
 */
#include "reports/tfrelatorioce.h"
#include "reports/reportfields.h"

#include "common/error.h"
#include "common/messages.h"
#include "data/tdma/tdma.h"
#include "framework/speedbutton.h"
#include "framework/cursorespera.h"
#include "framework/lookuptargets.h"
#include "reporting/tdmr.h"
#include "reports/codenamelookup.h"
#include "reports/returncallreport.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>
#include <tuple>

using namespace velto;
using namespace velto::reportfields;

namespace {

// Quatro is the four-decimal format used when 9,9999 is chosen; Codigof is the CE column shown in
// the second edit.
const QString Codigof = QStringLiteral("CODIGOF");
const QString Quatro = QStringLiteral(",##0.0000");

} // namespace

TfRelatorioCE::TfRelatorioCE(QWidget *parent)
    : ReportDialog(parent)
{
    setWindowTitle(QStringLiteral("Relatório Chamada Encalhe"));

    // Both edits hold at most 10 characters and get the form's key-press and key-down bindings.
    const auto edit = [this](const char *name, const char *hint) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(10);
        e->setToolTip(QString::fromUtf8(hint));
        bindFormKeyPress(e);
        bindFormKeyDown(e);
        return e;
    };
    eCECodigo = edit("eCECodigo", "Código Chamada Encalhe");
    eCECodigof = edit("eCECodigof", "Códigof Chamada Encalhe");

    aCE = newAction(QStringLiteral("aCE"), QStringLiteral("F12"), QKeySequence(Qt::Key_F12));
    aCE->setToolTip(QStringLiteral("Chamada Encalhe"));
    // F12 opens the register window listed under its command's name; off while there is none
    if (registerWindows().contains(aCE->objectName()))
        onExecute(aCE, [this] { aCEExecute(); });
    else
        aCE->setEnabled(false);
    sbtCE = velto::speedButton(this, QStringLiteral("sbtCE"), aCE);
    // The paste command hands cdsCE to the lookup.
    onExecute(aColar, [this] { aColarExecute(); });
    // OK is enabled only while the code edit has text; the lookup's fill calls requestActionUpdate
    // so this is re-evaluated after a find.
    onUpdate(aOK, [this] { return !eCECodigo->text().isEmpty(); });

    const auto check = [](QWidget *parent, const char *name, const char *caption, const char *hint = nullptr) {
        auto *box = new QCheckBox(QString::fromUtf8(caption), parent);
        box->setObjectName(QString::fromLatin1(name));
        if (hint)
            box->setToolTip(QString::fromUtf8(hint));
        return box;
    };
    // Each pair of radio buttons on a panel of its own, so the pairs do not exclude each other.
    const auto pair = [](QWidget *panel, const char *name2, const char *name4) {
        // The two-decimal button starts checked. Both buttons start disabled until their checkbox
        // is checked.
        auto *two = new QRadioButton(QStringLiteral("9,99"), panel);
        two->setObjectName(QString::fromLatin1(name2));
        two->setChecked(true);
        auto *four = new QRadioButton(QStringLiteral("9,9999"), panel);
        four->setObjectName(QString::fromLatin1(name4));
        auto *row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(two);
        row->addWidget(four);
        row->addStretch();
        two->setEnabled(false);
        four->setEnabled(false);
        return std::pair{two, four};
    };
    cbEspaco = check(this, "cbEspaco", "&Espaço", "Espaço para anotar encalhe e venda");
    cbPrecoLiquido = check(this, "cbPrecoLiquido", "&Preço Líquido");
    auto *pPreco = new QWidget(this);
    std::tie(rbPrecoLiquidoDecimal2, rbPrecoLiquidoDecimal4) =
        pair(pPreco, "rbPrecoLiquidoDecimal2", "rbPrecoLiquidoDecimal4");
    cbTotalLiquido = check(this, "cbTotalLiquido", "&Total Líquido");
    pTotalLiquido = new QWidget(this);
    pTotalLiquido->setObjectName(QStringLiteral("pTotalLiquido"));
    std::tie(rbTotalLiquidoDecimal2, rbTotalLiquidoDecimal4) =
        pair(pTotalLiquido, "rbTotalLiquidoDecimal2", "rbTotalLiquidoDecimal4");
    cbMensagem = check(this, "cbMensagem", "&Mensagem");
    cbRecibo = check(this, "cbRecibo", "&Recibo");
    cbBobina = check(this, "cbBobina", "&Bobina");
    cbEmail = check(this, "cbEmail", "Em&ail");
    gbListarSegundaLinha = new QGroupBox(QStringLiteral("&Listar Segunda Linha"), this);
    gbListarSegundaLinha->setObjectName(QStringLiteral("gbListarSegundaLinha"));
    cbLancamento = check(gbListarSegundaLinha, "cbLancamento", "Lançamento");
    cbTituloCapa = check(gbListarSegundaLinha, "cbTituloCapa", "Título Capa");
    auto *segunda = new QVBoxLayout(gbListarSegundaLinha);
    segunda->addWidget(cbLancamento);
    segunda->addWidget(cbTituloCapa);
    // Only ImprimirBobina reads the second-line boxes, so the group is shown only while Bobina is
    // checked.
    gbListarSegundaLinha->setVisible(false);

    connect(cbPrecoLiquido, &QCheckBox::toggled, this, [this] { cbPrecoLiquidoClick(); });
    connect(cbTotalLiquido, &QCheckBox::toggled, this, [this] { cbTotalLiquidoClick(); });
    connect(cbBobina, &QCheckBox::toggled, this, [this] { cbBobinaClick(); });

    auto *grid = new QGridLayout;
    const auto label = [&](const QString &caption, QWidget *buddy, int row) {
        auto *l = new QLabel(caption, this);
        l->setBuddy(buddy);
        grid->addWidget(l, row, 0);
    };
    label(QStringLiteral("&Código"), eCECodigo, 0);
    grid->addWidget(eCECodigo, 0, 1);
    grid->addWidget(sbtCE, 0, 2);
    label(QStringLiteral("Código&f"), eCECodigof, 1);
    grid->addWidget(eCECodigof, 1, 1);
    int row = 2;
    // The nine options take rows 2 to 10, each spanning columns 1 and 2; the group box goes on row
    // 11.
    for (QWidget *w : std::initializer_list<QWidget *>{cbEspaco, cbPrecoLiquido, pPreco, cbTotalLiquido, pTotalLiquido,
                                                      cbMensagem, cbRecibo, cbBobina, cbEmail})
        grid->addWidget(w, row++, 1, 1, 2);
    grid->addWidget(gbListarSegundaLinha, row, 1, 1, 2);
    // Stretching the empty column 3 keeps the controls packed to the left.
    grid->setColumnStretch(3, 1);
    corpo()->addLayout(grid);

    // The tab chain follows the display order, visiting each radio button on its own and ending
    // with the second-line boxes.
    QWidget *previous = eCECodigo;
    for (QWidget *next : std::initializer_list<QWidget *>{
             eCECodigof, cbEspaco, cbPrecoLiquido, rbPrecoLiquidoDecimal2, rbPrecoLiquidoDecimal4, cbTotalLiquido,
             rbTotalLiquidoDecimal2, rbTotalLiquidoDecimal4, cbMensagem, cbRecibo, cbBobina, cbEmail, cbLancamento,
             cbTituloCapa}) {
        setTabOrder(previous, next);
        previous = next;
    }

    // The second edit of this lookup holds CODIGOF instead of a name. On a find, both edits are
    // filled and the OK state is refreshed.
    m_ce = new CodeNameLookup(
        this, eCECodigo, eCECodigof, QStringLiteral("SELECT CODIGO, CODIGOF FROM CE "),
        [this](const DataSet &found) {
            eCECodigo->setText(text(found, Codigo));
            eCECodigof->setText(text(found, Codigof));
            requestActionUpdate();
        },
        CodeNameLookup::Second::OwnNumber);
}

TfRelatorioCE::~TfRelatorioCE() = default;

void TfRelatorioCE::Executar(const QString &codigo, const QString &codigof)
{
    // The dialog lives on the stack and is freed when ShowModal returns; the presets are set
    // before it is shown.
    TfRelatorioCE dialog;
    dialog.eCECodigo->setText(codigo);
    dialog.eCECodigof->setText(codigof);
    dialog.ShowModal();
}

void TfRelatorioCE::FormShow()
{
    ReportDialog::FormShow();
    // The restored states come back without their clicks: the dependent controls follow them.
    for (auto [two, four] : {std::pair{rbPrecoLiquidoDecimal2, rbPrecoLiquidoDecimal4},
                             std::pair{rbTotalLiquidoDecimal2, rbTotalLiquidoDecimal4}})
        if (!two->isChecked() && !four->isChecked())
            two->setChecked(true);
    cbPrecoLiquidoClick();
    cbTotalLiquidoClick();
    cbBobinaClick();
    eCECodigo->setFocus();
}

// ---- return call ----

void TfRelatorioCE::eCECodigoExit()
{
    // Leaving the code edit looks up by code; leaving the CODIGOF edit looks up by that number.
    m_ce->codigoExit();
}

void TfRelatorioCE::eCECodigofExit()
{
    m_ce->nomeExit();
}

void TfRelatorioCE::aCEExecute()
{
    // Opens the register window listed under aCE's object name on cdsCE.
    m_ce->fromRegister(aCE->objectName(), dmA->cdsCE);
}

void TfRelatorioCE::aColarExecute()
{
    m_ce->paste(dmA->cdsCE);
}

// ---- options ----

void TfRelatorioCE::cbPrecoLiquidoClick()
{
    rbPrecoLiquidoDecimal2->setEnabled(cbPrecoLiquido->isChecked());
    rbPrecoLiquidoDecimal4->setEnabled(cbPrecoLiquido->isChecked());
}

void TfRelatorioCE::cbTotalLiquidoClick()
{
    rbTotalLiquidoDecimal2->setEnabled(cbTotalLiquido->isChecked());
    rbTotalLiquidoDecimal4->setEnabled(cbTotalLiquido->isChecked());
}

void TfRelatorioCE::cbBobinaClick()
{
    gbListarSegundaLinha->setVisible(cbBobina->isChecked());
}

void TfRelatorioCE::definirFormatos()
{
    // Four decimals apply only when both the checkbox and its 9,9999 button are checked. With
    // Preço Líquido unchecked, a selected 9,9999 still gives Duas. sTotalLiquido also formats the
    // gross and discount totals, not only the net ones.
    sPrecoLiquido = cbPrecoLiquido->isChecked() && rbPrecoLiquidoDecimal4->isChecked() ? Quatro : Duas;
    sTotalLiquido = cbTotalLiquido->isChecked() && rbTotalLiquidoDecimal4->isChecked() ? Quatro : Duas;
}

// ---- the run ----

void TfRelatorioCE::aOKExecute()
{
    // startRun throws when the run stops, so everything below runs only with items open.
    startRun(*m_ce, [this] { return AbrirRelatorio(); });
    definirFormatos();
    // The roll output replaces the page report, and with it the e-mail.
    if (cbBobina->isChecked()) {
        ImprimirBobina();
        return;
    }
    // The side margins are 7 mm. The e-mail is sent only after page output was made, not when
    // printing is cancelled.
    printPages({QStringLiteral("Chamada Encalhe: Código ") + eCECodigo->text() + QStringLiteral(" Códigof ")
                    + eCECodigof->text(),
                [this](ReportCanvas &c) { RelatorioPrintHeader(c); }, [this](ReportCanvas &c) { RelatorioPrint(c); },
                7.0, [this](TdmR &run) {
                    if (cbEmail->isChecked())
                        enviarEmail(run);
                }});
}

void TfRelatorioCE::enviarEmail(TdmR &run)
{
    // A cancelled prompt returns no value and nothing is sent.
    const std::optional<QString> fornecedor = messages().input(
        QStringLiteral("Fornecedor"), QStringLiteral("Informar o código do fornecedor que deseja enviar email.\n\nCódigo"),
        QString());
    if (!fornecedor)
        return;
    bool ok = false;
    const qlonglong codigo = fornecedor->toLongLong(&ok);
    std::unique_ptr<DataSet> found;
    // A code that is not a number, or lies outside the 32-bit range (e.g. "abc" or 3000000000),
    // skips the query and ends in the same "Não encontrou fornecedor" as an unknown code.
    if (ok && codigo >= std::numeric_limits<qint32>::min() && codigo <= std::numeric_limits<qint32>::max())
        found = dmA->Pesquisar(QStringLiteral("SELECT NOME, EMAIL FROM FORNECEDOR WHERE CODIGO = :CODIGO"), {codigo});
    if (!found || found->isEmpty())
        throw Error(QStringLiteral("Não encontrou fornecedor"));
    // Only the first supplier row found is used.
    found->first();
    // The PDF is named after the return call's CODIGOF and carries the typed supplier code, the
    // supplier's name and its e-mail.
    run.CriarPdf(run.rvsRelatorio, QStringLiteral("Chamada Encalhe ") + eCECodigof->text(), *fornecedor,
                 text(*found, QStringLiteral("NOME")), text(*found, QStringLiteral("EMAIL")));
}

bool TfRelatorioCE::AbrirRelatorio()
{
    // The guard restores the cursor on every exit, including the throw below.
    cursorEspera(true);
    const auto restaurar = qScopeGuard([] { cursorEspera(false); });
    DataSet &cds = dmA->cdsRelatorio;
    Provider &dsp = dmA->provedor(cds);
    // The dataset is closed before its provider's SQL and parameters are replaced.
    cds.close();
    bool ok = false;
    // The code must parse whole as an integer: "12a" throws before any query.
    const qint32 codigo = eCECodigo->text().toInt(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(eCECodigo->text()));
    dsp.setSql(returnCallReportSql());
    dsp.clearParams();
    dsp.setParam(QStringLiteral("CE_CODIGO"), codigo);
    cds.clearFields();   // the working set takes this query's columns
    dmA->Abrir(cds);
    // The order is applied on the client after the data is fetched, not in the SQL.
    cds.setIndexFieldNames(returnCallReportOrder());
    // False means no items, which startRun turns into "Não encontrou registro".
    return !cds.isEmpty();
}
