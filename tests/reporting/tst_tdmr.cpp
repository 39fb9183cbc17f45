// The run module: the shop's page header, margins and the dot-matrix rule, cancelling a run,
// and the PDF creation with its questions and e-mail.
#include "reporting/tdmr.h"

#include "reporting/reportstatus.h"
#include "common/error.h"
#include "data/dataset/dataset.h"
#include "fakesmtpserver.h"
#include "reportreadback.h"
#include "scriptedmessages.h"

#include "common/network_settings.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace velto;
using velto::test::csvLines;
using velto::test::pdfText;
using velto::test::FakeSmtpServer;
using velto::test::ScriptedMessages;

namespace {

ShopIdentity shop()
{
    // Numbers are raw digit strings, so the header tests show how the run formats them.
    ShopIdentity s;
    s.nomeBanca = QStringLiteral("Nome do cadastro");   // the header prints the settings' name instead
    s.endereco = QStringLiteral("Rua das Flores");
    s.numero = QStringLiteral("123");
    s.bairro = QStringLiteral("Centro");
    s.cidade = QStringLiteral("São Paulo");
    s.uf = QStringLiteral("SP");
    s.cep = QStringLiteral("01234567");
    s.cnpj = QStringLiteral("12345678000195");
    s.ie = QStringLiteral("110042490114");
    s.site = QStringLiteral("www.banca.com.br");
    s.email = QStringLiteral("banca@banca.com.br");
    s.fone1 = QStringLiteral("1133334444");
    s.fone2 = QStringLiteral("11988887777");
    s.fone3 = QStringLiteral("2122223333");
    return s;
}

QString pdfFonts(const QString &file)
{
    // Unlike run() elsewhere, nothing is checked. A missing tool or a failure just gives an empty
    // listing.
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {file});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A login goes inside TLS (STARTTLS) even with TLS off: the fake server's certificate is
// trusted for it.
void trust(const FakeSmtpServer &server)
{
    // Only the CA file changes. The other network settings, such as the timeout set in
    // initTestCase, are kept.
    NetworkSettings network = networkSettings();
    network.extraCaFile = server.caFile();
    setNetworkSettings(network);
}

// A two-page listing whose header begins with the shop's header.
void hookListing(TdmR &r, int rows)
{
    r.rvsRelatorio.title = QStringLiteral("Extrato Cliente");
    // The header calls Cabecalho before its own column title, so the shop's header comes first on
    // every page. The lambdas capture r by reference, so the run must outlive generate().
    r.rvsRelatorio.onPrintHeader = [&r](ReportCanvas &c) {
        r.Cabecalho(QDate::currentDate());
        c.printLeft(c.marginLeft(), QStringLiteral("Coluna"));
        c.newLine();
    };
    r.rvsRelatorio.onPrint = [rows](ReportCanvas &c) {
        for (int i = 0; i < rows; ++i) {
            c.printLeft(c.marginLeft(), QStringLiteral("linha %1").arg(i));
            // A new line goes only between rows, never after the last. When a single line remains,
            // the next row starts a new page, which makes 80 or 120 rows span two pages.
            if (i + 1 < rows) {
                if (c.linesLeft() > 1)
                    c.newLine();
                else
                    c.newPage();
            }
        }
    };
}

} // namespace

class TestTdmR : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void headerWithTheShopsData();
    void headerWithAnEmptySettingsRow();
    void onlyTheThirdPhone();
    void marginsFollowThePrinter_data();
    void marginsFollowThePrinter();
    void dotMatrixKeepsMarginsAndPrintsDraft();
    void cancelStopsBetweenPages();
    void runClosesItsWorkingSet_data();
    void runClosesItsWorkingSet();
    void criarPdfAnsweredCancelTwiceDoesNothing();
    void criarPdfFileOnly();
    void criarPdfWithBlankRecipient();
    void criarPdfSends();
    void criarPdfReportsAFailedSend();
    void criarPdfKeepsTheFileInItsFolder();

