#pragma once

#include "stock/distributor/distributorfile.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;
class QWidget;

// What the invoice import and the return-call import share around their own steps: the open
// dialog with the four formats, the supplier choice, the questions, the read with the window
// caption as progress, the preview and its write. Only one import runs at a time.
namespace velto::distributorimport {

using Progress = std::function<void(const QString &caption)>;

// The supplier the import fixed for the whole file; CODIGO 0 when each record names its own.
struct FixedSupplier
{
    qint32 codigo = 0;
    qint32 codigof = 0;
};

// The window's caption as progress; the window is let breathe a few times a second, not for
// every line, so a long file is not slowed down by its own progress.
class CaptionProgress
{
public:
    explicit CaptionProgress(QWidget *janela);
    void operator()(const QString &texto);

private:
    QWidget *m_janela;
    QElapsedTimer m_relogio;
};

// An OK/Cancel question; true for OK.
bool askToContinue(const QString &titulo, const QString &texto);

// The point number the file should carry: the fixed supplier's CODIGOF, or, when none is
// known, the CODIGOF of the supplier the "Morvinta" record names (0 when there is none).
qint32 expectedPoint(const FixedSupplier &fornecedor, const distributor::FilePoint &ponto);

// One import as a window runs it, the steps that differ from one kind to the other.
struct ImportKind
{
    QString titulo;   // the window's caption at rest
    // The questions the file's first record raises; false ends the import.
    std::function<bool(distributor::Format, const FixedSupplier &, const distributor::FilePoint &)> acceptPoint;
    // Rebuilds the staging set in the kind's layout.
    std::function<void()> prepare;
    // Reads the file into the staging set; false when a question stopped it. Throws the
    // reader's failure.
    std::function<bool(distributor::Format, const QByteArray &, const distributor::ReadOptions &)> read;
    // Checks the staged rows before the preview.
    std::function<void(const Progress &)> check;
    // OK in the preview; false (or a failure, which is shown) keeps the preview open.
    std::function<bool(const Progress &)> write;
};

// The supplier choice, the read with its questions, the check, the modal preview and the
// write, behind the error box; the staging set is closed at the end whatever happened.
// Does nothing while another import runs.
void importFile(QWidget *janela, distributor::Format formato, const QString &arquivo, const ImportKind &kind);

// The open dialog in `pasta` on `nome` with the four formats' filters (in the order of
// distributor::Format); confirmed, `importar` runs on the format and the file chosen.
void chooseFile(QFileDialog *odCadastro, const QString &pasta, const QString &nome, const QStringList &filtros,
                const std::function<void(distributor::Format, const QString &)> &importar);

// True while an import runs.
bool running();

} // namespace velto::distributorimport
