#pragma once

#include "app/inicio.h"
#include "framework/tfdialogo.h"

class QLineEdit;

// The login dialog: server, database, user and password, prefilled from the ini file. It is
// shown before the connection exists, so no saved states and no rights apply to it.
class TfLogin : public TfDialogo
{
    Q_OBJECT

public:
    explicit TfLogin(QWidget *parent = nullptr);

    QLineEdit *eServidor;
    QLineEdit *eBancoDados;
    QLineEdit *eUsuario;
    QLineEdit *eSenha;

    void preencher(const velto::LoginValores &valores);
    // What was typed, the user name in upper case.
    velto::LoginValores valores() const;

protected:
    void FormShow() override;
    void aOKExecute() override;
};
