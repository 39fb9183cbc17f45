// The customer statement over a customer's history (credit sales, a counter sale, a payment,
// a kind whose code is not its ID and is flagged neither credit nor debit, a kind above 8,
// a sale after the period): the opening and running balances, the current balance read at
// the run, the page, the roll's bytes and the PDF mailed to the customer.
#include "data/tdma/tdma.h"
#include "fakesmtpserver.h"
#include "framework/fields/datepicker.h"
#include "reportdialogfixture.h"
#include "reporting/bobina/bobinatxt.h"
#include "reporting/reportenvironment.h"
#include "reporting/reportpreview.h"
#include "reportreadback.h"
#include "reports/customerstatement.h"
#include "reports/tfrelatorioextratocliente.h"
#include "temporaryhome.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace velto;
using velto::test::FakeSmtpServer;
using velto::test::ReportDialogFixture;
using velto::test::crlf;

namespace {

// Kind ID 9 has code 0 and the flag "X" (a debit, moving the balance by its ID even with an
// edition); kind ID 10 has code 20. Customer 5's balance ends at -13,50.
const char *const Fixture =
    "INSERT INTO FORNECEDOR (ID, CODIGO, NOME) VALUES (10, 10, 'Distribuidora Sul');\n"
    "INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID, DESCONTO)"
    " VALUES (100, 100, 'Revista Semanal', 10, 1, 1, 1, 1, 25);\n"
    "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA, TITULO_CAPA) VALUES (200, 200, 100, '12', 'O GOL');\n"
    "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA) VALUES (201, 201, 100, '13');\n"
    "INSERT INTO HISTORICO (ID, CODIGO, NOME, CREDITO_DEBITO) VALUES (9, 0, 'Acerto', 'X');\n"
    "INSERT INTO HISTORICO (ID, CODIGO, NOME, CREDITO_DEBITO) VALUES (10, 20, 'Ajuste', 'D');\n"
    "INSERT INTO CLIENTE (ID, CODIGO, NOME, EMAIL) VALUES (5, 5, 'Joao Silva', 'joao@x.com');\n"
    "INSERT INTO CLIENTE (ID, CODIGO, NOME) VALUES (6, 6, 'Maria Souza');\n"
    "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA, HORA)"
    " VALUES (1, 5, 200, 8, 2, 10, '2026-10-01', '10:00');\n"
    "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA, HORA)"
    " VALUES (1, 5, 201, 8, 3, 10, '2026-11-05', '10:00');\n"
    "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA, HORA)"
    " VALUES (1, 5, 200, 1, 1, 5, '2026-11-10', '09:00');\n"
    "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA, HORA)"
    " VALUES (1, 5, 200, 9, 1, 4, '2026-11-12', '11:00');\n"
    "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA, HORA, COMPLEMENTO)"
    " VALUES (1, 5, NULL, 1, 1, 50, '2026-11-15', '12:00', 'PIX');\n"
    "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA, HORA)"
    " VALUES (1, 5, NULL, 10, 1, 2.5, '2026-11-20', '08:00');\n"
    "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA, HORA)"
    " VALUES (1, 5, 201, 8, 1, 7, '2026-12-01', '10:00');\n"
    "COMMIT;\n";

} // namespace

