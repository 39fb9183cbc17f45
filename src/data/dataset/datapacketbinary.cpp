/*
 * Reads and writes the binary packet. It holds an 8-byte magic, a 32-bit version, the field count
 * and each field's definition, then the row count. Each row follows as one null byte per field,
 * plus the value when not null, and a SHA-256 of all of this is appended. Writer appends
 * little-endian integers and length-prefixed UTF-8 to a byte array; Reader takes from a byte array
 * with a bounds check on every read. readBinaryPacket checks the hash, magic and version first,
 * bounds every count against the bytes left before reserving, and refuses trailing bytes.
 */
#include "data/dataset/datapacketformat.h"

#include "common/money.h"
#include "common/utf8.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtEndian>

#include <cstring>

namespace velto {

namespace {
const QByteArray kMagic("VELTODP\x01", 8);
constexpr quint32 kVersion = 1;
constexpr auto kSum = QCryptographicHash::Sha256;
// Length of a SHA-256 digest, the trailer after the packet's bytes.
constexpr qsizetype kSumSize = 32;

class Writer
{
public:
    QByteArray bytes;
    void u8(quint8 v) { bytes.append(char(v)); }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        bytes.append(b, 4);
    }
    void i64(qint64 v)
    {
        char b[8];
        qToLittleEndian(v, b);
        bytes.append(b, 8);
    }
    void f64(double v)
    {
        qint64 bits;
        // The double's bits go out unchanged as a 64-bit integer, so the value, sign included,
        // comes back exactly.
        std::memcpy(&bits, &v, 8);
        i64(bits);
    }
    void text(const QString &s)
    {
        // Length-prefixed: a 32-bit byte count, then the UTF-8 bytes.
        const QByteArray utf8 = s.toUtf8();
        u32(quint32(utf8.size()));
        bytes.append(utf8);
    }
};

// Every read checks what is left, so a damaged length cannot make us allocate or read
// past the end.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}
    qsizetype left() const { return m_bytes.size() - m_pos; }
    const char *take(qsizetype n)
    {
        // Refuses a negative count as well as a run past the end; the returned pointer points into
        // the held array, which is held by reference and must outlive the Reader.
        if (n < 0 || left() < n)
            refusePacket(QStringLiteral("fim inesperado do arquivo"));
        const char *p = m_bytes.constData() + m_pos;
        m_pos += n;
        return p;
    }
    quint8 u8() { return quint8(*take(1)); }
    quint32 u32() { return qFromLittleEndian<quint32>(take(4)); }
    qint64 i64() { return qFromLittleEndian<qint64>(take(8)); }
    double f64()
    {
        const qint64 bits = i64();
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    QString text()
    {
        // The length is bounded by take before any text is built, so a damaged length cannot cause
        // a large allocation.
        const quint32 n = u32();
        const char *p = take(qsizetype(n));
        return utf8::decode(QByteArrayView(p, qsizetype(n)));
    }

private:
    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
};

// Field flags packed into one byte. Visibility is stored as Hidden, so a zero byte means a
// visible, optional, editable data field that is not server-filled.
enum Flag : quint8 { Required = 1, ReadOnly = 2, Hidden = 4, ServerFilled = 8, Joined = 16 };

void writeValue(Writer &w, const QVariant &v, FieldType type)
{
    // Integer, Date and Time are widened to eight bytes like the 64-bit types; the text types and
    // any other type fall to the length-prefixed string.
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt: w.i64(v.toLongLong()); break;
    case FieldType::Boolean: w.u8(v.toBool() ? 1 : 0); break;
    case FieldType::Float: w.f64(v.toDouble()); break;
    case FieldType::Money: w.i64(v.value<Money>().raw()); break;
    case FieldType::Date: w.i64(v.toDate().toJulianDay()); break;
    case FieldType::Time: w.i64(v.toTime().msecsSinceStartOfDay()); break;
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        w.i64(dt.date().toJulianDay() * kMsPerDay + dt.time().msecsSinceStartOfDay());
        break;
    }
    default: w.text(v.toString()); break;
    }
}

QVariant readValue(Reader &r, FieldType type)
{
    switch (type) {
    case FieldType::Integer: {
        const qint64 v = r.i64();
        // An Integer beyond 32 bits is refused, not truncated.
        if (v < INT_MIN || v > INT_MAX)
            refusePacket(QStringLiteral("inteiro fora da faixa"));
        return int(v);
    }
    case FieldType::LargeInt: return qlonglong(r.i64());
    case FieldType::Boolean: return r.u8() != 0;
    case FieldType::Float: return checkedPacketFloat(r.f64());
    case FieldType::Money: return QVariant::fromValue(Money::fromRaw(r.i64()));
    case FieldType::Date: {
        const QDate d = QDate::fromJulianDay(r.i64());
        if (!d.isValid())
            refusePacket(QStringLiteral("data inválida"));
        return d;
    }
    case FieldType::Time: {
        const qint64 ms = r.i64();
        // Time must lie within one day: 0 to kMsPerDay - 1.
        if (ms < 0 || ms >= kMsPerDay)
            refusePacket(QStringLiteral("hora inválida"));
        return QTime::fromMSecsSinceStartOfDay(int(ms));
    }
    case FieldType::DateTime: {
        const qint64 v = r.i64();
        const QDate d = QDate::fromJulianDay(v / kMsPerDay);
        // A negative total is refused, so both the day and the remainder are non-negative:
        // kMsPerDay + 500 gives day 1 at 500 ms past midnight.
        if (v < 0 || !d.isValid())
            refusePacket(QStringLiteral("data inválida"));
        return QDateTime(d, QTime::fromMSecsSinceStartOfDay(int(v % kMsPerDay)));
    }
    default: return r.text();
    }
}
} // namespace

