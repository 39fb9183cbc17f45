#pragma once

#include "data/dataset/field.h"

#include <QByteArray>
#include <QList>
#include <QVariantList>

namespace velto {

class DataSet;

// What both file forms carry, read fully before a dataset is touched.
struct PacketContent
{
    QList<FieldDef> fields;
    QList<QVariantList> rows;
};

PacketContent packetOf(const DataSet &dataSet);
void loadPacketInto(DataSet &dataSet, const PacketContent &content);
QString packetKindName(FieldKind kind);
FieldKind packetKindFromName(const QString &name, bool *ok);

QByteArray writeXmlPacket(const PacketContent &content);
PacketContent readXmlPacket(const QByteArray &bytes);     // throws DataError
QByteArray writeBinaryPacket(const PacketContent &content);
PacketContent readBinaryPacket(const QByteArray &bytes);  // throws DataError
bool isBinaryPacket(const QByteArray &bytes);

[[noreturn]] void refusePacket(const QString &why);
// Refuses a file whose fields repeat a name (names compare as the dataset compares them).
void checkPacketFields(const QList<FieldDef> &fields);
// Refuses a number that is no amount at all (NaN, infinities).
double checkedPacketFloat(double value);

} // namespace velto
