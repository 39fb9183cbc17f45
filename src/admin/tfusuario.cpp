/*
 * Builds the user dialog: a name field kept in upper case and filtered key by key, two masked
 * password fields, and an OK action enabled only while all three hold text. Each text change calls
 * updateActions, so the OK rule is checked again. Key presses in the name field go through
 * eventFilter to eUsuarioKeyPress before the base dialog's filter. On OK, aOKExecute runs the base
 * checks, sets the result to mrOk, then throws an Error carrying the text of the first rule the
 * input breaks.
 */
#include "admin/tfusuario.h"

#include "admin/nomeusuario.h"
#include "common/error.h"

#include <QAction>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

using namespace velto;

namespace {

// Letters are shown and kept in upper case, however they arrive (typed or pasted).
class UpperCase : public QValidator
{
public:
    using QValidator::QValidator;
    // Never rejects anything. It only rewrites the text, so a typed "ana" is shown and kept as
    // "ANA"; the cursor position is left as it is.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

TfUsuario::TfUsuario(QWidget *parent)
    : TfDialogo(parent)
{
    setObjectName(QStringLiteral("fUsuario"));
    setWindowTitle(QStringLiteral("Usuário"));

    eUsuario = new QLineEdit(this);
    eUsuario->setObjectName(QStringLiteral("eUsuario"));
    // 31 matches the length limit named in the message aOKExecute throws.
    eUsuario->setMaxLength(31);
    eUsuario->setToolTip(QStringLiteral("Não usar acento no nome do usuário."));
    eUsuario->setValidator(new UpperCase(eUsuario));
    // Routes this field's key events to this dialog's eventFilter.
    eUsuario->installEventFilter(this);
    eSenha = new QLineEdit(this);
    eSenha->setObjectName(QStringLiteral("eSenha"));
    eConfirmarSenha = new QLineEdit(this);
    eConfirmarSenha->setObjectName(QStringLiteral("eConfirmarSenha"));
    for (QLineEdit *e : {eSenha, eConfirmarSenha}) {
        e->setMaxLength(32);
        e->setEchoMode(QLineEdit::Password);
    }

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    // The label's buddy lets its & letter (Alt+U, Alt+S, Alt+C) move focus to the edit.
    const auto row = [&](const QString &label, QLineEdit *e) {
        auto *l = new QLabel(label, this);
        l->setBuddy(e);
        form->addRow(l, e);
    };
    row(QStringLiteral("&Usuário"), eUsuario);
    row(QStringLiteral("&Senha"), eSenha);
    row(QStringLiteral("&Confirmar Senha"), eConfirmarSenha);
    corpo()->addLayout(form);

    setTabOrder(eUsuario, eSenha);
    setTabOrder(eSenha, eConfirmarSenha);
    setTabOrder(eConfirmarSenha, bOK);
    setTabOrder(bOK, bCancelar);

    for (QLineEdit *e : {eUsuario, eSenha, eConfirmarSenha}) {
        bindFormKeyDown(e);
        // Re-running updateActions on every edit re-evaluates the onUpdate rule below.
        connect(e, &QLineEdit::textChanged, this, [this] { updateActions(); });
    }
    // aOKUpdate
    onUpdate(aOK, [this] {
        // Only emptiness is checked here; the two passwords are compared in aOKExecute.
        return !eUsuario->text().isEmpty() && !eSenha->text().isEmpty() && !eConfirmarSenha->text().isEmpty();
    });
}

QString TfUsuario::Usuario() const
{
    // Upper-cased again so the returned name is upper case however the text entered the field.
    return eUsuario->text().toUpper();
}

void TfUsuario::FormShow()
{
    TfDialogo::FormShow();
    (eUsuario->isEnabled() ? eUsuario : eSenha)->setFocus();
}

void TfUsuario::aOKExecute()
{
    // Base checks run first; an exception from them ends this method before any check below.
    TfDialogo::aOKExecute();
    // Closes once the checks pass, whatever the report dialogs' option says.
    setModalResultQuietly(mrOk);
    const QString nome = Usuario();
    // The caption tells insert from password change, so SYSDBA is refused only when a user is
    // inserted.
    if (windowTitle() == QStringLiteral("Inserir Usuário") && nome == QStringLiteral("SYSDBA"))
        throw Error(QStringLiteral("Usuário não pode ser SYSDBA."));
    if (eSenha->text() != eConfirmarSenha->text())
        throw Error(QStringLiteral("Senha não confirmada."));
    // The first character must be A..Z, so "1ABC" and "_X" fail. The empty test guards at(0).
    if (nome.isEmpty() || nome.at(0) < u'A' || nome.at(0) > u'Z')
        throw Error(QStringLiteral("Usuário deve iniciar com letra A..Z"));
    // A pasted name skips the key filter; a name being chosen is checked whole.
    if (eUsuario->isEnabled() && !rights::isValidUserName(nome))
        throw Error(QStringLiteral("Usuário deve ter só letras A..Z, dígitos 0..9 e \"_\", até 31 caracteres."));
}

bool TfUsuario::eUsuarioKeyPress(const QKeyEvent *event)
{
    // Backspace and any Ctrl/Alt/Meta combination pass, so Ctrl+V still pastes; pasted text is
    // checked whole in aOKExecute.
    if (event->key() == Qt::Key_Backspace || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    const QString text = event->text();
    // Keys that type nothing (moving, Enter, Tab) are not the filter's business.
    if (text.isEmpty() || (text.size() == 1 && !text.at(0).isPrint()))
        return true;
    // Text of two or more characters from one key is refused.
    if (text.size() != 1)
        return false;
    const char16_t c = text.at(0).unicode();
    // Lower-case letters pass because the validator upper-cases them.
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool TfUsuario::eventFilter(QObject *watched, QEvent *event)
{
    // Only refused keys are swallowed; every other event goes on to TfDialogo's filter.
    if (watched == eUsuario && event->type() == QEvent::KeyPress && !eUsuarioKeyPress(static_cast<QKeyEvent *>(event)))
        return true;
    return TfDialogo::eventFilter(watched, event);
}
