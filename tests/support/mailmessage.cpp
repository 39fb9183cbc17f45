/*
 * Reads raw CRLF messages as the fake SMTP server records them. header() unfolds the head and
 * decodes UTF-8 base64 encoded words. partContent() finds a part by a marker, cuts it at the next
 * boundary line, and decodes it as base64 or else through quotedPrintableDecode().
 */
#include "mailmessage.h"

#include <QRegularExpression>

namespace velto::test {

// The value of a header of a recorded message, unfolded, encoded words decoded.
QString header(const QByteArray &message, const QByteArray &name)
{
    // The head ends at the first blank line; each CRLF followed by a space is joined into a single
    // space.
    const QByteArray head = message.left(message.indexOf("\r\n\r\n")).replace("\r\n ", " ");
    for (const QByteArray &line : head.split('\n')) {
        // Matching is case-sensitive, needs exactly ": " after the name, and the first matching
        // line wins.
        if (!line.startsWith(name + ": "))
            continue;
        QString value = QString::fromUtf8(line.mid(name.size() + 2).trimmed());
        static const QRegularExpression word(QStringLiteral(R"(=\?UTF-8\?B\?([^?]*)\?=)"));
        QString decoded;
        qsizetype last = 0;
        for (auto it = word.globalMatch(value); it.hasNext();) {
            const auto m = it.next();
            const QString gap = value.mid(last, m.capturedStart() - last);
            // Example: "=?UTF-8?B?QQ==?= =?UTF-8?B?Qg==?=" gives "AB", while text before the first
            // word, such as "x ", is kept.
            if (last == 0 || !gap.trimmed().isEmpty())   // blanks between two words vanish
                decoded += gap;
            decoded += QString::fromUtf8(QByteArray::fromBase64(m.captured(1).toLatin1()));
            last = m.capturedEnd();
        }
        return decoded + value.mid(last);
    }
    return {};
}

QByteArray quotedPrintableDecode(const QByteArray &text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A soft line break "=\r\n" is dropped; otherwise "=41" becomes the byte 0x41 and both hex
        // digits are skipped.
        if (text[i] == '=' && text.mid(i + 1, 2) == "\r\n") {
            i += 2;
        } else if (text[i] == '=') {
            out += char(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The decoded content of the MIME part whose headers contain `marker`.
QByteArray partContent(const QByteArray &message, const QByteArray &marker)
{
    const qsizetype at = message.indexOf(marker);
    if (at < 0)
        return {};
    // Parts end at the next boundary line; a text line that merely starts with "--" does not.
    static const QRegularExpression boundaryParameter(QStringLiteral(R"re(boundary="([^"]+)")re"));
    // The first boundary parameter anywhere in the message is the one used.
    const auto found = boundaryParameter.match(QString::fromLatin1(message));
    const QByteArray delimiter = found.hasMatch() ? "\r\n--" + found.captured(1).toLatin1() : QByteArray();
    // The part's body starts after the first blank line that follows the marker.
    const qsizetype start = message.indexOf("\r\n\r\n", at) + 4;
    qsizetype end = delimiter.isEmpty() ? -1 : message.indexOf(delimiter, start);
    // With no boundary, or no later delimiter, the part runs to the end of the message, less a
    // final CRLF.
    if (end < 0)
        end = message.endsWith("\r\n") ? message.size() - 2 : message.size();
    const QByteArray raw = message.mid(start, end - start);
    // Its headers reach back to the delimiter before the marker, so "base64" is looked for in this
    // part's head only.
    const qsizetype partStart = delimiter.isEmpty() ? -1 : message.lastIndexOf(delimiter, at);
    const QByteArray headers = message.mid(partStart < 0 ? 0 : partStart, start - partStart);
    if (headers.contains("base64"))
        return QByteArray::fromBase64(raw);
    return quotedPrintableDecode(raw);
}

} // namespace velto::test
