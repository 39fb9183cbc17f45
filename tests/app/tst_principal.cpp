// The main window with the data module: caption, report font and options, receipt-printer
// destination, help and the support e-mail.
#include "app/principal.h"
#include "app/support.h"
#include "framework/tfbase.h"
#include "common/system.h"
#include "common/actioncodes.h"
#include "common/network_settings.h"
#include "common/registry.h"
#include "data/sessao/permissao.h"
#include "framework/sessaojanelas.h"
#include "data/tdma/tdma.h"
#include "reporting/bobina/bobinatxt.h"
#include "reporting/reportenvironment.h"
#include "fakesmtpserver.h"
#include "mailmessage.h"
#include "scriptedmessages.h"
#include "testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontDialog>
#include <QMimeData>
#include <QPrinterInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using velto::Messages;
using velto::WindowRegistry;
using velto::test::FakeSmtpServer;
using velto::test::ScriptedMessages;
using velto::test::TestDatabase;

namespace {

// Acts on the modal dialog once it is up.
void onModal(std::function<void(QWidget *)> act)
{
    // The dialog runs its own event loop inside trigger(), so a 10 ms poll catches it once it is
    // the active modal widget. The timer is stopped before `act` runs so it never fires twice, and
    // it is freed with deleteLater because it is still inside its own slot.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

// The login goes inside TLS (STARTTLS) even with TLS off: the fake server's certificate is
// trusted for it.
void trust(const FakeSmtpServer &server)
{
    // The current network settings are kept, with the fake server's CA file added to them.
    velto::NetworkSettings network = velto::networkSettings();
    network.extraCaFile = server.caFile();
    velto::setNetworkSettings(network);
}

// Returns an empty string when no family other than Arial is installed; the font test then skips.
QString fontFamily()
{
    // Any installed family other than the default, so a change shows.
    for (const QString &family : QFontDatabase::families())
        if (family != QLatin1String("Arial") && !QFontDatabase::isPrivateFamily(family))
            return family;
    return {};
}

} // namespace

// Each test builds its own main window over a data module attached in init(). The module is freed
// in cleanup after the window-session hooks are cleared.
class TestPrincipal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void captionNamesShopServerDatabaseAndUser();
    void reportFontDefaultsToArial9();
    void reportFontChosenIsKeptAndReadBack();
    void reportFontDialogCancelledChangesNothing();
    void receiptPrinterDestination_data();
    void receiptPrinterDestination();
    void reportOptionsCopiedWhenToggled();
    void reportOptionsKeptWithTheWindowsStates();
    void deniedHeadingClosesItsWholeMenu_data();
    void deniedHeadingClosesItsWholeMenu();
    void editionStatementWithoutAnEdition();
    void databaseWindowOfferedToSysdbaOnly_data();
    void databaseWindowOfferedToSysdbaOnly();
    void printerSetupWithoutPrinter();
    void aboutShowsBothVersions();
    void helpSaysWhenTheFileIsMissing();

    void supportMessageText_data();
    void supportMessageText();
    void supportEmailSent();
    void supportEmailFailureExplained();

private:
    // Each test function gets its own subfolder here for user settings.
    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TdmA> m_dm;
};

void TestPrincipal::initTestCase()
{
    // Test mode keeps standard paths away from the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
    velto::NetworkSettings network;
    // A 10-second network timeout bounds the SMTP exchanges with the fake server.
    network.timeoutSeconds = 10;
    velto::setNetworkSettings(network);
    m_db = std::make_unique<TestDatabase>();
    // This shop data is what the support e-mail body lists. FONE2 stored as NULL and FONE3 stored
    // as '' both come out as empty fields.
    m_db->isql(QStringLiteral(
        "UPDATE CONFIGURAR SET NOME_BANCA = 'Banca Central', CONTATO = 'João', "
        "ENDERECO = 'Rua das Flores', NUMERO = '123', COMPLEMENTO = 'Loja 2', BAIRRO = 'Centro', "
        "CIDADE = 'São Paulo', UF = 'SP', CEP = '01234567', FONE1 = '1133334444', FONE2 = NULL, "
        "FONE3 = '', CNPJ = '11222333000181', IE = '123', EMAIL = 'loja@banca.com.br', "
        "SITE = 'banca.com.br' WHERE ID = 1;"));
}

