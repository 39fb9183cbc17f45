/*
 * Plays the server side of an SMTP dialogue for tests. Each accepted connection gets a Connection
 * whose socket carries the server's self-signed certificate and key for STARTTLS. It greets at
 * once, appends its own Session, and updates that Session under the server's mutex as commands
 * arrive. Input is split into CRLF lines that are read either as commands or, after DATA, as
 * message lines up to a lone dot. The Options decide whether STARTTLS is offered, whether login is
 * refused and which recipient is rejected.
 */
#include "fakesmtpserver.h"

#include "localserverthread.h"

#include "selfsignedcertificate.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

namespace velto::test {

class FakeSmtpServer::Connection : public QObject
{
public:
    Connection(FakeSmtpServer &server, qintptr descriptor, QObject *parent)
        : QObject(parent), m_server(server), m_socket(new QSslSocket(this))
    {
        m_socket->setSocketDescriptor(descriptor);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(server.m_certificatePem));
        config.setPrivateKey(QSslKey(server.m_keyPem, QSsl::Ec));
        m_socket->setSslConfiguration(config);
        {
            QMutexLocker lock(&server.m_mutex);
            // m_index is this connection's slot in m_sessions; sessions are only appended here, so
            // the slot stays valid for the connection's life.
            m_index = server.m_sessions.size();
            server.m_sessions.append(Session{});
        }
        connect(m_socket, &QSslSocket::readyRead, this, &Connection::read);
        connect(m_socket, &QSslSocket::disconnected, this, &QObject::deleteLater);
        // SMTP clients wait for the server to speak first, so the greeting goes out before any
        // read.
        reply("220 fake.local ESMTP ready");
    }

private:
    template <typename F>
    void update(F change)
    {
        QMutexLocker lock(&m_server.m_mutex);
        change(m_server.m_sessions[m_index]);
    }

    void reply(const QByteArray &line) { m_socket->write(line + "\r\n"); }

