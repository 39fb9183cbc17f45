// The program's own start, as main runs it, against a real database: what the start wires
// (and the tests elsewhere inject) must be there, so a report's header prints the shop, the
// PDF pass of a report starts again at its first row, and a mail that needs the password says
// when this workstation cannot open it.
#include "app/principal.h"
#include "app/programa.h"
#include "clerk.h"
#include "common/secret.h"
#include "data/tdma/tdma.h"
#include "framework/sessaojanelas.h"
#include "reporting/reportenvironment.h"
#include "reporting/reportrenderers.h"
#include "reporting/tdmr.h"
#include "reportreadback.h"
#include "scriptedmessages.h"
#include "testdatabase.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace velto;
using velto::test::Clerk;
using velto::test::csvLines;
using velto::test::pdfText;
using velto::test::ScriptedMessages;
using velto::test::TestDatabase;

namespace {

// The way the report dialogs print their rows: from the current row to the last.
void hookSellers(TdmR &run, DataSet &rows)
{
    run.rvsRelatorio.title = QStringLiteral("Vendedores");
    run.rvsRelatorio.onPrintHeader = [&run](ReportCanvas &) { run.Cabecalho(QDate::currentDate()); };
    run.rvsRelatorio.onPrint = [&rows](ReportCanvas &c) {
        for (; !rows.eof(); rows.next()) {
            c.printLeft(c.marginLeft(), rows.fieldByName(QStringLiteral("NOME")).asString());
            c.newLine();
        }
    };
}

} // namespace

