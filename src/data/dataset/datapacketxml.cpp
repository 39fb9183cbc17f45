/*
 * Writes and reads the XML form of a data packet. The root is DATAPACKET with a Version attribute,
 * then a FIELDS list whose field definitions sit wholly in attributes, then ROWDATA with one ROW
 * per row and one V per field. writeXmlPacket turns each value into text through valueText and
 * falls back to Base64 of its UTF-8 bytes when XML cannot hold that text. readXmlPacket walks the
 * same shape, builds definitions with readField, checks their names, and parses each V back
 * through parseValue by its field's type. Anything malformed ends the read in refusePacket, which
 * does not return, so no partial content is ever returned.
 */
#include "data/dataset/datapacketformat.h"

#include "common/money.h"
#include "common/utf8.h"
#include "data/dataset/dataerror.h"

#include <QDate>
#include <QRegularExpression>
#include <QDateTime>
#include <QTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtNumeric>

namespace velto {

namespace {
// Written as the root and required as the first element on read.
const QString kRoot = QStringLiteral("DATAPACKET");
// The same pattern writes and parses, so a date-time keeps its milliseconds through a round trip.
const QString kDateTime = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

// Works per UTF-16 code unit and rejects what XML 1.0 text cannot carry: C0 controls other than
// tab, line feed and carriage return, and the noncharacters U+FFFE and U+FFFF; surrogate halves
// pass as they are.
bool fitsXml(const QString &text)
{
    for (QChar c : text) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0xFFFE || u == 0xFFFF)
            return false;
    }
    return true;
}

// Builds the text from the raw scaled integer, never through a double: sign, whole part, point,
// and a zero-padded four-digit fraction, so raw -12345 gives "-1.2345" and raw 5 gives "0.0005".
QString moneyText(Money m)
{
    const qint64 raw = m.raw();
    // Negating in unsigned after adding one keeps the most negative qint64 from overflowing;
    // -(raw+1) always fits.
    const quint64 abs = raw < 0 ? quint64(-(raw + 1)) + 1 : quint64(raw);
    return QStringLiteral("%1%2.%3")
        .arg(raw < 0 ? QStringLiteral("-") : QString())
        .arg(abs / Money::Scale)
        .arg(abs % Money::Scale, 4, 10, QLatin1Char('0'));
}

bool parseMoneyText(const QString &text, Money *m)
{
    // Accepts only what moneyText writes: an optional minus, one to fifteen whole digits, a point
    // and exactly four fraction digits, so "1.5", "+1.0000" and "1e3" are refused.
    static const QRegularExpression re(QStringLiteral("^(-?)(\\d{1,15})\\.(\\d{4})$"));
    const auto match = re.match(text);
    if (!match.hasMatch())
        return false;
    // 15 digits do not always fit the ten-thousandths of a 64-bit amount; the sign goes in
    // first, so the most negative amount still reads back
    const qint64 sign = match.captured(1).isEmpty() ? 1 : -1;
    // raw is sign*whole*Scale plus sign*fraction with both steps checked, so "-1.2345" gives
    // -10000, then -12345; an overflow refuses the text rather than wrapping.
    qint64 raw = 0;
    if (qMulOverflow(sign * match.captured(2).toLongLong(), Money::Scale, &raw)
        || qAddOverflow(raw, sign * match.captured(3).toLongLong(), &raw))
        return false;
    *m = Money::fromRaw(raw);
    return true;
}

// Gives the text parseValue reads back for the same type: Booleans as "1"/"0", floats with 17
// significant digits so the double returns bit for bit, dates in ISO form, times and date-times
// with milliseconds, everything else through QVariant::toString. Nulls never come here; the writer
// marks them apart.
QString valueText(const QVariant &v, FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt: return QString::number(v.toLongLong());
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case FieldType::Float: return QString::number(v.toDouble(), 'g', 17);
    case FieldType::Money: return moneyText(v.value<Money>());
    case FieldType::Date: return v.toDate().toString(Qt::ISODate);
    case FieldType::Time: return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case FieldType::DateTime: return v.toDateTime().toString(kDateTime);
    default: return v.toString();
    }
}

