#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace velto {

class DataSet;

// The four files a register's rows are exported to, in the order the save dialog offers them.
enum class FormatoCadastro {
    CadastroCsv,   // ";"-separated text, values filled to a width by type
    CadastroTxt,   // the same text with a blank in place of every ";"
    CadastroXml,   // the dataset's data packet, XML in UTF-8
    CadastroCds,   // the dataset's data packet, binary
};

// The lines of the text export: the field labels, then one line per row in the dataset's
// current order; every value filled to its type's width and followed by `separador`, each
// line as the file holds it (a character outside Windows-1252 reads "?"). Nothing when the
// dataset has no rows.
QStringList linhasCadastro(const DataSet &dataSet, QChar separador);

// Writes the dataset's rows to `arquivo`. A row still being typed is posted first, so the
// file holds what the user sees; pending changes are written and stay pending (the change
// log is never merged). Text files are Windows-1252 with CR LF line ends.
void exportarCadastro(DataSet &dataSet, const QString &arquivo, FormatoCadastro formato);

} // namespace velto
