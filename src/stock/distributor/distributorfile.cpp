/*
 * Gives each distributor format its display name and sends an invoice or return-call file to the
 * reader of its format. Every function is a switch over the four Format values. A value outside
 * them falls through to a default-constructed result: an empty name, or a ReadResult with status
 * Read, no rows and no error.
 */
#include "stock/distributor/distributorfile.h"

#include "stock/distributor/distrib.h"
#include "stock/distributor/morvinta.h"
#include "stock/distributor/sic.h"
#include "stock/distributor/transbanca.h"

namespace velto::distributor {

// The returned text is the name a supplier record's TIPO_ARQUIVO must carry, so "SIC" stays upper
// case while the enumerator is Sic.
QString formatName(Format format)
{
    switch (format) {
    case Format::Morvinta:
        return QStringLiteral("Morvinta");
    case Format::Distrib:
        return QStringLiteral("Distrib");
    case Format::Sic:
        return QStringLiteral("SIC");
    case Format::Transbanca:
        return QStringLiteral("Transbanca");
    }
    return {};
}

// The reader gets the file's raw bytes and decodes them itself, because the formats differ in
// decoding and separators.
InvoiceRead readInvoiceFile(Format format, const QByteArray &file, const ReadOptions &options)
{
    switch (format) {
    case Format::Morvinta:
        return readMorvintaInvoices(file, options);
    case Format::Distrib:
        return readDistribInvoices(file, options);
    case Format::Sic:
        return readSicInvoices(file, options);
    case Format::Transbanca:
        return readTransbancaInvoices(file, options);
    }
    return {};
}

// Pairs with readInvoiceFile format by format, so the same ReadOptions drive both directions.
ReturnCallRead readReturnCallFile(Format format, const QByteArray &file, const ReadOptions &options)
{
    switch (format) {
    case Format::Morvinta:
        return readMorvintaReturnCalls(file, options);
    case Format::Distrib:
        return readDistribReturnCalls(file, options);
    case Format::Sic:
        return readSicReturnCalls(file, options);
    case Format::Transbanca:
        return readTransbancaReturnCalls(file, options);
    }
    return {};
}

} // namespace velto::distributor
