#pragma once

#include <QByteArray>

namespace velto::test {

// A throw-away certificate for local TLS servers: subject "localhost", alternative names
// localhost and 127.0.0.1, valid from yesterday to tomorrow, signed by its own P-256 key.
struct SelfSignedCertificate
{
    QByteArray certificatePem;
    QByteArray privateKeyPem;

    static SelfSignedCertificate generate();
};

} // namespace velto::test