private:
    // Recreated in init(), so each test writes into an empty folder.
    std::unique_ptr<QTemporaryDir> m_tmp;
    QDir m_dir;
    // Counts calls to lerLoja, showing how often a pass reads the shop.
    int m_shopReads = 0;
    // The lambda set in init() captures this, so changes a test makes after init(), such as port
    // or login, reach the next run.
    ReportSettings m_settings;   // the settings as the data module holds them, read by each run
};

void TestTdmR::initTestCase()
{
    // Qt's test mode points standard locations at test folders, away from the user's own.
    QStandardPaths::setTestModeEnabled(true);
    NetworkSettings network;
    // A short timeout keeps a failing SMTP exchange from stalling the suite.
    network.timeoutSeconds = 10;
    setNetworkSettings(network);
}

void TestTdmR::init()
{
    // The dot-matrix flag and the whole environment are reset. A test that turned the flag on or
    // replaced lerLoja, enviarEmail or fonteNome then leaves nothing behind.
    setDotMatrixPrinter(false);
    m_tmp = std::make_unique<QTemporaryDir>();
    m_dir = QDir(m_tmp->path());
    m_shopReads = 0;
    ReportEnvironment &env = reportEnvironment();
    env = ReportEnvironment{};
    m_settings = ReportSettings{};
    m_settings.nomeBanca = QStringLiteral("Banca Central");
    env.lerConfiguracao = [this] { return m_settings; };
    env.lerLoja = [this] {
        ++m_shopReads;
        return shop();
    };
    // The trailing separator is kept as typed. The "Salvou arquivo na pasta" message echoes the
    // folder exactly as set here.
    m_settings.pastaDocumentos = m_dir.path() + QLatin1Char('/');
    m_settings.email = QStringLiteral("loja@banca.com.br");
    // By default no server listens on this port. The sending tests replace the port with the fake
    // server's.
    m_settings.servidorSMTP = QStringLiteral("127.0.0.1");
    m_settings.porta = QStringLiteral("2525");
}

void TestTdmR::headerWithTheShopsData()
{
    TdmRScope run;
    hookListing(*run, 120);
    const auto doc = run->rvsRelatorio.generate();
    QCOMPARE(doc->pageCount(), 2);
    QCOMPARE(run->iPaginaCorrente, 2);
    QCOMPARE(m_shopReads, 1);   // once per pass, on its first page

    const QStringList lines = csvLines(*doc);
    // The first cell is the settings' name rather than the shop's nomeBanca, followed by the issue
    // time and a three-digit page number.
    const QRegularExpression first(QStringLiteral("^Banca Central;Emissão  \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d  Página  001;$"));
    QVERIFY2(first.match(lines[0]).hasMatch(), qPrintable(lines[0]));
    // The postal code is grouped 5-3 with a hyphen and the tax number is masked with dots, slash
    // and hyphen. Phones split as 2+4+4 digits, or 2+4+5 when there are eleven. The title sits on
    // the second line.
    QCOMPARE(lines[1], QStringLiteral("Rua das Flores, 123 São Paulo SP 01234-567;Extrato Cliente;"));
    QCOMPARE(lines[2], QStringLiteral("12.345.678/0001-95  IE  110042490114;www.banca.com.br;"));
    QCOMPARE(lines[3], QStringLiteral("11 3333 4444;11 9888 87777;21 2222 3333;banca@banca.com.br;"));
    QCOMPARE(lines[4], QStringLiteral("Coluna;"));
    QCOMPARE(lines[5], QStringLiteral("linha 0;"));
    // The first empty line after the start is the one closing page 1, so the next line opens page
    // 2.
    const qsizetype second = lines.indexOf(QString(), 1) + 1;   // after the page's empty line
    QVERIFY(lines[second].endsWith(QStringLiteral("Página  002;")));
    // Page 2 repeats the same four header lines before the column title.
    QCOMPARE(lines[second + 4], QStringLiteral("Coluna;"));

    // The rule lies 0.7 mm under the phones' line, margin to margin.
    const ReportPage page = doc->page(0);
    QCOMPARE(page.rules.size(), 1);
    // Index 6 is the first text on the phones' line, after the two texts on each of the three
    // lines above it.
    QCOMPARE(page.rules[0].y1, page.texts[6].y + 0.7);
    QCOMPARE(page.rules[0].x1, 10.0);
    // The rule runs from the left margin at 10 mm to 200 mm, the right margin on a 210 mm page.
    QCOMPARE(page.rules[0].x2, 200.0);
}

