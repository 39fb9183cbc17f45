#pragma once

#include "framework/tfcadastro.h"

class QComboBox;
class QLineEdit;

namespace velto {
class DatePicker;
}

// What sets an invoice header register apart from a return-call one.
struct HeaderKind
{
    QString table;            // "NOTA"
    QString caption;          // "Nota": also the saved searches' window name
    Image icon = Image::Invoice;
    velto::DataSet *dataSet = nullptr;
    bool dueDate = false;     // VENCIMENTO on the form and in the grid
    bool changeDateEditable = true;
};

// The headers of the distributors' documents (invoices and return calls): one window over
// TdmA's header dataset, searched by code, own number, issue and change dates; closed and
// reopened through FECHADA.
class HeaderRegister : public TfCadastro
{
    Q_OBJECT

public:
    // Search page.
    QLineEdit *eCodigofDe;
    QLineEdit *eCodigofAte;
    velto::DatePicker *dtpEmissaoDe;
    velto::DatePicker *dtpEmissaoAte;
    velto::DatePicker *dtpAlteracaoDe;
    velto::DatePicker *dtpAlteracaoAte;

    // Form page; dbeVencimento only where the header has a due date.
    QLineEdit *dbeCodigo;
    QLineEdit *dbeCodigof;
    QLineEdit *dbeEmissao;
    QLineEdit *dbeAlteracao;
    QLineEdit *dbeVencimento = nullptr;
    QComboBox *dbcbFechada;
    QLineEdit *dbeUsuario;
    QLineEdit *dbeObservacao;

protected:
    HeaderRegister(QWidget *parent, const HeaderKind &kind, const QList<velto::ActionDefinition> &actions = {});
};
