/*
 * Builds fifty thousand invoice lines in memory for each of four distributor formats, reads each
 * whole file with one readInvoiceFile call, and prints the milliseconds it took. A run that does
 * not come back read with exactly 50,000 rows prints its error and ends the program with 1.
 */
#include "stock/distributor/distributorfile.h"

#include <QElapsedTimer>

#include <cstdio>

using namespace velto::distributor;

// How fast a large distributor file is staged, per format (a month of a big newsstand is a few
// thousand lines; this reads 50 000).
int main()
{
    constexpr int Lines = 50000;
    // The distrib file opens with one "1;" line ahead of its "2;" lines, so it holds one line more
    // than it must yield rows.
    QByteArray morvinta, sic, distrib = "1;0123;Distribuidora\r\n", transbanca;
    QByteArray fixed(200, ' ');
    const QList<QPair<int, QByteArray>> columns = {
        {23, "00123"}, {28, "00004501"}, {36, "00001234"}, {44, "0056"}, {48, "000007891234567890"},
        {66, "PLACAR EDICAO HISTORICA"}, {96, "00000010"}, {139, "0000001250"}, {149, "0000001000"},
        {159, "COPA DO MUNDO"}, {189, "20261231"}};
    // Positions are counted from 1, so {23, "00123"} overwrites bytes 22 to 26; replace keeps each
    // record 200 bytes long.
    for (const auto &[at, value] : columns)
        fixed.replace(at - 1, value.size(), value);
    for (int i = 1; i <= Lines; ++i) {
        const QByteArray n = QByteArray::number(i);
        morvinta += "2;123;7;4501;0;7891234567890;" + n + ";0;Veja Edi\xE7\xE3o;56;0;Capa;56;10;0;0;12,90;25;"
                    "01/12/2026;31/12/2026;T;;;3;Atualidades;" + n + ";000012340056\r\n";
        sic += "56|" + n + "|Recreio|Cole\xE7\xE3o|Dinossauros|56|Infantil|Infantil|20|3,50|x|5,00|y|7890000000123\r\n";
        distrib += "2;0123;NF;" + n + ";56;M\xF4nica Teen;1290;x;25,5;10\r\n";
        transbanca += fixed + "\r\n";
    }
    // Each run refers to its buffer above instead of holding a copy, so the buffers must outlive
    // the loop.
    const struct { const char *name; Format format; const QByteArray &file; } runs[] = {
        {"morvinta", Format::Morvinta, morvinta},
        {"distrib", Format::Distrib, distrib},
        {"sic", Format::Sic, sic},
        {"transbanca", Format::Transbanca, transbanca},
    };
    ReadOptions options;
    options.fixedSupplierCodigo = 9;
    for (const auto &run : runs) {
        QElapsedTimer timer;
        timer.start();
        const InvoiceRead read = readInvoiceFile(run.format, run.file, options);
        const qint64 ms = timer.elapsed();
        // Ending at the first failure keeps any later timings from being printed.
        if (read.status != ReadStatus::Read || read.rows.size() != Lines) {
            std::fprintf(stderr, "%s: %s\n", run.name, qPrintable(read.error));
            return 1;
        }
        std::printf("%s_invoice_50000_lines_ms: %lld\n", run.name, static_cast<long long>(ms));
    }
    return 0;
}
