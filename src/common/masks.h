#pragma once

#include <QString>
#include <QStringView>

// Edit and display masks, written as the program's mask strings: the mask, ";", "1" when
// the stored value keeps the literal characters or "0" when it holds only the typed ones,
// ";" and the character shown for an empty position. "9" is a digit, "A" a letter or
// digit, "L" a letter, "C" any character (upper case: required; lower case "0"/"a"/"l"/"c":
// optional, "0" is the required digit), "#" a digit or sign, ">" and "<" switch to upper
// and lower case, "\" makes the next character literal; anything else is literal.
namespace velto::masks {

inline constexpr QStringView Cep = u"99999-999;0; ";
inline constexpr QStringView Cpf = u"999.999.999-99;0; ";
inline constexpr QStringView Cnpj = u"AA.AAA.AAA/AAAA-99;0; ";
inline constexpr QStringView Phone10 = u"(99) 9999-9999;0; ";
inline constexpr QStringView Phone11 = u"(99) 99999-9999;0; ";
inline constexpr QStringView PhonePrint = u"99 9999 9999;0; ";
inline constexpr QStringView Date = u"99/99/9999;1; ";

// The value laid into the mask: literals at their places, the mask's character positions
// taking the value's characters in order, positions left over shown as the mask's blank,
// and value characters beyond the mask appended unchanged.
QString apply(QStringView mask, QStringView value);

// The same mask for a Qt line edit (QLineEdit::setInputMask).
QString toInputMask(QStringView mask);

// CPF (11 characters) or CNPJ (14) with its punctuation; any other length as it stands.
QString formatDocument(QStringView value);
// Phone of 10 or 11 digits as "(99) 9999-9999" / "(99) 99999-9999"; others as they stand.
QString formatPhone(QStringView value);
// Phone as printed on reports and receipts, "99 9999 9999".
QString formatPhonePrint(QStringView value);
// Postal code as "99999-999".
QString formatCep(QStringView value);

} // namespace velto::masks
