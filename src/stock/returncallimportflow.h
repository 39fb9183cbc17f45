#pragma once

#include "stock/distributor/distributorfile.h"

#include <QString>

class QFileDialog;
class QWidget;

// The return-call import as the return-call items window runs it: the open dialog, the
// supplier choice, the read with its questions and caption progress, the edition look-up, the
// preview and the write (returncallimport.h), with the batches left out listed at the end.
// `janela` is the window: its caption shows the progress and goes back to
// "Chamada Encalhe Item". One import at a time: a command given while one runs does nothing.
namespace velto::returncallimport {

// aImportar: shows `odCadastro` in the return-calls folder with the four formats' filter and
// runs the import of the format chosen on the file chosen. Cancelled: nothing happens.
void aImportarExecute(QWidget *janela, QFileDialog *odCadastro);

// aImportarMorvinta, aImportarDistrib, aImportarSIC, aImportarTransbanca: one import of the
// file named directly.
void importFile(QWidget *janela, distributor::Format formato, const QString &arquivo);

} // namespace velto::returncallimport
