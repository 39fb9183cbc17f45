// The settings dialog on a fresh database: what it loads (the database over the saved control
// states, a missing row reported), what OK writes (only the changed columns, values verbatim,
// the password encrypted) and copies into TdmA only after the write succeeded, the purge
// question, the folders, the document checks and the two web lookups against a local fake
// (one of them cancelled while the service is slow).
#include "admin/tfconfigurarsistema.h"
#include "clerk.h"
#include "common/error.h"
#include "common/network_settings.h"
#include "common/secret.h"
#include "common/system.h"
#include "fakehttpserver.h"
#include "framework/controlstates.h"
#include "framework/dicas.h"
#include "registerfixture.h"
#include "temporaryhome.h"
#include "tills.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace velto;
using velto::test::Clerk;
using velto::test::FakeHttpServer;
using velto::test::RegisterFixture;

class TestTfConfigurarSistema : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;
    // Temporary directory kept for the whole run; the key file path set in initTestCase points
    // inside it, so this key and the second one made in the password test live and go with it.
    QTemporaryDir m_dir;

    // Shorthand for the fixture's TdmA; valid only between initTestCase and cleanupTestCase, since
    // m_fx is null outside them.
    TdmA &dm() { return m_fx->dm(); }

    // Reads one column of the settings row with ID 1 straight from the database, not from TdmA, so
    // a test can tell what was written apart from what was copied into memory. The column name is
    // spliced into the SQL text, so only literal column names are passed; a NULL comes back as an
    // empty string.
    QString stored(const QString &column)
    {
        return m_fx->scalar(QStringLiteral("SELECT %1 FROM CONFIGURAR WHERE ID = 1").arg(column)).toString();
    }

    // The user's typing: the text and the edit's modified flag.
    static void type(QLineEdit *e, const QString &text)
    {
        e->setText(text);
        // QLineEdit::setText resets the modified flag to false, so the flag is set after the text;
        // the other order would leave the edit looking untouched to the save.
        e->setModified(true);
    }

    // Refreshes the actions before triggering, because QAction::trigger does nothing while the
    // action is disabled, and aOK's state is recomputed in updateActions.
    static void ok(TfConfigurarSistema &w)
    {
        w.updateActions();
        w.aOK->trigger();
    }

    // Both web lookups ask `server`, waiting at most `timeoutSeconds`.
    static void askLookupsAt(const FakeHttpServer &server, int timeoutSeconds)
    {
        // The settings are process-wide, so each test that calls this puts back the defaults with
        // setNetworkSettings({}) once its lookups are done.
        NetworkSettings net;
        net.postalCodeUrl = server.url();
        net.companyRegistryUrl = server.url();
        net.timeoutSeconds = timeoutSeconds;
        setNetworkSettings(net);
    }

    // Keeps, in display order, the message boxes with the given icon from those recorded since the
    // last resetMessages, which init calls before each test.
    QList<velto::test::ScriptedMessages::Shown> boxes(Messages::Icon icon)
    {
        QList<velto::test::ScriptedMessages::Shown> out;
        for (const auto &s : m_fx->messages().shown)
            if (s.icon == icon)
                out << s;
        return out;
    }