void TestPrincipal::init()
{
    // The settings folder is named after the current test function, so stored fonts, printer
    // destinations and window states never reach another function. Rows of one data-driven
    // function share it, and they run in order.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QTest::currentTestFunction()));
    // Report options go back to their defaults, because several tests read or change them.
    velto::reportEnvironment() = velto::ReportEnvironment{};
    m_dm = std::make_unique<TdmA>();
    const auto params = m_db->params();
    // The server is written as host, "/", then port, from the test database's parameters.
    m_dm->Servidor = params.server + QLatin1Char('/') + QString::number(params.port);
    m_dm->BancoDados = params.database;
    m_dm->Usuario = params.user;
    m_dm->Senha = params.password;
    m_dm->NomeBanca = QStringLiteral("Banca Central");
    m_dm->Email = QStringLiteral("loja@banca.com.br");
    m_dm->ServidorSMTP = QStringLiteral("127.0.0.1");
    m_dm->VersaoBancoDados = 7;
    m_dm->Conectar();
    // The clipboard is cleared so the support message sees only what a test puts there.
    QApplication::clipboard()->clear();
}

void TestPrincipal::databaseWindowOfferedToSysdbaOnly_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("offered");
    QTest::newRow("SYSDBA") << QStringLiteral("SYSDBA") << true;
    QTest::newRow("ordinary user") << QStringLiteral("JOAO") << false;
}

void TestPrincipal::databaseWindowOfferedToSysdbaOnly()
{
    QFETCH(QString, user);
    QFETCH(bool, offered);
    m_dm->Usuario = user;
    // The full window catalogue is used, since the database window must be registered for the
    // command to open it.
    TfPrincipal principal{velto::windowCatalog()};
    principal.show();
    QAction *command = principal.action("aBancoDados");
    // The command is enabled only for SYSDBA.
    QCOMPARE(command->isEnabled(), offered);
    if (!offered)
        return;
    // the database window opens modally, and is freed when it closes
    QString caption;
    onModal([&](QWidget *w) {
        caption = w->windowTitle();
        w->close();
    });
    command->trigger();
    QCOMPARE(caption, QStringLiteral("Banco Dados"));
    // Waits until the closed database window is no longer the active modal widget.
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

void TestPrincipal::cleanup()
{
    // The session hooks are cleared before the data module is destroyed. The permission hook
    // installed in deniedHeadingClosesItsWholeMenu holds a reference to the module.
    velto::sessaoJanelas() = velto::SessaoJanelas{};
    m_dm.reset();
}

void TestPrincipal::captionNamesShopServerDatabaseAndUser()
{
    TfPrincipal principal{WindowRegistry{}};
    // The caption is "Velto", then the shop, server, database and user, each separated by two
    // spaces.
    QCOMPARE(principal.windowTitle(), QStringLiteral("Velto  Banca Central  ") + m_dm->Servidor
                                          + QStringLiteral("  ") + m_dm->BancoDados
                                          + QStringLiteral("  ") + m_dm->Usuario);
    QCOMPARE(principal.pos(), QPoint(0, 0));
    // Shown, it stays in the top left corner: the base window's centring does not apply.
    principal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&principal));
    QCOMPARE(principal.pos(), QPoint(0, 0));
}

void TestPrincipal::reportFontDefaultsToArial9()
{
    TfPrincipal principal{WindowRegistry{}};
    // With no stored font in this function's fresh settings folder, building the window sets Arial
    // 9 in both the data module and the report environment.
    QCOMPARE(m_dm->FonteNome, QStringLiteral("Arial"));
    QCOMPARE(m_dm->FonteTamanho, 9);
    QCOMPARE(velto::reportEnvironment().fonteNome, QStringLiteral("Arial"));
    QCOMPARE(velto::reportEnvironment().fonteTamanho, 9);
}