void TestTdmR::headerWithAnEmptySettingsRow()
{
    reportEnvironment().lerLoja = [] { return ShopIdentity{}; };
    TdmRScope run;
    hookListing(*run, 1);
    const QStringList lines = csvLines(*run->rvsRelatorio.generate());
    QVERIFY(lines[0].startsWith(QStringLiteral("Banca Central;Emissão  ")));
    // With every shop field empty, the masks' fixed characters and padding still print. The
    // phones' line then holds no cell at all.
    QCOMPARE(lines[1], QStringLiteral(",         -   ;Extrato Cliente;"));
    QCOMPARE(lines[2], QStringLiteral("  IE  ;;"));
    QCOMPARE(lines[3], QStringLiteral(";"));
    QCOMPARE(lines[4], QStringLiteral("Coluna;"));
}

void TestTdmR::onlyTheThirdPhone()
{
    ShopIdentity only3 = shop();
    only3.fone1.clear();
    only3.fone2.clear();
    reportEnvironment().lerLoja = [only3] { return only3; };
    TdmRScope run;
    hookListing(*run, 1);
    const ReportPage page = run->rvsRelatorio.generate()->page(0);
    const auto phone = std::find_if(page.texts.begin(), page.texts.end(),
                                    [](const ReportText &t) { return t.text == QStringLiteral("21 2222 3333"); });
    QVERIFY(phone != page.texts.end());
    // The third phone keeps its own column, 64 mm right of the margin, instead of moving left into
    // the empty slots.
    QCOMPARE(phone->x, 10.0 + 64);
    const double y = phone->y;
    // Only the phone and the e-mail share that line.
    QCOMPARE(std::count_if(page.texts.begin(), page.texts.end(), [y](const ReportText &t) { return t.y == y; }), 2);
}

void TestTdmR::marginsFollowThePrinter_data()
{
    QTest::addColumn<double>("unprintable");
    QTest::addColumn<double>("margin");
    // The rows show the margin never going below 5 mm and equal to the unprintable area above
    // that.
    QTest::newRow("none") << 0.0 << 5.0;
    QTest::newRow("3 mm") << 3.0 << 5.0;
    QTest::newRow("6.35 mm") << 6.35 << 6.35;
}

void TestTdmR::marginsFollowThePrinter()
{
    QFETCH(double, unprintable);
    QFETCH(double, margin);
    QCOMPARE(adaptedMargin(unprintable), margin);

    TdmR r;
    // Top and bottom margins come from the current printer's unprintable area. Left and right are
    // fixed at 10 mm.
    QCOMPARE(r.rvsRelatorio.layout.marginTop, adaptedMargin(printerUnprintableArea().top()));
    QCOMPARE(r.rvsRelatorio.layout.marginBottom, adaptedMargin(printerUnprintableArea().bottom()));
    QCOMPARE(r.rvsRelatorio.layout.marginLeft, 10.0);
    QCOMPARE(r.rvsRelatorio.layout.marginRight, 10.0);
}

void TestTdmR::dotMatrixKeepsMarginsAndPrintsDraft()
{
    setDotMatrixPrinter(true);
    reportEnvironment().fonteNome = QStringLiteral("Times New Roman");
    TdmRScope run;
    // ImpressoraMatricial reflects the global flag set just above.
    QVERIFY(run->ImpressoraMatricial());
    const PageLayout &l = run->rvsRelatorio.layout;
    QCOMPARE(QList<double>({l.marginTop, l.marginBottom, l.marginLeft, l.marginRight}),
             QList<double>({10, 10, 10, 10}));
    hookListing(*run, 1);
    const auto doc = run->rvsRelatorio.generate();
    const ReportPage page = doc->page(0);
    // Dot-matrix output uses the draft font at size 10 whatever fonteNome says.
    QCOMPARE(doc->fonts().at(page.texts.first().font), (ReportFont{QStringLiteral("Draft 12cpi"), 10}));

    // The PDF of the same report is in the workstation's font.
    ScriptedMessages box;
    // Cancel answers the e-mail question and Ok the file question.
    box.answers = {Messages::Cancel, Messages::Ok};
    run->CriarPdf(run->rvsRelatorio, QStringLiteral("Extrato"), {}, {}, {});
    // CriarPdf turns dot-matrix output off for the PDF. pdffonts then lists the serif family
    // chosen for fonteNome and no monospaced font.
    QVERIFY(!run->ImpressoraMatricial());
    const QString fonts = pdfFonts(m_dir.filePath(QStringLiteral("Extrato.pdf")));
    QVERIFY2(fonts.contains(QStringLiteral("LiberationSerif")), qPrintable(fonts));
    QVERIFY2(!fonts.contains(QStringLiteral("LiberationMono")), qPrintable(fonts));
}