private slots:
    void initTestCase()
    {
        // One fixture and one database for all tests; init rewrites the row before each test so no
        // test sees another's writes.
        m_fx = std::make_unique<RegisterFixture>();
        // Key path under m_dir, in a "chave" subfolder; the password test later reads the key from
        // this path to decrypt the stored value.
        dm().ArquivoChave = m_dir.filePath(QStringLiteral("chave/velto.key"));
    }

    // Drops the fixture while m_dir and the rest of the test object still exist.
    void cleanupTestCase() { m_fx.reset(); }

    void init()
    {
        m_fx->resetMessages();
        // Puts the settings row back to a known state each time; SENHA, EXPURGO and the folders
        // start NULL or 'N' so the password, purge and folder tests start from nothing.
        m_fx->exec(QStringLiteral(
            "UPDATE CONFIGURAR SET NOME_BANCA = 'Banca Antiga', CONTATO = 'Ana', ENDERECO = 'Rua A', UF = 'RJ', "
            "CEP = '20000000', FONE1 = '1133334444', FONE2 = NULL, CNPJ = '11222333000181', SENHA = NULL, "
            "PASTA_BACKUP = NULL, PASTA_NOTA = NULL, PASTA_CE = NULL, PASTA_DOCUMENTOS = NULL, PASTA_CAPA = NULL, "
            "FECHAR_NOTA = 'N', FECHAR_CE = 'N', DICAS = 'S', EXPURGO = 'N' WHERE ID = 1"));
        // TdmA is mirrored to the row by hand, because the tests compare its fields to see whether
        // a save copied anything into it.
        dm().NomeBanca = QStringLiteral("Banca Antiga");
        dm().Expurgo = false;
        // Clears the saved control states of the dialog, so states saved by one test (as in
        // savedStatesDoNotOverrideTheDatabase) cannot reach the next.
        forgetControls(QStringLiteral("fConfigurarSistema"));
    }

    void loadsTheRowWithMasks()
    {
        TfConfigurarSistema w;
        w.show();
        QCOMPARE(w.eNomeBanca->text(), QStringLiteral("Banca Antiga"));
        QCOMPARE(w.cbUF->currentText(), QStringLiteral("RJ"));
        QCOMPARE(w.cbUF->count(), 27);
        // Masks apply on display only: '20000000' shows as '20000-000', and semMascara strips
        // '11.222.333/0001-81' back to the stored '11222333000181'.
        QCOMPARE(w.meCEP->text(), QStringLiteral("20000-000"));
        QCOMPARE(w.meFone1->text(), QStringLiteral("(11) 3333-4444"));
        QCOMPARE(w.meCNPJ->text(), QStringLiteral("11.222.333/0001-81"));
        QCOMPARE(TfConfigurarSistema::semMascara(w.meCNPJ), QStringLiteral("11222333000181"));
        QVERIFY(w.aDicas->isChecked());
        QVERIFY(!w.aExpurgo->isChecked());
        // Loading must leave every edit unmodified, since the save writes only modified columns; a
        // marked edit here would overwrite concurrent changes.
        for (QLineEdit *e : w.findChildren<QLineEdit *>())
            QVERIFY2(!e->isModified(), qPrintable(e->objectName()));
        QVERIFY(boxes(Messages::Icon::Warning).isEmpty());
    }

    // Another workstation changes a column while the dialog is open: only what this user
    // changed is written, so the other change survives.
    void writesOnlyTheChangedColumns()
    {
        TfConfigurarSistema w;
        w.show();
        type(w.eNomeBanca, QStringLiteral("Banca Nova"));
        type(w.ePorta, QStringLiteral("465"));
        // The other workstation's update happens after the dialog loaded its snapshot, so writing
        // every column would put the old contact back and clear EMAIL.
        m_fx->exec(QStringLiteral("UPDATE CONFIGURAR SET CONTATO = 'Bia', EMAIL = 'outra@banca.com.br' WHERE ID = 1"));

        ok(w);

        QCOMPARE(w.modalResult(), int(TfBase::mrOk));
        QCOMPARE(stored(QStringLiteral("NOME_BANCA")), QStringLiteral("Banca Nova"));
        QCOMPARE(stored(QStringLiteral("PORTA")), QStringLiteral("465"));
        QCOMPARE(stored(QStringLiteral("CONTATO")), QStringLiteral("Bia"));
        QCOMPARE(stored(QStringLiteral("EMAIL")), QStringLiteral("outra@banca.com.br"));
        // UF was neither typed nor changed elsewhere, so it stays as loaded.
        QCOMPARE(stored(QStringLiteral("UF")), QStringLiteral("RJ"));
        QCOMPARE(dm().NomeBanca, QStringLiteral("Banca Nova"));
        QCOMPARE(dm().Porta, QStringLiteral("465"));
        QVERIFY(m_fx->errors().isEmpty());
    }

    void valuesAreStoredVerbatim_data()
    {
        // Each row must come back character for character, with EXPURGO still 'N' and still one
        // row: the value is bound as data and never becomes part of the statement.
        QTest::addColumn<QString>("value");
        QTest::newRow("apostrophe") << QStringLiteral("Banca D'Ouro");
        QTest::newRow("sql") << QStringLiteral("x', EXPURGO = 'S' WHERE ID = 1 --");
        QTest::newRow("parameter") << QStringLiteral(":NOME_BANCA; DELETE FROM CONFIGURAR");
    }

    void valuesAreStoredVerbatim()
    {
        QFETCH(QString, value);
        TfConfigurarSistema w;
        w.show();
        // Raised so setText does not clip the longest row to the edit's limit before it reaches
        // the database.
        w.eMensagem1->setMaxLength(100);
        type(w.eMensagem1, value);
        ok(w);
        QCOMPARE(stored(QStringLiteral("MENSAGEM1")), value);
        QCOMPARE(stored(QStringLiteral("EXPURGO")), QStringLiteral("N"));
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT COUNT(*) FROM CONFIGURAR")).toInt(), 1);
    }

    // A value too long for its column (a paste past the edit's limit): the server's reason,
    // the dialog stays with what was typed, nothing reaches TdmA.
    void aFailedWriteKeepsTheDialogAndTdmA()
    {
        TfConfigurarSistema w;
        w.show();
        type(w.eNomeBanca, QStringLiteral("Banca Nova"));
        // The limit is raised so all 60 characters stay in the edit; the column is shorter, so the
        // server rejects the write.
        w.eContato->setMaxLength(100);
        type(w.eContato, QString(60, u'x'));
        // The tips toggle is switched off in the dialog only; setDicas(true) then sets the global
        // flag, so the checks below can tell whether the failed save applied the toggle.
        w.aDicas->trigger();   // off

        setDicas(true);
        ok(w);

        // mrNone means the dialog did not close.
        QCOMPARE(w.modalResult(), int(TfBase::mrNone));
        QVERIFY(w.isVisible());
        QCOMPARE(m_fx->errors().size(), 1);
        QVERIFY2(m_fx->errors().first().contains(QStringLiteral("truncation")), qPrintable(m_fx->errors().first()));
        // The name typed beside the bad value was not written either, and TdmA still has the old
        // one.
        QCOMPARE(stored(QStringLiteral("NOME_BANCA")), QStringLiteral("Banca Antiga"));
        QCOMPARE(dm().NomeBanca, QStringLiteral("Banca Antiga"));
        QVERIFY(dicas());
        QCOMPARE(w.eNomeBanca->text(), QStringLiteral("Banca Nova"));

        // mended, the same dialog saves
        type(w.eContato, QStringLiteral("Bia"));
        // The same dialog still holds its pending changes after the failure, so this save writes
        // the name and the tips toggle chosen before it.
        ok(w);
        QCOMPARE(w.modalResult(), int(TfBase::mrOk));
        QCOMPARE(stored(QStringLiteral("NOME_BANCA")), QStringLiteral("Banca Nova"));
        QCOMPARE(stored(QStringLiteral("DICAS")), QStringLiteral("N"));
        QVERIFY(!dicas());
        // Puts the global tips flag back for the following tests.
        setDicas(true);
    }

    // Another workstation writing the settings row while the administrator confirms: the save
    // runs again once the other commits and both changes stay; held past the retry budget,
    // the dialog stays with what was typed, the administrator reads in Portuguese that nothing
    // was written, and nothing was, here or in TdmA.
    void savingBesideAnotherWorkstation_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<QString>("name");   // stored afterwards
        // 600 ms ends while the save is still retrying; 9000 ms outlasts the retries, so the
        // second row expects the old name.
        QTest::newRow("commits while the save waits") << 600 << "Banca Nova";
        QTest::newRow("holds past the budget") << 9000 << "Banca Antiga";
    }

    void savingBesideAnotherWorkstation()
    {
        QFETCH(int, holdMs);
        QFETCH(QString, name);
        TfConfigurarSistema w;
        QVERIFY(Clerk::bringUp(&w));
        Clerk::click(w.eNomeBanca);
        // The name is replaced through real clicks and typing, and Return below submits, so the
        // save runs through the dialog's keyboard path rather than through ok().
        QVERIFY(Clerk::retype(QStringLiteral("Banca Nova")));

        // A second connection updates CONTATO and keeps its transaction open for holdMs, holding
        // the settings row while the dialog saves.
        velto::test::OpenTransaction other(m_fx->db().params(),
                                           QStringLiteral("UPDATE CONFIGURAR SET CONTATO = 'Bia' WHERE ID = 1"),
                                           std::chrono::milliseconds(holdMs), true);
        // Without the hold actually taken, the save would meet no contention and both rows would
        // pass trivially.
        QVERIFY(other.holding());
        QVERIFY(Clerk::press(Qt::Key_Return));
        // Ends the other transaction in either row so no later test waits on its lock.
        other.end();

        QCOMPARE(stored(QStringLiteral("NOME_BANCA")), name);
        // The other workstation's change is present in both rows: its commit is never undone by
        // this dialog.
        QCOMPARE(stored(QStringLiteral("CONTATO")), QStringLiteral("Bia"));
        QCOMPARE(dm().NomeBanca, name);
        const QStringList errors = m_fx->errors();
        if (name == u"Banca Nova") {
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
            QCOMPARE(w.modalResult(), int(TfBase::mrOk));
        } else {
            // Exactly one error, in Portuguese, saying another station holds the row and that
            // nothing was written; the dialog stays open with the typed name.
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors.first().startsWith(QStringLiteral("Outra estação")), qPrintable(errors.first()));
            QVERIFY2(errors.first().contains(QStringLiteral("Nada foi gravado")), qPrintable(errors.first()));
            QVERIFY(w.isVisible());
            QCOMPARE(w.eNomeBanca->text(), QStringLiteral("Banca Nova"));
        }
    }

    void aMissingRowIsReported()
    {
        // Moves the row away from ID 1, so both the load and the save find nothing; the ID is put
        // back after the dialog's scope ends.
        m_fx->exec(QStringLiteral("UPDATE CONFIGURAR SET ID = 2 WHERE ID = 1"));
        {
            TfConfigurarSistema w;
            w.show();
            // One warning on load and empty edits, rather than a failure that keeps the dialog
            // from opening.
            QCOMPARE(boxes(Messages::Icon::Warning).size(), 1);
            QVERIFY(w.eNomeBanca->text().isEmpty());
            type(w.eNomeBanca, QStringLiteral("Banca Nova"));
            ok(w);
            // The save finds no row, reports "não foi encontrada" once, does not close and copies
            // nothing into TdmA.
            QCOMPARE(w.modalResult(), int(TfBase::mrNone));
            QCOMPARE(m_fx->errors().size(), 1);
            QVERIFY(m_fx->errors().first().contains(QStringLiteral("não foi encontrada")));
            QCOMPARE(dm().NomeBanca, QStringLiteral("Banca Antiga"));
        }
        m_fx->exec(QStringLiteral("UPDATE CONFIGURAR SET ID = 1 WHERE ID = 2"));
    }

    void thePasswordIsStoredEncrypted()
    {
        // Space, accented letters, an apostrophe and a double quote, so the round trip covers
        // quoting and UTF-8.
        const QString senha = QStringLiteral("s3nh@ çá'\"");
        {
            TfConfigurarSistema w;
            w.show();
            type(w.eSenha, senha);
            ok(w);
        }
        const QString guardada = stored(QStringLiteral("SENHA"));
        // Encrypted form, containing neither the plain text nor its UTF-8 Base64.
        QVERIFY(secret::isEncrypted(guardada));
        QVERIFY(!guardada.contains(senha));
        QVERIFY(!guardada.contains(QString::fromLatin1(senha.toUtf8().toBase64())));
        // The key file at dm().ArquivoChave must exist after the save, and decrypting with it
        // gives back the password exactly.
        const auto chave = secret::readKeyFile(dm().ArquivoChave);
        QVERIFY(chave);
        QCOMPARE(secret::decrypt(guardada, *chave), std::optional<QString>(senha));
        // TdmA gets the plain password, not the stored ciphertext.
        QCOMPARE(dm().ServidorSMTPSenha, senha);

        // loaded back hidden; saving other things leaves it as it is
        {
            TfConfigurarSistema w;
            w.show();
            QCOMPARE(w.eSenha->echoMode(), QLineEdit::Password);
            type(w.eLogin, QStringLiteral("banca"));
            ok(w);
        }
        // eSenha was not marked modified, so the same ciphertext stays in place.
        QCOMPARE(stored(QStringLiteral("SENHA")), guardada);

        // a workstation whose key does not open it shows an empty edit, which changes nothing
        const QString chaveBoa = dm().ArquivoChave;
        // A second key under another path, one that does not open the stored value, stands for
        // another workstation.
        dm().ArquivoChave = m_dir.filePath(QStringLiteral("outra/velto.key"));
        secret::keyFile(dm().ArquivoChave);
        {
            TfConfigurarSistema w;
            w.show();
            // Decryption fails there, so the edit comes up empty and unmodified, and saving the
            // login leaves SENHA as it was.
            QVERIFY(w.eSenha->text().isEmpty());
            type(w.eLogin, QStringLiteral("banca2"));
            ok(w);
        }
        QCOMPARE(stored(QStringLiteral("SENHA")), guardada);
        dm().ArquivoChave = chaveBoa;

        // cleared on purpose
        {
            TfConfigurarSistema w;
            w.show();
            // An empty text with the modified flag set is a deliberate clear, unlike the untouched
            // empty edit above; both the column and TdmA end empty.
            type(w.eSenha, QString());
            ok(w);
        }
        QVERIFY(stored(QStringLiteral("SENHA")).isEmpty());
        QVERIFY(dm().ServidorSMTPSenha.isEmpty());
    }

    // The states saved at the last close never override what the database holds.
    void savedStatesDoNotOverrideTheDatabase()
    {
        {
            TfConfigurarSistema w;
            w.show();
            w.cbUF->setCurrentText(QStringLiteral("SP"));
            w.aExpurgo->setChecked(true);
            w.aDicas->setChecked(false);
            // Control states saved explicitly, as at a close; the next dialog must still show the
            // row's 'RJ', purge off and tips on.
            w.SalvarControles();
        }
        TfConfigurarSistema w;
        w.show();
        QCOMPARE(w.cbUF->currentText(), QStringLiteral("RJ"));
        QVERIFY(!w.aExpurgo->isChecked());
        QVERIFY(w.aDicas->isChecked());
        // UF is changed behind the open dialog; since loading overrode the saved states and marked
        // nothing, OK leaves the new value in place.
        m_fx->exec(QStringLiteral("UPDATE CONFIGURAR SET UF = 'MG' WHERE ID = 1"));
        ok(w);
        QCOMPARE(stored(QStringLiteral("UF")), QStringLiteral("MG"));   // nothing written
    }

    void thePurgeQuestion_data()
    {
        // Stored 'S' always asks; answering Yes keeps 'S' and purge on, No writes 'N' and clears
        // TdmA's Expurgo. Either answer still closes with OK.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("purge");
        QTest::newRow("kept") << "S" << int(Messages::Yes) << "S" << true;
        QTest::newRow("turned off") << "S" << int(Messages::No) << "N" << false;
    }

    void thePurgeQuestion()
    {
        QFETCH(QString, stored);
        QFETCH(int, answer);
        QFETCH(QString, expected);
        QFETCH(bool, purge);
        // The stored value is bound to :E rather than spliced.
        m_fx->exec(QStringLiteral("UPDATE CONFIGURAR SET EXPURGO = :E WHERE ID = 1"), {stored});
        // Queued answer, consumed by the purge question when OK runs.
        m_fx->messages().answers << Messages::Button(answer);
        TfConfigurarSistema w;
        w.show();
        ok(w);
        const auto questions = boxes(Messages::Icon::Question);
        // Exactly one question, with its caption and closing line in Portuguese.
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions.first().caption, QStringLiteral("Expurgo Ativado"));
        QVERIFY(questions.first().text.endsWith(QStringLiteral("Manter expurgo ativado?")));
        QCOMPARE(this->stored(QStringLiteral("EXPURGO")), expected);
        QCOMPARE(dm().Expurgo, purge);
        QCOMPARE(w.modalResult(), int(TfBase::mrOk));
    }

    void noPurgeNoQuestion()
    {
        // init leaves EXPURGO 'N', so OK asks nothing and purge stays off.
        TfConfigurarSistema w;
        w.show();
        ok(w);
        QVERIFY(boxes(Messages::Icon::Question).isEmpty());
        QVERIFY(!dm().Expurgo);
    }

    // The folders as typed or picked; a named folder that is missing is only warned about, the
    // default documents folder (the setting emptied) is made.
    void folders()
    {
        // Home redirected, so the default documents folder is made under a temporary home instead
        // of the real one.
        const velto::test::TemporaryHome home;
        QTemporaryDir pasta;
        // Folders picked or typed are compared with a trailing '/'.
        const QString existente = pasta.path() + u'/';
        // Folder picker replaced by a lambda returning the temporary folder, so aPastaNota fills
        // the edit without a real dialog; reset after OK.
        TfConfigurarSistema::folderChooser() = [&](QWidget *, const QString &, const QString &) { return pasta.path(); };
        TfConfigurarSistema w;
        w.show();
        w.aPastaNota->trigger();
        QCOMPARE(w.ePastaNota->text(), existente);
        // Spaces around an existing folder are dropped: it is stored as the bare path. The missing
        // backup folder below keeps its leading space, both in the column and in its warning.
        type(w.ePastaCE, QStringLiteral("  ") + existente + QStringLiteral("  "));
        type(w.ePastaBackup, QStringLiteral(" C:\\Velto\\Backup\\"));
        type(w.ePastaCapa, QStringLiteral("C:\\Velto\\Capa\\"));
        // Only spaces counts as emptied: the column ends empty, while TdmA gets Documents/Velto/
        // under the home, created on disk.
        type(w.ePastaDocumentos, QStringLiteral("   "));
        ok(w);
        TfConfigurarSistema::folderChooser() = {};

        QCOMPARE(stored(QStringLiteral("PASTA_NOTA")), existente);
        QCOMPARE(stored(QStringLiteral("PASTA_CE")), existente);
        QCOMPARE(stored(QStringLiteral("PASTA_BACKUP")), QStringLiteral(" C:\\Velto\\Backup\\"));
        QCOMPARE(stored(QStringLiteral("PASTA_DOCUMENTOS")), QString());
        QCOMPARE(dm().PastaCE, existente);
        QCOMPARE(dm().PastaCapa, QStringLiteral("C:\\Velto\\Capa\\"));
        QCOMPARE(dm().PastaDocumentos, home.filePath(QStringLiteral("Documents/Velto/")));
        QVERIFY(QFileInfo(dm().PastaDocumentos).isDir());
        QStringList avisos;
        for (const auto &b : boxes(Messages::Icon::Warning))
            avisos << b.caption + u'|' + b.text;
        // Each warning is compared as caption, '|', then the folder as typed, a newline and "Pasta
        // não existe."; the existing and defaulted folders raise none.
        QVERIFY(avisos.contains(QStringLiteral("Pasta Backup| C:\\Velto\\Backup\\\nPasta não existe.")));
        QVERIFY(avisos.contains(QStringLiteral("Pasta Capa|C:\\Velto\\Capa\\\nPasta não existe.")));
        QVERIFY(!avisos.join(u'\n').contains(QStringLiteral("Pasta Nota")));
        QVERIFY(!avisos.join(u'\n').contains(QStringLiteral("Pasta CE")));
        QVERIFY(!avisos.join(u'\n').contains(QStringLiteral("Pasta Documentos")));
        QCOMPARE(w.modalResult(), int(TfBase::mrOk));   // warnings do not stop the save
    }

    void phoneAndDocumentEdits_data()
    {
        // 11 digits are masked as a CPF, 14 characters as a CNPJ with letters uppercased; a wrong
        // check digit raises the error yet still leaves the text masked, and 12 digits are
        // neither, left bare with a length message. Empty passes.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("cpf") << "52998224725" << "" << "529.982.247-25";
        QTest::newRow("cpf wrong") << "52998224724" << "CPF inválido" << "529.982.247-24";
        QTest::newRow("cnpj letters") << "12abc34501de35" << "" << "12.ABC.345/01DE-35";
        QTest::newRow("cnpj wrong") << "11222333000182" << "CNPJ inválido" << "11.222.333/0001-82";
        QTest::newRow("12 digits") << "123456789012" << "Digite 11 dígitos para CPF ou 14 para CNPJ" << "123456789012";
        QTest::newRow("empty") << "" << "" << "";
    }

    void phoneAndDocumentEdits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(QString, shown);
        TfConfigurarSistema w;
        w.show();
        // Enter before typing and Exit after, as focus would; Exit raises Error on a bad document,
        // caught here so its message can be compared.
        w.meCNPJEnter();
        type(w.meCNPJ, typed);
        QString raised;
        try {
            w.meCNPJExit();
        } catch (const Error &e) {
            raised = e.message();
        }
        QCOMPARE(raised, error);
        QCOMPARE(w.meCNPJ->text(), shown);
        // Error rows end here; the others also save.
        if (!error.isEmpty())
            return;

        // passing through a phone edit without typing writes it
        w.meFone1Enter(w.meFone2);
        w.meFone1Exit(w.meFone2);
        ok(w);
        // Stored unmasked and uppercased, e.g. "12abc34501de35" becomes "12ABC34501DE35".
        QCOMPARE(stored(QStringLiteral("CNPJ")), typed.toUpper());
        QCOMPARE(stored(QStringLiteral("FONE2")), QString());
        QCOMPARE(stored(QStringLiteral("FONE1")), QStringLiteral("1133334444"));
    }

    // The same through the focus, as the user moves: a wrong document keeps the focus.
    void leavingTheEditsByFocus()
    {
        TfConfigurarSistema w;
        w.show();
        // Focus changes reach only widgets of the active window, so the test waits for activation
        // first.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.meFone1->setFocus();
        QTRY_VERIFY(w.meFone1->hasFocus());
        // The phone edit shows bare digits while it has the focus; leaving it masks it again and
        // marks it modified.
        QCOMPARE(w.meFone1->text(), QStringLiteral("1133334444"));   // unmasked while typing
        w.meCNPJ->setFocus();
        QTRY_VERIFY(w.meCNPJ->hasFocus());
        QCOMPARE(w.meFone1->text(), QStringLiteral("(11) 3333-4444"));
        QVERIFY(w.meFone1->isModified());
        // Three digits fail the length check on leaving, so the focus is pulled back to meCNPJ;
        // QTRY waits for the focus events to settle, and exactly one error is reported.
        type(w.meCNPJ, QStringLiteral("123"));
        w.eIE->setFocus();
        QTRY_VERIFY(w.meCNPJ->hasFocus());
        QCOMPARE(m_fx->errors(), QStringList{QStringLiteral("Digite 11 dígitos para CPF ou 14 para CNPJ")});
    }

    // Tab and Shift+Tab go from edit to edit in the dialog's order, past the lookup and folder
    // buttons beside them, and on to OK and Cancelar.
    void tabNeverRestsOnAButton()
    {
        // Edits in dialog order, ending with OK and Cancelar; the lookup and folder buttons must
        // never receive focus.
        const QStringList order{
            "eNomeBanca", "eContato", "eEndereco", "eNumero", "eComplemento", "eBairro", "eCidade", "cbUF",
            "meCEP", "meFone1", "meFone2", "meFone3", "meCNPJ", "eIE", "eEmail", "eSite", "eMensagem1",
            "eMensagem2", "eMensagem3", "eMensagem4", "eServidorSMTP", "eLogin", "eSenha", "ePorta", "cbSSL",
            "ePastaBackup", "ePastaNota", "ePastaCE", "ePastaDocumentos", "ePastaCapa", "bOK", "bCancelar"};
        TfConfigurarSistema w;
        QVERIFY(Clerk::bringUp(&w));
        QCOMPARE(Clerk::focused(), w.eNomeBanca);
        for (const Qt::KeyboardModifiers way : {Qt::NoModifier, Qt::ShiftModifier}) {
            QStringList visited;
            // One press per name, so a full cycle ends where it began.
            for (qsizetype i = 0; i < order.size(); ++i) {
                QVERIFY(Clerk::press(Qt::Key_Tab, way));
                QWidget *at = Clerk::focused();
                // an editable combo box's own edit is the combo box
                if (qobject_cast<QComboBox *>(at->parentWidget()))
                    at = at->parentWidget();
                visited << at->objectName();
            }
            // Forward from eNomeBanca the visits start at the second name and wrap to the first:
            // with a, b, c it goes b, c, a. Back from eNomeBanca, Shift+Tab visits bCancelar first
            // and ends at eNomeBanca, the reversed list.
            QStringList expected = order.mid(1) + order.mid(0, 1);
            if (way == Qt::ShiftModifier) {
                expected = order;
                std::reverse(expected.begin(), expected.end());
            }
            QCOMPARE(visited, expected);
        }
        // Tabbing out of each edit runs its exit checks; the loaded values must pass them all.
        QCOMPARE(m_fx->errors(), QStringList());
    }

    // A click on the CEP and CNPJ buttons runs their lookups and leaves the keyboard in the
    // edit; OK stores what they filled in.
    void lookupsFillAndOkWritesThem()
    {
        FakeHttpServer server;
        // A local fake answers both lookups, with a 5 s timeout.
        askLookupsAt(server, 5);
        FakeHttpServer::Response cep;
        cep.body = "{\"cep\": \"59935-000\", \"logradouro\": \"Rua Cerro Corá\", \"bairro\": \"Centro\", "
                   "\"localidade\": \"Cerro Corá\", \"uf\": \"RN\"}";
        // The CEP lookup asks for the typed digits, unmasked, in the path.
        server.setResponse("/ws/59935000/json", cep);
        FakeHttpServer::Response cnpj;
        cnpj.body = R"({"status": "OK", "nome": "BANCA DO CENTRO LTDA", "logradouro": "Av. Brasil",
                       "numero": "1234567", "complemento": "LOJA 2", "bairro": "Jardim", "municipio": "Campinas",
                       "uf": "SP", "cep": "13.015-001"})";
        // The CNPJ lookup uses the loaded CNPJ digits.
        server.setResponse("/v1/cnpj/11222333000181", cnpj);
        // Two answers queued for message boxes raised during the two lookups.
        m_fx->messages().answers << Messages::Ok << Messages::Ok;

        TfConfigurarSistema w;
        QVERIFY(Clerk::bringUp(&w));
        Clerk::click(w.meCEP);
        QVERIFY(Clerk::retype(QStringLiteral("59935000")));
        Clerk::click(w.findChild<QToolButton *>(QStringLiteral("sbtCEP")));
        QCOMPARE(w.eEndereco->text(), QStringLiteral("Rua Cerro Corá"));
        QCOMPARE(w.cbUF->currentText(), QStringLiteral("RN"));
        QCOMPARE(Clerk::focused(), w.meCEP);
        Clerk::click(w.meCNPJ);
        Clerk::click(w.findChild<QToolButton *>(QStringLiteral("sbtCNPJ")));
        // The service's seven-character number arrives as its first five, and those five are what
        // OK stores.
        QCOMPARE(w.eNumero->text(), QStringLiteral("12345"));
        QCOMPARE(Clerk::focused(), w.meCNPJ);
        // The registry's "13.015-001" is shown with the dialog's own mask and stored as bare
        // digits.
        QCOMPARE(w.meCEP->text(), QStringLiteral("13015-001"));
        QCOMPARE(w.eNomeBanca->text(), QStringLiteral("Banca Antiga"));   // the name is not copied
        ok(w);
        setNetworkSettings({});

        QCOMPARE(m_fx->errors(), QStringList());
        // Exactly two requests: each lookup asked once.
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(stored(QStringLiteral("ENDERECO")), QStringLiteral("Av. Brasil"));
        QCOMPARE(stored(QStringLiteral("NUMERO")), QStringLiteral("12345"));
        QCOMPARE(stored(QStringLiteral("COMPLEMENTO")), QStringLiteral("LOJA 2"));
        QCOMPARE(stored(QStringLiteral("BAIRRO")), QStringLiteral("Jardim"));
        QCOMPARE(stored(QStringLiteral("CIDADE")), QStringLiteral("Campinas"));
        QCOMPARE(stored(QStringLiteral("UF")), QStringLiteral("SP"));
        QCOMPARE(stored(QStringLiteral("CEP")), QStringLiteral("13015001"));
        QCOMPARE(stored(QStringLiteral("NOME_BANCA")), QStringLiteral("Banca Antiga"));
    }

    // A late answer, cancelled with "Cancelar" on the progress window: the edits stay as
    // they were and unmarked, so OK stores none of it.
    void slowLookupCancelled()
    {
        FakeHttpServer server;
        // The answer comes after 8 s while the timeout is 30 s, so only the cancel can end the
        // lookup early.
        askLookupsAt(server, 30);
        FakeHttpServer::Response late;
        late.body = R"({"logradouro": "Rua Tardia", "bairro": "Centro", "localidade": "Natal", "uf": "RN"})";
        late.delayMs = 8000;
        server.setResponse("/ws/20000000/json", late);

        TfConfigurarSistema w;
        QVERIFY(Clerk::bringUp(&w));
        QString progressName;
        // Runs when the progress window opens modally: it waits until the fake has the request, so
        // the cancel hits a lookup in flight, then presses the window's Cancelar.
        Clerk::whenModal([&](QWidget *progress) {
            progressName = progress->objectName();
            QVERIFY(QTest::qWaitFor([&server] { return !server.requests().isEmpty(); }, 5000));
            Clerk::click(progress->findChild<QPushButton *>(QStringLiteral("bCancelar")));
        });
        QElapsedTimer clock;
        clock.start();
        // The click returns only once the lookup has ended, so its duration shows whether the
        // cancel cut the wait short.
        Clerk::click(w.findChild<QAbstractButton *>(QStringLiteral("sbtCEP")));
        const qint64 took = clock.elapsed();

        QCOMPARE(progressName, QStringLiteral("webLookupProgress"));
        QVERIFY2(took < 4000, qPrintable(QString::number(took)));   // the service answers after 8 s
        // No message box at all: a cancelled lookup is neither an error nor a result.
        QVERIFY(m_fx->messages().shown.isEmpty());
        QCOMPARE(w.eEndereco->text(), QStringLiteral("Rua A"));
        // The edits keep their loaded text and stay unmarked, so OK writes none of the late
        // answer.
        QVERIFY(!w.eEndereco->isModified());
        QCOMPARE(w.cbUF->currentText(), QStringLiteral("RJ"));
        ok(w);
        setNetworkSettings({});
        QCOMPARE(m_fx->errors(), QStringList());
        QCOMPARE(stored(QStringLiteral("ENDERECO")), QStringLiteral("Rua A"));
        QCOMPARE(stored(QStringLiteral("UF")), QStringLiteral("RJ"));
    }

    void routeOpensTheMap()
    {
        QStringList opened;
        // Desktop opener replaced to capture the URL instead of opening a browser; the previous
        // one is restored before the checks.
        const DesktopOpener previous = setDesktopOpener([&](const QString &url) {
            opened << url;
            return true;
        });
        // Number and city set so the route text, once percent-decoded, ends with address, number,
        // city, UF and the bare CEP separated by spaces.
        m_fx->exec(QStringLiteral("UPDATE CONFIGURAR SET NUMERO = '12', CIDADE = 'Rio' WHERE ID = 1"));
        TfConfigurarSistema w;
        w.show();
        w.updateActions();
        w.aRota->trigger();
        setDesktopOpener(previous);
        QCOMPARE(opened.size(), 1);
        QVERIFY2(QUrl::fromPercentEncoding(opened.first().toUtf8()).endsWith(QStringLiteral("Rua A 12 Rio RJ 20000000")),
                 qPrintable(opened.first()));
    }
};

// Runs every private slot in declaration order, each preceded by init.
QTEST_MAIN(TestTfConfigurarSistema)
#include "tst_tfconfigurarsistema.moc"
