#pragma once

#include "stock/distributor/distributorfile.h"

#include <QString>

class QFileDialog;
class QWidget;

// The invoice import as the invoice-item window runs it: the open dialog, the supplier
// choice, the read with its questions and caption progress, the check, the preview and the
// write (invoiceimport.h). `janela` is the invoice-item window: its caption shows the
// progress and goes back to "Nota Item". One import at a time: a command given while one
// runs does nothing.
namespace velto::invoiceimport {

// aImportar: shows `odCadastro` in the invoices folder with the four formats' filter and runs
// the import of the format chosen on the file chosen. Cancelled: nothing happens.
void aImportarExecute(QWidget *janela, QFileDialog *odCadastro);

// aImportarMorvinta, aImportarDistrib, aImportarSIC, aImportarTransbanca: one import of the
// file named in `odCadastro`.
void importFile(QWidget *janela, distributor::Format formato, QFileDialog *odCadastro);
// The same for a file named directly.
void importFile(QWidget *janela, distributor::Format formato, const QString &arquivo);

// True while an import runs.
bool running();

} // namespace velto::invoiceimport
