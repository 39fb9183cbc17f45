#pragma once

#include <QString>

namespace velto {

class DataSet;

// "Chamada Encalhe Baixada": the return-call items a window holds, first to last, as the
// settled return-call file (distributor/returncallexport.h).
namespace settledreturncall {

// Writes the file to `arquivo` through a temporary file in the same folder, put in its place
// only once complete, so a failed write leaves any earlier file as it was. Throws the file's
// error.
void write(const DataSet &itens, const QString &arquivo);

} // namespace settledreturncall
} // namespace velto