void TestTdmR::cancelStopsBetweenPages()
{
    TdmRScope run;
    ReportSystem &rvs = run->rvsRelatorio;
    int lastPage = 0;
    rvs.onPrintHeader = [&](ReportCanvas &c) {
        // The page number is recorded before the early return, so lastPage shows the last header
        // that ran.
        lastPage = c.pageNumber();
        if (c.pageNumber() != 3)
            return;
        // The user presses "Cancelar" in the status window while page 3 is made.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("fStatus"))
                w->findChild<QPushButton *>(QStringLiteral("bCancelar"))->click();
    };
    rvs.onPrint = [](ReportCanvas &c) {
        // The body asks for many more pages than get made. Cancelling on page 3 stops the run
        // before any later header.
        for (int i = 0; i < 10; ++i)
            c.newPage();
    };
    // Output goes to a CSV file, so no printer is needed. A cancelled run must leave no file
    // behind.
    rvs.output.destination = ReportOutput::Destination::File;
    rvs.output.format = ReportFormat::Csv;
    rvs.output.fileName = m_dir.filePath(QStringLiteral("cancelado.csv"));
    QVERIFY(!rvs.execute());
    QCOMPARE(lastPage, 3);
    QVERIFY(!QFile::exists(rvs.output.fileName));
}

void TestTdmR::runClosesItsWorkingSet_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("printed") << false;
    QTest::newRow("failed") << true;
}

// A launcher's run with its title and handlers; its working set is closed and dmR cleared
// when the run ends, also when the body fails.
void TestTdmR::runClosesItsWorkingSet()
{
    QFETCH(bool, fails);
    DataSet rows;
    rows.addField(FieldDef(QStringLiteral("NOME"), FieldType::String, 10, QStringLiteral("Nome")));
    rows.createDataSet();
    QString header;
    try {
        // The header reads the title through the global dmR, proving dmR points at this run while
        // it prints. The header runs before the body, so it is set even when the body throws.
        TdmRScope run(QStringLiteral("Extrato"), [&](ReportCanvas &) { header = dmR->rvsRelatorio.title; },
                      [&](ReportCanvas &) {
                          if (fails)
                              throw Error(QStringLiteral("falhou"));
                      },
                      &rows);
        // TdmRScope sets dmR and opens the working set. Its end closes the set and clears dmR,
        // also when Error leaves generate() through the scope.
        QCOMPARE(dmR, &*run);
        QVERIFY(rows.isActive());
        run->rvsRelatorio.generate();
        QVERIFY(!fails);
    } catch (const Error &e) {
        QVERIFY(fails);
        QCOMPARE(e.message(), QStringLiteral("falhou"));
    }
    QCOMPARE(header, QStringLiteral("Extrato"));
    QVERIFY(!rows.isActive());
    QCOMPARE(dmR, nullptr);
}