void TestPrincipal::reportFontChosenIsKeptAndReadBack()
{
    const QString family = fontFamily();
    if (family.isEmpty())
        QSKIP("no font family installed besides Arial");
    {
        TfPrincipal principal{WindowRegistry{}};
        principal.show();
        QString presetFamily;
        int presetSize = 0;
        // The dialog opens preset to the current font; the test records that preset, picks another
        // family at 14 points and accepts.
        onModal([&](QWidget *w) {
            auto *dialog = qobject_cast<QFontDialog *>(w);
            QVERIFY(dialog);
            presetFamily = dialog->currentFont().family();
            presetSize = dialog->currentFont().pointSize();
            QFont font(family, 14);
            dialog->setCurrentFont(font);
            dialog->accept();
        });
        principal.action("aFonte")->trigger();
        // The preset is the default size of 9.
        QCOMPARE(presetSize, 9);
        QCOMPARE(m_dm->FonteTamanho, 14);
        QCOMPARE(m_dm->FonteNome, family);
        QCOMPARE(velto::reportEnvironment().fonteNome, family);
    }
    // The choice is stored as Nome and Tamanho under the Fonte key.
    const velto::RegistryKey stored(QStringLiteral("Software\\Velto\\Fonte"));
    QCOMPARE(stored.value("Nome").toString(), family);
    QCOMPARE(stored.value("Tamanho").toInt(), 14);

    // The next start reads it back.
    m_dm->FonteNome.clear();
    m_dm->FonteTamanho = 0;
    TfPrincipal again{WindowRegistry{}};
    QCOMPARE(m_dm->FonteNome, family);
    QCOMPARE(m_dm->FonteTamanho, 14);
}