// Reverses valueText for the field's type. Text that does not parse refuses the whole packet,
// quoting at most its first 40 characters: a non-number, an Integer beyond int range (toInt then
// fails), a Boolean other than "1" or "0", money in any other form, or a date or time that comes
// out invalid. Types without a case keep the text as it is.
QVariant parseValue(const QString &text, FieldType type)
{
    bool ok = true;
    QVariant v;
    switch (type) {
    case FieldType::Integer: v = text.toInt(&ok); break;
    case FieldType::LargeInt: v = text.toLongLong(&ok); break;
    case FieldType::Boolean:
        ok = text == QLatin1String("1") || text == QLatin1String("0");
        v = text == QLatin1String("1");
        break;
    case FieldType::Float: {
        const double d = text.toDouble(&ok);
        // Only a number that parsed is checked for NaN and infinities; a failed parse goes on to
        // the refusal below.
        v = ok ? checkedPacketFloat(d) : d;
        break;
    }
    case FieldType::Money: {
        Money m;
        ok = parseMoneyText(text, &m);
        v = QVariant::fromValue(m);
        break;
    }
    case FieldType::Date: {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        ok = d.isValid();
        v = d;
        break;
    }
    case FieldType::Time: {
        const QTime t = QTime::fromString(text, QStringLiteral("HH:mm:ss.zzz"));
        ok = t.isValid();
        v = t;
        break;
    }
    case FieldType::DateTime: {
        const QDateTime dt = QDateTime::fromString(text, kDateTime);
        ok = dt.isValid();
        v = dt;
        break;
    }
    default: v = text; break;
    }
    if (!ok)
        refusePacket(QStringLiteral("valor '%1' ilegível").arg(text.left(40)));
    return v;
}

// Builds one definition from a FIELD element's attributes. An unknown Type or Kind, an empty Name,
// or a Size that is missing, not a number or negative refuses the packet. Flags count only when
// exactly "1"; DisplayWidth is not checked and becomes 0 when it does not parse.
FieldDef readField(const QXmlStreamAttributes &a)
{
    FieldType type;
    if (!fieldTypeFromName(a.value(QStringLiteral("Type")).toString(), &type))
        refusePacket(QStringLiteral("tipo de campo desconhecido"));
    bool ok = true;
    FieldDef def(a.value(QStringLiteral("Name")).toString(), type, a.value(QStringLiteral("Size")).toInt(&ok),
                 a.value(QStringLiteral("Label")).toString());
    bool kindOk = true;
    def.kind = packetKindFromName(a.value(QStringLiteral("Kind")).toString(), &kindOk);
    if (def.name.isEmpty() || !ok || !kindOk || def.size < 0)
        refusePacket(QStringLiteral("definição de campo inválida"));
    const auto flag = [&](const char *name) { return a.value(QLatin1String(name)) == QLatin1String("1"); };
    def.required = flag("Required");
    def.readOnly = flag("ReadOnly");
    // Visible alone defaults to true when the attribute is absent; the other flags default to
    // false.
    def.visible = !a.hasAttribute(QStringLiteral("Visible")) || flag("Visible");
    def.serverFilled = flag("ServerFilled");
    def.displayWidth = a.value(QStringLiteral("DisplayWidth")).toInt();
    def.displayFormat = a.value(QStringLiteral("DisplayFormat")).toString();
    def.editFormat = a.value(QStringLiteral("EditFormat")).toString();
    def.editMask = a.value(QStringLiteral("EditMask")).toString();
    return def;
}
} // namespace

