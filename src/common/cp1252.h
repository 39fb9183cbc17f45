#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1252, the code page of the register export, the distributor files and the
// receipt-printer text. Bytes 0x00–0x7F and 0xA0–0xFF are the same code points as
// Latin-1; 0x80–0x9F hold "€", the typographic quotes, dashes and the like. The five bytes
// the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the control
// characters of the same number and encode back to those bytes, so any file survives a
// round trip unchanged.
namespace velto::cp1252 {

QString decode(QByteArrayView bytes);

// Characters the code page cannot hold become `replacement` (one byte per character,
// also for a character outside the basic plane).
QByteArray encode(QStringView text, char replacement = '?');

// The byte of one character (a code point), or `replacement` when the code page has none.
char encodeChar(char32_t c, char replacement = '?');

// True when every character of the text has a byte in the code page.
bool canEncode(QStringView text);

} // namespace velto::cp1252
