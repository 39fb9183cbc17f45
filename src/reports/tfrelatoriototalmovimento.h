#pragma once

#include "reports/reportdialog.h"

#include <QStringList>

class QCheckBox;
class QLineEdit;
class QToolButton;

namespace velto {
class CodeNameLookup;
class DatePicker;
class RadioGroup;
class ReportCanvas;
} // namespace velto

// The movement totals report: the movements, optionally of one seller and a period, summed
// by the server per group of the chosen kind (subject, author, customer, ...), on paper or on
// the receipt printer. The rows are TdmA's cdsRelatorio.
class TfRelatorioTotalMovimento : public ReportDialog
{
    Q_OBJECT

public:
    explicit TfRelatorioTotalMovimento(QWidget *parent = nullptr);
    ~TfRelatorioTotalMovimento() override;

    // A new dialog without owner, nothing preset, shown modally and freed: what the main
    // window's and the movement register's commands do.
    static void Executar();

    // The groupings of rgAgrupar, in order.
    static const QStringList &groupingCaptions();

    QLineEdit *eVendedorCodigo;
    QLineEdit *eVendedorNome;
    QToolButton *sbtVendedor;
    velto::DatePicker *dtpInicio;
    velto::DatePicker *dtpFim;
    QCheckBox *cbBobina;
    velto::RadioGroup *rgAgrupar;
    QAction *aVendedor;

    void eVendedorCodigoExit();
    void eVendedorNomeExit();
    void aVendedorExecute();
    void aColarExecute();
    void aOKExecute() override;
    // Builds and opens the grouped query into cdsRelatorio; whether it found rows.
    bool AbrirRelatorio();
    void RelatorioPrintHeader(velto::ReportCanvas &canvas);
    void RelatorioPrint(velto::ReportCanvas &canvas);
    void ImprimirBobina();

protected:
    void FormShow() override;

private:
    velto::CodeNameLookup *m_vendedor;
};
