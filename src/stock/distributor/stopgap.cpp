/*
 * Text and money helpers for distributor files: Windows-1252 conversion both ways, picking a
 * separated field, parsing comma-decimal text into Money raw units of a ten-thousandth, half-even
 * division, and two-decimal formatting.
 */
#include "stock/distributor/stopgap.h"
#include <QStringList>
namespace velto::distributor::detail::stopgap {
QString fromWindows1252(const QByteArray &bytes)
{
    static const char16_t high[32] = {0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D, 0x017D, 0x8F,
                                      0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178};
    QString s;
    s.reserve(bytes.size());
    for (char ch : bytes) {
        const uchar b = uchar(ch);
        // Bytes 0x80 to 0x9F go through the table, and every other byte keeps its own code point.
        s.append(b >= 0x80 && b < 0xA0 ? QChar(high[b - 0x80]) : QChar(b));
    }
    return s;
}
static QString trimmed(const QString &s)
{
    qsizetype a = 0, z = s.size();
    while (a < z && s.at(a).unicode() <= 32) ++a;
    while (z > a && s.at(z - 1).unicode() <= 32) --z;
    return s.mid(a, z - a);
}
std::optional<QString> pegarCampo(const QString &line, int n, QChar separator)
{
    // Fields count from 1. An empty line, an n below 1 or too few pieces give no value, while an
    // empty field gives an empty string.
    if (line.isEmpty() || n < 1) return std::nullopt;
    const QStringList pieces = line.split(separator);
    if (n > pieces.size()) return std::nullopt;
    return trimmed(pieces.at(n - 1));
}
std::optional<Money> parseMoney(const QString &text)
{
    QString s = text;
    bool neg = false;
    if (s.startsWith(u'-') || s.startsWith(u'+')) { neg = s.startsWith(u'-'); s.remove(0, 1); }
    const QStringList parts = s.split(u',');
    // For example, "12,5" gives 12 × 10000 plus 5 padded to 5000, which is raw 125000. A second
    // comma or an empty whole part gives no value.
    if (parts.size() > 2 || parts[0].isEmpty()) return std::nullopt;
    qint64 raw = 0;
    // The bound is checked before each ×10, so the later ×10000 stays within qint64.
    for (QChar c : parts[0]) { if (c < u'0' || c > u'9') return std::nullopt; if (raw > 90000000000000LL) return std::nullopt; raw = raw * 10 + (c.unicode() - '0'); }
    raw *= 10000;
    if (parts.size() == 2) {
        if (parts[1].isEmpty() || parts[1].size() > 4) return std::nullopt;
        qint64 f = 0; int k = 0;
        for (QChar c : parts[1]) { if (c < u'0' || c > u'9') return std::nullopt; f = f * 10 + (c.unicode() - '0'); ++k; }
        while (k++ < 4) f *= 10;
        raw += f;
    }
    return Money::fromRaw(neg ? -raw : raw);
}
Money divideHalfEven(Money amount, qint64 count)
{
    const qint64 a = amount.raw();
    qint64 q = a / count, r = a % count;
    // Twice the remainder is compared with |count|: above half steps away from zero, and exactly
    // half steps only when q is odd, so 7/2 gives 4, 5/2 gives 2 and -7/2 gives -4.
    const qint64 twice = 2 * (r < 0 ? -r : r), c = count < 0 ? -count : count;
    if (twice > c || (twice == c && (q % 2 != 0)))
        q += ((a < 0) != (count < 0)) ? -1 : 1;
    return Money::fromRaw(q);
}
}
namespace velto::distributor::stopgap {
QString formatMoney2(Money m)
{
    qint64 r = m.raw(); bool neg = r < 0; if (neg) r = -r;
    // Rounds ten-thousandths to cents, half up on the magnitude: raw 125049 gives 1250, shown as
    // "12,50". The sign is dropped when the cents round to zero.
    qint64 cents = (r + 50) / 100;
    return QStringLiteral("%1%2,%3").arg(neg && cents ? "-" : "").arg(cents / 100).arg(cents % 100, 2, 10, QChar('0'));
}
QByteArray toWindows1252(const QString &s)
{
    QByteArray out;
    for (QChar c : s) {
        ushort u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u < 0x100)) { out.append(char(u)); continue; }
        bool found = false;
        const QString all = detail::stopgap::fromWindows1252(QByteArray(1, char(0)));
        // Any other character is found by decoding each byte from 0x80 to 0x9F in turn; a
        // character with no match is written as '?'.
        for (int b = 0x80; b < 0xA0; ++b) if (detail::stopgap::fromWindows1252(QByteArray(1, char(b))).at(0) == c) { out.append(char(b)); found = true; break; }
        if (!found) out.append('?');
    }
    return out;
}
}
