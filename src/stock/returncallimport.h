#pragma once

#include "stock/distributor/distributorfile.h"

#include <QList>
#include <QString>

#include <functional>

class TdmA;

namespace velto {

class DataSet;

// The steps of a return-call import from a distributor's file, without any window: the staged
// rows, the look-up of their editions, and the write of one new return call with an item for
// every batch of each edition found. The import command of the return-call items window
// (distributorimportflow.h) runs them between its dialogs.
namespace returncallimport {

using Progress = std::function<void(const QString &caption)>;

// Rebuilds `staging` in the return-call staging layout, empty and open.
void prepareStaging(DataSet &staging);
void stageRows(DataSet &staging, const QList<distributor::ReturnCallStagingRow> &rows);

// VerificarImportacao: for every staged row, the edition of its supplier, product number and
// edition number (EDICAO_CODIGO of the first found), or ERRO "Edição não encontrada"; ERRO
// also says what of the row must not be written (negative copies or price, a character the
// database cannot store). A row with an ERRO is not written.
void VerificarImportacao(TdmA &dm, DataSet &staging, const Progress &progress = {});

// A batch the write could not store, and why.
struct FailedBatch
{
    qint32 item = 0;            // the staged ITEM
    qint64 edicaoCodigo = 0;    // the batch's edition
    QString reason;
};

struct WriteResult
{
    qint64 ceId = 0;
    qint64 ceCodigo = 0;
    qint32 ceCodigof = 0;
    int written = 0;
    QList<FailedBatch> failed;
};

// GravarImportacao: one new return call numbered by the CE_CODIGOF of the staged row with the
// lowest ITEM (1 when below 1), and for every staged row without ERRO one item per batch of
// its edition; the item's ERRO tells where the file's copies, price and discount differ.
// Everything that needs no lock comes first, in one consistent read: every line's batches (a
// batch committed after that read is not in this return call, so the lines of a file are
// treated alike), and each item filled as the item dataset's edition look-up fills it and
// posted through its rules. Then, in one unit of work (fb::runUnitOfWork), the header takes the
// next free code, and only then are the batches' editions held in the order of their keys, as
// tills take them, until the commit: their figures read under that hold give each item the
// copies it settles, and the items are stored. A batch whose
// item cannot be posted or stored is left out and listed in the result. A conflict with
// another workstation runs the held part again, from the figures stored then. Past the
// unit's time, as on any other failure, nothing is written, nothing of it stays in the item
// dataset nor for the next item, and the failure is thrown. The quantity validators are off
// meanwhile and back afterwards, also after a failure.
WriteResult GravarImportacao(TdmA &dm, DataSet &staging, const Progress &progress = {});

// The message that lists the batches left out; empty when none.
QString failedBatchesText(const QList<FailedBatch> &failed);

} // namespace returncallimport
} // namespace velto
