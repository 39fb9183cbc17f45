#pragma once

#include "framework/tfbase.h"

class QPushButton;
class QVBoxLayout;

// The base of the OK/Cancel dialogs: OK (the default button, Enter) closes with mrOk after
// the dialog's work, "Cancelar" (Escape) closes with mrCancel. With the report option
// "Retornar Janela Anterior" on, the dialog stays open after each OK.
class TfDialogo : public TfBase
{
    Q_OBJECT

public:
    explicit TfDialogo(QWidget *parent = nullptr);

    QAction *aOK;
    QPushButton *bOK;
    QPushButton *bCancelar;

    // Where a dialog puts its own controls, above the buttons.
    QVBoxLayout *corpo() const { return m_corpo; }

protected:
    // The OK work; dialogs that do work on OK call this first. A failure is shown and keeps
    // the dialog open, so nothing typed is lost.
    virtual void aOKExecute();

    void keyPressEvent(QKeyEvent *event) override;

private:
    void executarOK();

    QVBoxLayout *m_corpo;
};
