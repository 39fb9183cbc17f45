/*
 * Builds the login dialog: four line edits laid out in a form inside the body that TfDialogo
 * provides, with OK enabled only while all four hold text. preencher fills the edits and valores
 * reads them back, with the user name upper-cased. FormShow refreshes the actions and puts the
 * caret in the user field. OK runs the base dialog's handling and then closes with mrOk.
 */
#include "app/tflogin.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfLogin::TfLogin(QWidget *parent)
    : TfDialogo(parent)
{
    setObjectName(QStringLiteral("fLogin"));
    setWindowTitle(QStringLiteral("Login"));

    // Each edit is a child of the dialog with a fixed objectName and a length limit, so it is
    // freed with the dialog and can be found by name.
    const auto edit = [this](const char *name, int maxLength) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1StringView(name));
        e->setMaxLength(maxLength);
        return e;
    };
    eServidor = edit("eServidor", 31);
    eServidor->setToolTip(QStringLiteral("IP ou nome do servidor.\nExemplo:\n192.168.0.10\n127.0.0.1\nlocalhost\nSERVIDOR"));
    eBancoDados = edit("eBancoDados", 70);
    eBancoDados->setToolTip(QStringLiteral(
        "Apelido ou pasta e nome do banco de dados\nExemplo:\nVELTO\nVELTO_TESTE\n"
        "/var/lib/firebird/data/velto.fdb\n/srv/firebird/velto.fdb"));
    eUsuario = edit("eUsuario", 31);
    eSenha = edit("eSenha", 32);
    eSenha->setEchoMode(QLineEdit::Password);

    auto *form = new QFormLayout;
    const auto row = [&](const QString &label, QLineEdit *e) {
        auto *l = new QLabel(label, this);
        // The buddy makes the label's & mnemonic (Alt+V, Alt+B, Alt+U, Alt+S) move focus to its
        // edit.
        l->setBuddy(e);
        form->addRow(l, e);
    };
    row(QStringLiteral("Ser&vidor"), eServidor);
    row(QStringLiteral("&Banco Dados"), eBancoDados);
    row(QStringLiteral("&Usuário"), eUsuario);
    row(QStringLiteral("&Senha"), eSenha);
    corpo()->addLayout(form);

    setTabOrder(eServidor, eBancoDados);
    setTabOrder(eBancoDados, eUsuario);
    setTabOrder(eUsuario, eSenha);
    // The chain ends on bOK and then bCancelar, the buttons of the base dialog.
    setTabOrder(eSenha, bOK);
    setTabOrder(bOK, bCancelar);

    bindFormKeyDown();
    // The predicate is evaluated on every updateActions call, so clearing any field, for example
    // the password, disables OK until it is typed again.
    onUpdate(aOK, [this] {
        return !eServidor->text().isEmpty() && !eBancoDados->text().isEmpty()
            && !eUsuario->text().isEmpty() && !eSenha->text().isEmpty();
    });
    for (QLineEdit *e : {eServidor, eBancoDados, eUsuario, eSenha})
        connect(e, &QLineEdit::textChanged, this, [this] { updateActions(); });
}

void TfLogin::preencher(const velto::LoginValores &valores)
{
    eServidor->setText(valores.Servidor);
    eBancoDados->setText(valores.BancoDados);
    eUsuario->setText(valores.Usuario);
    eSenha->setText(valores.Senha);
}

velto::LoginValores TfLogin::valores() const
{
    // Only the user name is changed, to upper case; server, database and password go back exactly
    // as typed.
    return {eServidor->text(), eBancoDados->text(), eUsuario->text().toUpper(), eSenha->text()};
}

void TfLogin::FormShow()
{
    // No saved states and no rights: the connection does not exist yet.
    updateActions();
    eUsuario->setFocus();
}

void TfLogin::aOKExecute()
{
    TfDialogo::aOKExecute();
    // Runs after the base handling, so the dialog closes with mrOk only when that handling
    // returned normally.
    setModalResultQuietly(mrOk);
}
