/*
 * Exports a dataset's rows either as fixed-width text lines or as the dataset's data packet in XML
 * or binary form. ExportLine decides once per field whether a value is read straight from its
 * stored column or through its Field, then builds the label line and each row's line in one reused
 * Windows-1252 buffer. gravarTexto joins those lines with CR LF into blocks of about 64 KiB and
 * writes them through a QSaveFile committed at the end, while linhasCadastro decodes the same
 * lines back to strings. exportarCadastro calls checkBrowseMode before any format is chosen, so
 * both text routes and both packet routes start from the same dataset state.
 */
#include "data/cadastro/exportacao.h"

#include "common/cp1252.h"
#include "common/routines_text.h"
#include "data/dataset/dataerror.h"
#include "data/dataset/datapacket.h"
#include "data/dataset/dataset.h"
#include "data/dataset/fieldtext.h"

#include <QDate>
#include <QSaveFile>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velto {

namespace {
// Money keeps every decimal it has (two at least), so a re-import gives the same amount.
const QString FormatoDecimal = QStringLiteral("0.00##");

// Gives a value read through its Field, with the same widths the stored-column route uses in
// ExportLine::row: the field's size for text, 10 for whole numbers and dates, 8 for times, 19 for
// date-times, 20 for numbers. A Boolean is not filled to any width.
QString valorFixo(const Field &f)
{
    switch (f.type()) {
    case FieldType::String:
    case FieldType::FixedChar:
        return CompletarDireita(f.editText(), f.size());
    case FieldType::Memo:
        // one line per row: a line break inside the text would start a new record
        return f.editText().replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
    case FieldType::Boolean:
        return f.editText();
    case FieldType::Integer:
    case FieldType::LargeInt:
        return CompletarEsquerda(f.isNull() ? QString() : QString::number(f.asInteger()), 10);
    case FieldType::Date:
        return CompletarDireita(f.isNull() ? QString() : formatFieldValue(f.value(), FieldType::Date, QString()), 10);
    case FieldType::Time:
        return CompletarDireita(f.isNull() ? QString() : formatFieldValue(f.value(), FieldType::Time, QString()), 8);
    case FieldType::DateTime:
        return CompletarDireita(f.isNull() ? QString() : formatFieldValue(f.value(), FieldType::DateTime, QString()), 19);
    case FieldType::Float:
    case FieldType::Money: {
        const QVariant v = f.value();
        // A null amount reads "0,00", the same text appendFixed(0) builds, so the two routes
        // agree.
        return CompletarEsquerda(v.isNull() ? QStringLiteral("0,00") : formatFieldValue(v, f.type(), FormatoDecimal), 20);
    }
    }
    return {};
}

// One row's line of the text export in Windows-1252, built in one buffer reused for every
// row, so a million rows never sit in memory as text. Values are read from the stored columns
// in their own form; a text or Boolean field with a text rule of its own is read through the
// field, as the user sees it.
class ExportLine
{
public:
    // The way is chosen per field here, not per row: a text, memo or Boolean field with a getText
    // rule goes through its Field; every other type is read from its column.
    ExportLine(const DataSet &dataSet, char separator) : m_dataSet(dataSet), m_separator(separator)
    {
        for (int i = 0; i < dataSet.fieldCount(); ++i) {
            const Field &f = dataSet.field(i);
            Way way = Way::Field;
            switch (f.type()) {
            case FieldType::String:
            case FieldType::FixedChar: way = f.getText ? Way::Field : Way::Text; break;
            case FieldType::Memo: way = f.getText ? Way::Field : Way::Memo; break;
            case FieldType::Boolean: way = f.getText ? Way::Field : Way::Boolean; break;
            case FieldType::Integer:
            case FieldType::LargeInt: way = Way::Integer; break;
            case FieldType::Date: way = Way::Date; break;
            case FieldType::Time: way = Way::Time; break;
            case FieldType::DateTime: way = Way::DateTime; break;
            case FieldType::Money: way = Way::Money; break;
            case FieldType::Float: way = Way::Float; break;
            }
            m_ways.push_back(way);
            // Remembered so row() builds a RowReader only when at least one column goes through
            // its Field.
            m_throughFields = m_throughFields || way == Way::Field;
        }
    }

