#pragma once

#include <QString>

namespace velto {

class DataSet;

// Data-packet files: a dataset's fields and posted rows, in its current order, as XML
// (UTF-8) or in our binary form. Saving never touches the change log. Loading gives
// unchanged rows; a dataset without fields takes the file's, otherwise the file's columns
// go to the fields of the same name. A damaged or foreign file is refused with a DataError
// before the dataset changes.
void saveDataPacketXml(const DataSet &dataSet, const QString &path);
void saveDataPacketBinary(const DataSet &dataSet, const QString &path);
void loadDataPacket(DataSet &dataSet, const QString &path);

} // namespace velto
