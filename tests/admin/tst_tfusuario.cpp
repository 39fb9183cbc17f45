// The users dialog and the rights window's user commands, against the real server's security
// service: every user made here has a name unique to the process and is dropped again.
#include "admin/tfusuario.h"
#include "data/firebird/services.h"
#include "rightsfixture.h"
#include "scriptedmessages.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <atomic>

using namespace velto;
using velto::test::isqlAs;
using velto::test::ScriptedMessages;
using velto::test::ServerUser;
using velto::test::sqlText;
using velto::test::TestDatabase;

namespace {

// What one TfUsuario looked like when it came up, and whether OK closed it.
struct DialogSeen
{
    // The dialog's title as it came up, which tells the insert dialog from the change-password
    // one.
    QString title;
    // The name field's text when the dialog came up, before anything is typed, so a name the
    // caller filled in is recorded here.
    QString usuario;
    bool usuarioEnabled = false;
    // Set only when an answer was typed and the OK click hid the dialog; a refused OK or a dialog
    // with no answer leaves it false.
    bool accepted = false;
};

// Answers the modal TfUsuario dialogs as they come up, in order: each answer types a password
// twice (and a name where the field is open) and presses OK; a dialog left open by its checks,
// or one without an answer, is cancelled.
class DialogScript : public QObject
{
public:
    // The name is typed only where the name field is enabled; the password goes into both password
    // fields, so it is always confirmed.
    struct Answer
    {
        QString usuario;
        QString senha;
    };

    // The 10 ms timer keeps firing while a modal dialog runs its own event loop, so `poll` reaches
    // dialogs that the test's call is blocked on.
    explicit DialogScript(QList<Answer> answers)
        : m_answers(std::move(answers))
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogScript::poll);
        m_timer.start(10);
    }

    // One entry for each dialog handled, in the order the polls found them.
    QList<DialogSeen> seen;

private:
    // Each tick looks at every top-level widget and handles only visible TfUsuario dialogs that no
    // earlier tick has already handled.
    void poll()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<TfUsuario *>(w);
            if (!d || !d->isVisible() || d->property("answered").toBool())
                continue;
            // The property marks the dialog first, so a later tick skips it even if it is still on
            // screen.
            d->setProperty("answered", true);
            // Taken before typing, so `usuario` holds the name the dialog was opened with, for
            // example the preset name in change-password or synchronise.
            DialogSeen s{d->windowTitle(), d->eUsuario->text(), d->eUsuario->isEnabled()};
            if (!m_answers.isEmpty()) {
                const Answer a = m_answers.takeFirst();
                // A disabled name field means the name is preset, so only the password is typed.
                if (d->eUsuario->isEnabled())
                    QTest::keyClicks(d->eUsuario, a.usuario);
                QTest::keyClicks(d->eSenha, a.senha);
                QTest::keyClicks(d->eConfirmarSenha, a.senha);
                // Refreshes the OK action's enabled state from the typed fields; without it the
                // click could land on a button that is still disabled.
                d->updateActions();
                QTest::mouseClick(d->bOK, Qt::LeftButton);
                // OK that passes the dialog's checks closes it, so whether it is still visible
                // after the click shows whether the entry was accepted.
                s.accepted = !d->isVisible();
            }
            // Cancelling a dialog that was refused or had no answer ends its modal loop, so the
            // command under test returns instead of hanging.
            if (d->isVisible())
                d->bCancelar->click();
            seen.append(s);
        }
    }

    // Consumed from the front, one answer for each dialog.
    QList<Answer> m_answers;
    QTimer m_timer;
};

