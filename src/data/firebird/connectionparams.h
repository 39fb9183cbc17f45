#pragma once

#include <QString>

namespace velto::fb {

// Where and as whom to connect. The user name is upper-cased by the caller (the login does it).
struct ConnectionParams
{
    QString server = QStringLiteral("127.0.0.1");
    int port = 3050;
    QString database;                            // alias or path on the server
    QString user;
    QString password;
    QString charset = QStringLiteral("UTF8");    // the server transliterates to the database's WIN1252
    int lockTimeoutSeconds = 2;                  // how long a writer waits for a locked row

    // "server/port:database", the form the client library expects.
    QString connectString() const;
    // "server/port:service_mgr", for the services API.
    QString serviceManagerString() const;
};

} // namespace velto::fb
