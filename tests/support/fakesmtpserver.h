#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace velto::test {

class LocalServerThread;

// An SMTP server on 127.0.0.1 (a port of its own) that records every session. It offers
// AUTH PLAIN and, unless told otherwise, STARTTLS with a self-signed certificate the test
// can trust through caFile(). It runs on its own thread, so the code under test may block.
class FakeSmtpServer
{
public:
    struct Options
    {
        bool offerStartTls = true;
        bool refuseLogin = false;
        QString refusedRecipient;   // RCPT TO of this address answers 550
    };

    struct Session
    {
        QStringList commands;        // as received; the AUTH credentials are left out
        bool tls = false;            // switched to TLS with STARTTLS
        bool authenticatedInTls = false;
        QString user;
        QString password;
        QString mailFrom;
        QStringList recipients;
        QByteArray message;          // the DATA, dot-stuffing undone; empty when none came
    };

    explicit FakeSmtpServer(Options options);
    FakeSmtpServer() : FakeSmtpServer(Options{}) {}
    ~FakeSmtpServer();
    FakeSmtpServer(const FakeSmtpServer &) = delete;
    FakeSmtpServer &operator=(const FakeSmtpServer &) = delete;

    quint16 port() const;
    QString caFile() const { return m_caFile; }   // PEM of the server's certificate
    QList<Session> sessions() const;

private:
    class Connection;
    friend class Connection;

    Options m_options;
    QTemporaryDir m_dir;
    QString m_caFile;
    QByteArray m_certificatePem;
    QByteArray m_keyPem;
    mutable QMutex m_mutex;
    QList<Session> m_sessions;
    std::unique_ptr<LocalServerThread> m_thread;
};

} // namespace velto::test
