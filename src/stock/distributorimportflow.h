#pragma once

#include "stock/distributor/distributorfile.h"

#include <QString>

class QFileDialog;
class QWidget;

// The import of a distributor's file as the invoice-item and return-call-item windows run it:
// the open dialog with the four formats, the supplier choice, the read with its questions and
// the window's caption as progress, the check, the modal preview and the write of the kind's
// own steps (invoiceimport.h, returncallimport.h), behind the error box. The window's caption
// goes back to its resting text ("Nota Item", "Chamada Encalhe Item") at the end, and the
// staging set is closed whatever happened. One import at a time: a command given while one
// runs does nothing.
namespace velto::distributorimport {

enum class Kind { Invoice, ReturnCall };

// aImportar: shows `odCadastro` in the kind's folder (invoices, return calls) with the four
// formats' filters and imports the file chosen in the format chosen, Shift read as the file is
// confirmed. Cancelled: nothing happens.
void aImportarExecute(QWidget *window, QFileDialog *odCadastro, Kind kind);

// aImportarMorvinta, aImportarDistrib, aImportarSIC, aImportarTransbanca: one import of the
// file `path`. `keys` are the keys held as the file was chosen: with Shift the supplier is
// chosen in the register (a "Morvinta" file: the one "Morvinta" supplier, else the register).
void importFile(QWidget *window, Kind kind, distributor::Format format, const QString &path,
                Qt::KeyboardModifiers keys = {});

// True while an import runs.
bool running();

} // namespace velto::distributorimport