    // Every label is followed by the separator, the last one too, as the import expects when it
    // drops the piece after the last ";".
    const std::string &header()
    {
        m_line.clear();
        for (int i = 0; i < m_dataSet.fieldCount(); ++i) {
            appendEncoded(m_dataSet.field(i).displayLabel());
            m_line += m_separator;
        }
        return m_line;
    }

    // Returns an empty line for a row that has no RowId; both callers skip empty lines. The
    // reference stays valid only until the next header() or row() call.
    const std::string &row(int pos)
    {
        m_line.clear();
        const RowId row = m_dataSet.rowAt(pos);
        if (row == NoBookmark)
            return m_line;   // a row not posted is not data yet
        std::optional<DataSet::RowReader> reader;
        // Built only when needed, and kept alive for the whole loop while valorFixo reads the
        // fields of this row.
        if (m_throughFields)
            reader.emplace(m_dataSet, pos);
        for (int i = 0; i < m_dataSet.fieldCount(); ++i) {
            const Column &c = m_dataSet.storedColumn(i);
            const Field &f = m_dataSet.field(i);
            const bool null = c.isNull(row);
            switch (m_ways[std::size_t(i)]) {
            case Way::Field: appendEncoded(valorFixo(f)); break;
            // A null text still fills the column's width with blanks.
            case Way::Text: appendText(null ? QByteArrayView() : c.textAt(row), f.size(), false); break;
            case Way::Memo: appendText(null ? QByteArrayView() : c.textAt(row), 0, true); break;
            // A null Boolean writes nothing and is not filled, so it shows as an empty value
            // between two separators.
            case Way::Boolean:
                if (!null)
                    m_line += c.intAt(row) ? 'S' : 'N';
                break;
            case Way::Integer: {
                const std::size_t from = m_line.size();
                if (!null)
                    appendNumber(c.intAt(row));
                // The blanks go in front of the digits: 42 becomes eight blanks and "42".
                padLeft(from, 10);
                break;
            }
            case Way::Date: {
                const std::size_t from = m_line.size();
                if (!null)
                    appendDate(c.intAt(row));
                padRight(from, 10);
                break;
            }
            case Way::Time: {
                const std::size_t from = m_line.size();
                if (!null)
                    appendTime(int(c.intAt(row)));
                padRight(from, 8);
                break;
            }
            case Way::DateTime: {
                const std::size_t from = m_line.size();
                if (!null) {
                    const qint64 v = c.intAt(row);
                    // The column holds milliseconds counted from Julian day 0. The quotient is the
                    // day and the remainder is the time of day, giving 10 + 1 + 8 = 19 characters.
                    appendDate(v / kMsPerDay);
                    m_line += ' ';
                    appendTime(int(v % kMsPerDay));
                }
                padRight(from, 19);
                break;
            }
            case Way::Money: {
                const std::size_t from = m_line.size();
                // Amounts are stored as ten-thousandths: 123450 is written as "12,345".
                appendFixed(null ? 0 : c.intAt(row));
                padLeft(from, 20);
                break;
            }
            case Way::Float: {
                const std::size_t from = m_line.size();
                // A float is scaled to ten-thousandths and rounded, so it takes the amount format:
                // 1.23456 becomes 12346 and is written as "1,2346". A non-finite value, or one
                // beyond ±9e18 once scaled (near the qint64 limit), is formatted by
                // formatFieldValue instead.
                const double scaled = null ? 0 : c.floatAt(row) * 10000.0;
                if (std::isfinite(scaled) && std::fabs(scaled) <= 9.0e18)
                    appendFixed(std::llround(scaled));
                else
                    appendEncoded(formatFieldValue(c.floatAt(row), FieldType::Float, FormatoDecimal));
                padLeft(from, 20);
                break;
            }
            }
            // The separator follows every value, the last one included.
            m_line += m_separator;
        }
        return m_line;
    }

private:
    enum class Way : std::uint8_t { Field, Text, Memo, Boolean, Integer, Date, Time, DateTime, Money, Float };
    static constexpr qint64 kMsPerDay = 86400000;

