/*
 * Counts and writes UTF-8 straight from UTF-16 text, and decodes UTF-8 keeping a leading U+FEFF.
 * Callers size their buffer from size(), so size() must count exactly the bytes encode() writes,
 * lone surrogates included.
 */
#include "common/utf8.h"

#include <QChar>
#include <QStringDecoder>
#include <QStringEncoder>

namespace velto::utf8 {

qsizetype size(QStringView text)
{
    qsizetype n = 0;
    const char16_t *c = text.utf16();
    const char16_t *end = c + text.size();
    for (; c != end; ++c) {
        if (*c < 0x80) {
            n += 1;
        } else if (*c < 0x800) {
            n += 2;
        } else if (QChar::isHighSurrogate(*c) && c + 1 != end && QChar::isLowSurrogate(c[1])) {
            n += 4;
            ++c;
        } else {
            n += 3;
        }
    }
    return n;
}

char *encode(QStringView text, char *out)
{
    const char16_t *c = text.utf16();
    const char16_t *end = c + text.size();
    // ASCII units are copied one by one. The encoder takes over only from the first non-ASCII
    // unit.
    while (c != end && *c < 0x80)
        *out++ = char(*c++);
    if (c == end)
        return out;
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    return encoder.appendToBuffer(out, QStringView(c, end));
}

QString decode(QByteArrayView bytes)
{
    // only a text that starts with the mark's bytes needs the slower decoder that keeps it
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

} // namespace velto::utf8
