// The start against the real server: each failure of the login with its Portuguese text, the
// seller check, the settings row and the purge-mode rule.
#include "app/inicio.h"
#include "common/error.h"
#include "common/registry.h"
#include "common/secret.h"
#include "data/firebird/connection.h"
#include "isqlclient.h"
#include "scriptedmessages.h"
#include "testdatabase.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velto;
using velto::test::ScriptedMessages;
using velto::test::ServerUser;
using velto::test::TestDatabase;

class TestInicio : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_dir;
    QByteArray m_key = secret::newKey();

    LoginValores admin() const
    {
        return {m_db->login().server, m_db->path(), m_db->login().user, m_db->login().password};
    }

    // The start with `typed` as what the user confirms in the login dialog.
    std::optional<SessaoIniciada> iniciar(fb::Connection &c, const LoginValores &typed)
    {
        return Iniciar(c, m_dir.filePath("nenhum.ini"), m_key,
                       [typed](const LoginValores &) { return std::optional<LoginValores>(typed); });
    }

    QString failureOf(const LoginValores &typed)
    {
        fb::Connection c;
        try {
            iniciar(c, typed);
        } catch (const Error &e) {
            if (c.isAttached())
                return QStringLiteral("still attached");
            return e.message();
        }
        return QStringLiteral("no failure");
    }

    void setSettings(const QString &assignments)
    {
        m_db->isql(QStringLiteral("UPDATE CONFIGURAR SET %1 WHERE ID = 1;\nCOMMIT;\n").arg(assignments));
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
    }

    void cleanup()
    {
        setSettings(QStringLiteral("EXPURGO = 'N', SENHA = NULL, PASTA_DOCUMENTOS = NULL"));
    }

    void cancelledLoginStartsNothing()
    {
        fb::Connection c;
        const auto sessao = Iniciar(c, m_dir.filePath("nenhum.ini"), m_key,
                                    [](const LoginValores &) { return std::optional<LoginValores>(); });
        QVERIFY(!sessao);
        QVERIFY(!c.isAttached());
    }

    void loginFailures_data()
    {
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<QString>("banco");
        QTest::addColumn<bool>("wrongPassword");
        QTest::addColumn<QString>("firstLines");   // what comes before the server's message
        QTest::addColumn<QString>("serverText");   // a piece of the server's message that must follow

        QTest::newRow("unknown host, database with a server part")
            << "nohost.invalid" << "SERVIDOR:/dados/velto.fdb" << false
            << "Servidor não encontrado.\nSERVIDOR\n\n" << "host";
        QTest::newRow("unknown host, plain alias")
            << "nohost.invalid" << "VELTO" << false << "Servidor não encontrado.\n\n\n" << "host";
        QTest::newRow("missing file path")
            << "" << "/tmp/velto-nao-existe.fdb" << false
            << "Banco de dados não encontrado.\n/tmp/velto-nao-existe.fdb\n\n" << "Error while trying to open file";
        QTest::newRow("missing alias")
            << "" << "VELTO_NAO_EXISTE" << false
            << "Banco de dados não encontrado.\nVELTO_NAO_EXISTE\n\n" << "Error while trying to open file";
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
        QVERIFY2(text.startsWith(firstLines), qPrintable(text));
        QVERIFY2(text.mid(firstLines.size()).contains(serverText), qPrintable(text));
    }

    // A user typed in lower case is the upper-case user; without a seller of that name the
    // start ends with the name, an empty line and the seller text, and nothing stays attached.
    void sellerCheck()
    {
        ServerUser user(*m_db);
        m_db->isql(QStringLiteral("GRANT SELECT ON VENDEDOR TO %1;\nGRANT SELECT ON CONFIGURAR TO %1;\nCOMMIT;\n")
                       .arg(user.name()));
        LoginValores typed{m_db->login().server, m_db->path(), user.name().toLower(), user.password()};
        QCOMPARE(failureOf(typed), user.name() + QStringLiteral("\n\nVendedor não cadastrado"));

        m_db->isql(QStringLiteral("INSERT INTO VENDEDOR (ID, NOME) VALUES (50, '%1');\nCOMMIT;\n").arg(user.name()));
        fb::Connection c;
        std::optional<SessaoIniciada> sessao;
        VELTO_NO_THROW(sessao = iniciar(c, typed));
        QVERIFY(sessao);
        QCOMPARE(sessao->login.Usuario, user.name());
        QCOMPARE(c.params().user, user.name());
        QCOMPARE(sessao->VendedorID, 50);
        c.detach();
        m_db->isql(QStringLiteral("DELETE FROM VENDEDOR WHERE ID = 50;\nCOMMIT;\n"));
    }

    void settingsLoaded()
    {
        const QString stored = secret::encrypt(QStringLiteral("segredo SMTP"), m_key);
        setSettings(QStringLiteral(
            "NOME_BANCA = 'Banca Central', EMAIL = 'banca@example.com', SERVIDOR_SMTP = 'smtp.example.com', "
            "LOGIN = 'banca', SENHA = '%1', PORTA = '465', SSL = '1', PASTA_NOTA = '/notas', "
            "PASTA_CE = '/ce', PASTA_DOCUMENTOS = ' /docs ', PASTA_CAPA = '/capas', FECHAR_NOTA = 'S', "
            "FECHAR_CE = 'N', DICAS = 'N', VERSAO_BANCO_DADOS = 7").arg(stored));
        fb::Connection c;
        std::optional<SessaoIniciada> sessao;
        VELTO_NO_THROW(sessao = iniciar(c, admin()));
        QVERIFY(sessao);
        const Configuracao &cfg = sessao->configuracao;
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
        QVERIFY(!cfg.Dicas);
        QVERIFY(!cfg.Expurgo);
        QCOMPARE(cfg.VersaoBancoDados, 7);
        QCOMPARE(sessao->VendedorID, 1);
    }

    // Rows written before encryption hold Base64; anything else that does not open (another
    // workstation's key, damage) reads as no password and the start goes on.
    void smtpPasswordForms_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("older Base64") << QString::fromLatin1(QByteArray("antiga ç").toBase64()) << "antiga ç";
        QTest::newRow("another key") << secret::encrypt("x", secret::newKey()) << "";
        QTest::newRow("not Base64") << "%%%" << "";
    }

    void smtpPasswordForms()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        setSettings(QStringLiteral("SENHA = '%1'").arg(stored));
        fb::Connection c;
        std::optional<SessaoIniciada> sessao;
        VELTO_NO_THROW(sessao = iniciar(c, admin()));
        QCOMPARE(sessao->configuracao.ServidorSMTPSenha, expected);
    }

    void blankDocumentsFolderIsTheUsersOwn()
    {
        setSettings(QStringLiteral("PASTA_DOCUMENTOS = '   '"));
        fb::Connection c;
        std::optional<SessaoIniciada> sessao;
        VELTO_NO_THROW(sessao = iniciar(c, admin()));
        QVERIFY(sessao->configuracao.PastaDocumentos.endsWith(QStringLiteral("/Velto/")));
        QVERIFY(sessao->configuracao.PastaDocumentos.size() > 7);
    }

    void missingSettingsRowIsNoFailure()
    {
        TestDatabase empty;
        empty.isql(QStringLiteral("DELETE FROM CONFIGURAR;\nCOMMIT;\n"));
        fb::Connection c;
        std::optional<SessaoIniciada> sessao;
        const LoginValores typed{empty.login().server, empty.path(), empty.login().user, empty.login().password};
        VELTO_NO_THROW(sessao = Iniciar(c, m_dir.filePath("nenhum.ini"), m_key,
                                        [typed](const LoginValores &) { return std::optional(typed); }));
        QVERIFY(sessao);
        QCOMPARE(sessao->configuracao.NomeBanca, QString());
        QVERIFY(!sessao->configuracao.FecharNota && !sessao->configuracao.Dicas && !sessao->configuracao.Expurgo);
        QCOMPARE(sessao->configuracao.VersaoBancoDados, 0);
        c.detach();
    }

    void purgeMode()
    {
        setSettings(QStringLiteral("EXPURGO = 'S'"));
        ScriptedMessages boxes;
        {
            fb::Connection c;
            std::optional<SessaoIniciada> sessao;
            VELTO_NO_THROW(sessao = iniciar(c, admin()));
            QVERIFY(sessao && sessao->configuracao.Expurgo);
        }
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
        const QString text = failureOf({m_db->login().server, m_db->path(), user.name(), user.password()});
        m_db->isql(QStringLiteral("DELETE FROM VENDEDOR WHERE ID = 51;\nCOMMIT;\n"));
        QCOMPARE(text, "Expurgo ativado.\n\nEntrar com usuário SYSDBA.\n\nDesativar expurgo: clique menu "
                       "arquivo, configurar sistema, clique de direita e expurgo");
        QCOMPARE(boxes.shown.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestInicio)
#include "tst_inicio.moc"
