#pragma once

#include <QByteArray>
#include <QString>

namespace velto {

class DataSet;

// Where an edition's cover picture lives: the JPEG file named after its CAPA, in the covers
// folder of the shop's settings. A name taken from the data never leaves that folder.
namespace covers {

// The settings' covers folder as a path: blanks around dropped and a final "\" or "/" (the
// settings' folder picker writes the Windows way) taken off; empty when none is set.
QString folder(const QString &pastaCapa);

// A CAPA reduced to a plain file name without extension: blanks around dropped, only the
// part after its last "/" or "\", control characters removed; "." and ".." give nothing.
QString fileName(const QString &capa);

// The cover file of `capa` in the folder (name + ".jpg"); empty when either is empty.
QString path(const QString &pastaCapa, const QString &capa);

// The cover file of the current edition (its CAPA), in TdmA's covers folder.
QString pathOf(const DataSet &editions);

// TdmA's covers folder, which must be set and exist; otherwise throws velto::Error saying so.
QString existingFolder();

// The two web sources of a cover: the distributor's image service, asked for the product
// number in the name's characters 1 to 8 and the edition number in 9 to 12, and the
// publisher's cover folder, asked for the whole name. `host` is a scheme and host ("http://"
// when it names no scheme); every part taken from the name is percent-encoded. Empty when
// `host` is.
QString serviceUrl(const QString &host, const QString &capa);
QString folderUrl(const QString &host, const QString &capa);

// Whether `data` is a whole JPEG picture: its start and end markers are there and it decodes.
bool isCompleteJpeg(const QByteArray &data);

} // namespace covers

} // namespace velto
