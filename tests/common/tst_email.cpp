/*
 * Drives the SMTP sender EnviarEmail against an in-process fake server and inspects what each
 * session recorded: commands, TLS state, credentials, envelope and the raw message. The send
 * helper fixes the sender address, host, password and port, and trusts the fake server's
 * certificate unless a test clears m_trustServer first. init resets the network settings and that
 * flag before every test, so the order of tests does not matter. Failures surface as velto::Error,
 * and the tests check both the error text and that nothing reached the server past the point of
 * failure.
 */
#include "common/email.h"
#include "common/error.h"
#include "common/network_settings.h"

#include "fakesmtpserver.h"
#include "mailmessage.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using velto::test::FakeSmtpServer;

using velto::test::header;
using velto::test::partContent;

class TestEmail : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void plainMessageWithSeveralRecipients();
    void passwordNeverInTheClear_data();
    void passwordNeverInTheClear();
    void startTlsWithAttachment();
    void noStartTlsOfferedSendsNothing();
    void untrustedCertificateSendsNothing();
    void refusedLoginReportsTheServer();
    void refusedRecipientFails();
    void failsBeforeConnecting_data();
    void failsBeforeConnecting();
    void headerFieldsCannotBeInjected();
    void smtpPort_data();
    void smtpPort();

private:
    bool m_trustServer = true;   // the fake server's certificate is trusted

    void send(const FakeSmtpServer &server, const QString &ssl, const QString &to,
              const QString &subject, const QString &text, const QString &attachment = {},
              const QString &senderName = QStringLiteral("Banca Central"),
              const QString &login = QStringLiteral("login"))
    {
        velto::NetworkSettings settings = velto::networkSettings();
        // An empty extra CA file leaves the fake server's certificate unverifiable, which
        // untrustedCertificateSendsNothing relies on.
        settings.extraCaFile = m_trustServer ? server.caFile() : QString();
        velto::setNetworkSettings(settings);
        EnviarEmail(senderName, QStringLiteral("banca@example.com"),
                    QStringLiteral("127.0.0.1"), login,
                    QStringLiteral("s3nh@"), ssl, to, subject, text, attachment, server.port());
    }
};

void TestEmail::init()
{
    velto::NetworkSettings settings;
    // A fixed timeout keeps a stalled exchange from holding the test run indefinitely.
    settings.timeoutSeconds = 10;
    velto::setNetworkSettings(settings);
    // Reset because untrustedCertificateSendsNothing sets it to false.
    m_trustServer = true;
}

// Without TLS and without a login the message goes over the plain connection.
void TestEmail::plainMessageWithSeveralRecipients()
{
    FakeSmtpServer server;
    // The last line starts with a dot, checking that a leading dot reaches the recipient
    // unchanged.
    const QString text = QString::fromUtf8("Olá, segue o extrato.\nSaldo: R$ 10,00\n.linha com ponto");
    // Empty TLS method and empty login mean no STARTTLS and no AUTH; the recipients mix
    // semicolons, commas and a display name, and must become three bare angle-bracket addresses.
    send(server, QString(), QStringLiteral("a@example.com; Cliente <b@example.com>, c@example.com"),
         QString::fromUtf8("Extrato de março"), text, {}, QString::fromUtf8("Banca São João"), QString());

    const QList<FakeSmtpServer::Session> sessions = server.sessions();
    QCOMPARE(sessions.size(), 1);
    const FakeSmtpServer::Session &s = sessions.first();
    QVERIFY(!s.tls);
    QVERIFY(!s.commands.contains(QStringLiteral("STARTTLS")));
    QVERIFY(s.user.isEmpty());
    QVERIFY(s.password.isEmpty());
    QCOMPARE(s.mailFrom, QStringLiteral("<banca@example.com>"));
    QCOMPARE(s.recipients, (QStringList{QStringLiteral("<a@example.com>"),
                                        QStringLiteral("<b@example.com>"),
                                        QStringLiteral("<c@example.com>")}));

    QCOMPARE(header(s.message, "Subject"), QString::fromUtf8("Extrato de março"));
    QCOMPARE(header(s.message, "From"), QString::fromUtf8("Banca São João <banca@example.com>"));
    QCOMPARE(header(s.message, "Reply-To"), QStringLiteral("<banca@example.com>"));
    // Text that fits Latin-1 goes as iso-8859-1 in a single part, with no multipart wrapper.
    QCOMPARE(header(s.message, "Content-Type"), QStringLiteral("text/plain; charset=iso-8859-1"));
    QVERIFY(!s.message.contains("multipart"));
    const QByteArray body = partContent(s.message, "Content-Type: text/plain");
    // Bare newlines in the text become CRLF on the wire.
    QCOMPARE(QString::fromLatin1(body), QString(text).replace(u'\n', QStringLiteral("\r\n")));
}