class TestTfRelatorioExtratoCliente : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReportDialogFixture> m_fx;

    TdmA &dm() { return m_fx->dm(); }

    // A dialog shown as the user gets it, for customer 5 in November 2026.
    std::unique_ptr<TfRelatorioExtratoCliente> dialog()
    {
        auto d = std::make_unique<TfRelatorioExtratoCliente>();
        d->show();
        [&] { QVERIFY(QTest::qWaitForWindowActive(d.get())); }();
        d->eClienteCodigo->setText(QStringLiteral("5"));
        d->eClienteNome->setText(QStringLiteral("Joao Silva"));
        d->dtpInicio->setChecked(true);
        d->dtpInicio->setDate(QDate(2026, 11, 1));
        d->dtpFim->setChecked(true);
        d->dtpFim->setDate(QDate(2026, 11, 30));
        for (QCheckBox *box : {d->cbTituloCapa, d->cbMensagem, d->cbRecibo, d->cbBobina, d->cbEmail})
            box->setChecked(false);
        d->cbMensagem->setFocus();
        TfBase::requestActionUpdate();   // OK follows the code typed
        [&] { QTRY_VERIFY(d->aOK->isEnabled()); }();
        return d;
    }

    QStringList runOnPaper(TfRelatorioExtratoCliente &d) { return velto::test::previewLines(*d.bOK); }

    // The statement run with "Email" for customer 5, "Enviar email?" answered OK, the mail
    // going through `server`.
    void runMailed(const FakeSmtpServer &server)
    {
        m_fx->mailThrough(server);
        m_fx->messages().answers = {Messages::Ok};   // "Enviar email?"
        auto d = dialog();
        d->cbEmail->setChecked(true);
        d->Email = QStringLiteral("joao@x.com");
        QVERIFY(!runOnPaper(*d).isEmpty());
    }

