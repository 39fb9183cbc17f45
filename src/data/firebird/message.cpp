/*
 * Converts between Firebird message buffers and Qt values. describe reads a statement's metadata
 * into Field records (type, scale, character set, length, data and null-indicator offsets);
 * columns turns them into Column descriptions, and read turns one field of a fetched buffer into a
 * QVariant, scaled integers as Money and blobs fetched through the attachment and transaction of a
 * BlobContext. For parameters, wireTypeFor picks the type each value travels as, build turns those
 * fields into new metadata, and write or writeIfTravels fill the input buffer at the fields'
 * offsets. RawRow reads typed values straight from a row buffer without building variants.
 */
#include "data/firebird/message.h"

#include "common/money.h"
#include "common/utf8.h"
#include "data/firebird/error.h"
#include "data/firebird/rowsink.h"

#include <QDateTime>

#include <cstring>

namespace velto::fb::message {

namespace {

using namespace Firebird;

// Character set id of OCTETS: such text stays raw bytes and is never decoded.
constexpr unsigned CharsetOctets = 1;
// Largest byte length a VARCHAR parameter is given; wireTypeFor throws for a longer text.
constexpr unsigned MaxVarying = 32765;

template <class T>
T load(const unsigned char *p)
{
    // Fields sit at arbitrary offsets in the buffer, so values are copied out with memcpy rather
    // than read through a cast pointer, which could be unaligned.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

qint64 powerOf10(int n)
{
    // No overflow check: powerOf10(3) is 1000, and the exponents here come from a field's scale.
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// A scaled integer of the server as ten-thousandths; more decimals round half to even.
Money toMoney(qint64 raw, int scale)
{
    // Money keeps ten-thousandths, so a value of scale -4 is already its raw form.
    if (scale == -4)   // the stored form
        return Money::fromRaw(raw);
    // Fewer decimals are multiplied up: scale -2, raw 1234 (12.34) becomes 1234 × 100 = 123400; a
    // product beyond 64 bits throws.
    if (scale > -4) {
        qint64 out;
        if (__builtin_mul_overflow(raw, powerOf10(4 + scale), &out))
            throw Error(QStringLiteral("Valor fora do intervalo do tipo monetário: %1 × 10^%2").arg(raw).arg(scale));
        return Money::fromRaw(out);
    }
    // More decimals are divided down with half-to-even rounding: scale -6, raw 1234565 gives
    // divisor 100, q 12345, r 65, twice 130 > 100, so 12346; raw 1234550 has twice equal to 100
    // and q odd, so also 12346, while 1234450 stays 12344.
    const qint64 divisor = powerOf10(-4 - scale);
    qint64 q = raw / divisor;
    const qint64 r = raw % divisor;
    // C++ division truncates toward zero, so q and r carry raw's sign; the remainder's size is
    // compared, and the step moves away from zero.
    const qint64 twice = 2 * (r < 0 ? -r : r);
    if (twice > divisor || (twice == divisor && (q % 2 != 0)))
        q += raw < 0 ? -1 : 1;
    return Money::fromRaw(q);
}

int bytesPerChar(unsigned charSet)
{
    // Byte width of one character in a CHAR or VARCHAR buffer, used to turn byte lengths into
    // character counts; any character set not listed counts as one byte a character.
    switch (charSet) {
    case CharsetUtf8: return 4;
    case 3: return 3;   // UNICODE_FSS
    default: return 1;
    }
}

QVariant text(const char *data, unsigned length, unsigned charSet, bool fixed, unsigned declaredLength)
{
    // OCTETS columns come back as a QByteArray, not as text.
    if (charSet == CharsetOctets)
        return QByteArray(data, length);
    QString s = utf8::decode(QByteArrayView(data, qsizetype(length)));
    // A CHAR arrives padded to its byte length; it is as many characters wide as declared.
    if (fixed) {
        // CHAR(10) in UTF8 has a byte length of 40 and arrives space-padded to 40 bytes, so the
        // decoded string is cut to 10 UTF-16 units.
        const int width = int(declaredLength) / bytesPerChar(charSet);
        if (s.size() > width)
            s.truncate(width);
    }
    return s;
}

QByteArray readBlob(ISC_QUAD id, const BlobContext &ctx)
{
    client::Status st;
    // Opened by the id stored in the field, in the statement's transaction, with no blob
    // parameters.
    client::Ref<IBlob> blob(ctx.attachment->openBlob(&st, ctx.transaction, &id, 0, nullptr));
    st.check();
    QByteArray out;
    char chunk[32768];
    for (;;) {
        unsigned got = 0;
        // Each call gives up to 32768 bytes; the status is checked before the end test so an error
        // is not taken for the end of the data.
        const int rc = blob->getSegment(&st, sizeof chunk, chunk, &got);
        st.check();
        if (rc == IStatus::RESULT_NO_DATA)
            break;
        out.append(chunk, got);
    }
    blob->close(&st);
    st.check();
    // After a successful close the blob interface is already released, so take() keeps the Ref
    // from releasing it again.
    blob.take();   // close released it
    return out;
}

ISC_QUAD writeBlob(const QByteArray &data, const BlobContext &ctx)
{
    client::Status st;
    ISC_QUAD id{};
    // createBlob fills `id`, which the caller stores into the parameter's field; an empty array
    // writes no segment and leaves an empty blob.
    client::Ref<IBlob> blob(ctx.attachment->createBlob(&st, ctx.transaction, &id, 0, nullptr));
    st.check();
    constexpr qsizetype Segment = 32768;
    for (qsizetype at = 0; at < data.size(); at += Segment) {
        // Written in 32 KiB pieces, the last one shorter: 70000 bytes go as 32768, 32768 and 4464.
        blob->putSegment(&st, unsigned(qMin(Segment, data.size() - at)), data.constData() + at);
        st.check();
    }
    blob->close(&st);
    st.check();
    blob.take();
    return id;
}

ISC_TIME toIscTime(QTime t)
{
    // ISC_TIME counts ten-thousandths of a second, so milliseconds are multiplied by 10:
    // 12:00:00.5 is 43200500 ms, 432005000 on the wire; fromIscTime drops the last digit again.
    return ISC_TIME(t.msecsSinceStartOfDay()) * 10;
}

QTime fromIscTime(ISC_TIME t)
{
    return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}

bool isInteger(int typeId)
{
    // Every integer type a QVariant may hold travels as a BIGINT parameter.
    switch (typeId) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// What a value holds, read from the variant's header in place: QVariant::isNull and metaType
// are calls into Qt, and these run for every value a statement sends.
inline int typeIdOf(const QVariant &v)
{
    return v.data_ptr().type().id();
}

// As QVariant::isNull: nothing held, or a null pointer (an invalid variant is null too).
inline bool isNull(const QVariant &v)
{
    const QVariant::Private &d = v.data_ptr();
    if (d.is_null || !d.typeInterface())
        return true;
    // A pointer-typed variant holding a null pointer counts as null as well.
    return (d.type().flags() & QMetaType::IsPointer) && *static_cast<void *const *>(v.constData()) == nullptr;
}

// The text a value holds, without a copy when it holds one.
const QString *heldText(const QVariant &v)
{
    // Points into the variant, so it holds only while that variant lives unchanged.
    return typeIdOf(v) == QMetaType::QString ? static_cast<const QString *>(v.constData()) : nullptr;
}

inline int utf8TextTypeId()
{
    // Utf8Text's type id is looked up once and kept in a function-local static.
    static const int id = QMetaType::fromType<Utf8Text>().id();
    return id;
}

const QByteArray &utf8Bytes(const QVariant &v)
{
    return static_cast<const Utf8Text *>(v.constData())->bytes;
}

} // namespace

QVariant plainValue(const QVariant &value)
{
    // A Utf8Text, which keeps UTF-8 bytes undecoded, is turned into a QString; every other value
    // is returned as it is.
    return typeIdOf(value) == utf8TextTypeId() ? QVariant(utf8::decode(utf8Bytes(value))) : value;
}

std::vector<Field> describe(IMessageMetadata *meta)
{
    client::Status st;
    const unsigned n = meta->getCount(&st);
    st.check();
    std::vector<Field> fields(n);
    for (unsigned i = 0; i < n; ++i) {
        Field &f = fields[i];
        // The low bit of a SQL type is the nullable flag; it is cleared so the switches below
        // compare bare types, and build sets it again.
        f.type = meta->getType(&st, i) & ~1u;
        f.subType = meta->getSubType(&st, i);
        f.scale = meta->getScale(&st, i);
        f.length = meta->getLength(&st, i);
        f.charSet = meta->getCharSet(&st, i);
        f.offset = meta->getOffset(&st, i);
        f.nullOffset = meta->getNullOffset(&st, i);
        st.check();
    }
    return fields;
}

QList<Column> columns(IMessageMetadata *meta)
{
    client::Status st;
    const std::vector<Field> fields = describe(meta);
    QList<Column> out;
    out.reserve(qsizetype(fields.size()));
    for (unsigned i = 0; i < fields.size(); ++i) {
        const Field &f = fields[i];
        Column c;
        c.name = utf8::decode(meta->getField(&st, i));
        c.alias = utf8::decode(meta->getAlias(&st, i));
        c.relation = utf8::decode(meta->getRelation(&st, i));
        c.nullable = meta->isNullable(&st, i);
        st.check();
        c.size = int(f.length);
        switch (f.type) {
        case SQL_SHORT: case SQL_LONG: case SQL_INT64:
            // A NUMERIC or DECIMAL column (sub-types 1 and 2) counts as Numeric even at scale 0;
            // the scale is stored positive, so NUMERIC(15,2), of metadata scale -2, gets 2.
            if (f.scale != 0 || f.subType == 1 || f.subType == 2) {
                c.type = ColumnType::Numeric;
                c.scale = -f.scale;
            } else {
                c.type = f.type == SQL_SHORT ? ColumnType::SmallInt
                       : f.type == SQL_LONG ? ColumnType::Integer : ColumnType::BigInt;
            }
            break;
        case SQL_FLOAT: c.type = ColumnType::Float; break;
        case SQL_DOUBLE: case SQL_D_FLOAT: c.type = ColumnType::Double; break;
        case SQL_TEXT:
            c.type = ColumnType::Char;
            // Size in characters, not bytes: a VARCHAR(10) in UTF8 has length 40 and size 10.
            c.size = int(f.length) / bytesPerChar(f.charSet);
            break;
        case SQL_VARYING:
            c.type = ColumnType::VarChar;
            c.size = int(f.length) / bytesPerChar(f.charSet);
            break;
        case SQL_TYPE_DATE: c.type = ColumnType::Date; break;
        case SQL_TYPE_TIME: c.type = ColumnType::Time; break;
        case SQL_TIMESTAMP: c.type = ColumnType::Timestamp; break;
        case SQL_BOOLEAN: c.type = ColumnType::Boolean; break;
        // Sub-type 1 is a text blob; every other sub-type is binary.
        case SQL_BLOB: c.type = f.subType == 1 ? ColumnType::TextBlob : ColumnType::Blob; break;
        default: c.type = ColumnType::Null; break;
        }
        out.append(c);
    }
    return out;
}

QVariant read(const Field &f, const unsigned char *buffer, const BlobContext &blobs)
{
    // A nonzero null indicator means NULL, and the data at the field's offset is not read.
    if (load<short>(buffer + f.nullOffset))
        return QVariant();
    const unsigned char *p = buffer + f.offset;
    // The same rule as in columns: a NUMERIC or DECIMAL comes back as Money, a plain integer as
    // int or qlonglong.
    const bool scaled = f.scale != 0 || f.subType == 1 || f.subType == 2;
    switch (f.type) {
    case SQL_SHORT:
        return scaled ? QVariant::fromValue(toMoney(load<qint16>(p), f.scale)) : QVariant(int(load<qint16>(p)));
    case SQL_LONG:
        return scaled ? QVariant::fromValue(toMoney(load<qint32>(p), f.scale)) : QVariant(int(load<qint32>(p)));
    case SQL_INT64:
        return scaled ? QVariant::fromValue(toMoney(load<qint64>(p), f.scale)) : QVariant(qlonglong(load<qint64>(p)));
    case SQL_FLOAT:
        return double(load<float>(p));
    case SQL_DOUBLE: case SQL_D_FLOAT:
        return load<double>(p);
    case SQL_TEXT:
        return text(reinterpret_cast<const char *>(p), f.length, f.charSet, true, f.length);
    case SQL_VARYING:
        // A VARCHAR is a two-byte length followed by that many bytes; the declared length plays no
        // part here.
        return text(reinterpret_cast<const char *>(p) + 2, load<quint16>(p), f.charSet, false, f.length);
    case SQL_TYPE_DATE:
        // ISC_DATE counts days from the Modified Julian Day epoch; adding JulianDayOfMjdZero gives
        // the Julian day QDate uses.
        return QDate::fromJulianDay(load<ISC_DATE>(p) + JulianDayOfMjdZero);
    case SQL_TYPE_TIME:
        return fromIscTime(load<ISC_TIME>(p));
    case SQL_TIMESTAMP: {
        const auto ts = load<ISC_TIMESTAMP>(p);
        return QDateTime(QDate::fromJulianDay(ts.timestamp_date + JulianDayOfMjdZero), fromIscTime(ts.timestamp_time));
    }
    case SQL_BOOLEAN:
        return bool(load<FB_BOOLEAN>(p));
    case SQL_BLOB: {
        const QByteArray data = readBlob(load<ISC_QUAD>(p), blobs);
        // A text blob in any character set but OCTETS is decoded from UTF-8; a binary blob stays
        // bytes.
        if (f.subType == 1 && f.charSet != CharsetOctets)
            return utf8::decode(data);
        return data;
    }
    case SQL_NULL:
        return QVariant();
    default:
        // Types not listed throw, with the server's numeric type code in the message.
        throw Error(QStringLiteral("Tipo de coluna não suportado: %1").arg(f.type));
    }
}

Field wireTypeFor(const QVariant &value, const Field &declared)
{
    // Starts from the declared field so its offsets stay; a null value or a blob parameter keeps
    // the declared type, and any other value travels as the type of its Qt value, the server
    // converting it: a QString "abc" sent to an INTEGER parameter travels as a VARCHAR of 3 bytes
    // in UTF8.
    Field f = declared;
    if (isNull(value) || declared.type == SQL_BLOB)
        return f;
    f.subType = 0;
    f.scale = 0;
    f.charSet = CharsetNone;
    const int id = value.metaType().id();
    // Money is tested before the built-in ids; it travels as a BIGINT of scale -4, which is
    // exactly its raw ten-thousandths.
    if (value.metaType() == QMetaType::fromType<Money>()) {
        f.type = SQL_INT64;
        f.scale = -4;
        f.length = sizeof(qint64);
    } else if (id == QMetaType::Bool) {
        f.type = SQL_BOOLEAN;
        f.length = sizeof(FB_BOOLEAN);
    } else if (isInteger(id)) {
        f.type = SQL_INT64;
        f.length = sizeof(qint64);
    } else if (id == QMetaType::Double || id == QMetaType::Float) {
        f.type = SQL_DOUBLE;
        f.length = sizeof(double);
    } else if (id == QMetaType::QDate) {
        f.type = SQL_TYPE_DATE;
        f.length = sizeof(ISC_DATE);
    } else if (id == QMetaType::QTime) {
        f.type = SQL_TYPE_TIME;
        f.length = sizeof(ISC_TIME);
    } else if (id == QMetaType::QDateTime) {
        f.type = SQL_TIMESTAMP;
        f.length = sizeof(ISC_TIMESTAMP);
    } else {
        f.type = SQL_VARYING;
        const bool bytes = id == QMetaType::QByteArray;
        f.charSet = bytes ? CharsetOctets : CharsetUtf8;
        const QString *held = heldText(value);
        // The byte length needed: a QByteArray's size, a QString's UTF-8 length measured without
        // encoding it, a Utf8Text's bytes, and for any other type its text converted to UTF-8.
        const qsizetype needed = bytes                     ? value.toByteArray().size()
                                 : held                    ? utf8::size(*held)
                                 : id == utf8TextTypeId() ? utf8Bytes(value).size()
                                                           : value.toString().toUtf8().size();
        if (needed > qsizetype(MaxVarying))
            throw Error(QStringLiteral("Texto longo demais para um parâmetro (%1 bytes).").arg(needed));
        // An empty text still declares a one-byte VARCHAR; the length prefix written later is 0.
        f.length = unsigned(qMax<qsizetype>(needed, 1));
    }
    return f;
}

namespace {

// travelsAs() for a value that is not null, of type `id`.
bool sameTypeFits(const QVariant &value, int id, int wireValueType, const Field &wire)
{
    // The value must be of the Qt type the wire layout was built for; false means the value does
    // not travel in this layout.
    if (id != wireValueType || id == QMetaType::UnknownType)
        return false;
    if (wire.type != SQL_VARYING)   // a fixed size, or a blob, whatever its length
        return true;
    if (id == QMetaType::QString) {
        const QString &text = *static_cast<const QString *>(value.constData());
        // Three bytes per UTF-16 unit bounds the UTF-8 size, so text.size() * 3 within the length
        // proves a fit without measuring: 10 units in 40 bytes pass at once, while 20 units need
        // the exact UTF-8 size.
        return text.size() * 3 <= qsizetype(wire.length) || utf8::size(text) <= qsizetype(wire.length);
    }
    if (id == QMetaType::QByteArray)
        return static_cast<const QByteArray *>(value.constData())->size() <= qsizetype(wire.length);
    if (id == utf8TextTypeId())
        return utf8Bytes(value).size() <= qsizetype(wire.length);
    // Any other type on a VARYING wire, such as a number sent as text, is not judged here and does
    // not travel.
    return false;
}

void writeValue(const Field &f, const QVariant &value, int id, unsigned char *buffer, const BlobContext &blobs);

} // namespace

bool travelsAs(const QVariant &value, int wireValueType, const Field &wire)
{
    // A null value fits any layout, since only its null indicator is written.
    return isNull(value) || sameTypeFits(value, typeIdOf(value), wireValueType, wire);
}

bool writeIfTravels(const Field &wire, int wireValueType, const QVariant &value, unsigned char *buffer,
                    const BlobContext &blobs)
{
    if (isNull(value)) {
        // -1 in the indicator marks NULL; the data area is left as it is.
        store<short>(buffer + wire.nullOffset, -1);
        return true;
    }
    const int id = typeIdOf(value);
    if (!sameTypeFits(value, id, wireValueType, wire))
        return false;
    store<short>(buffer + wire.nullOffset, 0);
    // Reached only after sameTypeFits passed, so a VARCHAR text fits its field's length.
    writeValue(wire, value, id, buffer, blobs);
    return true;
}

QVariant variantOf(const TypedValue &value)
{
    // Money comes from raw ten-thousandths, a Date's integer is a Julian day, and Text is wrapped
    // as Utf8Text so its bytes travel without decoding; None and Null give an invalid variant,
    // which isNull treats as null.
    switch (value.kind) {
    case TypedValue::Kind::Integer: return QVariant(qlonglong(value.integer));
    case TypedValue::Kind::Money: return QVariant::fromValue(Money::fromRaw(value.integer));
    case TypedValue::Kind::Double: return QVariant(value.real);
    case TypedValue::Kind::Date: return QVariant(QDate::fromJulianDay(value.integer));
    case TypedValue::Kind::Text: return QVariant::fromValue(Utf8Text{value.text});
    case TypedValue::Kind::None:
    case TypedValue::Kind::Null:
        break;
    }
    return {};
}

void write(const Field &f, const QVariant &value, unsigned char *buffer, const BlobContext &blobs)
{
    // Unlike writeIfTravels, the value is not checked against the layout; writeValue converts it
    // to the field's type.
    if (isNull(value)) {
        store<short>(buffer + f.nullOffset, -1);
        return;
    }
    store<short>(buffer + f.nullOffset, 0);
    writeValue(f, value, typeIdOf(value), buffer, blobs);
}

namespace {

void writeValue(const Field &f, const QVariant &value, int id, unsigned char *buffer, const BlobContext &blobs)
{
    unsigned char *p = buffer + f.offset;
    // The switch follows the wire type in `f`, not the value's type, converting the value where
    // the two differ.
    switch (f.type) {
    case SQL_INT64:
        // the usual types read in place; others converted
        if (id == QMetaType::Int)
            store<qint64>(p, *static_cast<const int *>(value.constData()));
        else if (id == QMetaType::LongLong)
            store<qint64>(p, *static_cast<const qlonglong *>(value.constData()));
        else if (value.metaType() == QMetaType::fromType<Money>())
            store<qint64>(p, static_cast<const Money *>(value.constData())->raw());
        else
            store<qint64>(p, value.toLongLong());
        return;
    case SQL_BOOLEAN:
        store<FB_BOOLEAN>(p, value.toBool() ? FB_TRUE : FB_FALSE);
        return;
    case SQL_DOUBLE:
        store<double>(p, value.toDouble());
        return;
    case SQL_TYPE_DATE:
        store<ISC_DATE>(p, ISC_DATE(value.toDate().toJulianDay() - JulianDayOfMjdZero));
        return;
    case SQL_TYPE_TIME:
        store<ISC_TIME>(p, toIscTime(value.toTime()));
        return;
    case SQL_TIMESTAMP: {
        const QDateTime dt = value.toDateTime();
        ISC_TIMESTAMP ts;
        ts.timestamp_date = ISC_DATE(dt.date().toJulianDay() - JulianDayOfMjdZero);
        ts.timestamp_time = toIscTime(dt.time());
        store(p, ts);
        return;
    }
    case SQL_VARYING: {
        if (id == utf8TextTypeId()) {
            const QByteArray &bytes = utf8Bytes(value);
            // At most f.length bytes are copied, so a longer Utf8Text cannot run past the field.
            const auto n = quint16(qMin<qsizetype>(bytes.size(), f.length));
            store<quint16>(p, n);
            std::memcpy(p + 2, bytes.constData(), n);
            return;
        }
        // a text that fits is encoded straight into the buffer (three bytes a UTF-16 unit at most)
        const QString *held = f.charSet == CharsetOctets ? nullptr : heldText(value);
        // The same fit test as sameTypeFits; encode writes right after the two-byte prefix and
        // returns the end, so end minus start is the length.
        if (held && (held->size() * 3 <= qsizetype(f.length) || utf8::size(*held) <= qsizetype(f.length))) {
            char *start = reinterpret_cast<char *>(p + 2);
            store<quint16>(p, quint16(utf8::encode(*held, start) - start));
            return;
        }
        // The fallback: bytes for OCTETS, otherwise the value's text in UTF-8, both cut to
        // f.length bytes.
        const QByteArray data = f.charSet == CharsetOctets ? value.toByteArray() : value.toString().toUtf8();
        const auto n = quint16(qMin<qsizetype>(data.size(), f.length));
        store<quint16>(p, n);
        std::memcpy(p + 2, data.constData(), n);
        return;
    }
    case SQL_BLOB: {
        // A new blob is created in the transaction from bytes chosen by the value's type, and its
        // id is stored in the field.
        const QByteArray data = id == QMetaType::QByteArray ? value.toByteArray()
                                : id == utf8TextTypeId()   ? utf8Bytes(value)
                                                           : value.toString().toUtf8();
        store(p, writeBlob(data, blobs));
        return;
    }
    default:
        throw Error(QStringLiteral("Tipo de parâmetro não suportado: %1").arg(f.type));
    }
}

} // namespace

IMessageMetadata *build(IMessageMetadata *declared, const std::vector<Field> &fields)
{
    client::Status st;
    // The builder starts as a copy of the declared metadata; each field's type, sub-type, length,
    // character set and scale are replaced, and getMetadata lays out offsets for the new lengths.
    client::Ref<IMetadataBuilder> builder(declared->getBuilder(&st));
    st.check();
    for (unsigned i = 0; i < fields.size(); ++i) {
        const Field &f = fields[i];
        // Setting the nullable bit makes the server honour the null indicator, which NULL
        // parameters need.
        builder->setType(&st, i, f.type | 1);
        builder->setSubType(&st, i, f.subType);
        builder->setLength(&st, i, f.length);
        builder->setCharSet(&st, i, f.charSet);
        builder->setScale(&st, i, f.scale);
        st.check();
    }
    IMessageMetadata *meta = builder->getMetadata(&st);
    st.check();
    return meta;
}

} // namespace velto::fb::message

namespace velto::fb {

using namespace message;

bool RawRow::isNull(int column) const
{
    // A nonzero indicator is NULL; the accessors below read the data without looking at it.
    return load<short>(m_buffer + m_fields[std::size_t(column)].nullOffset) != 0;
}

bool RawRow::isText(int column) const
{
    const Field &f = m_fields[std::size_t(column)];
    // CHAR and VARCHAR in OCTETS are bytes, not text.
    return (f.type == SQL_TEXT || f.type == SQL_VARYING) && f.charSet != CharsetOctets;
}

qint64 RawRow::integer(int column) const
{
    const Field &f = m_fields[std::size_t(column)];
    const unsigned char *p = m_buffer + f.offset;
    switch (f.type) {
    // Integer types are read in place without scaling; any other type goes through read and a
    // QVariant conversion.
    case SQL_SHORT: return load<qint16>(p);
    case SQL_LONG: return load<qint32>(p);
    case SQL_INT64: return load<qint64>(p);
    default: return read(f, m_buffer, m_blobs).toLongLong();
    }
}

qint64 RawRow::moneyRaw(int column) const
{
    const Field &f = m_fields[std::size_t(column)];
    const unsigned char *p = m_buffer + f.offset;
    switch (f.type) {
    // Scaled integers become ten-thousandths exactly as read() makes them, and the raw value is
    // returned.
    case SQL_SHORT: return toMoney(load<qint16>(p), f.scale).raw();
    case SQL_LONG: return toMoney(load<qint32>(p), f.scale).raw();
    case SQL_INT64: return toMoney(load<qint64>(p), f.scale).raw();
    default: return read(f, m_buffer, m_blobs).value<Money>().raw();
    }
}

double RawRow::real(int column) const
{
    const Field &f = m_fields[std::size_t(column)];
    // Any field that is not FLOAT is read as a DOUBLE.
    return f.type == SQL_FLOAT ? double(load<float>(m_buffer + f.offset)) : load<double>(m_buffer + f.offset);
}

bool RawRow::boolean(int column) const
{
    const Field &f = m_fields[std::size_t(column)];
    return load<FB_BOOLEAN>(m_buffer + f.offset) != 0;
}

QByteArrayView RawRow::text(int column) const
{
    const Field &f = m_fields[std::size_t(column)];
    const auto *p = reinterpret_cast<const char *>(m_buffer + f.offset);
    if (f.type == SQL_VARYING)
        return QByteArrayView(p + 2, load<quint16>(m_buffer + f.offset));
    // a CHAR is padded to its byte length: as many characters as declared, counted as a
    // QString counts them, are its value
    const qsizetype width = qsizetype(f.length) / bytesPerChar(f.charSet);
    qsizetype i = 0, units = 0;
    // Walks UTF-8 lead bytes counting UTF-16 units, a 4-byte sequence as 2, until `width`: CHAR(3)
    // in UTF8 of length 12 holding "aé€" and padding stops after 1 + 2 + 3 = 6 bytes with 3 units,
    // leaving the padding out.
    while (i < qsizetype(f.length) && units < width) {
        const auto b = static_cast<unsigned char>(p[i]);
        const int size = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        units += size == 4 ? 2 : 1;
        // Clamped so a sequence cut off at the field's end cannot step past its length.
        i = std::min(i + size, qsizetype(f.length));
    }
    return QByteArrayView(p, i);
}

qint64 RawRow::julianDay(int column) const
{
    // The same epoch shift as in read, giving a Julian day.
    return load<ISC_DATE>(m_buffer + m_fields[std::size_t(column)].offset) + JulianDayOfMjdZero;
}

int RawRow::msecsOfDay(int column) const
{
    // Ten-thousandths of a second divided by 10 give milliseconds.
    return int(load<ISC_TIME>(m_buffer + m_fields[std::size_t(column)].offset) / 10);
}

qint64 RawRow::timestampMsecs(int column) const
{
    const auto ts = load<ISC_TIMESTAMP>(m_buffer + m_fields[std::size_t(column)].offset);
    // Milliseconds counted from the start of Julian day 0: the day times 86400000 plus the time,
    // so a time of 432005000 adds 43200500 ms (12:00:00.5).
    return (qint64(ts.timestamp_date) + JulianDayOfMjdZero) * 86400000 + qint64(ts.timestamp_time / 10);
}

QVariant RawRow::value(int column) const
{
    // The full conversion through read, blobs included.
    return read(m_fields[std::size_t(column)], m_buffer, m_blobs);
}

} // namespace velto::fb
