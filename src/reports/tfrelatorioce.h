#pragma once

#include "reports/reportdialog.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QWidget;

namespace velto {
class CodeNameLookup;
class ReportCanvas;
class ReturnCallTotals;
} // namespace velto

// The return-call report: the items of one return call as the newsstand settles them with
// the distributor (delivered, returned and sold copies, prices, amounts and totals), or the
// same as a blank form to count the returns by hand ("Espaço"); on paper, optionally as a PDF
// e-mailed to a supplier, or on the receipt printer. The rows are TdmA's cdsRelatorio.
class TfRelatorioCE : public ReportDialog
{
    Q_OBJECT

public:
    explicit TfRelatorioCE(QWidget *parent = nullptr);
    ~TfRelatorioCE() override;

    // A new dialog without owner, shown modally and freed, on the return call whose CODIGO
    // and CODIGOF are given as text (empty: nothing preset, as from the main window). The
    // presets are taken as they stand, without the edits' lookups. Every launcher calls this:
    // the main window, the return-call register and the return-call items window.
    static void Executar(const QString &codigo = {}, const QString &codigof = {});

    QLineEdit *eCECodigo;
    QToolButton *sbtCE;
    QLineEdit *eCECodigof;
    QCheckBox *cbEspaco;
    QCheckBox *cbPrecoLiquido;
    QRadioButton *rbPrecoLiquidoDecimal2;
    QRadioButton *rbPrecoLiquidoDecimal4;
    QCheckBox *cbTotalLiquido;
    QWidget *pTotalLiquido;
    QRadioButton *rbTotalLiquidoDecimal2;
    QRadioButton *rbTotalLiquidoDecimal4;
    QCheckBox *cbMensagem;
    QCheckBox *cbRecibo;
    QCheckBox *cbBobina;
    QCheckBox *cbEmail;
    QGroupBox *gbListarSegundaLinha;
    QCheckBox *cbLancamento;
    QCheckBox *cbTituloCapa;
    QAction *aCE;

    void eCECodigoExit();
    void eCECodigofExit();
    void aCEExecute();
    void aColarExecute();
    void cbPrecoLiquidoClick();
    void cbTotalLiquidoClick();
    void cbBobinaClick();
    void aOKExecute() override;
    // Opens the return call's items into cdsRelatorio; whether there are any.
    bool AbrirRelatorio();
    void RelatorioPrintHeader(velto::ReportCanvas &canvas);
    void RelatorioPrint(velto::ReportCanvas &canvas);
    void ImprimirBobina();

    // The number formats of the run: of the net unit price and of the net amounts and totals.
    QString sPrecoLiquido;
    QString sTotalLiquido;

protected:
    void FormShow() override;

private:
    void definirFormatos();
    void enviarEmail(TdmR &run);
    void totaisPagina(velto::ReportCanvas &c, const velto::ReturnCallTotals &totais);

    velto::CodeNameLookup *m_ce;
};
