#pragma once

#include "framework/tfcadastro.h"

#include <functional>

class QComboBox;
class QLineEdit;

// What tells the three person registers (suppliers, customers, sellers) apart; each window's
// file holds one of these as its declarative table.
struct PersonTable
{
    QString table;               // "FORNECEDOR"
    QString caption;             // "Fornecedor"
    Image icon = Image::Supplier;
    velto::DataSet *dataSet = nullptr;
    QString columns;             // the queries' column list, ending in a blank
    QString greeting;            // the mass e-mail's first line, "Prezado Fornecedor,\n\n"
    QString emailHint;           // empty: the command's caption
    QString codeLabelName;       // the search page's code label
    QList<velto::FormField> head;     // the form before dbeEndereco
    QList<velto::FormField> middle;   // the form between dbeIE and dbeEMail
    QString siteLabel;
    QStringList grid;            // the list page's columns, in order
    QList<velto::ActionDefinition> extraActions;
    // The company-registry lookup leaves NOME alone: a seller's NOME is its database login.
    bool keepsNameOnLookup = false;
};

// The family's window: the register over its table with the mass e-mail, and the commands
// served by windows built elsewhere (labels, postal code, company registry, route, customer
// statement). Those commands exist with their captions, shortcuts and codes and stay
// disabled until the program gives them a handler in personCommands().
class PersonRegister : public TfCadastro
{
    Q_OBJECT

public:
    using Command = std::function<void(PersonRegister &)>;
    // Set once by the program before the windows are made; an empty one keeps its command off.
    struct Commands
    {
        Command aEtiqueta;                  // labels of the listed rows
        Command aCEP;                       // postal-code lookup into the current row (also the grid's CEP button)
        Command aCNPJ;                      // company-registry lookup into the current row
        Command aRota;                      // route to the current row's address
        Command aRelatorioExtratoCliente;   // customer statement of the current customer
    };
    static Commands &commands();

    const PersonTable &person() const { return m_person; }

    QAction *aEnviarEmail;
    QAction *aEtiqueta;
    QAction *aCNPJ;
    QAction *aRelatorioExtratoCliente = nullptr;   // customers only

    QLineEdit *dbeCodigo;
    QLineEdit *dbeNome;
    QLineEdit *dbeCEP;
    QLineEdit *dbeCNPJ;
    QLineEdit *dbeEMail;
    QComboBox *dbcbUF;
    QComboBox *dbcbAtivo;

    // The mass e-mail: subject and message asked, one message per listed row with an address,
    // failures and rows without one logged, the count shown at the end.
    void aEnviarEmailExecute();

protected:
    PersonRegister(QWidget *parent, PersonTable person);

private:
    void bindCommand(QAction *action, const Command &handler, bool needsRows);
    // The company-registry lookup as this register runs it: a seller keeps its NOME.
    Command keepingName(const Command &lookup) const;

    PersonTable m_person;
};

// The 27 federative units offered for UF.
const QStringList &unidadesFederativas();
// The distributor file formats a supplier's TIPO_ARQUIVO takes.
const QStringList &tiposArquivo();

// Controls every person form has, for the windows' tables.
velto::FormField personCode();                       // dbeCodigo
velto::FormField personName();                       // dbeNome
velto::FormField personActive(const QString &label); // dbcbAtivo
