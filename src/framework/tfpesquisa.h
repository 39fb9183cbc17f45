#pragma once

#include "framework/tfcadastro.h"

#include <QPointer>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// The register of saved searches (table PESQUISA): the named SQL texts each window offers in
// its Personalizada mode. Opened modeless from the main window and modally by F9.
class TfPesquisa : public TfCadastro
{
    Q_OBJECT

public:
    explicit TfPesquisa(QWidget *parent = nullptr);

    // The windows a saved search can belong to, in the order the lists show them.
    static const QStringList &Janelas();

    QComboBox *cbJanela;
    QLineEdit *dbeCodigo;
    QLineEdit *dbeNome;
    QComboBox *dbcbJanela;
    QPlainTextEdit *dbmSQL;

protected:
    void FormClose() override;
};

// The modeless instance the main window opens; null while none is open.
extern QPointer<TfPesquisa> fPesquisa;