void TestTdmR::criarPdfAnsweredCancelTwiceDoesNothing()
{
    ScriptedMessages box;
    box.answers = {Messages::Cancel, Messages::Cancel};
    TdmRScope run;
    hookListing(*run, 3);
    run->CriarPdf(run->rvsRelatorio, QStringLiteral("Nada"), {}, {}, {});
    // Declining e-mail leads to the file question, and declining that writes nothing.
    QCOMPARE(box.shown.size(), 2);
    QCOMPARE(box.shown[0].caption, QStringLiteral("Email"));
    QCOMPARE(box.shown[0].text, QStringLiteral("Enviar email?"));
    QCOMPARE(box.shown[0].buttons, Messages::Ok | Messages::Cancel);
    QCOMPARE(box.shown[1].caption, QStringLiteral("PDF"));
    QCOMPARE(box.shown[1].text, QStringLiteral("Criar arquivo?"));
    QVERIFY(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
}

void TestTdmR::criarPdfFileOnly()
{
    ScriptedMessages box;
    box.answers = {Messages::Cancel, Messages::Ok};
    bool sent = false;
    // Any call to enviarEmail would set the flag. The check below shows that declining e-mail
    // sends nothing even with a recipient given.
    reportEnvironment().enviarEmail = [&](auto &&...) { sent = true; };
    TdmRScope run;
    hookListing(*run, 80);
    // 80 rows give two pages, so iPaginaCorrente is 2 before CriarPdf makes its own pass.
    run->rvsRelatorio.generate();   // the normal run counted its pages
    QCOMPARE(run->iPaginaCorrente, 2);

    run->CriarPdf(run->rvsRelatorio, QStringLiteral("Chamada Encalhe 77"), QStringLiteral("5"),
                  QStringLiteral("Distribuidora"), QStringLiteral("d@d.com"));
    QVERIFY(!sent);
    // There are three messages: the e-mail question, the file question, and this notice.
    QCOMPARE(box.shown.size(), 3);
    QCOMPARE(box.shown[2].icon, Messages::Icon::Information);
    QCOMPARE(box.shown[2].caption, QStringLiteral("PDF"));
    QCOMPARE(box.shown[2].text, QStringLiteral("Salvou arquivo na pasta ") + m_dir.path() + QLatin1Char('/'));
    const QString text = pdfText(m_dir.filePath(QStringLiteral("Chamada Encalhe 77.pdf")));
    // Numbered again from 1.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Página\\s+001"))), qPrintable(text));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Página\\s+002"))));
    QVERIFY(text.contains(QStringLiteral("Rua das Flores, 123")));
    // CriarPdf's pass numbers pages from 1 again and reads the shop again.
    QCOMPARE(m_shopReads, 2);   // read again for the new pass
}

void TestTdmR::criarPdfWithBlankRecipient()
{
    ScriptedMessages box;
    // One answer is enough. Accepting e-mail skips the file question, since the file is written
    // anyway for the attachment.
    box.answers = {Messages::Ok};
    bool sent = false;
    reportEnvironment().enviarEmail = [&](auto &&...) { sent = true; };
    TdmRScope run;
    hookListing(*run, 3);
    run->CriarPdf(run->rvsRelatorio, QStringLiteral("Extrato Cliente 12"), QStringLiteral("12"),
                  QStringLiteral("Fulano de Tal"), QStringLiteral("   "));
    QVERIFY(!sent);
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("Extrato Cliente 12.pdf"))));
    QCOMPARE(box.shown.size(), 3);
    QCOMPARE(box.shown[1].caption, QStringLiteral("Email"));
    // A recipient of only spaces counts as missing. The error names the code and the name passed,
    // and nothing is sent.
    QCOMPARE(box.shown[1].text, QStringLiteral("Email enviado: 0\n\nErro: Email não cadastrado 12 Fulano de Tal\n"));
    QCOMPARE(box.shown[2].text, QStringLiteral("Salvou arquivo na pasta ") + m_dir.path() + QLatin1Char('/'));
}

