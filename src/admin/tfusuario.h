#pragma once

#include "framework/tfdialogo.h"

class QLineEdit;

// Asks for a server user's name and password, twice. The caller sets the caption ("Inserir
// Usuário" or "Alterar Senha Usuário") and, for a password change, the name in a disabled
// field; it reads the edits after OK and frees the dialog.
class TfUsuario : public TfDialogo
{
    Q_OBJECT

public:
    explicit TfUsuario(QWidget *parent = nullptr);

    QLineEdit *eUsuario;
    QLineEdit *eSenha;
    QLineEdit *eConfirmarSenha;

    // The name as it goes to the server (upper case).
    QString Usuario() const;

protected:
    void FormShow() override;
    void aOKExecute() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether a key typed into eUsuario gets through.
    static bool eUsuarioKeyPress(const QKeyEvent *event);
};
