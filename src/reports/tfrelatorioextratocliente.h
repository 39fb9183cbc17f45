#pragma once

#include "common/money.h"
#include "reports/reportdialog.h"

class QCheckBox;
class QLineEdit;
class QToolButton;

namespace velto {
class CodeNameLookup;
class DataSet;
class DatePicker;
class ReportCanvas;
namespace fb {
class Transaction;
}
} // namespace velto

// The customer statement: one customer's movements of a period with their signed values and
// the running balance, which starts from the balance before the first listed movement and
// ends at the customer's current balance; on paper (optionally as a PDF e-mailed to the
// customer) or on the receipt printer. The rows are TdmA's cdsRelatorio.
class TfRelatorioExtratoCliente : public ReportDialog
{
    Q_OBJECT

public:
    explicit TfRelatorioExtratoCliente(QWidget *parent = nullptr);
    ~TfRelatorioExtratoCliente() override;

    // A new dialog without owner, shown modally and freed: with nothing preset (the main
    // window), or for the current row of a customer list (the customer register).
    static void Executar();
    static void Executar(const velto::DataSet &cliente);

    // The customer's SALDO and EMAIL at the last lookup. The run reads SALDO again.
    velto::Money SaldoAtual;
    QString Email;

    QLineEdit *eClienteCodigo;
    QLineEdit *eClienteNome;
    QToolButton *sbtCliente;
    velto::DatePicker *dtpInicio;
    velto::DatePicker *dtpFim;
    QCheckBox *cbTituloCapa;
    QCheckBox *cbMensagem;
    QCheckBox *cbRecibo;
    QCheckBox *cbBobina;
    QCheckBox *cbEmail;
    QAction *aCliente;

    // Takes the customer of the current row of `cliente` (CODIGO, NOME, SALDO, EMAIL).
    void preencherCliente(const velto::DataSet &cliente);

    void eClienteCodigoExit();
    void eClienteNomeExit();
    void aClienteExecute();
    void aColarExecute();
    void aOKExecute() override;
    // Opens the statement's rows into cdsRelatorio and, when there are any, reads the current
    // balance and the opening balance from the same snapshot; whether it found rows.
    bool AbrirRelatorio();
    velto::Money saldoAnterior() const { return m_saldoAnterior; }
    void RelatorioPrintHeader(velto::ReportCanvas &canvas);
    void RelatorioPrint(velto::ReportCanvas &canvas);
    void ImprimirBobina();

protected:
    void FormShow() override;

private:
    velto::Money SaldoAnterior(velto::fb::Transaction &transaction, qint32 codigo, const QDate &desde);
    QString produto(const velto::DataSet &rows) const;

    velto::CodeNameLookup *m_cliente;
    velto::Money m_saldoAnterior;
};