// Each row gets exactly one V per field, in field order, and each row must hold at least as many
// values as there are fields, since row[c] is read for every field. A null becomes an empty V with
// Null="1", which the reader turns back into an empty variant.
QByteArray writeXmlPacket(const PacketContent &content)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(kRoot);
    // "1" is the only version readXmlPacket accepts.
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("1"));
    w.writeStartElement(QStringLiteral("FIELDS"));
    for (const FieldDef &f : content.fields) {
        w.writeEmptyElement(QStringLiteral("FIELD"));
        w.writeAttribute(QStringLiteral("Name"), f.name);
        w.writeAttribute(QStringLiteral("Type"), fieldTypeName(f.type));
        w.writeAttribute(QStringLiteral("Size"), QString::number(f.size));
        w.writeAttribute(QStringLiteral("Label"), f.label);
        w.writeAttribute(QStringLiteral("Kind"), packetKindName(f.kind));
        w.writeAttribute(QStringLiteral("Required"), f.required ? QStringLiteral("1") : QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("ReadOnly"), f.readOnly ? QStringLiteral("1") : QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("Visible"), f.visible ? QStringLiteral("1") : QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("ServerFilled"), f.serverFilled ? QStringLiteral("1") : QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("DisplayWidth"), QString::number(f.displayWidth));
        w.writeAttribute(QStringLiteral("DisplayFormat"), f.displayFormat);
        w.writeAttribute(QStringLiteral("EditFormat"), f.editFormat);
        w.writeAttribute(QStringLiteral("EditMask"), f.editMask);
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("ROWDATA"));
    for (const QVariantList &row : content.rows) {
        w.writeStartElement(QStringLiteral("ROW"));
        for (int c = 0; c < content.fields.size(); ++c) {
            const QVariant &v = row[c];
            if (v.isNull()) {
                w.writeEmptyElement(QStringLiteral("V"));
                w.writeAttribute(QStringLiteral("Null"), QStringLiteral("1"));
                continue;
            }
            const QString text = valueText(v, content.fields[c].type);
            if (fitsXml(text)) {
                w.writeTextElement(QStringLiteral("V"), text);
            } else {
                // control characters cannot stand in XML text
                w.writeStartElement(QStringLiteral("V"));
                w.writeAttribute(QStringLiteral("Base64"), QStringLiteral("1"));
                // The reader sees Base64="1", decodes the Latin-1 text from Base64 and then from
                // UTF-8 before parsing.
                w.writeCharacters(QString::fromLatin1(text.toUtf8().toBase64()));
                w.writeEndElement();
            }
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Accepts only FIELDS and ROWDATA under the root, and ROWDATA only after a FIELDS block, so every
// value is parsed against a known field type. Row counts, value counts and well-formedness are all
// checked; the first failure refuses the packet.
PacketContent readXmlPacket(const QByteArray &bytes)
{
    PacketContent content;
    QXmlStreamReader r(bytes);
    if (!r.readNextStartElement() || r.name() != kRoot)
        refusePacket(QStringLiteral("não é um pacote de dados"));
    if (r.attributes().value(QStringLiteral("Version")) != QLatin1String("1"))
        refusePacket(QStringLiteral("versão desconhecida"));
    bool sawFields = false;
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("FIELDS")) {
            sawFields = true;
            while (r.readNextStartElement()) {
                if (r.name() != QLatin1String("FIELD"))
                    refusePacket(QStringLiteral("elemento inesperado"));
                content.fields << readField(r.attributes());
                // A FIELD carries everything in its attributes; anything inside it is skipped
                // unread.
                r.skipCurrentElement();
            }
            // Duplicate names refuse the packet before any row is parsed.
            checkPacketFields(content.fields);
        } else if (r.name() == QLatin1String("ROWDATA") && sawFields) {
            while (r.readNextStartElement()) {
                if (r.name() != QLatin1String("ROW"))
                    refusePacket(QStringLiteral("elemento inesperado"));
                QVariantList row;
                while (r.readNextStartElement()) {
                    // The count is checked before a value is parsed, so a surplus V refuses the
                    // row at once; row.size() then also picks the field whose type parses the
                    // value.
                    if (r.name() != QLatin1String("V") || row.size() >= content.fields.size())
                        refusePacket(QStringLiteral("linha com valores demais"));
                    const bool isNull = r.attributes().value(QStringLiteral("Null")) == QLatin1String("1");
                    const bool base64 = r.attributes().value(QStringLiteral("Base64")) == QLatin1String("1");
                    // The text is read even for a null V, which moves the reader past that
                    // element's end before the loop goes on.
                    QString text = r.readElementText();
                    if (isNull) {
                        row << QVariant();
                        continue;
                    }
                    if (base64)
                        text = utf8::decode(QByteArray::fromBase64(text.toLatin1()));
                    row << parseValue(text, content.fields[row.size()].type);
                }
                // A row with fewer values than fields is refused, so every row read has exactly
                // one value per field.
                if (row.size() != content.fields.size())
                    refusePacket(QStringLiteral("linha incompleta"));
                content.rows << row;
            }
        } else {
            refusePacket(QStringLiteral("elemento inesperado"));
        }
    }
    // readNextStartElement stops on a well-formedness error such as a truncated file; this turns
    // it into a refusal.
    if (r.hasError())
        refusePacket(r.errorString());
    // An empty root, or one with no FIELDS, is refused.
    if (!sawFields)
        refusePacket(QStringLiteral("sem definição de campos"));
    return content;
}

} // namespace velto
