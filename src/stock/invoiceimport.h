#pragma once

#include "common/error.h"
#include "stock/distributor/distributorfile.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class TdmA;

namespace velto {

class DataSet;

// The steps of an invoice import from a distributor's file, without any window: the staged
// rows into the staging set, their check, and their write as invoice items. The import
// command of the invoice-item window (distributorimportflow.h) runs them between its dialogs.
namespace invoiceimport {

// Called before each row is checked or written, with the caption to show ("Verificar " and
// the product's name, or the name alone); the caller shows it and lets the window breathe.
using Progress = std::function<void(const QString &caption)>;

// Rebuilds `staging` in the invoice staging layout, empty and open.
void prepareStaging(DataSet &staging);
// Appends the rows read from the file, in file order.
void stageRows(DataSet &staging, const QList<distributor::InvoiceStagingRow> &rows);

// The invoice number a row is written under: the file's, or 1 when that is below 1. The
// check looks for the row's edition under the same number.
qint32 invoiceNumber(qint32 notaCodigoF);

// VerificarImportacao: for every staged row, whether its edition already stands on an invoice
// of that number (one query per hundred product numbers), whether its subject is registered,
// and whether its values can be written at all (negative copies or price, a character the
// database cannot keep). Sets ASSUNTO_CADASTRADO and ERRO; a row with an ERRO is not written.
void VerificarImportacao(TdmA &dm, DataSet &staging, const Progress &progress = {});

// A write that failed at one staged row: nothing of the import was written.
class WriteFailure : public Error
{
public:
    WriteFailure(qint32 item, const QString &reason)
        : Error(QStringLiteral("Item %1: %2").arg(item).arg(reason)), m_item(item), m_reason(reason)
    {
    }
    qint32 item() const { return m_item; }
    const QString &reason() const { return m_reason; }

private:
    qint32 m_item;
    QString m_reason;
};

// GravarImportacao: writes the staged rows without ERRO, in ITEM order, as items of
// TdmA.cdsNotaItem through its own rules (the day's open invoice of the row's number, found
// or created; the product found, or created with the registers of code 1; a new edition batch
// per row), all in one transaction. A failure at any row writes nothing and throws
// WriteFailure naming it; the staging rows are left as they are. Returns the rows written.
int GravarImportacao(TdmA &dm, DataSet &staging, const QDate &today = QDate::currentDate(),
                     const Progress &progress = {});

} // namespace invoiceimport
} // namespace velto