bool isBinaryPacket(const QByteArray &bytes)
{
    return bytes.startsWith(kMagic);
}

QByteArray writeBinaryPacket(const PacketContent &content)
{
    Writer w;
    w.bytes.append(kMagic);
    w.u32(kVersion);
    w.u32(quint32(content.fields.size()));
    for (const FieldDef &f : content.fields) {
        w.text(f.name);
        w.text(fieldTypeName(f.type));
        w.u32(quint32(f.size));
        w.text(f.label);
        // A required, hidden field, for example, gives 1 | 4 = 5.
        w.u8(quint8((f.required ? Required : 0) | (f.readOnly ? ReadOnly : 0) | (f.visible ? 0 : Hidden)
                    | (f.serverFilled ? ServerFilled : 0) | (f.kind == FieldKind::Joined ? Joined : 0)));
        w.u32(quint32(f.displayWidth));
        w.text(f.displayFormat);
        w.text(f.editFormat);
        w.text(f.editMask);
    }
    w.u32(quint32(content.rows.size()));
    for (const QVariantList &row : content.rows) {
        for (int c = 0; c < content.fields.size(); ++c) {
            // Each row must hold one value per field, in field order.
            const QVariant &v = row[c];
            w.u8(v.isNull() ? 1 : 0);
            if (!v.isNull())
                writeValue(w, v, content.fields[c].type);
        }
    }
    // a checksum at the end catches damage inside values, which the layout alone cannot
    w.bytes.append(QCryptographicHash::hash(w.bytes, kSum));
    return w.bytes;
}

PacketContent readBinaryPacket(const QByteArray &file)
{
    // At least the 8-byte magic and the 32-byte hash must be present: 40 bytes.
    if (file.size() < kMagic.size() + kSumSize)
        refusePacket(QStringLiteral("fim inesperado do arquivo"));
    // The hash covers everything before the last 32 bytes and is checked before any field is
    // parsed.
    const QByteArray bytes = file.left(file.size() - kSumSize);
    if (QCryptographicHash::hash(bytes, kSum) != file.right(kSumSize))
        refusePacket(QStringLiteral("soma de verificação não confere"));
    Reader r(bytes);
    if (QByteArray(r.take(kMagic.size()), kMagic.size()) != kMagic)
        refusePacket(QStringLiteral("não é um pacote de dados"));
    if (r.u32() != kVersion)
        refusePacket(QStringLiteral("versão desconhecida"));
    PacketContent content;
    const quint32 fieldCount = r.u32();
    // Each field takes more than one byte, so a count above the bytes left cannot be genuine; a
    // count of zero is refused too.
    if (fieldCount == 0 || fieldCount > quint32(r.left()))
        refusePacket(QStringLiteral("número de campos inválido"));
    for (quint32 i = 0; i < fieldCount; ++i) {
        FieldDef def(r.text());
        // The type is stored by name and must resolve through fieldTypeFromName; an empty field
        // name is refused.
        if (!fieldTypeFromName(r.text(), &def.type) || def.name.isEmpty())
            refusePacket(QStringLiteral("definição de campo inválida"));
        def.size = int(r.u32());
        def.label = r.text();
        const quint8 flags = r.u8();
        def.required = flags & Required;
        def.readOnly = flags & ReadOnly;
        def.visible = !(flags & Hidden);
        def.serverFilled = flags & ServerFilled;
        // Only Joined survives the flag byte; every other field reads back as Data.
        def.kind = (flags & Joined) ? FieldKind::Joined : FieldKind::Data;
        def.displayWidth = int(r.u32());
        def.displayFormat = r.text();
        def.editFormat = r.text();
        def.editMask = r.text();
        // A stored size or width above INT_MAX comes out negative after the int cast and is
        // refused here.
        if (def.size < 0 || def.displayWidth < 0)
            refusePacket(QStringLiteral("definição de campo inválida"));
        content.fields << def;
    }
    // Names repeated regardless of case are refused before any row is read.
    checkPacketFields(content.fields);
    const quint32 rowCount = r.u32();
    // every value takes at least its null byte
    if (quint64(rowCount) * fieldCount > quint64(r.left()))
        refusePacket(QStringLiteral("número de linhas inválido"));
    content.rows.reserve(qsizetype(rowCount));
    for (quint32 i = 0; i < rowCount; ++i) {
        QVariantList row;
        row.reserve(qsizetype(fieldCount));
        for (const FieldDef &f : content.fields)
            row << (r.u8() ? QVariant() : readValue(r, f.type));
        content.rows << row;
    }
    // Bytes left after the last row mean the counts and the content disagree.
    if (r.left() != 0)
        refusePacket(QStringLiteral("dados sobrando no fim do arquivo"));
    return content;
}

} // namespace velto
