#include "common/cp1252.h"

#include <cstring>

namespace velto::cp1252 {

namespace {

// Code points of bytes 0x80–0x9F; the undefined ones keep their own number.
constexpr char16_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte of one UTF-16 unit, or -1 when the code page has none.
int byteOf(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i) {
        if (High[i] == u)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

QString decode(QByteArrayView bytes)
{
    // Latin-1 through the library's vectorised conversion, then the few bytes 0x80–0x9F,
    // which a text of plain letters and digits does not have.
    if (bytes.isEmpty())
        return QString(0, Qt::Uninitialized);
    QString text = QString::fromLatin1(bytes);
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        // Eight bytes at once: is any of them 100x xxxx?
        constexpr quint64 Ones = 0x0101010101010101;
        const quint64 high = (word & (Ones * 0xE0)) ^ (Ones * 0x80);   // 0 where a byte is 0x80–0x9F
        if (((high - Ones) & ~high & (Ones * 0x80)) != 0)
            break;
    }
    if (i == size)
        return text;
    QChar *out = text.data();
    for (; i < size; ++i) {
        const auto u = static_cast<unsigned char>(data[i]);
        if (u >= 0x80 && u < 0xA0)
            out[i] = QChar(High[u - 0x80]);
    }
    return text;
}

QByteArray encode(QStringView text, char replacement)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;   // one replacement for the whole pair
        const int b = byteOf(c.unicode());
        bytes += b < 0 ? replacement : char(b);
    }
    return bytes;
}

char encodeChar(char32_t c, char replacement)
{
    const int b = c > 0xFFFF ? -1 : byteOf(char16_t(c));
    return b < 0 ? replacement : char(b);
}

bool canEncode(QStringView text)
{
    for (QChar c : text) {
        if (byteOf(c.unicode()) < 0)
            return false;
    }
    return true;
}

} // namespace velto::cp1252