void TestTdmR::criarPdfSends()
{
    FakeSmtpServer server;
    trust(server);
    ScriptedMessages box;
    box.answers = {Messages::Ok};
    m_settings.porta = QString::number(server.port());
    m_settings.servidorSMTPLogin = QStringLiteral("login");
    m_settings.servidorSMTPSenha = QStringLiteral("segredo");
    TdmRScope run;
    hookListing(*run, 3);
    run->CriarPdf(run->rvsRelatorio, QStringLiteral("Extrato Cliente 12"), QStringLiteral("12"),
                  QStringLiteral("Fulano"), QStringLiteral("fulano@x.com; ciclano@y.com"));
    QCOMPARE(box.shown.size(), 3);
    QCOMPARE(box.shown[1].caption, QStringLiteral("Email"));
    // One message goes to both recipients, so the count is 1.
    QCOMPARE(box.shown[1].text, QStringLiteral("Email enviado: 1\n\n"));
    QCOMPARE(box.shown[2].caption, QStringLiteral("PDF"));

    const QList<FakeSmtpServer::Session> sessions = server.sessions();
    QCOMPARE(sessions.size(), 1);
    const FakeSmtpServer::Session &s = sessions.first();
    QCOMPARE(s.user, QStringLiteral("login"));
    QCOMPARE(s.password, QStringLiteral("segredo"));
    QCOMPARE(s.mailFrom, QStringLiteral("<loja@banca.com.br>"));
    QCOMPARE(s.recipients, QStringList({QStringLiteral("<fulano@x.com>"), QStringLiteral("<ciclano@y.com>")}));
    // Subject, body text and attachment name all derive from the file name plus ".pdf".
    QVERIFY(s.message.contains("Subject: Extrato Cliente 12.pdf"));
    QVERIFY(s.message.contains("Segue anexo o arquivo Extrato Cliente 12.pdf"));
    QVERIFY(s.message.contains("filename=\"Extrato Cliente 12.pdf\""));
    // The attachment is the file written.
    QFile pdf(m_dir.filePath(QStringLiteral("Extrato Cliente 12.pdf")));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // The start of the file's base64 appears in the message, so the attachment carries the bytes
    // written to the folder.
    QVERIFY(s.message.contains(pdf.read(45).toBase64().left(56)));
}

void TestTdmR::criarPdfReportsAFailedSend()
{
    // The server offers STARTTLS and refuses the login, so sending fails after the file is
    // written.
    FakeSmtpServer server(FakeSmtpServer::Options{.offerStartTls = true, .refuseLogin = true, .refusedRecipient = {}});
    trust(server);
    ScriptedMessages box;
    box.answers = {Messages::Ok};
    m_settings.porta = QString::number(server.port());
    m_settings.servidorSMTPLogin = QStringLiteral("login");
    m_settings.servidorSMTPSenha = QStringLiteral("errada");
    TdmRScope run;
    hookListing(*run, 3);
    run->CriarPdf(run->rvsRelatorio, QStringLiteral("Chamada Encalhe 9"), QStringLiteral("4"), QStringLiteral("Dist"),
                  QStringLiteral("d@d.com"));
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("Chamada Encalhe 9.pdf"))));
    QCOMPARE(box.shown.size(), 3);
    // The error line holds the file name, the recipient and then the failure reason. The size
    // check proves the reason is not empty.
    const QString prefix = QStringLiteral("Email enviado: 0\n\nErro: Chamada Encalhe 9.pdf   d@d.com   ");
    QVERIFY2(box.shown[1].text.startsWith(prefix) && box.shown[1].text.endsWith(QLatin1Char('\n'))
                 && box.shown[1].text.size() > prefix.size() + 1,
             qPrintable(box.shown[1].text));
    QVERIFY(box.shown[2].text.startsWith(QStringLiteral("Salvou arquivo na pasta ")));
}

void TestTdmR::criarPdfKeepsTheFileInItsFolder()
{
    ScriptedMessages box;
    box.answers = {Messages::Cancel, Messages::Ok};
    QDir(m_dir.path()).mkpath(QStringLiteral("docs"));
    // A folder without its last separator still receives the file.
    m_settings.pastaDocumentos = m_dir.filePath(QStringLiteral("docs"));   // typed without its last separator
    TdmRScope run;
    hookListing(*run, 1);
    // Separators and the leading dots of the name do not survive. The file lands inside docs as
    // the single expected name.
    run->CriarPdf(run->rvsRelatorio, QStringLiteral("../fora 01/2025"), {}, {}, {});
    QCOMPARE(QDir(m_dir.filePath(QStringLiteral("docs"))).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("_fora 01_2025.pdf")}));
    // Hidden files are listed too, so a name starting with a dot in either folder would fail the
    // checks.
    QCOMPARE(m_dir.entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_MAIN(TestTdmR)
#include "tst_tdmr.moc"