private slots:
    void initTestCase() { m_fx = std::make_unique<ReportDialogFixture>(Fixture); }

    void init() { m_fx->reset(); }

    void cleanupTestCase() { m_fx.reset(); }

    // The opening balance undoes every balance-moving movement from the first listed day on,
    // the later sale included; the kind with ID 9 and code 0 moves it by its ID.
    void openingBalance_data()
    {
        QTest::addColumn<QDate>("inicio");
        QTest::addColumn<QDate>("fim");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("opening");
        QTest::newRow("November") << QDate(2026, 11, 1) << QDate(2026, 11, 30) << 5 << "-20,00";
        QTest::newRow("from the kind 9 on") << QDate(2026, 11, 11) << QDate() << 4 << "-50,00";
        QTest::newRow("every movement") << QDate() << QDate() << 7 << "0,00";
    }

    void openingBalance()
    {
        QFETCH(QDate, inicio);
        QFETCH(QDate, fim);
        QFETCH(int, rows);
        QFETCH(QString, opening);
        auto d = dialog();
        for (auto [picker, date] : {std::pair{d->dtpInicio, inicio}, std::pair{d->dtpFim, fim}}) {
            picker->setChecked(date.isValid());
            picker->setDate(date);
        }
        QVERIFY(d->AbrirRelatorio());
        QCOMPARE(dm().cdsRelatorio.rowCount(), rows);
        QCOMPARE(d->SaldoAtual.format(u"0.00"), QStringLiteral("-13,50"));   // read by the run
        QCOMPARE(d->saldoAnterior().format(u"0.00"), opening);
        dm().cdsRelatorio.close();
    }

    // The rows on the roll, in the plain framing, byte for byte: a counter sale keeps the
    // balance, the kind with code 0 lowers it, the last balance differs from "Saldo Atual" by
    // the sale after the period.
    void onTheRoll()
    {
        auto d = dialog();
        d->cbBobina->setChecked(true);
        d->cbEmail->setChecked(true);   // not consulted on the roll
        d->cbTituloCapa->setChecked(true);
        d->cbMensagem->setChecked(true);
        d->cbRecibo->setChecked(true);
        d->bOK->click();
        QCOMPARE(m_fx->errors(), QStringList());
        QCOMPARE(m_fx->messages().shown.size(), 0);   // no PDF, no e-mail
        QVERIFY(dm().cdsRelatorio.isActive());   // left open; the next run closes it
        const QByteArray written = m_fx->rollWritten();

        const QList<QByteArray> lines = written.split('\n');
        const QString stamp = QString::fromLatin1(lines.value(8)).chopped(1);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d {23}SYSDBA$"))
                     .match(stamp).hasMatch(), qPrintable(stamp));
        const QString rule(48, QLatin1Char('-'));
        const QString blanks15(15, QLatin1Char(' '));
        const QByteArray expected = crlf({
            "Banca Central", "Rua A, 10", "Centro", "Santos - SP 11010-000",
            "13 3234 5678" + QString(36, QLatin1Char(' ')), "123.456.789-09", "banca.com.br",
            "banca@banca.com.br", stamp, rule,
            "Cliente 5 Joao Silva", rule,
            "Data H Edicao Produto       Qtde   Valor   Saldo", rule,
            "0511 F     13 Revista Semana   3  -10,00  -50,00",
            "1011 D     12 Revista Semana   1    5,00  -50,00",
            blanks15 + "O GOL                         ",
            "1211       12 Revista Semana   1   -4,00  -54,00",
            blanks15 + "O GOL                         ",
            "1511 D        Dinheiro         1   50,00   -4,00",
            blanks15 + "PIX                           ",
            "2011          Ajuste           1   -2,50   -6,50",
            rule,
            "Saldo Atual                  5/7          -13,50", rule,
            "Obrigado pela preferencia", rule,
            "Recibo", "Valor ____________________", "Data __/__/____ Assinatura _____________________", rule,
            " ", " ", " ", " ", " ", " ", " "});
        QCOMPARE(written, expected);
        QCOMPARE(d->modalResult(), int(TfBase::mrOk));
        dm().cdsRelatorio.close();
    }

    // A movement posted after the customer was picked is in the balances of the run.
    void balanceReadWhenTheReportRuns()
    {
        auto d = dialog();
        d->SaldoAtual = Money::fromUnits(-13) - Money::fromRaw(5000);   // as picked
        m_fx->db().isql(QStringLiteral(
            "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA, HORA)"
            " VALUES (1, 5, NULL, 2, 1, 10, '2026-11-25', '10:00');\nCOMMIT;\n"));
        const auto undo = qScopeGuard([this] {
            m_fx->db().isql(QStringLiteral("DELETE FROM MOVIMENTO WHERE DATA = '2026-11-25';\nCOMMIT;\n"));
        });
        d->cbBobina->setChecked(true);
        d->bOK->click();
        QCOMPARE(m_fx->errors(), QStringList());
        const QList<QByteArray> lines = m_fx->rollWritten().split('\n');
        QCOMPARE(QString::fromLatin1(lines.value(19)).chopped(1), QStringLiteral("2511 C        Cheque           1   10,00    3,50"));
        QCOMPARE(QString::fromLatin1(lines.value(21)).chopped(1), QStringLiteral("Saldo Atual                  6/8           -3,50"));
        QCOMPARE(d->SaldoAtual.format(u"0.00"), QStringLiteral("-3,50"));
        QCOMPARE(d->saldoAnterior().format(u"0.00"), QStringLiteral("-20,00"));
        dm().cdsRelatorio.close();
    }

    // The page: the customer line, the titles, the rows and the totals, read back as the
    // ";"-separated file has them.
    void onPaper()
    {
        auto d = dialog();
        d->cbTituloCapa->setChecked(true);
        d->cbRecibo->setChecked(true);
        const QStringList csv = runOnPaper(*d);
        QVERIFY(!csv.isEmpty());
        QCOMPARE(d->modalResult(), int(TfBase::mrOk));
        QVERIFY(!dm().cdsRelatorio.isActive());
        const QString all = csv.join(QLatin1Char('\n'));
        const auto has = [&](const QString &line) {
            QVERIFY2(csv.contains(line), qPrintable(line + QStringLiteral("\n---\n") + all));
        };
        has(QStringLiteral("Cliente  5  Joao Silva"));
        has(QStringLiteral("Data;Histórico;Edição;Produto;Quantidade;Valor;Saldo"));
        has(QStringLiteral("05/11/26;Fiado;13;Revista Semanal;3;-10,00;-50,00"));
        has(QStringLiteral("10/11/26;Dinheiro;12;Revista Semanal,o gol;1;5,00;-50,00"));
        has(QStringLiteral("12/11/26;Acerto;12;Revista Semanal,o gol;1;-4,00;-54,00"));
        has(QStringLiteral("15/11/26;Dinheiro;Dinheiro,pix;1;50,00;-4,00"));
        has(QStringLiteral("20/11/26;20;Ajuste;1;-2,50;-6,50"));   // a code of 9 or more
        has(QStringLiteral("Saldo Atual;5/7;-13,50"));
        has(QStringLiteral("Recibo:  Data __/__/____  Valor _________________  Assinatura ______________________"));
        QVERIFY(!all.contains(QStringLiteral("Obrigado")));
    }

    void noMovementKeepsTheDialogOpen()
    {
        auto d = dialog();
        d->eClienteCodigo->setText(QStringLiteral("6"));
        d->bOK->click();
        QCOMPARE(m_fx->errors(), QStringList{"Não encontrou registro"});
        QCOMPARE(d->modalResult(), int(TfBase::mrNone));
        QVERIFY(!dm().cdsRelatorio.isActive());
    }

    void okNeedsACustomerCode()
    {
        auto d = dialog();
        d->eClienteCodigo->clear();
        TfBase::requestActionUpdate();
        QTRY_VERIFY(!d->aOK->isEnabled());
        d->eClienteCodigo->setText(QStringLiteral("5"));
        TfBase::requestActionUpdate();
        QTRY_VERIFY(d->aOK->isEnabled());
    }

    // Leaving an edit looks the customer up and takes the balance and the e-mail with it.
    void customerLookups()
    {
        auto d = std::make_unique<TfRelatorioExtratoCliente>();
        d->show();
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        QCOMPARE(d->windowTitle(), QStringLiteral("Relatório Extrato Cliente"));
        QCOMPARE(d->dtpInicio->date(), QDate::currentDate().addDays(-30));
        QCOMPARE(d->dtpFim->date(), QDate::currentDate());
        QCOMPARE(QApplication::focusWidget(), d->eClienteCodigo);
        QTest::keyClicks(d->eClienteCodigo, QStringLiteral("5"));
        d->dtpInicio->setFocus(Qt::TabFocusReason);
        QCOMPARE(d->eClienteNome->text(), QStringLiteral("Joao Silva"));
        QCOMPARE(d->SaldoAtual.format(u"0.00"), QStringLiteral("-13,50"));
        QCOMPARE(d->Email, QStringLiteral("joao@x.com"));

        d->eClienteNome->setFocus();
        d->eClienteNome->selectAll();
        QTest::keyClicks(d->eClienteNome, QStringLiteral(" Souza"));   // blanks stay in the pattern
        d->dtpInicio->setFocus(Qt::TabFocusReason);
        QCOMPARE(d->eClienteCodigo->text(), QStringLiteral("6"));
        QCOMPARE(d->Email, QString());

        d->eClienteNome->setFocus();
        d->eClienteNome->selectAll();
        QTest::keyClicks(d->eClienteNome, QStringLiteral("ZULMIRA"));
        d->dtpInicio->setFocus(Qt::TabFocusReason);
        QCOMPARE(m_fx->errors(), QStringList{"Não encontrou"});
        QCOMPARE(QApplication::focusWidget(), d->eClienteNome);
        QCOMPARE(d->eClienteCodigo->text(), QStringLiteral("6"));
        d->close();
    }

    // The customer register's command opens the dialog on its current customer.
    void presetFromTheRegistersRow()
    {
        Provider &dsp = dm().provedor(dm().cdsCliente);
        const QString design = dsp.sql();
        dsp.setSql(QStringLiteral("SELECT * FROM CLIENTE WHERE CODIGO = 5"));
        dm().Abrir(dm().cdsCliente);
        dsp.setSql(design);
        QStringList seen;
        QTimer::singleShot(100, [&] {
            auto *d = qobject_cast<TfRelatorioExtratoCliente *>(QApplication::activeModalWidget());
            QVERIFY(d);
            seen << d->eClienteCodigo->text() << d->eClienteNome->text() << d->SaldoAtual.format(u"0.00") << d->Email;
            d->close();
        });
        TfRelatorioExtratoCliente::Executar(dm().cdsCliente);
        QCOMPARE(seen, (QStringList{"5", "Joao Silva", "-13,50", "joao@x.com"}));
        dm().cdsCliente.close();
    }

    // With "Email": the page, then the PDF named "Extrato Cliente" mailed to the customer.
    void mailsThePdf()
    {
        FakeSmtpServer server;
        runMailed(server);
        QCOMPARE(m_fx->errors(), QStringList());
        QStringList boxes;
        for (const auto &shown : m_fx->messages().shown)
            boxes << shown.text;
        QVERIFY2(boxes.contains(QStringLiteral("Email enviado: 1\n\n")), qPrintable(boxes.join(QLatin1Char('|'))));

        const QList<FakeSmtpServer::Session> sessions = server.sessions();
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions.first().recipients, QStringList{"<joao@x.com>"});
        QVERIFY(sessions.first().message.contains("filename=\"Extrato Cliente.pdf\""));
        const QString text = velto::test::pdfText(m_fx->file(QStringLiteral("Extrato Cliente.pdf")));
        QVERIFY2(text.contains(QStringLiteral("Extrato Cliente")), qPrintable(text));
        QVERIFY2(QRegularExpression(QStringLiteral("Saldo Atual\\s+5/7\\s+-13,50")).match(text).hasMatch(),
                 qPrintable(text));
    }

    // A fresh installation: the documents setting empty and no "Velto" in the user's documents
    // folder. The folder is made and the PDF mailed from it. A folder named in the settings
    // that does not exist is the shop's to put right (a share not mounted, a slip of the
    // keyboard): it is not made, nothing is mailed, and the clerk reads which file could not
    // be written.
    void mailsThePdfOnAFreshInstallation_data()
    {
        QTest::addColumn<QString>("setting");   // the documents folder of the settings; "~" the home
        QTest::addColumn<QString>("folder");    // where the PDF goes, in the home
        QTest::addColumn<bool>("mailed");
        QTest::newRow("setting empty") << "" << "Documents/Velto" << true;
        QTest::newRow("named folder missing") << "~/Banca/PDF/" << "Banca/PDF" << false;
    }

    void mailsThePdfOnAFreshInstallation()
    {
        QFETCH(QString, setting);
        QFETCH(QString, folder);
        QFETCH(bool, mailed);
        const velto::test::TemporaryHome home;
        const auto restore = qScopeGuard([&] {
            m_fx->exec(QStringLiteral("UPDATE CONFIGURAR SET PASTA_DOCUMENTOS = NULL WHERE ID = 1"));
            dm().PastaDocumentos = m_fx->file(QString());
            dm().NomeBanca = QStringLiteral("Banca Central");
        });
        m_fx->exec(QStringLiteral("UPDATE CONFIGURAR SET PASTA_DOCUMENTOS = :P WHERE ID = 1"),
                   {setting.isEmpty() ? QVariant() : QVariant(setting.replace(u'~', home.path()))});
        dm().LerConfiguracao();   // as at the login
        const QString place = home.filePath(folder);
        QCOMPARE(QDir::cleanPath(dm().PastaDocumentos), place);
        QVERIFY(!QFileInfo::exists(place));

        FakeSmtpServer server;
        runMailed(server);
        const QString pdf = QDir(place).filePath(QStringLiteral("Extrato Cliente.pdf"));
        const QList<FakeSmtpServer::Session> sessions = server.sessions();
        if (!mailed) {
            QVERIFY(!QFileInfo::exists(place));
            QCOMPARE(sessions.size(), 0);
            QCOMPARE(m_fx->errors(), QStringList{QStringLiteral("Não foi possível criar o arquivo ") + pdf});
            return;
        }
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join(QLatin1Char('\n'))));
        QVERIFY(QFileInfo(place).isDir());
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions.first().recipients, QStringList{"<joao@x.com>"});
        QVERIFY(sessions.first().message.contains("filename=\"Extrato Cliente.pdf\""));
        QVERIFY(sessions.first().message.contains("JVBERi0"));   // "%PDF-" in Base64
        const QString text = velto::test::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Extrato Cliente")), qPrintable(text));
    }
};

QTEST_MAIN(TestTfRelatorioExtratoCliente)
#include "tst_tfrelatorioextratocliente.moc"
