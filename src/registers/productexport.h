#pragma once

#include <QByteArray>
#include <QString>

class QFileDialog;

namespace velto {

class DataSet;

// The product list for electronic invoices (NF-e): each listed edition becomes one product
// in the "|"-separated import layout of the emitter (version "1.02"), plain ASCII with CR LF
// after every line.

// The save dialog's fifth file type.
inline const QString ProductExportFilter = QStringLiteral("NFe (*.txt)");

// The file's bytes for the listed editions (TdmA.cdsEdicao), in the list's order. Walks the
// list with its cursor, which ends on the last row.
QByteArray productExportText(DataSet &editions);

// Writes productExportText() to `arquivo` through a temporary file that takes its name
// only when complete. Throws velto::Error when it cannot be written.
void writeProductExport(DataSet &editions, const QString &arquivo);

// The register's export offers the fifth file type (call before the common export).
void offerProductExport(QFileDialog &sdCadastro);

// After the common export: when its dialog was confirmed on the fifth file type, writes the
// product list to the chosen file (".txt" added when it has no extension).
void exportProductsForInvoices(const QFileDialog &sdCadastro, DataSet &editions);

} // namespace velto
