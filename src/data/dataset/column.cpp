/*
 * Stores one field's values column by column. Each field type maps to one of five storages (32-bit
 * or 64-bit integers, doubles, bytes or text references), and a parallel null flag per row keeps
 * the used storage as long as the row count. Text is copied as UTF-8 into shared char blocks, and
 * each cell holds a packed block/offset/length reference; rewriting a cell places new bytes and
 * leaves the old ones in their block until clearRows. Values arrive already normalized and go
 * straight to storage, or pass through normalizeValue first. compare, equal and the copy methods
 * read the storages directly, without building QVariants.
 */
#include "data/dataset/column.h"

#include "common/money.h"
#include "common/utf8.h"
#include "data/dataset/dataerror.h"
#include "data/dataset/fieldvalue.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstring>

namespace velto {

namespace {
// Full size of a shared text block. A text over a quarter of it (16384 bytes) gets a block of its
// own, and offsets in shared blocks stay under 65536, so they fit the 16 bits the packed reference
// gives them.
constexpr std::size_t kTextBlock = 64 * 1024;
// Size of the first shared block; later blocks double from it (256, 512, 1024 and so on) up to
// kTextBlock.
constexpr std::size_t kFirstTextBlock = 256;

enum class Storage { I32, I64, F64, U8, Text };

// Date as a Julian day and Time as milliseconds of the day fit 32 bits, while Money and DateTime
// need 64; the three text types break out of the switch to the final return.
Storage storageOf(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::Date:
    case FieldType::Time:
        return Storage::I32;
    case FieldType::LargeInt:
    case FieldType::Money:
    case FieldType::DateTime:
        return Storage::I64;
    case FieldType::Float:
        return Storage::F64;
    case FieldType::Boolean:
        return Storage::U8;
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        break;
    }
    return Storage::Text;
}

// Decodes one UTF-8 code point and advances i; malformed bytes count as themselves.
char32_t nextCodePoint(QByteArrayView s, qsizetype &i)
{
    // ASCII returns at once. For a lead byte, extra is the number of continuation bytes it
    // announces, and the mask keeps its payload bits: 0xC3 gives extra 1 and payload 0x03.
    const auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80)
        return b0;
    int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : 0;
    char32_t cp = b0 & (0x3F >> extra);
    // Stops at the end of the view, so a sequence cut short returns what was gathered and never
    // reads past the data.
    for (; extra > 0 && i < s.size(); --extra)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

char32_t fold(char32_t c)
{
    // ASCII is lowered by hand and the rest goes through Qt's case folding; compareUtf8 and
    // appendFolded both go through here, so they fold alike.
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}
} // namespace

