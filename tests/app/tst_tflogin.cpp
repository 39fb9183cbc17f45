// The login dialog: what it shows from Velto.ini and the built-in defaults, when OK may be
// pressed, what it hands over, and that no saved states or rights touch it.
#include "app/inicio.h"
#include "app/loginini.h"
#include "app/tflogin.h"
#include "framework/sessaojanelas.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace velto;

class TestTfLogin : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes the text as Velto.ini in the test's temporary folder, truncating any file an earlier
    // row left there, so each row reads only its own keys; qFatal ends the whole run if the file
    // cannot be opened, since every row that writes one would otherwise read a stale file.
    QString writeIni(const QByteArray &text)
    {
        const QString path = m_dir.filePath("Velto.ini");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the ini file");
        f.write(text);
        return path;
    }

private slots:
    void iniDefaults_data()
    {
        // An empty value stands for no file at all: the test then reads a name that is never
        // written.
        QTest::addColumn<QByteArray>("ini");   // empty: no file
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("no file") << QByteArray()
                                 << QStringList{"127.0.0.1", "VELTO", "SYSDBA", "pivotlamp"};
        // Keys left out keep the built-in defaults, and the lower-case "user" still fills the
        // user, so this row expects key names to match without regard to case.
        QTest::newRow("some keys") << QByteArray("[FB]\nDatabase=/dados/banca.fdb\nuser=caixa\n")
                                   << QStringList{"127.0.0.1", "/dados/banca.fdb", "caixa", "pivotlamp"};
        // Keys outside the [FB] section count for nothing: every value is the default.
        QTest::newRow("other section only") << QByteArray("[Outro]\nServer=x\n")
                                            << QStringList{"127.0.0.1", "VELTO", "SYSDBA", "pivotlamp"};
        QTest::newRow("every key") << QByteArray("[FB]\nServer=SERVIDOR\nDatabase=BANCA\nUser=ANA\nPassword=s3nha\n")
                                   << QStringList{"SERVIDOR", "BANCA", "ANA", "s3nha"};
    }

    void iniDefaults()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, shown);
        const QString path = ini.isEmpty() ? m_dir.filePath("ausente.ini") : writeIni(ini);
        const LoginValores v = LerLoginIni(path);
        // Compared in the order the dialog shows them: server, database, user, password.
        QCOMPARE((QStringList{v.Servidor, v.BancoDados, v.Usuario, v.Senha}), shown);
    }

    void okOnlyWithEveryEditFilled_data()
    {
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("all filled") << "" << true;
        QTest::newRow("no server") << "eServidor" << false;
        QTest::newRow("no database") << "eBancoDados" << false;
        QTest::newRow("no user") << "eUsuario" << false;
        QTest::newRow("no password") << "eSenha" << false;
    }

    void okOnlyWithEveryEditFilled()
    {
        QFETCH(QString, emptied);
        QFETCH(bool, enabled);
        TfLogin login;
        // Every edit filled first, so a row that empties one edit tests that edit alone.
        login.preencher({"127.0.0.1", "VELTO", "caixa", "x"});
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        if (!emptied.isEmpty())
            login.findChild<QLineEdit *>(emptied)->clear();
        // The OK action and the OK button must agree: both enabled only while all four edits hold
        // text.
        QCOMPARE(login.aOK->isEnabled(), enabled);
        QCOMPARE(login.bOK->isEnabled(), enabled);
    }

    // The dialog opens on the user edit, Enter moves on while OK cannot be pressed, and what
    // it hands over has the user in upper case; no states nor rights are applied to it.
    void loginDialog()
    {
        bool rightsAsked = false;
        // Records any rights applied to the dialog; the session is reset at the end so later tests
        // start clean.
        sessaoJanelas().configurarPermissao = [&](QObject *) { rightsAsked = true; };

        std::optional<LoginValores> typed;
        // A zero timer runs once the dialog's modal loop has started, so this lambda plays the
        // clerk while the login call below waits; QTRY_VERIFY waits until the dialog is the active
        // modal widget.
        QTimer::singleShot(0, [&] {
            QWidget *w = QApplication::activeModalWidget();
            QTRY_VERIFY((w = QApplication::activeModalWidget()));
            auto *login = qobject_cast<TfLogin *>(w);
            QVERIFY(login);
            QCOMPARE(login->windowTitle(), "Login");
            QTRY_COMPARE(QApplication::focusWidget(), login->eUsuario);
            // With the password emptied OK is disabled, so Enter on the user edit only moves focus
            // to the password edit and the dialog stays open.
            login->eSenha->clear();
            QTest::keyClick(login->eUsuario, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), login->eSenha);
            QVERIFY(login->isVisible());
            QTest::keyClicks(login->eSenha, "segredo");
            QCOMPARE(login->eSenha->echoMode(), QLineEdit::Password);
            // Now every edit is filled, so this Enter accepts the dialog.
            QTest::keyClick(login->eSenha, Qt::Key_Return);
        });
        // The prefilled user "caixa" comes back as "CAIXA"; the prefilled password "antiga" is
        // replaced by the one typed.
        typed = pedirLoginNaJanela({"127.0.0.1", "VELTO", "caixa", "antiga"});
        QVERIFY(typed);
        QCOMPARE(typed->Usuario, "CAIXA");
        QCOMPARE(typed->Senha, "segredo");
        QCOMPARE(typed->BancoDados, "VELTO");
        QVERIFY(!rightsAsked);
        sessaoJanelas() = {};
    }

    void cancelledLogin()
    {
        // Esc rejects the dialog, and the login call then returns an empty optional.
        QTimer::singleShot(0, [] {
            QWidget *w = nullptr;
            QTRY_VERIFY((w = QApplication::activeModalWidget()));
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QVERIFY(!pedirLoginNaJanela({"127.0.0.1", "VELTO", "caixa", "x"}));
    }
};

QTEST_MAIN(TestTfLogin)
#include "tst_tflogin.moc"
