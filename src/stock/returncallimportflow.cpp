/*
 * Connects the return-call import steps to the shared distributor import flow. returnCallKind
 * packs the steps into one ImportKind that distributorimport::importFile drives: the window title,
 * the questions on the file's first record, the staging preparation, the read into
 * dmA->cdsImportar, the edition look-up and the write. aImportarExecute lets the user choose the
 * file and its format, then hands both to importFile. The staging, read, look-up and write steps
 * all work on the same staging dataset, dmA->cdsImportar.
 */
#include "stock/returncallimportflow.h"

#include "common/error.h"
#include "common/messages.h"
#include "data/tdma/tdma.h"
#include "stock/distributorimportflow.h"
#include "stock/returncallimport.h"

#include <QFileDialog>

namespace velto::returncallimport {

using distributor::Format;
using distributorimport::askToContinue;
using distributorimport::FixedSupplier;

namespace {

const QString kTitulo = QStringLiteral("Chamada Encalhe Item");

// The questions the file's first record or line raises; false ends the import.
bool acceptPoint(Format formato, const FixedSupplier &fornecedor, const distributor::FilePoint &ponto)
{
    // Each question the user answers with no returns false, which ends the import before anything
    // is staged.
    switch (formato) {
    case Format::Morvinta:
        if (ponto.recordType == QLatin1String("1")
            && !askToContinue(QStringLiteral("Estoque"), QStringLiteral("Arquivo de estoque.\r\rContinuar?")))
            return false;
        if (ponto.recordType == QLatin1String("2")
            && !askToContinue(QStringLiteral("Nota"), QStringLiteral("Arquivo de nota.\r\rContinuar?")))
            return false;
        // A file whose point matches the expected point passes without a question; a different
        // point passes only when the user chooses to continue.
        return ponto.pointNumber == distributorimport::expectedPoint(fornecedor, ponto)
            || askToContinue(QStringLiteral("Chamada Encalhe"),
                             QStringLiteral("Arquivo é do ponto %1\n\nContinuar?").arg(ponto.pointNumber));
    case Format::Distrib:
    case Format::Transbanca:
        return ponto.pointNumber == fornecedor.codigof
            || askToContinue(QStringLiteral("Chamada Encalhe"),
                             QStringLiteral("Chamada encalhe é do ponto %1\n\nContinuar?").arg(ponto.pointNumber));
    // A SIC file raises no question and is always accepted.
    case Format::Sic:
        break;
    }
    return true;
}

bool read(Format formato, const QByteArray &bytes, const distributor::ReadOptions &opcoes)
{
    const distributor::ReturnCallRead lido = distributor::readReturnCallFile(formato, bytes, opcoes);
    // A read the user stopped ends the import quietly. A failed read throws its own message. Only
    // a completed read stages its rows.
    if (lido.status == distributor::ReadStatus::Stopped)
        return false;
    if (lido.status == distributor::ReadStatus::Failed)
        throw Error(lido.error);
    stageRows(dmA->cdsImportar, lido.rows);
    return true;
}

// OK in the preview: the write; the batches it had to leave out are listed once it is done.
bool write(const distributorimport::Progress &progresso)
{
    // A failure of the whole write propagates as an exception, so the warning below covers only
    // the batches left out of a write that succeeded.
    const WriteResult r = GravarImportacao(*dmA, dmA->cdsImportar, progresso);
    if (!r.failed.isEmpty())
        messages().show(Messages::Icon::Warning, QStringLiteral("Chamada Encalhe"), failedBatchesText(r.failed));
    return true;
}

const distributorimport::ImportKind &returnCallKind()
{
    // This is a function-local static, built once on first use and returned by reference, so every
    // import shares the same ImportKind.
    static const distributorimport::ImportKind kind{
        kTitulo,
        &acceptPoint,
        [] { prepareStaging(dmA->cdsImportar); },
        &read,
        [](const distributorimport::Progress &p) { VerificarImportacao(*dmA, dmA->cdsImportar, p); },
        &write,
    };
    return kind;
}

} // namespace

void importFile(QWidget *janela, Format formato, const QString &arquivo)
{
    distributorimport::importFile(janela, formato, arquivo, returnCallKind());
}

void aImportarExecute(QWidget *janela, QFileDialog *odCadastro)
{
    distributorimport::chooseFile(odCadastro, dmA->PastaCE, QStringLiteral("Chamada Encalhe"),
                                  {QStringLiteral("Morvinta (*.csv *.txt)"), QStringLiteral("Distrib (*.txt)"),
                                   QStringLiteral("SIC (*.rtx)"), QStringLiteral("Transbanca (*.rcl)")},
                                  [janela](Format f, const QString &arquivo) { importFile(janela, f, arquivo); });
}

} // namespace velto::returncallimport
