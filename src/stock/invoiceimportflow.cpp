/*
 * Supplies the invoice-item form of the shared distributor import as one ImportKind: the point
 * questions, the staging rebuild, the read into dmA->cdsImportar, the check and the write.
 * distributorimport::importFile runs that kind between its dialogs. The public entry points only
 * choose the file or format and hand over the kind, and running() reports the shared flow's state.
 */
#include "stock/invoiceimportflow.h"

#include "data/dataset/dataset.h"
#include "data/tdma/tdma.h"
#include "stock/distributorimportflow.h"
#include "stock/invoiceimport.h"
#include "stock/stagedrows.h"

#include <QFileDialog>

namespace velto::invoiceimport {

using distributor::Format;
using distributorimport::askToContinue;
using distributorimport::FixedSupplier;

namespace {

// The questions the file's first record or line raises; false ends the import.
bool acceptPoint(Format formato, const FixedSupplier &fornecedor, const distributor::FilePoint &ponto)
{
    // For Morvinta, a first record of type "3" is asked about first, and declining ends the import
    // before the point is compared. Accepting goes on to compare the point with expectedPoint.
    switch (formato) {
    case Format::Morvinta:
        if (ponto.recordType == QLatin1String("3")
            && !askToContinue(QStringLiteral("Chamada Encalhe"), QStringLiteral("Arquivo de chamada encalhe.\r\rContinuar?")))
            return false;
        return ponto.pointNumber == distributorimport::expectedPoint(fornecedor, ponto)
            || askToContinue(QStringLiteral("Nota"),
                             QStringLiteral("Arquivo é do ponto %1\n\nContinuar?").arg(ponto.pointNumber));
    // Distrib and Transbanca compare the file's point with the supplier's own codigof instead.
    case Format::Distrib:
    case Format::Transbanca:
        return ponto.pointNumber == fornecedor.codigof
            || askToContinue(QStringLiteral("Nota"), QStringLiteral("Nota é do ponto %1\n\nContinuar?").arg(ponto.pointNumber));
    // Sic files raise no question: the break falls through to true.
    case Format::Sic:
        break;
    }
    return true;
}

bool read(Format formato, const QByteArray &bytes, const distributor::ReadOptions &opcoes)
{
    // Stopped returns false with nothing staged. Failed throws the reader's error text. Otherwise
    // the rows are appended to whatever cdsImportar already holds.
    const distributor::InvoiceRead lido = distributor::readInvoiceFile(formato, bytes, opcoes);
    if (lido.status == distributor::ReadStatus::Stopped)
        return false;
    if (lido.status == distributor::ReadStatus::Failed)
        throw Error(lido.error);
    stageRows(dmA->cdsImportar, lido.rows);
    return true;
}

// OK in the preview: the write, all or nothing. A row that fails is marked and current, so
// the preview stays open on it with the reason.
bool write(const distributorimport::Progress &progresso)
{
    DataSet &staging = dmA->cdsImportar;
    try {
        GravarImportacao(*dmA, staging, QDate::currentDate(), progresso);
    } catch (const WriteFailure &falha) {
        // The failed row is found by its ITEM number. The reason is cut to stagedrows::ErrorSize
        // characters before it goes into ERRO. When no row has that ITEM, nothing is marked, but
        // the failure still propagates.
        if (staging.locate(QStringLiteral("ITEM"), {falha.item()})) {
            staging.edit();
            staging.fieldByName(QStringLiteral("ERRO")).setValue(falha.reason().left(stagedrows::ErrorSize));
            staging.post();
        }
        // Rethrown after marking, so the flow still sees the write as failed.
        throw;
    }
    return true;
}

const distributorimport::ImportKind &invoiceKind()
{
    // Built once, on the first call. The lambdas read dmA only when they run, so each import uses
    // the module current at that moment.
    static const distributorimport::ImportKind kind{
        QStringLiteral("Nota Item"),
        &acceptPoint,
        [] { prepareStaging(dmA->cdsImportar); },
        &read,
        [](const distributorimport::Progress &p) { VerificarImportacao(*dmA, dmA->cdsImportar, p); },
        &write,
    };
    return kind;
}

} // namespace

bool running()
{
    return distributorimport::running();
}

void importFile(QWidget *janela, Format formato, const QString &arquivo)
{
    distributorimport::importFile(janela, formato, arquivo, invoiceKind());
}

void importFile(QWidget *janela, Format formato, QFileDialog *odCadastro)
{
    // With no file selected, value(0) yields an empty name, and that name is passed on unchanged.
    importFile(janela, formato, odCadastro->selectedFiles().value(0));
}

void aImportarExecute(QWidget *janela, QFileDialog *odCadastro)
{
    distributorimport::chooseFile(odCadastro, dmA->PastaNota, QStringLiteral("Nota"),
                                  {QStringLiteral("Morvinta (*.csv *.txt)"), QStringLiteral("Distrib (*.txt)"),
                                   QStringLiteral("SIC (*.rtx)"), QStringLiteral("Transbanca (*.lct)")},
                                  [janela](Format f, const QString &arquivo) { importFile(janela, f, arquivo); });
}

} // namespace velto::invoiceimport
