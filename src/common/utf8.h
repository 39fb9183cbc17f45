#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// UTF-8 written straight into a place the caller holds, without a QByteArray in between: the
// texts a program stores and sends are counted first, then encoded where they go.
namespace velto::utf8 {

// The bytes a text takes in UTF-8, counted without encoding it (a lone surrogate takes three,
// as the encoder writes its replacement).
qsizetype size(QStringView text);

// Writes a text as UTF-8 at `out`, which has room for size(text) bytes; returns the end.
// Plain ASCII, most of what a program writes, is copied unit by unit.
char *encode(QStringView text, char *out);

// The text of UTF-8 bytes as they stand: a leading U+FEFF is a character of the text, kept
// (QString::fromUtf8 takes it for a byte-order mark and drops it).
QString decode(QByteArrayView bytes);

} // namespace velto::utf8