void TestPrincipal::reportFontDialogCancelledChangesNothing()
{
    TfPrincipal principal{WindowRegistry{}};
    principal.show();
    // Rejecting the dialog must leave the defaults in place and must not create the Fonte key.
    onModal([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    principal.action("aFonte")->trigger();
    QCOMPARE(m_dm->FonteNome, QStringLiteral("Arial"));
    QCOMPARE(m_dm->FonteTamanho, 9);
    QVERIFY(!velto::RegistryKey(QStringLiteral("Software\\Velto\\Fonte")).exists());
}

void TestPrincipal::receiptPrinterDestination_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<std::optional<QString>>("typed");
    QTest::addColumn<QString>("expected");
    // An empty `stored` means no saved destination. A null `typed` is the prompt cancelled; an
    // empty string is the destination emptied.
    QTest::newRow("first time") << QString() << std::optional<QString>(QStringLiteral("/dev/usb/lp0"))
                                << QStringLiteral("/dev/usb/lp0");
    QTest::newRow("changed") << QStringLiteral("LPT1") << std::optional<QString>(QStringLiteral("COM2"))
                             << QStringLiteral("COM2");
    QTest::newRow("emptied") << QStringLiteral("LPT1") << std::optional<QString>(QString()) << QString();
    QTest::newRow("cancelled") << QStringLiteral("LPT1") << std::optional<QString>() << QStringLiteral("LPT1");
}

void TestPrincipal::receiptPrinterDestination()
{
    QFETCH(QString, stored);
    QFETCH(std::optional<QString>, typed);
    QFETCH(QString, expected);
    // The destination is saved before the window is built, as a previous session would have left
    // it.
    if (!stored.isEmpty())
        BobinaTxt::saveDestination(stored);
    ScriptedMessages box;
    // The scripted answer is given to the single prompt the command opens.
    box.inputs = {typed};
    TfPrincipal principal{WindowRegistry{}};
    principal.action("aConfigurarImpressaoBobina")->trigger();
    QCOMPARE(box.prompts.size(), 1);
    // The recorded prompt joins its caption and text with "|"; the text opens with the example
    // "LPT1".
    QVERIFY(box.prompts[0].startsWith(QStringLiteral("Configurar Impressão Bobina|Exemplo:\nLPT1\n")));
    QVERIFY(box.prompts[0].endsWith(QStringLiteral("\n\nImpressora Bobina: ")));
    QCOMPARE(BobinaTxt::savedDestination(), expected);
    const velto::RegistryKey settings(QStringLiteral("Software\\Velto\\Impressora"));
    // The Bobina value exists whenever one was stored before or an answer was given; only a cancel
    // with nothing stored would leave it absent.
    QCOMPARE(settings.contains("Bobina"), !stored.isEmpty() || typed.has_value());
}

void TestPrincipal::reportOptionsCopiedWhenToggled()
{
    TfPrincipal principal{WindowRegistry{}};
    principal.show();
    // Shown: the design states, copied.
    QCOMPARE(m_dm->ConfigurarImpressao, false);
    QCOMPARE(m_dm->LinhaSeparadora, false);
    QCOMPARE(m_dm->RetornarJanelaAnterior, true);

    principal.action("aRelatorioLinhaSeparadora")->trigger();
    QCOMPARE(m_dm->LinhaSeparadora, true);
    principal.action("aRelatorioConfigurarImpressao")->trigger();
    QCOMPARE(m_dm->ConfigurarImpressao, true);
    // Configure printing is copied into the report environment as well as into the data module.
    QCOMPARE(velto::reportEnvironment().configurarImpressao, true);
    principal.action("aRelatorioRetornarJanelaAnterior")->trigger();
    QCOMPARE(m_dm->RetornarJanelaAnterior, false);
    QCOMPARE(principal.action("aRelatorioRetornarJanelaAnterior")->isChecked(), false);
}

void TestPrincipal::reportOptionsKeptWithTheWindowsStates()
{
    {
        TfPrincipal principal{WindowRegistry{}};
        principal.show();
        principal.action("aRelatorioLinhaSeparadora")->trigger();
        principal.action("aRelatorioRetornarJanelaAnterior")->trigger();
        principal.close();
    }
    // Closing the window stores each option's state, as 1 or 0, under the window's own key.
    QCOMPARE(velto::RegistryKey(QStringLiteral("Software\\Velto\\fPrincipal")).value("aRelatorioLinhaSeparadora").toInt(), 1);

    // The next start has them again, in the window and in the data module.
    m_dm->LinhaSeparadora = false;
    m_dm->RetornarJanelaAnterior = true;
    TfPrincipal again{WindowRegistry{}};
    again.show();
    QVERIFY(again.action("aRelatorioLinhaSeparadora")->isChecked());
    QVERIFY(!again.action("aRelatorioRetornarJanelaAnterior")->isChecked());
    // Configure printing was never toggled and stays off.
    QVERIFY(!again.action("aRelatorioConfigurarImpressao")->isChecked());
    QCOMPARE(m_dm->LinhaSeparadora, true);
    QCOMPARE(m_dm->RetornarJanelaAnterior, false);
    QCOMPARE(m_dm->ConfigurarImpressao, false);
}

void TestPrincipal::deniedHeadingClosesItsWholeMenu_data()
{
    QTest::addColumn<int>("denied");
    QTest::addColumn<QStringList>("closed");
    QTest::addColumn<QStringList>("open");
    // Commands without a code of their own go with their menu.
    QTest::newRow("Arquivo") << 100
                             << QStringList{"aArquivo", "aFonte", "aConfigurarImpressaoBobina", "aSair"}
                             << QStringList{"aCadastro", "aSobre", "aRelatorioLinhaSeparadora"};
    QTest::newRow("Ajuda") << 900 << QStringList{"aAjuda", "aAnyDesk", "aRustDesk", "aSobre", "aSuporte"}
                           << QStringList{"aArquivo", "aFonte"};
    // Denying code 180 closes only the font command; its menu and siblings stay open.
    QTest::newRow("one command") << 180 << QStringList{"aFonte"}
                                 << QStringList{"aArquivo", "aConfigurarImpressaoBobina", "aSair"};
}

void TestPrincipal::deniedHeadingClosesItsWholeMenu()
{
    QFETCH(int, denied);
    QFETCH(QStringList, closed);
    QFETCH(QStringList, open);
    // One character per permission code, all allowed. Code n sits at index n-1, so denying code
    // 100 sets index 99 to 'N'.
    QString permite(1000, u'S');
    permite[denied - 1] = u'N';
    // The permission table is replaced by a single row for FULANO.
    m_db->isql(QStringLiteral("DELETE FROM PERMISSAO; INSERT INTO PERMISSAO (ID, USUARIO, PERMITE) "
                              "VALUES (1, 'FULANO', '%1');").arg(permite));
    TdmA &dm = *m_dm;
    const QString usuario = dm.Usuario;
    dm.Usuario = QStringLiteral("FULANO");
    // The guard puts the original user back even when a check returns early.
    auto restaurar = qScopeGuard([&dm, usuario] { dm.Usuario = usuario; });
    // This is the hook through which each window gets its permissions applied for the current
    // user.
    velto::sessaoJanelas().configurarPermissao = [&dm](QObject *janela) { dm.ConfigurarPermissao(janela); };
    TfPrincipal principal{WindowRegistry{}};
    principal.show();
    for (const QString &name : closed)
        QVERIFY2(!principal.action(name)->isEnabled(), qPrintable(name));
    for (const QString &name : open)
        QVERIFY2(principal.action(name)->isEnabled(), qPrintable(name));

    // Nothing brings them back: not the command's own use, not a new show.
    principal.action(closed.last())->setEnabled(true);
    QVERIFY(!principal.action(closed.last())->isEnabled());
}

void TestPrincipal::editionStatementWithoutAnEdition()
{
    ScriptedMessages box;
    int reports = 0;
    QPointer<TfBase> picker;
    // A non-null sentinel that is never dereferenced, so comparing it with nullptr proves the
    // factory got a null owner.
    QWidget *owner = reinterpret_cast<QWidget *>(1);
    WindowRegistry windows;
    velto::addEditionStatement(windows, [&](QWidget *o) -> QWidget * {
        owner = o;
        // Stands for the edition register: the user searches, finds nothing and closes it.
        picker = new TfBase;
        // The picker's own report action only counts triggers; closing the picker with nothing
        // found must not fire it.
        auto *report = new QAction(picker);
        report->setObjectName(QStringLiteral("aRelatorioExtratoEdicao"));
        QObject::connect(report, &QAction::triggered, [&] { ++reports; });
        // The dataset is opened with its default selection. In this database it holds no edition,
        // so the picker closes on none.
        QTimer::singleShot(0, picker, [this, p = picker] {
            m_dm->Abrir(m_dm->cdsEdicao);
            p->close();
        });
        return picker;
    });
    TfPrincipal principal(windows);
    principal.show();
    principal.action("aRelatorioExtratoEdicao")->trigger();
    QCOMPARE(owner, nullptr);   // the picker has no owner
    QVERIFY(m_dm->cdsEdicao.isEmpty());
    QCOMPARE(reports, 0);
    QCOMPARE(box.shown.size(), 1);
    QCOMPARE(box.shown[0].text, QStringLiteral("Não selecionou edição"));
    QVERIFY(!picker);
}

void TestPrincipal::printerSetupWithoutPrinter()
{
    // The message under test appears only when no printer exists, so machines with printers skip
    // this test.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is installed here");
    ScriptedMessages box;
    TfPrincipal principal{WindowRegistry{}};
    principal.action("aConfigurarImpressao")->trigger();
    QCOMPARE(box.shown.size(), 1);
    QCOMPARE(box.shown[0].text, QStringLiteral("Não tem impressora instalada."));
    // Without a printer no printer name is set for reports.
    QVERIFY(velto::reportEnvironment().impressora.isEmpty());
}

void TestPrincipal::aboutShowsBothVersions()
{
    ScriptedMessages box;
    TfPrincipal principal{WindowRegistry{}};
    principal.action("aSobre")->trigger();
    QCOMPARE(box.shown.size(), 1);
    // The database version is the 7 set in init().
    QCOMPARE(box.shown[0].text, QStringLiteral("Versão Velto: ") + velto::programVersion()
                                    + QStringLiteral("\nVersão Banco Dados: 7"));
    QVERIFY(!velto::programVersion().isEmpty());
}

void TestPrincipal::helpSaysWhenTheFileIsMissing()
{
    ScriptedMessages box;
    TfPrincipal principal{WindowRegistry{}};
    principal.show();
    principal.action("aAjudaVelto")->trigger();
    QCOMPARE(box.shown.size(), 1);
    QCOMPARE(box.shown[0].caption, QStringLiteral("Ajuda"));
    // The missing help file is named by its full path beside the program.
    QVERIFY(box.shown[0].text.endsWith(QCoreApplication::applicationDirPath() + QStringLiteral("/Velto.chm")));

    // F1 in any window asks for the help too.
    TfBase other;
    other.show();
    // F1 in any base window asks for the same help, adding a second box.
    QTest::keyClick(&other, Qt::Key_F1);
    QCOMPARE(box.shown.size(), 2);
}

void TestPrincipal::supportMessageText_data()
{
    QTest::addColumn<std::optional<QString>>("clipboard");
    QTest::addColumn<QString>("ending");
    // The text ends with 44 dashes and CRLF. Clipboard text follows the dashes unchanged, with a
    // CRLF after it; with no clipboard text the dashes end the message.
    QTest::newRow("text on the clipboard") << std::optional<QString>(QStringLiteral("Erro ao gravar\nlinha 2"))
                                           << QString(44, u'-') + QStringLiteral("\r\nErro ao gravar\nlinha 2\r\n");
    QTest::newRow("no text") << std::optional<QString>() << QString(44, u'-') + QStringLiteral("\r\n");
}

void TestPrincipal::supportMessageText()
{
    QFETCH(std::optional<QString>, clipboard);
    QFETCH(QString, ending);
    QStringList shop;
    // The shop's 16 fields are numbered 1 to 16, so each label is seen paired with its field in
    // order.
    for (int i = 1; i <= 16; ++i)
        shop.append(QString::number(i));
    // The date appears in the text as two-digit day, two-digit month and four-digit year,
    // separated by slashes.
    const QString text = velto::supportMessage(shop, QDate(2026, 3, 5), QStringLiteral("1.2.0.0"),
                                               QStringLiteral("7"), clipboard);
    QVERIFY2(text.startsWith(QStringLiteral(
                 "Nome Banca: 1\r\nContato: 2\r\nEndereço: 3\r\nNúmero: 4\r\nComplemento: 5\r\n"
                 "Bairro: 6\r\nCidade: 7\r\nUF: 8\r\nCEP: 9\r\nFone1: 10\r\nFone2: 11\r\nFone3: 12\r\n"
                 "CNPJ: 13\r\nIE: 14\r\nEmail: 15\r\nSite: 16\r\nData: 05/03/2026\r\n"
                 "Versão Velto: 1.2.0.0\r\nVersão Banco Dados: 7\r\n")),
             qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("Banco Dados: 7\r\n") + ending), qPrintable(text));
}

