#pragma once

#include "framework/tfcadastro.h"

class QLineEdit;

// The definition of a register of rows with a code and a name (subjects, groups, movement
// kinds, publishers, authors): queries, form, grid and filters over `cds` of `table`. A
// register with more columns adds them to the definition before passing it on.
velto::RegisterDefinition codeAndNameDefinition(const QString &table, const QString &caption, Image icon,
                                                velto::DataSet &cds);

// The window of such a register.
class CodeAndNameRegister : public TfCadastro
{
    Q_OBJECT

public:
    QLineEdit *dbeCodigo;
    QLineEdit *dbeNome;

protected:
    CodeAndNameRegister(QWidget *parent, velto::RegisterDefinition definition);
};
