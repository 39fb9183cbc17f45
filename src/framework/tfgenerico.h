#pragma once

#include "framework/tfcadastro.h"

#include <QPointer>

// The saved-query window: runs the saved searches of window "Genérico" free-form. A query
// fills the list (its rows editable and applied back to the table it reads); statements run
// in one transaction and their rows affected are shown. A timing note goes to the clipboard.
class TfGenerico : public TfCadastro
{
    Q_OBJECT

public:
    explicit TfGenerico(QWidget *parent = nullptr);

    void aPesquisarExecute() override;
    void aAplicarExecute() override;
    bool aPesquisarUpdate() const override;

protected:
    void FormShow() override;
    void FormClose() override;
};

extern QPointer<TfGenerico> fGenerico;