// With TLS off a login still goes only inside TLS: switched to with STARTTLS when the server
// offers it; otherwise refused, saying why, before the password or the message went out.
void TestEmail::passwordNeverInTheClear_data()
{
    QTest::addColumn<bool>("offerStartTls");
    QTest::newRow("server offers STARTTLS") << true;
    QTest::newRow("server without STARTTLS") << false;
}

void TestEmail::passwordNeverInTheClear()
{
    QFETCH(bool, offerStartTls);
    FakeSmtpServer::Options options;
    options.offerStartTls = offerStartTls;
    FakeSmtpServer server(options);
    QString failure;
    try {
        // A blank TLS method means TLS off, while the default login still asks for authentication.
        send(server, QStringLiteral(" "), QStringLiteral("a@example.com"), QStringLiteral("x"), QStringLiteral("y"));
    } catch (const velto::Error &e) {
        failure = e.message();
    }
    // value(0) gives an empty Session when none was recorded, so the checks below hold either way.
    const FakeSmtpServer::Session s = server.sessions().value(0);
    if (offerStartTls) {
        QCOMPARE(failure, QString());
        QVERIFY(s.tls);
        QVERIFY(s.authenticatedInTls);
        // The second recorded command must be STARTTLS, so the upgrade comes before the
        // credentials.
        QCOMPARE(s.commands.value(1), QStringLiteral("STARTTLS"));
        QCOMPARE(s.password, QStringLiteral("s3nh@"));
        QVERIFY(!s.message.isEmpty());
    } else {
        QVERIFY2(failure.startsWith(QString::fromUtf8(
                     "O servidor de email não ofereceu conexão segura (STARTTLS): a senha não é "
                     "enviada sem criptografia")), qPrintable(failure));
        QVERIFY(!s.tls);
        QVERIFY(s.user.isEmpty());
        QVERIFY(s.password.isEmpty());
        QVERIFY(s.mailFrom.isEmpty());
        QVERIFY(s.message.isEmpty());
    }
}

void TestEmail::startTlsWithAttachment()
{
    FakeSmtpServer server;

    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8("Extrato Cliente ção.pdf"));
    QByteArray pdf("%PDF-1.4\n");
    // Since 7 is odd, i * 7 modulo 256 runs through all 256 byte values, so the attachment must
    // come back byte for byte, NULs and line-break bytes included.
    for (int i = 0; i < 3000; ++i)
        pdf += char(i * 7);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();

    // Text Latin-1 cannot carry goes as UTF-8 rather than being lost.
    const QString text = QStringLiteral("Segue anexo o arquivo \u20AC");
    // Method "3" with a login goes through STARTTLS, as the checks below require.
    send(server, QStringLiteral("3"), QStringLiteral("cliente@example.com"),
         QStringLiteral("Extrato Cliente.pdf"), text, path);

    const FakeSmtpServer::Session s = server.sessions().value(0);
    QVERIFY(s.tls);
    QVERIFY(s.authenticatedInTls);
    QCOMPARE(s.commands.value(1), QStringLiteral("STARTTLS"));
    QVERIFY(s.message.contains("multipart/mixed"));
    QCOMPARE(QString::fromUtf8(partContent(s.message, "Content-Type: text/plain; charset=utf-8")),
             text);
    QCOMPARE(partContent(s.message, "Content-Disposition: attachment"), pdf);
    // The file name holds non-ASCII characters, so it travels in the extended filename* form as
    // percent-encoded UTF-8; only its ASCII start is compared.
    QVERIFY(s.message.contains("filename*=UTF-8''Extrato%20Cliente%20"));
}

void TestEmail::noStartTlsOfferedSendsNothing()
{
    FakeSmtpServer::Options options;
    options.offerStartTls = false;
    FakeSmtpServer server(options);
    try {
        // Method "3" demands TLS; without a STARTTLS offer the send must fail before
        // authenticating.
        send(server, QStringLiteral("3"), QStringLiteral("a@example.com"), QStringLiteral("x"), QStringLiteral("y"));
        QFAIL("sent without TLS");
    } catch (const velto::Error &e) {
        QVERIFY2(e.message().contains(QStringLiteral("STARTTLS")), qPrintable(e.message()));
    }
    const FakeSmtpServer::Session s = server.sessions().value(0);
    QVERIFY(s.password.isEmpty());      // the password never went out in the clear
    QVERIFY(s.mailFrom.isEmpty());
    QVERIFY(s.message.isEmpty());
}

