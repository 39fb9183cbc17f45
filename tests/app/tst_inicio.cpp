// The start against the real server: each failure of the login with its Portuguese text, the
// seller check, the settings row and the purge-mode rule.
#include "app/inicio.h"
#include "app/loginini.h"
#include "common/error.h"
#include "common/registry.h"
#include "common/secret.h"
#include "data/tdma/tdma.h"
#include "isqlclient.h"
#include "scriptedmessages.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace velto;
using velto::test::IsqlRow;
using velto::test::ScriptedMessages;
using velto::test::ServerUser;
using velto::test::TestDatabase;

// Every test here attaches to a real server through TestDatabase. The data module is created fresh
// for each test function and destroyed in cleanup, so no attachment carries over from one test to
// the next.
class TestInicio : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Holds the redirected settings folder and every ini file the tests write. "nenhum.ini" inside
    // it is never written, so it stands for a start without an ini.
    QTemporaryDir m_dir;
    std::unique_ptr<TdmA> m_dm;

    // The login of the test database's own administrator, in LoginValores field order: server,
    // database path, user, password.
    LoginValores admin() const
    {
        return {m_db->login().server, m_db->path(), m_db->login().user, m_db->login().password};
    }

    // The start with `typed` as what the user confirms in the login dialog.
    std::optional<Inicio> iniciar(const LoginValores &typed, const QString &ini = {})
    {
        // The dialog callback ignores the values it is offered and always confirms `typed`. An
        // empty `ini` points at the missing file in m_dir.
        return Iniciar(*m_dm, ini.isEmpty() ? m_dir.filePath("nenhum.ini") : ini,
                       [typed](const LoginValores &) { return std::optional<LoginValores>(typed); });
    }

    static void writeIni(const QString &path, const QString &text)
    {
        // A QVERIFY failure here returns only from this helper; the calling test keeps running.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

    // Returns the failure's text, or "still attached" when the failed start left the connection
    // attached. Either way, a comparison with the expected text also proves that nothing stayed
    // attached. "no failure" covers a start that returned, including a cancelled one.
    QString failureOf(const LoginValores &typed)
    {
        try {
            iniciar(typed);
        } catch (const Error &e) {
            if (m_dm->sqlcPrincipal.isAttached())
                return QStringLiteral("still attached");
            return e.message();
        }
        return QStringLiteral("no failure");
    }

    void setSettings(const QString &assignments)
    {
        // Only the row with ID 1 is changed; the COMMIT makes it visible to the connection the
        // start opens.
        m_db->isql(QStringLiteral("UPDATE CONFIGURAR SET %1 WHERE ID = 1;\nCOMMIT;\n").arg(assignments));
    }

private slots:
    void initTestCase()
    {
        // User-scope settings are redirected into the temporary folder, so anything the start
        // stores lands there.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("config"));
        m_db = std::make_unique<TestDatabase>();
    }

    void init()
    {
        m_dm = std::make_unique<TdmA>();
    }

    void cleanup()
    {
        m_dm.reset();
        // Purge mode, the SMTP login and password, and the documents folder are put back after
        // every test, because later tests compare them or depend on purge being off.
        setSettings(QStringLiteral("EXPURGO = 'N', LOGIN = NULL, SENHA = NULL, PASTA_DOCUMENTOS = NULL"));
    }

    void cancelledLoginStartsNothing()
    {
        // An empty optional is the dialog being cancelled: the start must return nothing and leave
        // the connection detached.
        const auto inicio = Iniciar(*m_dm, m_dir.filePath("nenhum.ini"),
                                    [](const LoginValores &) { return std::optional<LoginValores>(); });
        QVERIFY(!inicio);
        QVERIFY(!m_dm->sqlcPrincipal.isAttached());
    }

    void loginFailures_data()
    {
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("banco");
        QTest::addColumn<bool>("wrongPassword");
        QTest::addColumn<QString>("firstLines");   // what comes before the server's message
        QTest::addColumn<QString>("serverText");   // a piece of the server's message that must follow

        // An empty servidor or banco keeps the administrator's value. The second expected line is
        // the server part of the database name: "SERVIDOR" for "SERVIDOR:/dados/velto.fdb", and an
        // empty line for a plain alias.
        QTest::newRow("unknown host, database with a server part")
            << "nohost.invalid" << "SERVIDOR:/dados/velto.fdb" << false
            << "Servidor não encontrado.\nSERVIDOR\n\n" << "host";
        QTest::newRow("unknown host, plain alias")
            << "nohost.invalid" << "VELTO" << false << "Servidor não encontrado.\n\n\n" << "host";
        QTest::newRow("missing file path")
            << "" << "/tmp/velto-nao-existe.fdb" << false
            << "Banco de dados não encontrado.\n/tmp/velto-nao-existe.fdb\n\n" << "Error while trying to open file";
        QTest::newRow("missing file, server and path")
            << "" << "127.0.0.1:/tmp/velto-nao-existe.fdb" << false
            << "Banco de dados não encontrado.\n/tmp/velto-nao-existe.fdb\n\n" << "Error while trying to open file";
        QTest::newRow("missing alias")
            << "" << "VELTO_NAO_EXISTE" << false
            << "Banco de dados não encontrado.\nVELTO_NAO_EXISTE\n\n" << "Error while trying to open file";
        // The administrator's own login with an "x" appended to the password.
        QTest::newRow("wrong password")
            << "" << "" << true << "Usuário ou senha incorreta.\n\n" << "user name and password";
    }

    void loginFailures()
    {
        QFETCH(QString, servidor);
        QFETCH(QString, banco);
        QFETCH(bool, wrongPassword);
        QFETCH(QString, firstLines);
        QFETCH(QString, serverText);
        LoginValores typed = admin();
        if (!servidor.isEmpty())
            typed.Servidor = servidor;
        if (!banco.isEmpty())
            typed.BancoDados = banco;
        if (wrongPassword)
            typed.Senha += QStringLiteral("x");
        const QString text = failureOf(typed);
        // The Portuguese lines must match exactly as a prefix. The server's message after them
        // only has to contain a fragment, since its wording belongs to the server.
        QVERIFY2(text.startsWith(firstLines), qPrintable(text));
        QVERIFY2(text.mid(firstLines.size()).contains(serverText), qPrintable(text));
    }

    // A database typed as "server:path" is reached on that server.
    void databaseNamingItsServer()
    {
        LoginValores typed = admin();
        // The database is typed with a server part; BancoDados must keep the whole typed text,
        // server part included.
        typed.BancoDados = QStringLiteral("127.0.0.1:") + m_db->path();
        VELTO_NO_THROW(iniciar(typed));
        QVERIFY(m_dm->sqlcPrincipal.isAttached());
        QCOMPARE(m_dm->BancoDados, typed.BancoDados);
        m_dm->sqlcPrincipal.detach();
    }

    // A user typed in lower case is the upper-case user; without a seller of that name the
    // start ends with the name, an empty line and the seller text, and nothing stays attached.
    void sellerCheck()
    {
        // A separate server user, granted read access on the seller and settings tables only, so
        // that the seller check is the one thing that fails.
        ServerUser user(*m_db);
        m_db->isql(QStringLiteral("GRANT SELECT ON VENDEDOR TO %1;\nGRANT SELECT ON CONFIGURAR TO %1;\nCOMMIT;\n")
                       .arg(user.name()));
        // The name is typed in lower case, yet the expected message and the stored user below are
        // the upper-case name.
        LoginValores typed{m_db->login().server, m_db->path(), user.name().toLower(), user.password()};
        // The failure text is the user name, an empty line, then the seller text.
        QCOMPARE(failureOf(typed), user.name() + QStringLiteral("\n\nVendedor não cadastrado"));

        // A seller whose name is the user's makes the same login succeed, and its ID 50 becomes
        // VendedorID.
        m_db->isql(QStringLiteral("INSERT INTO VENDEDOR (ID, NOME) VALUES (50, '%1');\nCOMMIT;\n").arg(user.name()));
        std::optional<Inicio> inicio;
        VELTO_NO_THROW(inicio = iniciar(typed));
        QVERIFY(inicio);
        QCOMPARE(m_dm->Usuario, user.name());
        QCOMPARE(m_dm->sqlcPrincipal.params().user, user.name());
        QCOMPARE(m_dm->VendedorID, 50);
        m_dm->sqlcPrincipal.detach();
        // Other tests insert sellers 51 and 52 for their own users; this row is removed so it
        // cannot match them.
        m_db->isql(QStringLiteral("DELETE FROM VENDEDOR WHERE ID = 50;\nCOMMIT;\n"));
    }

    void settingsLoaded()
    {
        // The password is encrypted with the key found through the same missing ini that iniciar
        // uses by default, so the start can open it.
        const QString stored = secret::encrypt(QStringLiteral("segredo SMTP"),
                                               secret::keyFile(LerArquivoChave(m_dir.filePath("nenhum.ini"))));
        setSettings(QStringLiteral(
            "NOME_BANCA = 'Banca Central', EMAIL = 'banca@example.com', SERVIDOR_SMTP = 'smtp.example.com', "
            "LOGIN = 'banca', SENHA = '%1', PORTA = '465', SSL = '1', PASTA_NOTA = '/notas', "
            "PASTA_CE = '/ce', PASTA_DOCUMENTOS = ' /docs ', PASTA_CAPA = '/capas', FECHAR_NOTA = 'S', "
            "FECHAR_CE = 'N', DICAS = 'N', VERSAO_BANCO_DADOS = 7").arg(stored));
        std::optional<Inicio> inicio;
        VELTO_NO_THROW(inicio = iniciar(admin()));
        QVERIFY(inicio);
        const TdmA &cfg = *m_dm;
        QCOMPARE(cfg.NomeBanca, "Banca Central");
        QCOMPARE(cfg.Email, "banca@example.com");
        QCOMPARE(cfg.ServidorSMTP, "smtp.example.com");
        QCOMPARE(cfg.ServidorSMTPLogin, "banca");
        QCOMPARE(cfg.ServidorSMTPSenha, "segredo SMTP");
        QCOMPARE(cfg.Porta, "465");
        QCOMPARE(cfg.SSL, "1");
        QCOMPARE(cfg.PastaNota, "/notas");
        QCOMPARE(cfg.PastaCE, "/ce");
        QCOMPARE(cfg.PastaDocumentos, " /docs ");   // not blank: used as stored
        QCOMPARE(cfg.PastaCapa, "/capas");
        QVERIFY(cfg.FecharNota);
        QVERIFY(!cfg.FecharCE);
        QVERIFY(!inicio->dicas);
        QVERIFY(!cfg.Expurgo);
        QCOMPARE(cfg.VersaoBancoDados, 7);
        // The administrator's start picks seller 1 and leaves Item at 0.
        QCOMPARE(cfg.VendedorID, 1);
        QCOMPARE(cfg.Item, 0);
    }

    // Rows written before encryption hold Base64; anything else that does not open (another
    // workstation's key, damage) reads as no password and the start goes on.
    void smtpPasswordForms_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // The Base64 of the UTF-8 bytes of "antiga ç" must decode back to the same text.
        QTest::newRow("older Base64") << QString::fromLatin1(QByteArray("antiga ç").toBase64()) << "antiga ç";
        // Encrypted with a fresh key that the start never reads, so it must come out as no
        // password.
        QTest::newRow("another key") << secret::encrypt("x", secret::newKey()) << "";
        QTest::newRow("not Base64") << "%%%" << "";
    }

    void smtpPasswordForms()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        setSettings(QStringLiteral("SENHA = '%1'").arg(stored));
        // None of the forms may stop the start; only the password read differs.
        VELTO_NO_THROW(iniciar(admin()));
        QCOMPARE(m_dm->ServidorSMTPSenha, expected);
    }

    // The password one workstation stored opens on another only with a copy of the shop's
    // key file, at the place that workstation's Velto.ini names; without it (or with another
    // shop's key) the start goes on and a send that logs in says why.
    void secondWorkstationNeedsTheShopsKey_data()
    {
        QTest::addColumn<QString>("keyOnSecond");
        QTest::addColumn<QString>("refusal");   // empty: the password opens
        QTest::newRow("copy of the shop's key") << "copy" << "";
        QTest::newRow("no key file") << "none" << "Esta estação não tem a chave da senha do servidor SMTP:\n";
        QTest::newRow("another key") << "other" << "A chave desta estação não abre a senha do servidor SMTP:\n";
    }

    void secondWorkstationNeedsTheShopsKey()
    {
        QFETCH(QString, keyOnSecond);
        QFETCH(QString, refusal);
        QTemporaryDir first, second;
        const QString shopKey = first.filePath("banca.chave");
        // The first workstation names the shop's key file by an absolute path.
        writeIni(first.filePath("Velto.ini"), QStringLiteral("[Email]\nChave=%1\n").arg(shopKey));
        TdmA one;
        one.ArquivoChave = LerArquivoChave(first.filePath("Velto.ini"));
        QCOMPARE(one.ArquivoChave, shopKey);
        // Encrypting creates the key file at ArquivoChave when it is missing; the stored value
        // must not contain the plain text.
        const QString stored = one.CifrarSenhaSMTP(QStringLiteral("segredo SMTP"));
        QVERIFY(QFile::exists(shopKey));
        QVERIFY(!stored.contains(QStringLiteral("segredo")));
        const std::optional<QByteArray> key = secret::readKeyFile(shopKey);
        QVERIFY(key);
        one.CifrarSenhaSMTP(QStringLiteral("outra"));
        // A second encryption must reuse the existing key. A new key would leave the value stored
        // above unreadable.
        QCOMPARE(secret::readKeyFile(shopKey), key);   // created once, then kept
        setSettings(QStringLiteral("LOGIN = 'banca', SENHA = '%1'").arg(stored));

        // The second workstation names its copy relative to its own Velto.ini.
        writeIni(second.filePath("Velto.ini"), QStringLiteral("[Email]\nChave = chaves/banca.chave\n"));
        // The relative "chaves/banca.chave" is resolved against the folder of the second
        // workstation's Velto.ini, which is what ArquivoChave must equal after the start.
        const QString place = second.filePath("chaves/banca.chave");
        QVERIFY(QDir().mkpath(second.filePath("chaves")));
        // "copy" puts the shop's own key at that place; "other" leaves a key there that is not the
        // shop's; "none" leaves the folder empty.
        if (keyOnSecond == u"copy")
            QVERIFY(QFile::copy(shopKey, place));
        else if (keyOnSecond == u"other")
            secret::keyFile(place);

        std::optional<Inicio> inicio;
        VELTO_NO_THROW(inicio = iniciar(admin(), second.filePath("Velto.ini")));
        QVERIFY(inicio);
        QCOMPARE(m_dm->ArquivoChave, place);
        QCOMPARE(m_dm->ServidorSMTPLogin, QStringLiteral("banca"));
        // With a readable key the password opens and the check before a send passes.
        if (refusal.isEmpty()) {
            QCOMPARE(m_dm->ServidorSMTPSenha, QStringLiteral("segredo SMTP"));
            VELTO_NO_THROW(m_dm->VerificarSenhaSMTP());
            return;
        }
        QCOMPARE(m_dm->ServidorSMTPSenha, QString());
        try {
            m_dm->VerificarSenhaSMTP();
            QFAIL("a send would log in without the password");
        } catch (const Error &e) {
            // The refusal reads: its first line, the key's place, an empty line, and further text
            // that mentions README.
            QVERIFY2(e.message().startsWith(refusal + place + QStringLiteral("\n\n")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("README")), qPrintable(e.message()));
        }
        // Without a login no password is needed, so nothing is refused.
        m_dm->ServidorSMTPLogin.clear();
        VELTO_NO_THROW(m_dm->VerificarSenhaSMTP());
        // Detached here, because the test ends with the connection still attached.
        m_dm->sqlcPrincipal.detach();
    }

    void blankDocumentsFolderIsTheUsersOwn()
    {
        // Blanks alone count as no folder, unlike " /docs " in settingsLoaded.
        setSettings(QStringLiteral("PASTA_DOCUMENTOS = '   '"));
        VELTO_NO_THROW(iniciar(admin()));
        QVERIFY(m_dm->PastaDocumentos.endsWith(QStringLiteral("/Velto/")));
        // "/Velto/" is 7 characters, so a longer value means a user folder comes before it.
        QVERIFY(m_dm->PastaDocumentos.size() > 7);
    }

    void missingSettingsRowIsNoFailure()
    {
        // A second database, so that deleting its settings row leaves m_db untouched.
        TestDatabase empty;
        empty.isql(QStringLiteral("DELETE FROM CONFIGURAR;\nCOMMIT;\n"));
        // Old values are set first, so the checks below prove the start clears them rather than
        // leaving them.
        m_dm->NomeBanca = QStringLiteral("antes");
        m_dm->FecharNota = true;
        std::optional<Inicio> inicio;
        VELTO_NO_THROW(inicio = iniciar({empty.login().server, empty.path(), empty.login().user, empty.login().password}));
        QVERIFY(inicio);
        QCOMPARE(m_dm->NomeBanca, QString());
        QVERIFY(!m_dm->FecharNota && !inicio->dicas && !m_dm->Expurgo);
        QCOMPARE(m_dm->VersaoBancoDados, 0);
        m_dm.reset();   // every attachment to the database ends before it is dropped
        m_dm = std::make_unique<TdmA>();
    }

    // Rows written since the indexes were made (as by an import) leave the figures the server
    // plans by at those of empty tables; SYSDBA's start has them worked out again while the
    // program goes on. An ordinary user's start leaves them: the server would refuse.
    void sysdbaStartRefreshesIndexStatistics()
    {
        // Reads the server's selectivity figure for the unique index on edition codes. It stays 0
        // until statistics are recomputed.
        const auto statistics = [this] {
            return selectRow(*m_db, "SELECT RDB$STATISTICS S FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'UK_EDICAO_CODIGO'")
                .value("S")
                .toDouble();
        };
        m_db->isql(velto::test::kEditionsForStatistics);
        // After the bulk insert the figure is still that of an empty table.
        QCOMPARE(statistics(), 0.0);

        ServerUser user(*m_db);
        m_db->isql(QStringLiteral("GRANT SELECT ON VENDEDOR TO %1;\nGRANT SELECT ON CONFIGURAR TO %1;\n"
                                  "INSERT INTO VENDEDOR (ID, NOME) VALUES (52, '%1');\nCOMMIT;\n").arg(user.name()));
        // The guard removes seller 52 even when a check below returns early.
        const auto seller = qScopeGuard([this] { m_db->isql(QStringLiteral("DELETE FROM VENDEDOR WHERE ID = 52;\nCOMMIT;\n")); });
        ScriptedMessages boxes;
        VELTO_NO_THROW(QVERIFY(iniciar({m_db->login().server, m_db->path(), user.name(), user.password()})));
        m_dm.reset();   // waits for anything it started
        QVERIFY(boxes.shown.isEmpty());
        // The ordinary user's start shows no box and leaves the figure at 0.
        QCOMPARE(statistics(), 0.0);

        m_dm = std::make_unique<TdmA>();
        VELTO_NO_THROW(QVERIFY(iniciar(admin())));
        QVERIFY(m_dm->sqlcPrincipal.isAttached());
        // The refresh runs while the program goes on, so the test waits up to 60 seconds for it.
        QTRY_VERIFY_WITH_TIMEOUT(statistics() > 0, 60000);
        // With 200 distinct codes the selectivity is 1/200 = 0.005.
        QVERIFY(qAbs(statistics() - 1.0 / 200) < 1e-6);   // 200 distinct codes
    }

    void purgeMode()
    {
        // With purge on, the administrator's start still attaches but first shows one warning box.
        setSettings(QStringLiteral("EXPURGO = 'S'"));
        ScriptedMessages boxes;
        VELTO_NO_THROW(iniciar(admin()));
        QVERIFY(m_dm->Expurgo && m_dm->sqlcPrincipal.isAttached());
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown[0].caption, "Expurgo Ativado");
        QCOMPARE(boxes.shown[0].icon, Messages::Icon::Warning);
        QCOMPARE(boxes.shown[0].buttons, Messages::Ok);
        QCOMPARE(boxes.shown[0].text,
                 "Saldo e estoque não será atualizado se deletar nota, chamada encalhe e movimento."
                 "\n\nDesativar expurgo: clique menu arquivo, configurar sistema, clique de direita e expurgo.");

        ServerUser user(*m_db);
        m_db->isql(QStringLiteral("GRANT SELECT ON VENDEDOR TO %1;\nGRANT SELECT ON CONFIGURAR TO %1;\n"
                                  "INSERT INTO VENDEDOR (ID, NOME) VALUES (51, '%1');\nCOMMIT;\n").arg(user.name()));
        // An ordinary user is refused under purge. The text comes from failureOf, so "still
        // attached" would show if the refusal left the connection attached.
        const QString text = failureOf({m_db->login().server, m_db->path(), user.name(), user.password()});
        m_db->isql(QStringLiteral("DELETE FROM VENDEDOR WHERE ID = 51;\nCOMMIT;\n"));
        QCOMPARE(text, "Expurgo ativado.\n\nEntrar com usuário SYSDBA.\n\nDesativar expurgo: clique menu "
                       "arquivo, configurar sistema, clique de direita e expurgo");
        // The refused start adds no box of its own: the only box is still the administrator's
        // warning.
        QCOMPARE(boxes.shown.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestInicio)
#include "tst_inicio.moc"