    void appendEncoded(const QString &text) { m_line += cp1252::encode(text).toStdString(); }

    // UTF-8 as Windows-1252, filled with blanks up to `width` characters (counted as the
    // program counts a text's length); a memo's line breaks become blanks, one line per row
    void appendText(QByteArrayView utf8, int width, bool memo)
    {
        qsizetype units = 0;
        for (qsizetype i = 0; i < utf8.size();) {
            const auto b = static_cast<unsigned char>(utf8[i]);
            if (b < 0x80) {
                ++i;
                if (memo && (b == '\r' || b == '\n')) {
                    // A CR LF pair becomes one blank, not two.
                    if (b == '\r' && i < utf8.size() && utf8[i] == '\n')
                        ++i;
                    m_line += ' ';
                } else {
                    m_line += char(b);
                }
                ++units;
                continue;
            }
            // The lead byte gives the number of continuation bytes: 1 for 0xC0 and up, 2 for 0xE0
            // and up, 3 for 0xF0 and up. A stray 0x80–0xBF byte is taken alone. For example, 0xC3
            // 0xA9 masks to 0x03 and 0x29, and (0x03 << 6) | 0x29 gives U+00E9.
            const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
            char32_t cp = b & (0x3F >> extra);
            ++i;
            // A sequence cut short at the end of the text stops at the last byte there is.
            for (int k = 0; k < extra && i < utf8.size(); ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(utf8[i++]) & 0x3F);
            m_line += cp1252::encodeChar(cp);
            units += cp > 0xFFFF ? 2 : 1;
        }
        // A memo passes width 0 and is never filled. A text longer than its width is kept whole,
        // not cut.
        if (units < width)
            m_line.append(std::size_t(width - units), ' ');
    }