// Typed key by key, letters outside ASCII too.
void type(QWidget *edit, const QString &text)
{
    // ASCII characters go through as key clicks; any other character goes as a key event carrying
    // only its text, so the field's key filter sees it as typed text.
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(edit, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Appends the process id and a counter, so names differ between runs and within one run; prefix
// "VELTO_I" in process 4321 gives "VELTO_I4321_0", then "VELTO_I4321_1".
QString uniqueName(const char *prefix)
{
    // Shared by every call in the process; atomic, so two calls never get the same number.
    static std::atomic<int> counter{0};
    return QStringLiteral("%1%2_%3").arg(QLatin1StringView(prefix)).arg(QCoreApplication::applicationPid()).arg(counter++);
}

// Drops a server user the program made, when the test ends however it ends.
class DropAtEnd
{
public:
    // Keeps a reference to the database, so the database must outlive this object.
    DropAtEnd(const TestDatabase &db, QStringList names) : m_db(db), m_names(std::move(names)) {}
    // Drops only names the server lists, because a refused insert may never have made the user;
    // errors are caught and logged, since a destructor must not throw.
    ~DropAtEnd()
    {
        try {
            const QStringList listed = fb::Services(m_db.params()).users();
            for (const QString &n : m_names)
                if (listed.contains(n))
                    fb::Services(m_db.params()).deleteUser(n);
        } catch (const std::exception &e) {
            qWarning("could not drop the test's server users: %s", e.what());
        }
    }

private:
    const TestDatabase &m_db;
    QStringList m_names;
};

} // namespace

// Gets the database, the data module and the window helpers (`open`, `trigger`, `addRights`,
// `permite`, `privileges`) from RightsFixture; each test opens its own rights window.
class TestTfUsuario : public QObject, protected velto::test::RightsFixture
{
    Q_OBJECT

    bool listed(const QString &user) { return fb::Services(m_db->params()).users().contains(user); }

    // Any exception from the query reads as a refused login, so a connection failure also gives
    // false.
    bool canLogIn(const QString &user, const QString &password)
    {
        try {
            isqlAs(*m_db, user, password, QStringLiteral("SELECT 1 FROM RDB$DATABASE;\n"));
            return true;
        } catch (const std::exception &) {
            return false;
        }
    }

private slots:
    void initTestCase() { VELTO_NO_THROW(startSuite()); }
    void cleanupTestCase() { endSuite(); }

    // The dialog's checks on OK, with the name typed through the key filter or pasted past it.
    void dialogChecks_data()
    {
        // The title picks the check: the insert title refuses SYSDBA and the change-password title
        // allows it.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        // The password typed in the first field; `confirmar` goes in the second, so a differing
        // pair tests the confirmation check.
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("confirmar");
        // The name field's text after typing or pasting; an empty `error` means OK must accept.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("error");
        const QString inserir = QStringLiteral("Inserir Usuário");
        const QString alterar = QStringLiteral("Alterar Senha Usuário");
        // Lower-case input shows upper-case, so "ana_1" becomes "ANA_1".
        QTest::newRow("accepted, one-character password") << inserir << "ana_1" << "" << "x" << "x" << "ANA_1" << "";
        QTest::newRow("administrator inserted") << inserir << "sysdba" << "" << "s" << "s" << "SYSDBA"
                                                << "Usuário não pode ser SYSDBA.";
        QTest::newRow("administrator's password") << alterar << "sysdba" << "" << "s" << "s" << "SYSDBA" << "";
        QTest::newRow("not confirmed") << inserir << "ANA" << "" << "abc" << "abd" << "ANA" << "Senha não confirmada.";
        QTest::newRow("digit first") << inserir << "1ANA" << "" << "a" << "a" << "1ANA"
                                     << "Usuário deve iniciar com letra A..Z";
        QTest::newRow("underscore first") << alterar << "_ANA" << "" << "a" << "a" << "_ANA"
                                          << "Usuário deve iniciar com letra A..Z";
        // The key filter drops the accented letter, the blank and the hyphen, and upper-cases the
        // rest: "joão silva-2" gives "JOOSILVA2".
        QTest::newRow("accents and blanks cannot be typed") << inserir << "joão silva-2" << "" << "a" << "a"
                                                            << "JOOSILVA2" << "";
        const QString invalid = QStringLiteral("Usuário deve ter só letras A..Z, dígitos 0..9 e \"_\", até 31 caracteres.");
        // Pasting goes round the key filter, so the text shows unchanged and only the OK check
        // catches it.
        QTest::newRow("pasted accent and blank") << inserir << "" << "joão silva" << "a" << "a" << "JOÃO SILVA" << invalid;
        QTest::newRow("pasted quote") << inserir << "" << "A\" OR \"B" << "a" << "a" << "A\" OR \"B" << invalid;
    }

    void dialogChecks()
    {
        QFETCH(QString, title);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, senha);
        QFETCH(QString, confirmar);
        QFETCH(QString, shown);
        QFETCH(QString, error);
        ScriptedMessages msgs;
        TfUsuario d;
        d.setWindowTitle(title);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The dialog opens with focus on the name field.
        QCOMPARE(d.focusWidget(), d.eUsuario);
        type(d.eUsuario, typed);
        if (!pasted.isEmpty()) {
            QApplication::clipboard()->setText(pasted);
            QTest::keyClick(d.eUsuario, Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(d.eUsuario->text(), shown);
        QTest::keyClicks(d.eSenha, senha);
        d.updateActions();
        // With only the first password typed, OK stays disabled.
        QVERIFY(!d.aOK->isEnabled());
        QTest::keyClicks(d.eConfirmarSenha, confirmar);
        d.updateActions();
        // A confirmation that differs, such as "abd", still enables OK; the mismatch is reported
        // only when OK is pressed.
        QVERIFY(d.aOK->isEnabled());
        QTest::mouseClick(d.bOK, Qt::LeftButton);
        if (error.isEmpty()) {
            QCOMPARE(d.modalResult(), int(TfBase::mrOk));
            QVERIFY(msgs.shown.isEmpty());
        } else {
            // A refused OK keeps the dialog open with one message and leaves the typed fields as
            // they were.
            QCOMPARE(d.modalResult(), int(TfBase::mrNone));
            QCOMPARE(msgs.shown.size(), 1);
            QCOMPARE(msgs.shown.first().text, error);
            QCOMPARE(d.eUsuario->text(), shown);   // the fields are kept
            QCOMPARE(d.eSenha->text(), senha);
        }
    }

    // Who may run which user command.
    void enableRules()
    {
        try {
            ScriptedMessages msgs;
            // Two server users, and only the first gets a rights row; that row is what makes
            // copying possible.
            ServerUser withRow(*m_db);
            ServerUser withoutRow(*m_db);
            addRights(withRow.name());
            auto w = open(QStringLiteral("SYSDBA"));
            // Each check refreshes the actions first, so it reads the state for the current
            // selection and the current logged user.
            const auto enabled = [&](QAction *a) {
                w->updateActions();
                return a->isEnabled();
            };
            QVERIFY(enabled(w->aUsuarioInserir));
            QVERIFY(enabled(w->aUsuarioAlterarSenha));
            QVERIFY(enabled(w->aUsuarioSincronizar));
            // Delete and copy start disabled while no user is selected.
            QVERIFY(!enabled(w->aUsuarioDeletar));
            QVERIFY(!enabled(w->aClonar));
            select(*w, withoutRow.name());
            QVERIFY(enabled(w->aUsuarioDeletar));
            QVERIFY(!enabled(w->aClonar));   // nothing to copy
            select(*w, withRow.name());
            QVERIFY(enabled(w->aClonar));

            // another logged user neither creates nor deletes users
            const QString admin = m_dm->Usuario;
            // Puts the logged user back even when a QVERIFY returns early.
            const auto back = qScopeGuard([&] { m_dm->Usuario = admin; });
            // Pretends the logged user is an ordinary user, to check the administrator-only
            // commands.
            m_dm->Usuario = withRow.name();
            QVERIFY(!enabled(w->aUsuarioInserir));
            QVERIFY(!enabled(w->aUsuarioDeletar));
            QVERIFY(enabled(w->aUsuarioAlterarSenha));
            QVERIFY(enabled(w->aUsuarioSincronizar));
            QVERIFY(enabled(w->aClonar));
            // Removes the rights row this test added.
            m_dm->sqlcPrincipal.execute(QStringLiteral("DELETE FROM PERMISSAO WHERE USUARIO = :U"), {withRow.name()});
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // A new user: on the server with the typed password, shown at once with every box empty.
    void insertUser()
    {
        try {
            ScriptedMessages msgs;
            const QString name = uniqueName("VELTO_I");
            DropAtEnd drop(*m_db, {name});
            auto w = open(QStringLiteral("SYSDBA"));
            // Typed in lower case; the field upper-cases it, so the user is created under `name`.
            DialogScript script({{name.toLower(), QStringLiteral("Nova1")}});
            trigger(*w, "aUsuarioInserir");
            QCOMPARE(script.seen.size(), 1);
            QCOMPARE(script.seen.first().title, QStringLiteral("Inserir Usuário"));
            QVERIFY(script.seen.first().accepted);
            QVERIFY2(msgs.shown.isEmpty(), msgs.shown.isEmpty() ? "" : qPrintable(msgs.shown.first().text));

            QVERIFY(listed(name));
            QVERIFY(canLogIn(name, QStringLiteral("Nova1")));
            // A new user's rights string is 1000 'N' characters, one for each right, none granted.
            QCOMPARE(permite(name), QString(1000, u'N'));
            QVERIFY(privileges(name).isEmpty());
            QCOMPARE(w->cbUsuario->currentText(), name);
            QCOMPARE(w->UsuarioCarregado(), name);
            QVERIFY(w->tvPermissao->isEnabled());
            // The new user is loaded at once, so the box for menu node 100 shows empty.
            QCOMPARE(TfPermissao::Estado(w->NoMenu(100)), int(TfPermissao::CaixaVazia));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // A name with a rights row is refused before the server user exists; a name the server
    // already has is refused with the server's own text, and no rights row is written.
    void insertRefused()
    {
        try {
            ScriptedMessages msgs;
            const QString orphan = uniqueName("VELTO_I");
            DropAtEnd drop(*m_db, {orphan});
            // A rights row with no server user behind it.
            addRights(orphan);
            ServerUser existing(*m_db);
            auto w = open(QStringLiteral("SYSDBA"));
            {
                DialogScript script({{orphan, QStringLiteral("x")}});
                trigger(*w, "aUsuarioInserir");
            }
            QCOMPARE(msgs.shown.size(), 1);
            QCOMPARE(msgs.shown.first().text, QStringLiteral("Permissão já cadastrada"));
            QVERIFY(!listed(orphan));

            {
                DialogScript script({{existing.name(), QStringLiteral("x")}});
                trigger(*w, "aUsuarioInserir");
            }
            QCOMPARE(msgs.shown.size(), 2);
            const QString refusal = msgs.shown.last().text;
            // Only checks that the server's text is shown and is not the rights-row message; the
            // wording is the server's.
            QVERIFY2(!refusal.isEmpty() && refusal != QStringLiteral("Permissão já cadastrada"), qPrintable(refusal));
            QVERIFY(selectRow(*m_db, "SELECT ID FROM PERMISSAO WHERE USUARIO = " + sqlText(existing.name())).isEmpty());
            QVERIFY(canLogIn(existing.name(), existing.password()));
            // The existing user stays in the list after the refusal.
            QVERIFY(w->cbUsuario->findText(existing.name()) >= 0);
            // Removes the orphan rights row; DropAtEnd only handles server users.
            m_dm->sqlcPrincipal.execute(QStringLiteral("DELETE FROM PERMISSAO WHERE USUARIO = :U"), {orphan});
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    void changePassword()
    {
        try {
            ScriptedMessages msgs;
            ServerUser user(*m_db);
            auto w = open(user.name());
            // No name in the answer, because the dialog's name field is preset and disabled.
            DialogScript script({{{}, QStringLiteral("Trocada9")}});
            trigger(*w, "aUsuarioAlterarSenha");
            QCOMPARE(script.seen.size(), 1);
            QCOMPARE(script.seen.first().title, QStringLiteral("Alterar Senha Usuário"));
            QCOMPARE(script.seen.first().usuario, user.name());
            QVERIFY(!script.seen.first().usuarioEnabled);
            QVERIFY(msgs.shown.isEmpty());
            QVERIFY(canLogIn(user.name(), QStringLiteral("Trocada9")));
            QVERIFY(!canLogIn(user.name(), user.password()));
            QCOMPARE(w->cbUsuario->currentText(), user.name());
            // Changing another user's password leaves the logged session's stored password alone.
            QCOMPARE(m_dm->Senha, m_db->login().password);   // another user's password
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // The logged user changes his own password: the program's later service calls and a new
    // connection use the new one.
    void ownPasswordThenServiceCall()
    {
        try {
            ScriptedMessages msgs;
            ServerUser user(*m_db);
            addRights(user.name());
            // Lets the user read PERMISSAO, so the window can open while logged in as that user.
            m_db->isql(QStringLiteral("GRANT SELECT ON PERMISSAO TO USER %1;\nCOMMIT;\n").arg(user.name()));
            // Logs back in with the default login and removes the row; errors are only logged,
            // because a scope guard must not throw.
            const auto back = qScopeGuard([&] {
                try {
                    login();
                    m_dm->sqlcPrincipal.execute(QStringLiteral("DELETE FROM PERMISSAO WHERE USUARIO = :U"),
                                                {user.name()});
                } catch (const std::exception &e) {
                    qWarning("%s", e.what());
                }
            });
            login(user.name(), user.password());
            auto w = open(user.name());
            DialogScript script({{{}, QStringLiteral("MinhaNova7")}});
            trigger(*w, "aUsuarioAlterarSenha");
            QVERIFY2(msgs.shown.isEmpty(), msgs.shown.isEmpty() ? "" : qPrintable(msgs.shown.first().text));
            // Changing one's own password also updates the session's stored password.
            QCOMPARE(m_dm->Senha, QStringLiteral("MinhaNova7"));

            QStringList users;
            // A service call made with the session's credentials, which would fail if they still
            // held the old password.
            m_dm->PesquisarUsuario(users);
            QVERIFY(users.contains(user.name()));
            // A fresh connection, which only succeeds with the new password.
            m_dm->sqlcPrincipal.reconnect();
            QVERIFY(!m_dm->Pesquisar(QStringLiteral("SELECT 1 FROM RDB$DATABASE"))->isEmpty());
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // Deleting takes the privileges and the rights row, then the server user.
    void deleteUser()
    {
        try {
            ScriptedMessages msgs;
            ServerUser user(*m_db);
            // Gives the user a rights row whose characters are 'S'.
            addRights(user.name(), u'S');
            m_db->isql(QStringLiteral("GRANT SELECT, UPDATE (NOME) ON ASSUNTO TO USER %1;\nCOMMIT;\n").arg(user.name()));
            QVERIFY(!privileges(user.name()).isEmpty());
            auto w = open(user.name());
            // Confirms the delete question.
            msgs.answers = {Messages::Ok};
            trigger(*w, "aUsuarioDeletar");
            QCOMPARE(msgs.shown.size(), 1);
            QCOMPARE(msgs.shown.first().caption, QStringLiteral("Deletar"));
            QCOMPARE(msgs.shown.first().text, QStringLiteral("Usuário: %1\n\nDeletar usuário?").arg(user.name()));

            QVERIFY(!listed(user.name()));
            QVERIFY(privileges(user.name()).isEmpty());
            QVERIFY(selectRow(*m_db, "SELECT ID FROM PERMISSAO WHERE USUARIO = " + sqlText(user.name())).isEmpty());
            QCOMPARE(w->cbUsuario->findText(user.name()), -1);
            // With the deleted user gone, the list goes back to its first entry.
            QCOMPARE(w->cbUsuario->currentIndex(), 0);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // A clone gets the rights shown, unapplied changes included, and the same privileges; the
    // source keeps what it had in the database.
    void cloneCopiesRights()
    {
        try {
            ScriptedMessages msgs;
            ServerUser source(*m_db);
            const QString clone = uniqueName("VELTO_C");
            DropAtEnd drop(*m_db, {clone});
            addRights(source.name());
            // OVERLAY counts from 1, so this stores 'S' as the 510th character.
            m_dm->sqlcPrincipal.execute(
                QStringLiteral("UPDATE PERMISSAO SET PERMITE = OVERLAY(PERMITE PLACING 'S' FROM 510) WHERE USUARIO = :U"),
                {source.name()});
            m_db->isql(QStringLiteral("GRANT SELECT ON ASSUNTO TO USER %1;\nGRANT UPDATE (NOME) ON AUTOR TO USER %1;\n"
                                      "COMMIT;\n").arg(source.name()));
            const QString stored = permite(source.name());
            auto w = open(source.name());
            // Sets the box for node 530 on screen only, so Apply becomes available.
            click(*w, w->NoMenu(530));   // not applied
            QVERIFY(w->aAplicar->isEnabled());

            DialogScript script({{clone, QStringLiteral("Clone3")}});
            trigger(*w, "aClonar");
            QVERIFY2(msgs.shown.isEmpty(), msgs.shown.isEmpty() ? "" : qPrintable(msgs.shown.first().text));
            QCOMPARE(script.seen.size(), 1);
            QCOMPARE(script.seen.first().title, QStringLiteral("Inserir Usuário"));

            QString expected = stored;
            // Index 529 is the 530th character, the one the click on node 530 set; the stored
            // 510th is already in `stored`.
            expected[529] = u'S';
            QCOMPARE(permite(clone), expected);
            QCOMPARE(privileges(clone), privileges(source.name()));
            // Each privilege reads as kind|table|column; the column is empty for a whole-table
            // grant.
            QCOMPARE(privileges(clone), QSet<QString>({"S|ASSUNTO|", "U|AUTOR|NOME"}));
            QCOMPARE(permite(source.name()), stored);
            QVERIFY(canLogIn(clone, QStringLiteral("Clone3")));
            QCOMPARE(w->UsuarioCarregado(), clone);
            // After the clone is created it is loaded fresh, so there is nothing left to apply.
            QVERIFY(!w->aAplicar->isEnabled());
            QCOMPARE(TfPermissao::Estado(w->NoMenu(530)), int(TfPermissao::CaixaMarcada));
            QCOMPARE(TfPermissao::Estado(w->NoTabela("ASSUNTO", "Consultar")), int(TfPermissao::CaixaMarcada));
            // Removes both rights rows this test made.
            m_dm->sqlcPrincipal.execute(QStringLiteral("DELETE FROM PERMISSAO WHERE USUARIO IN (:A, :B)"),
                                        {source.name(), clone});
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

    // The users that rights rows name and the server lacks are made with the password the
    // administrator types for each; nothing is made up from the name.
    void synchronise()
    {
        try {
            ScriptedMessages msgs;
            const QString first = uniqueName("VELTO_S");
            const QString second = uniqueName("VELTO_S");
            DropAtEnd drop(*m_db, {first, second});
            // Clears every rights row, so only the three users added here take part.
            m_dm->sqlcPrincipal.execute(QStringLiteral("DELETE FROM PERMISSAO"));
            addRights(first);
            addRights(second);
            // This user already exists on the server, so synchronising must not ask about it.
            ServerUser present(*m_db);
            addRights(present.name());
            auto w = open(present.name());
            {
                // The order of the two dialogs is not fixed, so the names are compared as a set
                // below.
                DialogScript script({{{}, QStringLiteral("Primeira1")}, {{}, QStringLiteral("Segunda2")}});
                trigger(*w, "aUsuarioSincronizar");
                QVERIFY2(msgs.shown.isEmpty(), msgs.shown.isEmpty() ? "" : qPrintable(msgs.shown.first().text));
                QCOMPARE(script.seen.size(), 2);
                QCOMPARE(QSet<QString>({script.seen.at(0).usuario, script.seen.at(1).usuario}),
                         QSet<QString>({first, second}));
                QVERIFY(!script.seen.at(0).usuarioEnabled);
                QCOMPARE(script.seen.at(0).title, QStringLiteral("Inserir Usuário"));
                QVERIFY(canLogIn(script.seen.at(0).usuario, QStringLiteral("Primeira1")));
                QVERIFY(canLogIn(script.seen.at(1).usuario, QStringLiteral("Segunda2")));
            }
            // The password is not made from the name: the lower-case name fails as a password.
            QVERIFY(!canLogIn(first, first.toLower()));
            QVERIFY(w->cbUsuario->findText(first) >= 0);
            QCOMPARE(w->cbUsuario->currentIndex(), 0);

            // nothing missing: no question, nothing made
            DialogScript none({});
            trigger(*w, "aUsuarioSincronizar");
            QVERIFY(none.seen.isEmpty());
            QVERIFY(msgs.shown.isEmpty());
            m_dm->sqlcPrincipal.execute(QStringLiteral("DELETE FROM PERMISSAO"));
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }
};

// Creates the application the widget tests need and runs every private slot.
QTEST_MAIN(TestTfUsuario)
#include "tst_tfusuario.moc"