void TestPrincipal::supportEmailSent()
{
    FakeSmtpServer server;
    trust(server);
    ScriptedMessages box;
    m_dm->Porta = QString::number(server.port());
    m_dm->ServidorSMTPLogin = QStringLiteral("login");
    m_dm->ServidorSMTPSenha = QStringLiteral("segredo");
    // The support recipient is read from the program's registry key under Suporte/Email.
    velto::RegistryKey(velto::ProgramKey).setValue("Suporte/Email", "ajuda@velto.test");
    // An image on the clipboard is left out.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QApplication::clipboard()->setImage(image);

    TfPrincipal principal{WindowRegistry{}};
    principal.show();
    principal.action("aSuporte")->trigger();

    QCOMPARE(box.shown.size(), 1);
    QCOMPARE(box.shown[0].caption, QStringLiteral("Email"));
    QCOMPARE(box.shown[0].icon, Messages::Icon::Information);
    QCOMPARE(box.shown[0].text, QStringLiteral("Enviou email para o suporte."));
    const QList<FakeSmtpServer::Session> sessions = server.sessions();
    // A single send makes exactly one SMTP session.
    QCOMPARE(sessions.size(), 1);
    const FakeSmtpServer::Session &s = sessions.first();
    QCOMPARE(s.user, QStringLiteral("login"));
    QCOMPARE(s.password, QStringLiteral("segredo"));
    // The envelope sender is the shop's e-mail set in init().
    QCOMPARE(s.mailFrom, QStringLiteral("<loja@banca.com.br>"));
    QCOMPARE(s.recipients, QStringList{QStringLiteral("<ajuda@velto.test>")});
    QCOMPARE(velto::test::header(s.message, "Subject"), QStringLiteral("Suporte Velto"));
    QVERIFY(s.message.contains("charset=iso-8859-1"));
    // The body is Latin-1, as the charset in the message declares.
    const QString body = QString::fromLatin1(velto::test::partContent(s.message, "text/plain"));
    QVERIFY2(body.startsWith(QStringLiteral(
                 "Nome Banca: Banca Central\r\nContato: João\r\nEndereço: Rua das Flores\r\n"
                 "Número: 123\r\nComplemento: Loja 2\r\nBairro: Centro\r\nCidade: São Paulo\r\n"
                 "UF: SP\r\nCEP: 01234567\r\nFone1: 1133334444\r\nFone2: \r\nFone3: \r\n"
                 "CNPJ: 11222333000181\r\nIE: 123\r\nEmail: loja@banca.com.br\r\nSite: banca.com.br\r\n")),
             qPrintable(body));
    QVERIFY(body.contains(QStringLiteral("Data: ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    // The dashed line is the last: the image is left out.
    const QString tail = QStringLiteral("Versão Banco Dados: 7\r\n");
    // After the version line only the dashed line remains, so nothing from the clipboard image
    // reached the body.
    QCOMPARE(body.mid(body.indexOf(tail) + tail.size()).trimmed(), QString(44, u'-'));
}

void TestPrincipal::supportEmailFailureExplained()
{
    // The server offers STARTTLS and refuses the login.
    FakeSmtpServer server(FakeSmtpServer::Options{.offerStartTls = true, .refuseLogin = true, .refusedRecipient = {}});
    trust(server);
    ScriptedMessages box;
    m_dm->Porta = QString::number(server.port());
    m_dm->ServidorSMTPLogin = QStringLiteral("login");
    m_dm->ServidorSMTPSenha = QStringLiteral("errada");
    TfPrincipal principal{WindowRegistry{}};
    principal.show();
    principal.action("aSuporte")->trigger();

    QCOMPARE(box.shown.size(), 1);
    QCOMPARE(box.shown[0].caption, QStringLiteral("Email"));
    QCOMPARE(box.shown[0].icon, Messages::Icon::Information);
    const QString tail = QStringLiteral(
        "\n\n1. Esta conectado a internet?"
        "\n2. Configurou Servidor SMTP? (Arquivo/Configurar Sistema/Servidor SMTP)"
        "\n3. Email do remetente é do mesmo servidor SMTP? (Arquivo/Configurar Sistema/Email)");
    QVERIFY2(box.shown[0].text.endsWith(tail), qPrintable(box.shown[0].text));
    QVERIFY(box.shown[0].text.size() > tail.size());   // the server's answer comes first
    // With the login refused, no message data reaches the server.
    QVERIFY(server.sessions().first().message.isEmpty());
}

QTEST_MAIN(TestPrincipal)
#include "tst_principal.moc"