    void appendNumber(qint64 v)
    {
        char buf[24];
        // Twenty-four bytes are enough, since any qint64 takes at most 20 characters with its
        // sign.
        m_line.append(buf, std::size_t(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
    }

    void appendTwo(int v)
    {
        // Writes the tens and units with a leading zero: 7 is written as "07".
        m_line += char('0' + v / 10 % 10);
        m_line += char('0' + v % 10);
    }

    void appendDate(qint64 julianDay)
    {
        const QDate d = QDate::fromJulianDay(julianDay);
        // A year that does not fit four digits is left to formatFieldValue.
        if (d.year() < 1 || d.year() > 9999) {
            appendEncoded(formatFieldValue(d, FieldType::Date, QString()));
            return;
        }
        appendTwo(d.day());
        m_line += '/';
        appendTwo(d.month());
        m_line += '/';
        // The year is written in two pairs: 2024 becomes "20" and "24".
        appendTwo(d.year() / 100);
        appendTwo(d.year() % 100);
    }

    void appendTime(int msecs)
    {
        // Milliseconds are cut to whole seconds: 3723999 is written as "01:02:03".
        const int s = msecs / 1000;
        appendTwo(s / 3600);
        m_line += ':';
        appendTwo(s / 60 % 60);
        m_line += ':';
        appendTwo(s % 60);
    }

    // ten-thousandths as "0.00##": every decimal there is, two at least
    void appendFixed(qint64 raw)
    {
        // The magnitude is negated in unsigned arithmetic, so the lowest qint64 does not overflow.
        const quint64 magnitude = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
        if (raw < 0)
            m_line += '-';
        appendNumber(qint64(magnitude / 10000));
        m_line += ',';
        const unsigned frac = unsigned(magnitude % 10000);
        const char digits[4] = {char('0' + frac / 1000), char('0' + frac / 100 % 10), char('0' + frac / 10 % 10),
                                char('0' + frac % 10)};
        // Trailing zeros are dropped down to two decimals: 5000 is written as "50", 1230 as "123"
        // and 5 as "0005".
        m_line.append(digits, digits[3] != '0' ? 4 : digits[2] != '0' ? 3 : 2);
    }

    // Blanks are inserted before the value that starts at `from`. A value longer than `width`
    // stays whole.
    void padLeft(std::size_t from, int width)
    {
        const std::size_t length = m_line.size() - from;
        if (length < std::size_t(width))
            m_line.insert(from, std::size_t(width) - length, ' ');
    }

    void padRight(std::size_t from, int width)
    {
        const std::size_t length = m_line.size() - from;
        if (length < std::size_t(width))
            m_line.append(std::size_t(width) - length, ' ');
    }

    const DataSet &m_dataSet;
    const char m_separator;
    std::vector<Way> m_ways;
    bool m_throughFields = false;
    std::string m_line;
};

// QSaveFile replaces `arquivo` only on commit, so a throw before commit leaves any earlier file as
// it was.
void gravarTexto(DataSet &dataSet, const QString &arquivo, char separador)
{
    QSaveFile file(arquivo);
    const auto falhou = [&] {
        return DataError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw falhou();
    std::string bloco;
    // Adds the line and CR LF, skipping an empty line. The block is written once it reaches 64
    // KiB, or on the last call.
    const auto escrever = [&](const std::string &linha, bool ultima) {
        if (!linha.empty()) {
            bloco += linha;
            bloco += "\r\n";
        }
        if (bloco.size() >= (1 << 16) || ultima) {
            if (file.write(bloco.data(), qint64(bloco.size())) != qint64(bloco.size()))
                throw falhou();
            bloco.clear();
        }
    };
    // All rows are fetched before isEmpty and rowCount are asked. An empty dataset gives a file
    // with no lines, the label line included.
    dataSet.fetchAll();
    if (!dataSet.isEmpty()) {
        ExportLine linha(dataSet, separador);
        escrever(linha.header(), false);
        for (int pos = 0; pos < dataSet.rowCount(); ++pos)
            escrever(linha.row(pos), false);
    }
    // The closing call carries no line and only writes whatever is still in the block.
    escrever(std::string(), true);
    if (!file.commit())
        throw falhou();
}
} // namespace

QStringList linhasCadastro(const DataSet &dataSet, QChar separador)
{
    QStringList linhas;
    dataSet.fetchAll();
    if (dataSet.isEmpty())
        return linhas;
    // The separator is narrowed to one byte, taken from the QChar's code.
    ExportLine linha(dataSet, char(separador.unicode()));
    linhas << cp1252::decode(linha.header());
    for (int pos = 0; pos < dataSet.rowCount(); ++pos) {
        const std::string &texto = linha.row(pos);
        // Rows skipped by row() are left out, so the list holds the label line followed by one
        // line per row that has a RowId.
        if (!texto.empty())
            linhas << cp1252::decode(texto);
    }
    return linhas;
}

void exportarCadastro(DataSet &dataSet, const QString &arquivo, FormatoCadastro formato)
{
    dataSet.checkBrowseMode();
    switch (formato) {
    case FormatoCadastro::CadastroCsv:
        gravarTexto(dataSet, arquivo, ';');
        break;
    case FormatoCadastro::CadastroTxt:
        gravarTexto(dataSet, arquivo, ' ');
        break;
    case FormatoCadastro::CadastroXml:
        saveDataPacketXml(dataSet, arquivo);
        break;
    case FormatoCadastro::CadastroCds:
        saveDataPacketBinary(dataSet, arquivo);
        break;
    }
}

} // namespace velto