    void read()
    {
        m_buffer += m_socket->readAll();
        qsizetype end;
        // One read may bring several lines; a trailing partial line stays in m_buffer until its
        // CRLF arrives.
        while ((end = m_buffer.indexOf("\r\n")) >= 0) {
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 2);
            if (m_inData)
                dataLine(line);
            else
                command(line);
        }
    }

    void dataLine(const QByteArray &line)
    {
        // A lone dot ends the message, which is stored only at this point. Before that, a leading
        // dot is unstuffed, so the line "..x" becomes ".x".
        if (line == ".") {
            m_inData = false;
            update([&](Session &s) { s.message = m_data; });
            reply("250 2.0.0 Ok: queued");
            return;
        }
        m_data += (line.startsWith('.') ? line.mid(1) : line) + "\r\n";
    }

    void authenticate(const QByteArray &base64)
    {
        // PLAIN credentials are authorization id, user and password joined by NUL bytes, so parts
        // 1 and 2 are the user and password. They are recorded even when the login is refused,
        // together with whether they arrived encrypted.
        const QList<QByteArray> parts = QByteArray::fromBase64(base64).split('\0');
        const bool refused = m_server.m_options.refuseLogin;
        const bool tls = m_socket->isEncrypted();
        update([&](Session &s) {
            s.user = parts.value(1);
            s.password = parts.value(2);
            s.authenticatedInTls = tls;
        });
        reply(refused ? "535 5.7.8 Error: authentication failed: bad credentials"
                      : "235 2.7.0 Authentication successful");
    }

    void command(const QByteArray &line)
    {
        // After a bare "AUTH PLAIN" the next line is the credentials, not a command, so it is
        // neither parsed nor added to commands.
        if (m_awaitingCredentials) {
            m_awaitingCredentials = false;
            authenticate(line);
            return;
        }
        const QByteArray upper = line.toUpper();
        const bool isAuth = upper.startsWith("AUTH ");
        update([&](Session &s) {
            // For AUTH lines only the first 10 characters are logged, so "AUTH PLAIN
            // <credentials>" appears in commands as "AUTH PLAIN".
            s.commands << QString::fromUtf8(isAuth ? line.left(10) : line);
        });

        if (upper.startsWith("EHLO") || upper.startsWith("HELO")) {
            // Multi-line reply: each "250-" line announces that more follow, and the final "250 "
            // line ends it.
            m_socket->write("250-fake.local\r\n250-AUTH PLAIN\r\n250-8BITMIME\r\n");
            // STARTTLS is advertised only on a plain connection, so an EHLO sent after the
            // handshake no longer lists it.
            if (m_server.m_options.offerStartTls && !m_socket->isEncrypted())
                m_socket->write("250-STARTTLS\r\n");
            reply("250 SIZE 10485760");
        } else if (upper == "STARTTLS" && m_server.m_options.offerStartTls) {
            reply("220 2.0.0 Ready to start TLS");
            // Anything the client sent after STARTTLS in plain text is discarded rather than read
            // as encrypted input; the session is marked tls as the handshake starts.
            m_buffer.clear();
            update([](Session &s) { s.tls = true; });
            m_socket->startServerEncryption();
        } else if (upper.startsWith("AUTH PLAIN")) {
            const QByteArray initial = line.mid(10).trimmed();
            if (initial.isEmpty()) {
                m_awaitingCredentials = true;
                reply("334 ");
            } else {
                authenticate(initial);
            }
        } else if (upper.startsWith("MAIL FROM:")) {
            const QByteArray from = line.mid(10).trimmed();
            // Keeps the address up to its '>' and drops any parameters: "MAIL FROM:<a@b> SIZE=10"
            // stores "<a@b>". A value with no '>' stores an empty string.
            update([&](Session &s) { s.mailFrom = QString::fromUtf8(from.left(from.indexOf('>') + 1)); });
            reply("250 2.1.0 Ok");
        } else if (upper.startsWith("RCPT TO:")) {
            const QString to = QString::fromUtf8(line.mid(8).trimmed());
            const QString refused = m_server.m_options.refusedRecipient;
            // The refusal matches any recipient containing the refused text, and a rejected
            // recipient is not recorded.
            if (!refused.isEmpty() && to.contains(refused)) {
                reply("550 5.1.1 <" + refused.toUtf8() + ">: Recipient address rejected");
                return;
            }
            update([&](Session &s) { s.recipients << to; });
            reply("250 2.1.5 Ok");
        } else if (upper == "DATA") {
            m_inData = true;
            m_data.clear();
            reply("354 End data with <CR><LF>.<CR><LF>");
        } else if (upper == "QUIT") {
            reply("221 2.0.0 Bye");
            m_socket->disconnectFromHost();
        } else if (upper == "RSET" || upper == "NOOP") {
            reply("250 2.0.0 Ok");
        } else {
            // STARTTLS also ends here when the options do not offer it.
            reply("502 5.5.2 Error: command not recognized");
        }
    }

    FakeSmtpServer &m_server;
    QSslSocket *m_socket;
    qsizetype m_index = 0;
    QByteArray m_buffer;
    QByteArray m_data;
    bool m_inData = false;
    bool m_awaitingCredentials = false;
};

FakeSmtpServer::FakeSmtpServer(Options options) : m_options(std::move(options))
{
    // The certificate and key are set before the thread starts, because each Connection reads them
    // when it is created. The PEM file written into m_dir lets a client trust this certificate.
    const SelfSignedCertificate certificate = SelfSignedCertificate::generate();
    m_certificatePem = certificate.certificatePem;
    m_keyPem = certificate.privateKeyPem;
    m_caFile = m_dir.filePath(QStringLiteral("smtp-ca.pem"));
    QFile file(m_caFile);
    if (file.open(QIODevice::WriteOnly))
        file.write(m_certificatePem);

    m_thread = std::make_unique<LocalServerThread>([this](qintptr descriptor, QObject *owner) {
        new Connection(*this, descriptor, owner);
    });
}

FakeSmtpServer::~FakeSmtpServer() = default;

quint16 FakeSmtpServer::port() const
{
    return m_thread->port();
}

// Returns a copy taken under the lock, so the test can read it while connections keep updating
// their sessions.
QList<FakeSmtpServer::Session> FakeSmtpServer::sessions() const
{
    QMutexLocker lock(&m_mutex);
    return m_sessions;
}

} // namespace velto::test
