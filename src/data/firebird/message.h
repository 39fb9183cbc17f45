#pragma once

// Conversion between the client library's message buffers and QVariant. Internal to the layer.

#include "data/firebird/client.h"
#include "data/firebird/column.h"
#include "data/firebird/typedvalue.h"

#include <QVariant>

#include <cstring>
#include <vector>

namespace velto::fb::message {

constexpr unsigned CharsetNone = 0;
constexpr unsigned CharsetUtf8 = 4;
constexpr qint64 JulianDayOfMjdZero = 2400001;   // ISC_DATE counts days from 17 Nov 1858

template <class T>
void store(unsigned char *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// One field of a message buffer.
struct Field
{
    unsigned type = 0;        // SQL_* without the nullable bit
    int subType = 0;
    int scale = 0;            // as the server gives it: -4 for NUMERIC(18,4)
    unsigned length = 0;      // bytes
    unsigned charSet = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;

    bool sameShape(const Field &o) const
    {
        return type == o.type && subType == o.subType && scale == o.scale && charSet == o.charSet;
    }
};

// A text set as the UTF-8 bytes it is kept in (Statement::setText), well-formed: it travels as
// those bytes, as a QString travels encoded, without being decoded and encoded again on the way.
struct Utf8Text
{
    QByteArray bytes;
};
// The value as the rest of the program knows it: a Utf8Text as its QString.
QVariant plainValue(const QVariant &value);

// Where blobs are read from and created in.
struct BlobContext
{
    Firebird::IAttachment *attachment;
    Firebird::ITransaction *transaction;
};

std::vector<Field> describe(Firebird::IMessageMetadata *meta);
QList<Column> columns(Firebird::IMessageMetadata *meta);

QVariant read(const Field &f, const unsigned char *buffer, const BlobContext &blobs);

// The field type a value travels as: its own natural type, so the server converts it to the
// parameter's declared type (NUMERIC scale, text to date...) exactly as it would a literal.
// A blob parameter stays a blob. Text lengths are the bytes this value needs.
Field wireTypeFor(const QVariant &value, const Field &declared);

// Whether a value still travels as `wire`, chosen by wireTypeFor() for a value of type
// `wireValueType` (a QMetaType id): a null, or the same type with its text no longer than the
// field. False means "work it out" (wireTypeFor), not that it does not fit.
bool travelsAs(const QVariant &value, int wireValueType, const Field &wire);

// Writes the value into a field when it travels as the field's type (see travelsAs()), and
// says whether it did.
bool writeIfTravels(const Field &wire, int wireValueType, const QVariant &value, unsigned char *buffer,
                    const BlobContext &blobs);

// Writes a typed value into a field laid out as the QVariant it stands for travels (see
// variantOf()), and says whether it did; false means "lay it out as that QVariant". Inline: it
// runs for every value of every row.
inline bool writeIfTravels(const Field &wire, const TypedValue &value, unsigned char *buffer)
{
    using Kind = TypedValue::Kind;
    if (value.kind == Kind::Null) {
        store<short>(buffer + wire.nullOffset, -1);
        return true;
    }
    // the field wireTypeFor() gives the value's QVariant, whatever it was laid out for before
    if (wire.subType != 0 || wire.charSet != (value.kind == Kind::Text ? CharsetUtf8 : CharsetNone))
        return false;
    unsigned char *p = buffer + wire.offset;
    switch (value.kind) {
    case Kind::Text: {
        const qsizetype n = value.text.size();
        if (wire.type != SQL_VARYING || wire.scale != 0 || n > qsizetype(wire.length))
            return false;
        store<quint16>(p, quint16(n));
        if (n > 0)
            std::memcpy(p + 2, value.text.constData(), std::size_t(n));
        break;
    }
    case Kind::Integer:
    case Kind::Money:
        if (wire.type != SQL_INT64 || wire.scale != (value.kind == Kind::Money ? -4 : 0))
            return false;
        store<qint64>(p, value.integer);
        break;
    case Kind::Double:
        if (wire.type != SQL_DOUBLE || wire.scale != 0)
            return false;
        store<double>(p, value.real);
        break;
    case Kind::Date:
        if (wire.type != SQL_TYPE_DATE || wire.scale != 0)
            return false;
        store<ISC_DATE>(p, ISC_DATE(value.integer - JulianDayOfMjdZero));
        break;
    case Kind::None:
    case Kind::Null:
        return false;
    }
    store<short>(buffer + wire.nullOffset, 0);
    return true;
}

// The QVariant a typed value stands for: an integer as a qlonglong, money as velto::Money, a
// date as a QDate, a text as a Utf8Text.
QVariant variantOf(const TypedValue &value);

// Writes value into a field of the wire type wireTypeFor() chose (or wider text).
void write(const Field &f, const QVariant &value, unsigned char *buffer, const BlobContext &blobs);

// Metadata of the given field types, for an input message.
Firebird::IMessageMetadata *build(Firebird::IMessageMetadata *declared, const std::vector<Field> &fields);

} // namespace velto::fb::message

Q_DECLARE_TYPEINFO(velto::fb::message::Utf8Text, Q_RELOCATABLE_TYPE);
