#pragma once

#include <QByteArray>
#include <QString>

namespace velto::test {

// Reading a message the fake SMTP server recorded.

// The value of a header, unfolded, encoded words decoded.
QString header(const QByteArray &message, const QByteArray &name);

QByteArray quotedPrintableDecode(const QByteArray &text);

// The decoded content of the MIME part whose headers contain `marker`.
QByteArray partContent(const QByteArray &message, const QByteArray &marker);

} // namespace velto::test
