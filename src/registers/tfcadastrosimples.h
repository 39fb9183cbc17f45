#pragma once

#include "framework/grid/gridmodel.h"
#include "framework/tfcadastro.h"

class QLineEdit;

// A register of rows with only a code and a name (subjects, groups, movement kinds,
// publishers, authors): the queries, the form and the grid over `cds` of `tabela`. `extra`
// names further columns selected after NOME (", CREDITO_DEBITO"); the register adds their
// controls itself.
class TfCadastroSimples : public TfCadastro
{
    Q_OBJECT

public:
    QLineEdit *dbeCodigo;
    QLineEdit *dbeNome;

protected:
    TfCadastroSimples(QWidget *parent, const QString &tabela, const QString &janela, int icone,
                      velto::DataSet &cds, const QString &extra = {});
    // The grid's columns: CODIGO, NOME and then `extra`.
    void definirColunas(const QList<velto::GridColumn> &extra = {});
};
