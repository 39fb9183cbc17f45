/*
 * Moves a dataset's contents to and from packet files. packetOf flattens the non-calculated fields
 * and the posted rows into a PacketContent, which the XML and binary writers turn into bytes.
 * loadDataPacket chooses the reader by the binary magic and hands the content to loadPacketInto.
 * That function maps file columns to fields, converts every value before the dataset changes, then
 * closes the dataset and refills it through DataSet::Loader. refusePacket, checkPacketFields and
 * checkedPacketFloat are the checks the format readers share.
 */
#include "data/dataset/datapacket.h"

#include "data/dataset/dataerror.h"
#include "data/dataset/datapacketformat.h"
#include "data/dataset/dataset.h"
#include "data/dataset/fieldvalue.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

#include <cmath>

namespace velto {

namespace {
void writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw DataError(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, file.errorString()));
}
} // namespace

void refusePacket(const QString &why)
{
    // Every format error passes through here, so each one is a DataError with the same prefix.
    throw DataError(QStringLiteral("Arquivo de dados inválido ou danificado: %1").arg(why));
}

void checkPacketFields(const QList<FieldDef> &fields)
{
    QSet<QString> seen;
    for (const FieldDef &def : fields) {
        // Names are compared case-folded, so "Total" and "TOTAL" count as a repeat; the message
        // shows at most 40 characters of the name.
        const QString key = def.name.toCaseFolded();
        if (seen.contains(key))
            refusePacket(QStringLiteral("campo '%1' repetido").arg(def.name.left(40)));
        seen.insert(key);
    }
}

double checkedPacketFloat(double value)
{
    // NaN and infinities are refused, so a loaded Float cell always holds a finite number.
    if (!std::isfinite(value))
        refusePacket(QStringLiteral("número inválido"));
    return value;
}

QString packetKindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Joined: return QStringLiteral("joined");
    case FieldKind::Calculated: return QStringLiteral("calculated");
    case FieldKind::Data: break;
    }
    return QStringLiteral("data");
}

FieldKind packetKindFromName(const QString &name, bool *ok)
{
    *ok = true;
    if (name == QLatin1String("joined"))
        return FieldKind::Joined;
    if (name == QLatin1String("data"))
        return FieldKind::Data;
    *ok = false;
    return FieldKind::Data;
}

PacketContent packetOf(const DataSet &dataSet)
{
    PacketContent content;
    QList<int> columns;
    // Fetches every row first, so rowCount covers the whole dataset and not only the rows read so
    // far.
    dataSet.fetchAll();
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        // calculated values are the hook's business, worked out again after loading
        if (dataSet.field(i).isCalculated())
            continue;
        content.fields << dataSet.field(i).def();
        columns << i;
    }
    for (int pos = 0; pos < dataSet.rowCount(); ++pos) {
        const Bookmark row = dataSet.rowAt(pos);
        if (row == NoBookmark)
            continue;   // a row still being inserted is not data yet
        QVariantList values;
        values.reserve(columns.size());
        for (int c : columns)
            values << dataSet.rowValue(row, c);
        content.rows << values;
    }
    return content;
}

void loadPacketInto(DataSet &dataSet, const PacketContent &content)
{
    // A dataset without fields takes the file's; otherwise each column goes to the field of
    // its name, if any.
    const bool takeFields = dataSet.fieldCount() == 0;
    QList<int> target;
    QList<FieldDef> defs;
    // target and defs run parallel to the file's columns: target gives a field index, or -1 for a
    // column that is dropped, and defs gives the definition its values are converted to (the
    // dataset field's own when one matches).
    for (int c = 0; c < content.fields.size(); ++c) {
        const FieldDef &def = content.fields[c];
        const Field *f = takeFields ? nullptr : dataSet.findField(def.name);
        if (takeFields) {
            target << c;
            defs << def;
        } else if (f && !f->isCalculated()) {
            target << f->index();
            defs << f->def();
        } else {
            target << -1;
            defs << def;
        }
    }
    // convert everything first, so a value that does not fit leaves the dataset as it was
    QList<QVariantList> rows;
    rows.reserve(content.rows.size());
    for (const QVariantList &row : content.rows) {
        QVariantList converted;
        for (int c = 0; c < target.size(); ++c) {
            if (target[c] < 0)
                continue;
            // row.value(c) gives a null QVariant for a row shorter than the field list; converted
            // holds only the kept columns, in file order.
            converted << normalizeValue(row.value(c), defs[c].type, defs[c].name);
        }
        rows << converted;
    }
    if (takeFields) {
        for (const FieldDef &def : content.fields)
            dataSet.addField(def);
    }
    if (dataSet.isActive())
        dataSet.close();
    // Refills the closed dataset one row per beginRow; i walks the converted values while c walks
    // the file's columns, skipping dropped ones.
    DataSet::Loader loader(dataSet);
    for (const QVariantList &row : rows) {
        loader.beginRow();
        int i = 0;
        for (int c = 0; c < target.size(); ++c)
            if (target[c] >= 0)
                loader.setValue(target[c], row[i++]);
    }
}

void saveDataPacketXml(const DataSet &dataSet, const QString &path)
{
    writeFile(path, writeXmlPacket(packetOf(dataSet)));
}

void saveDataPacketBinary(const DataSet &dataSet, const QString &path)
{
    writeFile(path, writeBinaryPacket(packetOf(dataSet)));
}

void loadDataPacket(DataSet &dataSet, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // Anything not starting with the binary magic is handed to the XML reader.
    const PacketContent content = isBinaryPacket(bytes) ? readBinaryPacket(bytes) : readXmlPacket(bytes);
    loadPacketInto(dataSet, content);
}

} // namespace velto
