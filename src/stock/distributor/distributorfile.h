#pragma once

#include "stock/distributor/staging.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>

// Reading the distributors' invoice and return-call files into staged rows. The readers know
// nothing of windows or the database: the import hands them the file's bytes, today's date and
// the supplier it fixed, answers the point-number question and writes what they staged.
namespace velto::distributor {

enum class Format { Morvinta, Distrib, Sic, Transbanca };

// The name a supplier's TIPO_ARQUIVO gives the format ("Morvinta", "Distrib", "SIC",
// "Transbanca").
QString formatName(Format format);

// The number under which the distributor knows the newsstand, as the file carries it.
struct FilePoint
{
    qint32 pointNumber = 0;
    // "Morvinta" only: the first record's type (its first field) and supplier code (field 3;
    // 0 when a supplier is fixed and the field is no number).
    QString recordType;
    qint32 supplierCodigo = 0;
};

struct ReadOptions
{
    QDate today = QDate::currentDate();
    // CODIGO of the supplier the import fixed for the whole file; 0 when none is fixed, which
    // only a "Morvinta" import does (each record then names its supplier).
    qint32 fixedSupplierCodigo = 0;
    // Called once before the first row is staged, with the file's point number ("SIC" files
    // carry none); returning false stops the read and nothing is staged.
    std::function<bool(const FilePoint &)> acceptPoint;
    // Called before each line is read (1-based number and text), for the import's progress.
    std::function<void(int, const QString &)> beforeLine;
};

enum class ReadStatus { Read, Stopped, Failed };

template<typename Row>
struct ReadResult
{
    ReadStatus status = ReadStatus::Read;
    QList<Row> rows;  // only when status is Read
    QString error;    // when Failed: the message to show, naming the line
    int errorLine = 0; // when Failed: the 1-based line, 0 for the whole file
};

using InvoiceRead = ReadResult<InvoiceStagingRow>;
using ReturnCallRead = ReadResult<ReturnCallStagingRow>;

// The reader of the format for the direction of the import.
InvoiceRead readInvoiceFile(Format format, const QByteArray &file, const ReadOptions &options);
ReturnCallRead readReturnCallFile(Format format, const QByteArray &file, const ReadOptions &options);

} // namespace velto::distributor
