#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QtGlobal>

// The process-wide number and date formats: "." between thousands, "," before decimals,
// dates "dd/mm/yyyy", times "hh:mm:ss". Every conversion to and from text goes through here.
namespace velto {

// Sets Qt's default locale to Brazilian Portuguese, so widgets and QLocale conversions
// use the same separators and day-first dates. Called once at start.
void applyProcessFormats();

inline constexpr QChar ThousandSeparator = u'.';
inline constexpr QChar DecimalSeparator = u',';

// A fixed-point value (value / 10^scaleDigits) in a number format such as ",##0.00",
// "0.00", ",#0.00" or "#,000": a "," in the integer part groups thousands, each "0" is a
// digit always written, "#" a digit written only when needed; after a "." come the
// decimals ("0" always written, "#" dropped when zero). Cut decimals round a half away
// from zero. A value that rounds to zero is written without a minus sign.
QString formatFixed(qint64 value, int scaleDigits, QStringView pattern);
inline QString formatInteger(qint64 value, QStringView pattern = u",0")
{
    return formatFixed(value, 0, pattern);
}

QString formatDate(QDate date);          // "dd/mm/yyyy"; empty for an invalid date
QString formatTime(QTime time);          // "hh:mm:ss"
QString formatShortTime(QTime time);     // "hh:mm"
QString sqlDateText(QDate date);         // "dd.mm.yyyy", the date text handed to SQL

// "dd/mm/yyyy" as typed (day and month of one or two digits, four-digit year); an
// invalid date when the text is not one.
QDate parseDate(QStringView text);
// "hh:mm:ss" or "hh:mm"; an invalid time when the text is not one.
QTime parseTime(QStringView text);

} // namespace velto