class TestPrograma : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_db;

    // The program's start as main runs it, the administrator typing the login.
    std::unique_ptr<TfPrincipal> start(TdmA &dm)
    {
        const LoginValores admin{m_db->login().server, m_db->path(), m_db->login().user, m_db->login().password};
        return IniciarPrograma(dm, m_dir.filePath(QStringLiteral("Velto.ini")),
                               [admin](const LoginValores &) { return std::optional<LoginValores>(admin); });
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("config")));
        m_db = std::make_unique<TestDatabase>();
        m_db->isql(QStringLiteral(
            "UPDATE CONFIGURAR SET NOME_BANCA = 'Banca Central', ENDERECO = 'Rua das Flores', "
            "NUMERO = '123', CIDADE = 'São Paulo', UF = 'SP', CEP = '01234567', "
            "CNPJ = '11222333000181', IE = '110042490114', SITE = 'www.banca.com.br', "
            "EMAIL = 'loja@banca.com.br', FONE1 = '1133334444', FONE2 = NULL, FONE3 = '2122223333', "
            "PASTA_DOCUMENTOS = '%1/', SERVIDOR_SMTP = '127.0.0.1', PORTA = '1', LOGIN = 'banca', "
            "SENHA = '%2' WHERE ID = 1;\n"
            "INSERT INTO VENDEDOR (ID, NOME) VALUES (60, 'ZULEICA');\nCOMMIT;\n")
                       .arg(m_dir.path(), secret::encrypt(QStringLiteral("segredo"), secret::newKey())));
    }

    void reportThroughTheProgramsStart()
    {
        ScriptedMessages box;
        TdmA dm;
        std::unique_ptr<TfPrincipal> principal = start(dm);
        QVERIFY(principal);
        QVERIFY(principal->isVisible());
        QCOMPARE(principal->pos(), QPoint(0, 0));

        dm.provedor(dm.cdsRelatorio).setSql(QStringLiteral("SELECT NOME FROM VENDEDOR ORDER BY NOME"));
        dm.Abrir(dm.cdsRelatorio);
        QCOMPARE(dm.cdsRelatorio.recordCount(), 2);

        {
            TdmRScope run;
            hookSellers(*run, dm.cdsRelatorio);
            const QStringList lines = csvLines(*run->rvsRelatorio.generate());
            const QRegularExpression first(QStringLiteral("^Banca Central;Emissão  \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d  Página  001;$"));
            QVERIFY2(first.match(lines.value(0)).hasMatch(), qPrintable(lines.value(0)));
            QCOMPARE(lines.value(1), QStringLiteral("Rua das Flores, 123 São Paulo SP 01234-567;Vendedores;"));
            QCOMPARE(lines.value(2), QStringLiteral("11.222.333/0001-81  IE  110042490114;www.banca.com.br;"));
            QCOMPARE(lines.value(3), QStringLiteral("11 3333 4444;21 2222 3333;loja@banca.com.br;"));
            QCOMPARE(lines.value(4), QStringLiteral("SYSDBA;"));
            QCOMPARE(lines.value(5), QStringLiteral("ZULEICA;"));
            QVERIFY(dm.cdsRelatorio.eof());

            // The PDF pass prints the rows again from the first, the header with the shop too.
            box.answers = {Messages::Cancel, Messages::Ok};   // no e-mail, only the file
            run->CriarPdf(run->rvsRelatorio, QStringLiteral("Vendedores"), QString(), QString(), QString());
        }
        {
            // The password was stored with the shop's key, which this workstation lacks: the
            // mail is not tried, and the count box says why.
            box.shown.clear();
            box.answers = {Messages::Ok};
            TdmRScope run;
            hookSellers(*run, dm.cdsRelatorio);
            run->CriarPdf(run->rvsRelatorio, QStringLiteral("Vendedores 2"), QStringLiteral("1"),
                          QStringLiteral("Fulano"), QStringLiteral("fulano@example.com"));
            QCOMPARE(box.shown.size(), 3);
            QVERIFY2(box.shown[1].text.startsWith(QStringLiteral(
                         "Email enviado: 0\n\nErro: Vendedores 2.pdf   fulano@example.com   "
                         "Esta estação não tem a chave da senha do servidor SMTP:\n")),
                     qPrintable(box.shown[1].text));
        }
        const QString pdf = pdfText(m_dir.filePath(QStringLiteral("Vendedores.pdf")));
        QVERIFY2(pdf.contains(QStringLiteral("Rua das Flores, 123 São Paulo SP 01234-567")), qPrintable(pdf));
        QVERIFY2(pdf.contains(QStringLiteral("SYSDBA")) && pdf.contains(QStringLiteral("ZULEICA")), qPrintable(pdf));

        principal.reset();
        reportEnvironment() = ReportEnvironment{};
        sessaoJanelas() = SessaoJanelas{};
    }

    // What the clerk saves in "Configurar Sistema" counts at once, without a new start: the
    // next report's header prints the new name, and its PDF goes to the new folder.
    void settingsSavedCountAtOnce()
    {
        ScriptedMessages box;
        TdmA dm;
        std::unique_ptr<TfPrincipal> principal = start(dm);
        QVERIFY(principal);
        QVERIFY(Clerk::bringUp(principal.get()));
        const QString novaPasta = m_dir.filePath(QStringLiteral("novos")) + u'/';
        QVERIFY(QDir().mkpath(novaPasta));

        bool salvou = false;
        Clerk::whenModal([&](QWidget *dialogo) {
            QCOMPARE(dialogo->objectName(), QStringLiteral("fConfigurarSistema"));
            QCOMPARE(Clerk::focused()->objectName(), QStringLiteral("eNomeBanca"));
            QVERIFY(Clerk::retype(QStringLiteral("Banca Nova")));
            Clerk::click(dialogo->findChild<QWidget *>(QStringLiteral("ePastaDocumentos")));
            QVERIFY(Clerk::retype(novaPasta));
            QVERIFY(Clerk::press(Qt::Key_Return));   // OK is the default button
            salvou = !dialogo->isVisible();
        });
        QVERIFY(Clerk::press(Qt::Key_S, Qt::ControlModifier));
        QVERIFY(salvou);
        QCOMPARE(box.shown.size(), 0);
        QCOMPARE(dm.sqlcPrincipal.query(QStringLiteral("SELECT NOME_BANCA FROM CONFIGURAR WHERE ID = 1")).rows[0][0],
                 QVariant(QStringLiteral("Banca Nova")));

        dm.provedor(dm.cdsRelatorio).setSql(QStringLiteral("SELECT NOME FROM VENDEDOR ORDER BY NOME"));
        dm.Abrir(dm.cdsRelatorio);
        {
            TdmRScope run;
            hookSellers(*run, dm.cdsRelatorio);
            const QStringList lines = csvLines(*run->rvsRelatorio.generate());
            QVERIFY2(lines.value(0).startsWith(QStringLiteral("Banca Nova;Emissão  ")), qPrintable(lines.value(0)));
            box.answers = {Messages::Cancel, Messages::Ok};   // no e-mail, only the file
            run->CriarPdf(run->rvsRelatorio, QStringLiteral("Vendedores novos"), QString(), QString(), QString());
        }
        QCOMPARE(box.shown.value(2).text, QStringLiteral("Salvou arquivo na pasta ") + novaPasta);
        const QString pdf = pdfText(novaPasta + QStringLiteral("Vendedores novos.pdf"));
        QVERIFY2(pdf.contains(QStringLiteral("Banca Nova")), qPrintable(pdf));

        principal.reset();
        reportEnvironment() = ReportEnvironment{};
        sessaoJanelas() = SessaoJanelas{};
    }
};

QTEST_MAIN(TestPrograma)
#include "tst_programa.moc"
