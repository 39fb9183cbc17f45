#pragma once

#include "common/routines_text.h"
#include "stock/distributor/distributorfile.h"

#include <QStringList>
#include <QVarLengthArray>

#include <optional>

// What the four readers share: decoding, fields and columns, strict conversions whose errors
// name the line, the values derived from the day, and the loop that stages the rows.
namespace velto::distributor::detail {

// A fault of the current line; the loop puts the line number in front.
struct LineError
{
    QString message;
};

// The file as lines: Windows-1252 unless it starts with a byte-order mark (UTF-8, UTF-16).
QStringList textLines(const QByteArray &file);
// The file as lines with its bytes taken as Latin-1 and every byte 0 dropped.
QStringList latin1LinesWithoutNul(const QByteArray &file);

// Characters first..last (from 1) of a fixed-column line, untrimmed; a short line is a LineError.
QString columns(const QString &line, int first, int last);

// What names a position of a line (field number or columns) and the staged field in an
// error; its text is put together only when there is an error.
class Label
{
public:
    Label(const QString &text) : m_text(text) {}
    Label(int first, int last, const char *field) : m_first(first), m_last(last), m_field(field) {}
    QString text() const;

private:
    QString m_text;
    int m_first = 0, m_last = 0;   // a field's number is its first, with no last
    const char *m_field = nullptr;
};

// Strict conversions; `what` names the position (field number or columns) and the staged field.
qint32 toInteger(QStringView text, const Label &what);
Money toMoney(QStringView text, const Label &what);
QDate toDate(QStringView text, const Label &what); // "dd/mm/yyyy"
enum class DigitOrder { YearMonthDay, DayMonthYear };
QDate toDigitDate(QStringView eightDigits, DigitOrder order, const Label &what);

inline Label fieldLabel(int n, const char *field)
{
    return {n, 0, field};
}
inline Label columnsLabel(int first, int last, const char *field)
{
    return {first, last, field};
}

// The fields of one separated line, converted with errors naming the position and the staged field.
// The line is split once, and a field becomes a string of its own only when it is staged as text.
class Fields
{
public:
    Fields(const QString &line, QChar separator);

    // Field n (from 1), trimmed of blanks and control characters; a blank line, or a line
    // without the field, is a LineError.
    QStringView view(int n) const
    {
        if (n < 1 || n > m_starts.size())
            throw missing(n);
        const qsizetype start = m_starts[n - 1];
        const qsizetype end = n < m_starts.size() ? m_starts[n] - 1 : m_line.size();
        return trimmedControl(QStringView(m_line).sliced(start, end - start));
    }
    QString text(int n) const { return view(n).toString(); }
    qint32 integer(int n, const char *field) const { return toInteger(view(n), fieldLabel(n, field)); }
    Money money(int n, const char *field) const { return toMoney(view(n), fieldLabel(n, field)); }
    QDate date(int n, const char *field) const { return toDate(view(n), fieldLabel(n, field)); }
    const QString &line() const { return m_line; }

private:
    // Why field n cannot be read: a blank line, or fewer fields.
    LineError missing(int n) const;

    const QString &m_line;
    QVarLengthArray<qsizetype, 32> m_starts;   // where each field starts
};

// Today as "ddmmyy" read as a number (12/12/2026 gives 121226); 1 when that fails.
qint32 dayNumber(const QDate &today);
// Cover-picture names: product 8 + edition 4 digits, or the edition alone in 6 digits.
QString coverName(qint32 produtoCodigoF, qint32 edicaoCodigoF);
QString coverName(qint32 edicaoCodigoF);

// Discount in percent of the cover price: (price - net) / price x 100 in double precision,
// rounded to 4 decimals, or cut to its whole part; 0 when the price is 0.
Money roundedDiscount(Money price, Money net);
Money wholeDiscount(Money price, Money net);
// An amount divided by a count (not 0), rounded to 4 decimals half to even.
Money dividedBy(Money amount, qint32 count);

QString withoutSemicolons(QString text);
// A file name from a file reduced to a plain name, so it cannot leave its folder.
QString plainFileName(QStringView name);

// The state of one read, handed to a reader's line handler.
class Reading
{
public:
    explicit Reading(const ReadOptions &options) : m_options(options) {}

    const ReadOptions &options() const { return m_options; }
    QDate today() const { return m_options.today; }
    int lineNumber() const { return m_line; }
    // The ITEM of the next row staged in file order.
    qint32 nextItem() const { return m_staged + 1; }
    bool pointHanded() const { return m_pointHanded; }
    // Hands the point number to the import once; a refusal stops the read.
    void handPoint(const FilePoint &point);

    void setLine(int line) { m_line = line; }
    void countStaged() { ++m_staged; }

    struct Stopped {};

private:
    const ReadOptions &m_options;
    int m_line = 0;
    qint32 m_staged = 0;
    bool m_pointHanded = false;
};

QString lineMessage(int line, const QString &message);
LineError requiredFieldError(const QString &field);

// Stages one row per line that `convert` turns into a row (std::nullopt skips the line).
// `prologue`, when given, reads the point number from the first line before any row.
template<typename Row, typename Convert>
ReadResult<Row> stageLines(QStringList (*decode)(const QByteArray &), const QByteArray &file,
                           const ReadOptions &options,
                           std::function<FilePoint(const QString &)> prologue, Convert convert)
{
    ReadResult<Row> result;
    Reading reading(options);
    try {
        const QStringList lines = decode(file);
        if (lines.isEmpty())
            throw LineError{QStringLiteral("Arquivo vazio")};
        result.rows.reserve(lines.size());
        if (prologue) {
            reading.setLine(1);
            reading.handPoint(prologue(lines.first()));
        }
        for (int i = 0; i < lines.size(); ++i) {
            reading.setLine(i + 1);
            if (options.beforeLine)
                options.beforeLine(i + 1, lines.at(i));
            std::optional<Row> row = convert(reading, lines.at(i));
            if (!row)
                continue;
            cutToLayout(*row);
            const QString missing = missingRequiredField(*row);
            if (!missing.isEmpty())
                throw requiredFieldError(missing);
            result.rows.append(std::move(*row));
            reading.countStaged();
        }
    } catch (const LineError &e) {
        result.rows.clear();
        result.status = ReadStatus::Failed;
        result.errorLine = reading.lineNumber();
        result.error = lineMessage(reading.lineNumber(), e.message);
    } catch (const Reading::Stopped &) {
        result.rows.clear();
        result.status = ReadStatus::Stopped;
    }
    return result;
}

} // namespace velto::distributor::detail
