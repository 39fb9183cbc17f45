/*
 * IoError keeps the QString message next to the narrow text that std::runtime_error holds, so
 * callers get the original back unchanged. toCp1252 makes one byte per UTF-16 code unit.
 */
#pragma once
// TEMPORARY stand-ins until the shared routines land; replaced by the common ones.
#include <QString>
#include <QByteArray>
#include <stdexcept>

namespace velto {
class IoError : public std::runtime_error
{
public:
    explicit IoError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
private:
    QString m_message;
};

// Each code unit below 256 becomes the byte of the same value; anything higher becomes '?'.
inline QByteArray toCp1252(const QString &text)
{
    QByteArray out;
    for (QChar c : text) out += c.unicode() < 256 ? char(c.unicode()) : '?';
    return out;
}
} // namespace velto

// Both pad with spaces to n characters and never cut: a text already n or longer comes back
// unchanged.
inline QString CompletarDireita(const QString &t, int n) { return t.size() >= n ? t : t + QString(n - t.size(), QLatin1Char(' ')); }
inline QString CompletarEsquerda(const QString &t, int n) { return t.size() >= n ? t : QString(n - t.size(), QLatin1Char(' ')) + t; }