void TestEmail::untrustedCertificateSendsNothing()
{
    FakeSmtpServer server;    // its certificate is not trusted: no extra CA file set
    // Clearing the flag after building the server is enough, since send reads it only when called.
    m_trustServer = false;
    try {
        send(server, QStringLiteral("0"), QStringLiteral("a@example.com"), QStringLiteral("x"), QStringLiteral("y"));
        QFAIL("sent to an unverified server");
    } catch (const velto::Error &e) {
        QVERIFY2(e.message().contains(QStringLiteral("certificado")), qPrintable(e.message()));
    }
    const FakeSmtpServer::Session s = server.sessions().value(0);
    QVERIFY(s.password.isEmpty());
    QVERIFY(s.message.isEmpty());
}

void TestEmail::refusedLoginReportsTheServer()
{
    FakeSmtpServer::Options options;
    options.refuseLogin = true;
    FakeSmtpServer server(options);
    try {
        // Empty TLS method but the default login, so the login goes through STARTTLS as in
        // passwordNeverInTheClear; the server's refusal text must appear in the error.
        send(server, QString(), QStringLiteral("a@example.com"), QStringLiteral("x"), QStringLiteral("y"));
        QFAIL("a refused login was taken for success");
    } catch (const velto::Error &e) {
        QVERIFY2(e.message().contains(QStringLiteral("535 5.7.8 Error: authentication failed")),
                 qPrintable(e.message()));
    }
    QVERIFY(server.sessions().value(0).message.isEmpty());
}

void TestEmail::refusedRecipientFails()
{
    FakeSmtpServer::Options options;
    options.refusedRecipient = QStringLiteral("nobody@example.com");
    FakeSmtpServer server(options);
    try {
        // One refused address out of two fails the whole send, and no message reaches the accepted
        // one.
        send(server, QString(), QStringLiteral("a@example.com, nobody@example.com"),
             QStringLiteral("x"), QStringLiteral("y"));
        QFAIL("a refused recipient was taken for success");
    } catch (const velto::Error &e) {
        QVERIFY2(e.message().contains(QStringLiteral("550 5.1.1")), qPrintable(e.message()));
    }
    QVERIFY(server.sessions().value(0).message.isEmpty());
}

void TestEmail::failsBeforeConnecting_data()
{
    QTest::addColumn<QString>("ssl");
    QTest::addColumn<QString>("attachment");
    QTest::addColumn<QString>("recipients");
    QTest::addColumn<QString>("expected");
    // Each row fails in validation: an unreadable attachment, a TLS method that is not an integer,
    // or a recipient list holding only separators and blanks.
    QTest::newRow("missing attachment") << "" << "/nonexistent/relatorio.pdf" << "a@example.com"
                                        << "/nonexistent/relatorio.pdf";
    QTest::newRow("tls method not a number") << "x" << "" << "a@example.com"
                                             << QString::fromUtf8("'x' não é um valor inteiro válido");
    QTest::newRow("no recipient") << "" << "" << " ; " << QString::fromUtf8("Nenhum destinatário");
}

void TestEmail::failsBeforeConnecting()
{
    QFETCH(QString, ssl);
    QFETCH(QString, attachment);
    QFETCH(QString, recipients);
    QFETCH(QString, expected);
    FakeSmtpServer server;
    try {
        send(server, ssl, recipients, QStringLiteral("x"), QStringLiteral("y"), attachment);
        QFAIL("no failure");
    } catch (const velto::Error &e) {
        QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
    }
    // No session at all shows the failure came before any connection.
    QVERIFY(server.sessions().isEmpty());
}

void TestEmail::headerFieldsCannotBeInjected()
{
    FakeSmtpServer server;
    // Line breaks in the recipients, subject and sender name would otherwise start a new header
    // field.
    send(server, QString(), QStringLiteral("a@example.com\r\nBcc: spy@example.com"),
         QStringLiteral("Oi\r\nBcc: spy@example.com"), QStringLiteral("texto"), {},
         QStringLiteral("Nome\nBcc: spy@example.com"));
    const FakeSmtpServer::Session s = server.sessions().value(0);
    // The header block ends at the first empty line.
    const QByteArray head = s.message.left(s.message.indexOf("\r\n\r\n"));
    QVERIFY2(!head.contains("\r\nBcc:") && !head.startsWith("Bcc:"), head.constData());
    // The text after the line break in the recipient field is not taken as a second address.
    QCOMPARE(s.recipients.size(), 1);
    // The line breaks are removed, not the text around them, so the subject keeps its remainder
    // joined on.
    QCOMPARE(header(s.message, "Subject"), QStringLiteral("OiBcc: spy@example.com"));
}

void TestEmail::smtpPort_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");
    QTest::newRow("number") << "465" << 465;
    QTest::newRow("blanks") << " 25 " << 25;
    // An empty or non-numeric port falls back to 587; surrounding blanks are ignored.
    QTest::newRow("empty") << "" << 587;
    QTest::newRow("not a number") << "smtp" << 587;
}

void TestEmail::smtpPort()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    QCOMPARE(velto::smtpPort(text), port);
}

QTEST_GUILESS_MAIN(TestEmail)
#include "tst_email.moc"
