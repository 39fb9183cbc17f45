#pragma once

#include "framework/tfdialogo.h"
#include "reporting/labellayout.h"

class QLineEdit;

namespace velto {
class DataSet;
}

// The label sheet's geometry for one run of address labels: read from the settings row at
// every show, changed for the run, kept there by "Salvar". OK closes only with eight whole
// numbers that fit one label on the page.
class TfEtiqueta : public TfDialogo
{
    Q_OBJECT

public:
    explicit TfEtiqueta(QWidget *parent = nullptr);

    // The labels command of a register: the dialog, then one label for each row `listed`
    // holds (changes not yet applied included) in the order of its index fields, by "CODIGO"
    // when it has none (also while a title click sorts it), through the report engine;
    // nothing when the dialog is cancelled.
    static void Executar(velto::DataSet &listed);
    // The run alone, with a geometry already taken from the dialog.
    static void Imprimir(velto::DataSet &listed, const velto::LabelGeometry &geometry);

    QLineEdit *eMargemEsquerda;
    QLineEdit *eMargemDireita;
    QLineEdit *eMargemSuperior;
    QLineEdit *eMargemInferior;
    QLineEdit *eLargura;
    QLineEdit *eAltura;
    QLineEdit *eEspaco;
    QLineEdit *eFonte;
    QAction *aSalvar;

    // The eight edits as whole numbers; a blank or a text that is not one is refused with a
    // message naming its edit, which takes the focus.
    velto::LabelGeometry geometry() const;

    void aSalvarExecute();
    void aOKExecute() override;

protected:
    void FormShow() override;

private:
    QList<QLineEdit *> edits() const;
};