int compareUtf8(QByteArrayView a, QByteArrayView b, bool caseInsensitive)
{
    // Case-sensitive order compares raw bytes, which for UTF-8 is also code point order.
    if (!caseInsensitive) {
        // an empty text's view may hold no pointer at all, which memcmp must never be given
        const auto common = std::size_t(std::min(a.size(), b.size()));
        const int n = common ? std::memcmp(a.data(), b.data(), common) : 0;
        if (n != 0)
            return n < 0 ? -1 : 1;
        // When one text is a prefix of the other, the shorter sorts first: "abc" against "abcd"
        // gives -1.
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    }
    // i and j advance separately because each side decodes a whole code point per step, and each
    // fold result is compared as a number.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = fold(nextCodePoint(a, i));
        const char32_t y = fold(nextCodePoint(b, j));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // The text with code points left over is the greater one; equal only when both run out
    // together.
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

void appendFolded(QByteArrayView utf8, std::vector<char> &out)
{
    qsizetype i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {   // most register texts are plain ASCII
            out.push_back(char(b >= 'A' && b <= 'Z' ? b + 32 : b));
            ++i;
            continue;
        }
        // Non-ASCII code points are decoded, folded and re-encoded in one to four bytes by range.
        // For example, 'É' (U+00C9) folds to U+00E9 and is written as 0xC3 0xA9.
        const char32_t c = fold(nextCodePoint(utf8, i));
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
}

Column::Column(FieldType type) : m_type(type) {}

// Pushes a zero only into the storage for this column's type, so that storage stays as long as
// m_nulls; the other storages stay empty.
void Column::appendStorage()
{
    switch (storageOf(m_type)) {
    case Storage::I32: m_i32.push_back(0); break;
    case Storage::I64: m_i64.push_back(0); break;
    case Storage::F64: m_f64.push_back(0); break;
    case Storage::U8: m_u8.push_back(0); break;
    case Storage::Text: m_textRef.push_back(0); break;
    }
}

void Column::appendNull()
{
    m_nulls.push_back(1);
    appendStorage();
}

// Converts to the column's storage: truncated to 32 bits for I32, 0 or 1 for Boolean, widened to
// double for Float.
void Column::appendInt(qint64 value)
{
    switch (storageOf(m_type)) {
    case Storage::I32: m_i32.push_back(qint32(value)); break;
    case Storage::I64: m_i64.push_back(value); break;
    case Storage::U8: m_u8.push_back(value != 0); break;
    case Storage::F64: m_f64.push_back(double(value)); break;
    // A text column takes no integer; appendNull pushes both the flag and the zero reference, so
    // the return skips a second flag.
    case Storage::Text: appendNull(); return;
    }
    m_nulls.push_back(0);
}

void Column::appendFloat(double value)
{
    m_f64.push_back(value);
    m_nulls.push_back(0);
}

void Column::appendText(QByteArrayView utf8)
{
    m_nulls.push_back(1);   // until the text is in: one too long for a cell stays null
    m_textRef.push_back(0);
    // size() counts m_nulls, so after the pushes size() - 1 names the new row. If placeText throws
    // for a text over 0xFFFFFF bytes, the row is already there and stays null.
    setText(RowId(size() - 1), utf8);
}

void Column::appendText(QStringView text)
{
    // a short text, most of what rows hold, is encoded once, then placed
    char encoded[240];
    // 240 bytes hold any text of up to 80 UTF-16 units, since each unit encodes to at most three
    // bytes (a surrogate pair, two units, to four). Longer texts are sized and encoded straight
    // into the blocks.
    if (text.size() <= qsizetype(sizeof encoded / 3)) {
        appendText(QByteArrayView(encoded, utf8::encode(text, encoded)));
        return;
    }
    m_nulls.push_back(1);
    m_textRef.push_back(0);
    setText(RowId(size() - 1), text);
}

void Column::setNull(RowId row)
{
    m_nulls[row] = 1;
    // Dropping the reference makes textAt give an empty view; the old bytes stay in their block.
    if (storageOf(m_type) == Storage::Text)
        m_textRef[row] = 0;
}

qint64 Column::intAt(RowId row) const
{
    switch (storageOf(m_type)) {
    case Storage::I32: return m_i32[row];
    case Storage::I64: return m_i64[row];
    case Storage::U8: return m_u8[row];
    // A double is truncated toward zero; a text column reads as 0.
    case Storage::F64: return qint64(m_f64[row]);
    case Storage::Text: break;
    }
    return 0;
}

void Column::setInt(RowId row, qint64 value)
{
    switch (storageOf(m_type)) {
    case Storage::I32: m_i32[row] = qint32(value); break;
    case Storage::I64: m_i64[row] = value; break;
    case Storage::U8: m_u8[row] = value != 0; break;
    case Storage::F64: m_f64[row] = double(value); break;
    // A text column ignores the integer and keeps its null flag unchanged.
    case Storage::Text: return;
    }
    m_nulls[row] = 0;
}

void Column::setFloat(RowId row, double value)
{
    m_f64[row] = value;
    m_nulls[row] = 0;
}

QByteArrayView Column::textAt(RowId row) const
{
    const quint64 ref = m_textRef[row];
    // The low 24 bits hold the length, the next 16 the offset and the top bits the block. A length
    // of 0 (null, empty or never set) gives an empty view without touching the blocks. Example:
    // block 2, offset 100, length 5 is stored as 2<<40 | 100<<24 | 5.
    const std::size_t length = ref & 0xFFFFFF;
    if (length == 0)
        return {};
    const std::size_t block = ref >> 40;
    const std::size_t offset = (ref >> 24) & 0xFFFF;
    return QByteArrayView(m_blocks[block].get() + offset, qsizetype(length));
}

void Column::setText(RowId row, QByteArrayView utf8)
{
    // placeText returns null only for an empty text, so memcpy never runs with zero bytes.
    if (char *place = placeText(row, std::size_t(utf8.size())))
        std::memcpy(place, utf8.data(), std::size_t(utf8.size()));
}

char *Column::placeText(RowId row, std::size_t length)
{
    // The length must fit 24 bits (at most 16,777,215 bytes). The check comes before the null flag
    // is cleared, so a refused text leaves the cell as it was.
    if (length > 0xFFFFFF)
        throw DataError(QStringLiteral("Texto longo demais para o campo"));
    m_nulls[row] = 0;
    // An empty text is not null: its flag is cleared while its reference stays 0.
    if (length == 0) {
        m_textRef[row] = 0;
        return nullptr;
    }
    std::size_t block;
    std::size_t offset = 0;
    if (length > kTextBlock / 4) {
        // a long text gets a block of its own, so the shared blocks stay well filled
        m_blocks.push_back(std::make_unique<char[]>(length));
        m_blockSizes.push_back(length);
        block = m_blocks.size() - 1;
    } else {
        // A new shared block starts when none is being filled or the text does not fit in the room
        // left; the rest of the old block stays unused.
        if (m_fillBlock == kNoBlock || m_blockUsed + length > m_blockSizes[m_fillBlock]) {
            // blocks double from small up to the full size, so small datasets stay small
            std::size_t size = m_fillBlock == kNoBlock ? kFirstTextBlock : std::min(m_blockSizes[m_fillBlock] * 2, kTextBlock);
            // Covers a text bigger than the next step: with a 256-byte first block, a first text
            // of 1000 bytes gets a 1024-byte block.
            while (size < length)
                size *= 2;
            m_blocks.push_back(std::make_unique<char[]>(size));
            m_blockSizes.push_back(size);
            m_fillBlock = m_blocks.size() - 1;
            m_blockUsed = 0;
        }
        block = m_fillBlock;
        offset = m_blockUsed;
        m_blockUsed += length;
    }
    // offset stays under kTextBlock (own blocks use 0), so it fits its 16 bits.
    m_textRef[row] = (quint64(block) << 40) | (quint64(offset) << 24) | quint64(length);
    return m_blocks[block].get() + offset;
}

void Column::clearRows()
{
    // Each storage keeps its first block only if that block holds at most KeptRows values; larger
    // first blocks are freed.
    m_nulls.clearKeepingFirstBlock(KeptRows);
    m_i32.clearKeepingFirstBlock(KeptRows);
    m_i64.clearKeepingFirstBlock(KeptRows);
    m_f64.clearKeepingFirstBlock(KeptRows);
    m_u8.clearKeepingFirstBlock(KeptRows);
    m_textRef.clearKeepingFirstBlock(KeptRows);
    // the first text block, when small, becomes the one filled next, whatever it held
    const bool keepFirst = !m_blocks.empty() && m_blockSizes.front() <= kFirstTextBlock;
    m_blocks.resize(keepFirst ? 1 : 0);
    m_blockSizes.resize(m_blocks.size());
    m_fillBlock = keepFirst ? 0 : kNoBlock;
    // The kept block's old bytes are not cleared; new texts overwrite them from offset 0.
    m_blockUsed = 0;
}

void Column::setText(RowId row, QStringView text)
{
    // encoded straight into the blocks: no allocation per value
    const auto length = std::size_t(utf8::size(text));
    if (char *place = placeText(row, length))
        utf8::encode(text, place);
}

QVariant Column::value(RowId row) const
{
    if (isNull(row))
        return {};
    switch (m_type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo: {
        const QByteArrayView t = textAt(row);
        return utf8::decode(t);
    }
    case FieldType::Integer: return QVariant(int(m_i32[row]));
    case FieldType::LargeInt: return QVariant(qlonglong(m_i64[row]));
    case FieldType::Boolean: return QVariant(m_u8[row] != 0);
    case FieldType::Float: return QVariant(m_f64[row]);
    case FieldType::Money: return QVariant::fromValue(Money::fromRaw(m_i64[row]));
    case FieldType::Date: return QDate::fromJulianDay(m_i32[row]);
    case FieldType::Time: return QTime::fromMSecsSinceStartOfDay(m_i32[row]);
    case FieldType::DateTime: {
        const qint64 v = m_i64[row];
        // The stored milliseconds split into a Julian day and the milliseconds of that day: 2 *
        // 86400000 + 3600000 gives day 2 at 01:00.
        return QDateTime(QDate::fromJulianDay(v / kMsPerDay),
                         QTime::fromMSecsSinceStartOfDay(int(v % kMsPerDay)));
    }
    }
    return {};
}

void Column::setValue(RowId row, const QVariant &value)
{
    // a value already in the column's form goes straight in; anything else through the
    // field's conversions, which give that form
    if (isNormalized(value, m_type))
        setNormalized(row, value);
    else if (m_type == FieldType::Integer && heldTypeId(value) == QMetaType::Short)
        setInt(row, value.toInt());   // as the database gives a small integer
    else
        setNormalized(row, normalizeValue(value, m_type, QString()));
}

template<typename T>
static const T &held(const QVariant &v)
{
    // Reads the payload by reference with no conversion, so the value must already hold a T, as
    // normalized values do.
    return *static_cast<const T *>(v.constData());
}

// A normalized value, not null, of a column kept as a whole number.
static qint64 wholeOf(const QVariant &v, FieldType type)
{
    // Gives the integer that intAt and setInt use for each whole-number type; types not kept as
    // whole numbers give 0.
    switch (type) {
    case FieldType::Integer: return held<int>(v);
    case FieldType::LargeInt: return held<qlonglong>(v);
    case FieldType::Boolean: return held<bool>(v) ? 1 : 0;
    case FieldType::Money: return held<Money>(v).raw();
    case FieldType::Date: return held<QDate>(v).toJulianDay();
    case FieldType::Time: return held<QTime>(v).msecsSinceStartOfDay();
    case FieldType::DateTime: {
        const QDateTime &dt = held<QDateTime>(v);
        return dt.date().toJulianDay() * kMsPerDay + dt.time().msecsSinceStartOfDay();
    }
    default: return 0;
    }
}

void Column::setNormalized(RowId row, const QVariant &v)
{
    // A null QVariant clears the cell; otherwise the column's storage decides how the payload is
    // read.
    if (heldTypeId(v) == QMetaType::UnknownType) {
        setNull(row);
        return;
    }
    switch (storageOf(m_type)) {
    case Storage::Text: setText(row, held<QString>(v)); break;
    case Storage::F64: setFloat(row, held<double>(v)); break;
    default: setInt(row, wholeOf(v, m_type)); break;
    }
}

void Column::appendValue(const QVariant &value)
{
    const int id = heldTypeId(value);
    if (id == QMetaType::UnknownType) {
        appendNull();
        return;
    }
    // a row's commonest cells, an integer's int and a text's QString, need no check
    const bool usual = (m_type == FieldType::Integer && id == QMetaType::Int)
                       || (id == QMetaType::QString && storageOf(m_type) == Storage::Text);
    // A value not already normalized is appended null and then converted by setValue; if that
    // throws, the row exists and stays null.
    if (!usual && !isNormalized(value, m_type)) {
        appendNull();
        setValue(RowId(size() - 1), value);
        return;
    }
    switch (storageOf(m_type)) {
    case Storage::Text: appendText(held<QString>(value)); break;
    case Storage::F64: appendFloat(held<double>(value)); break;
    default: appendInt(wholeOf(value, m_type)); break;
    }
}

int Column::compare(RowId a, RowId b, bool caseInsensitive) const
{
    const bool na = isNull(a), nb = isNull(b);
    // Two nulls are equal, and a null sorts before any value.
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (storageOf(m_type)) {
    case Storage::Text: return compareUtf8(textAt(a), textAt(b), caseInsensitive);
    case Storage::F64: {
        const double x = m_f64[a], y = m_f64[b];
        return x < y ? -1 : x > y ? 1 : 0;
    }
    default: {
        const qint64 x = intAt(a), y = intAt(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    }
}

bool Column::equal(RowId a, RowId b) const
{
    const bool na = isNull(a), nb = isNull(b);
    if (na || nb)
        return na == nb;
    switch (storageOf(m_type)) {
    // Text is compared byte for byte, so equality here is always case-sensitive.
    case Storage::Text: return textAt(a) == textAt(b);
    case Storage::F64: {
        const double x = m_f64[a], y = m_f64[b];
        // Written with < and > so it is true exactly when compare returns 0.
        return !(x < y) && !(x > y);
    }
    case Storage::I32: return m_i32[a] == m_i32[b];
    case Storage::I64: return m_i64[a] == m_i64[b];
    case Storage::U8: return m_u8[a] == m_u8[b];
    }
    return true;
}

void Column::copyCell(RowId from, RowId to)
{
    if (isNull(from)) {
        setNull(to);
        return;
    }
    switch (storageOf(m_type)) {
    case Storage::Text: {
        const QByteArray copy = textAt(from).toByteArray();   // a block may move while writing
        setText(to, copy);
        break;
    }
    case Storage::F64: setFloat(to, m_f64[from]); break;
    default: setInt(to, intAt(from)); break;
    }
}

void Column::copyCellFrom(const Column &source, RowId from, RowId to)
{
    Q_ASSERT(source.m_type == m_type);
    if (source.isNull(from)) {
        setNull(to);
        return;
    }
    switch (storageOf(m_type)) {
    case Storage::Text: {
        const QByteArrayView text = source.textAt(from);
        // the same text again would only take room in the blocks
        if (isNull(to) || textAt(to) != text)
            setText(to, text);
        break;
    }
    case Storage::F64: setFloat(to, source.m_f64[from]); break;
    default: setInt(to, source.intAt(from)); break;
    }
}

std::size_t Column::memoryBytes() const
{
    std::size_t blocks = 0;
    // Counts storage capacity plus the full size of every text block, used or not.
    for (std::size_t s : m_blockSizes)
        blocks += s;
    return m_nulls.memoryBytes() + m_i32.memoryBytes() + m_i64.memoryBytes() + m_f64.memoryBytes()
        + m_u8.memoryBytes() + m_textRef.memoryBytes() + blocks;
}

} // namespace velto
