/*
 * Fuzzes every reader, invoice and return call for each format, with seed files mutated by random
 * insertions, deletions, cuts, duplicated runs and byte-order marks, then checks each result with
 * checkRead. A second slot writes random text through the return call export and reads it back
 * with the Morvinta reader. Random generators are seeded per row, and a failing input is reported
 * as hex so it can be replayed.
 */
#include "stock/distributor/distributorfile.h"
#include "stock/distributor/returncallexport.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace velto;
using namespace velto::distributor;

// Mutated files for every reader: whatever the bytes, a read ends in staged rows that fit their
// layout, a stop, or a message, never in a crash or a read past the buffer (run this suite under
// the address and undefined-behaviour sanitizers to see the latter).
namespace {

// Bounded for CI; VELTO_FUZZ_ITERATIONS runs longer by hand.
int iterations()
{
    // qEnvironmentVariableIntValue returns 0 when the variable is unset or not a number, which
    // falls back to 4000.
    const int wanted = qEnvironmentVariableIntValue("VELTO_FUZZ_ITERATIONS");
    return wanted > 0 ? wanted : 4000;
}

QByteArray morvinta()
{
    // A header line starting with R and two item lines starting with 2 and 3, all in
    // semicolon-separated columns.
    return "R;     Ponto;Fornecedor;      Nota;\r\n"
           "2;123;7;4501;8802;7891234567890;1234;0;Veja Edi\xE7\xE3o;56;0;Capa;56;10;0;0;12,90;25;01/12/2026;31/12/2026;T;;;3;Atualidades;1;000012340056\r\n"
           "3;123;7;4501;8802;;88;0;Quatro Rodas;301;0;;301;5;0;0;24,5;30,5;02/12/2026;02/01/2027;P;x;y;7;Carros;2;qr301\r\n";
}

QByteArray distribInvoice()
{
    return "1;0123;Distribuidora\r\n"
           "2;0123;NF;1234;56;M\xF4nica Teen;1290;x;25,5;10\r\n"
           "3;0123;1\r\n";
}

QByteArray distribReturnCall()
{
    return "1;0123;Distribuidora\r\n"
           "2;0123;X;1234;56;M\xF4nica Teen;0;1290;0;25,5;10;01122026;F\r\n"
           "2;0123;X;1234;57;M\xF4nica Teen;0;1290;0;25,5;10;01122026;P\r\n";
}

QByteArray sicInvoice()
{
    // Pipe-separated lines with no header; the second line has empty fields, so the seed already
    // covers optional values.
    return "56|1234|Recreio|Cole\xE7\xE3o|Dinossauros|56|Infantil|Infantil|20|3,50|x|5,00|y|7890000000123\r\n"
           "301|88|Quatro Rodas||Carros|301|\xC9poca|\xC9poca|5|20,00|x|25,00|y|\r\n";
}

QByteArray sicReturnCall()
{
    return "x|56|1234|Recreio|Cole\xE7\xE3o|56|10|35,00|5,00|7890000000123|Infantil|Infantil|Dinossauros\r\n"
           "x|301|88|Quatro Rodas||301|0|0|25,00||\xC9poca|\xC9poca|Carros\r\n";
}

QByteArray transbanca()
{
    // A fixed-width record: 200 spaces with each value written at its 1-based column, hence at -
    // 1, and the same line appears twice.
    QByteArray l(200, ' ');
    const QList<QPair<int, QByteArray>> fields = {
        {23, "00123"}, {28, "00004501"}, {36, "00001234"}, {44, "0056"}, {48, "000007891234567890"},
        {66, "PLACAR EDI\xC7\xC3O HIST\xD3RICA"}, {96, "00000010"}, {139, "0000001250"},
        {149, "0000001000"}, {159, "COPA DO MUNDO"}, {189, "20261231"}};
    for (const auto &[at, value] : fields)
        l.replace(at - 1, value.size(), value);
    return l + "\r\n" + l + "\r\n";
}

QByteArray mutate(QByteArray data, QRandomGenerator &rng)
{
    static const char interesting[] = {';', '|', '\r', '\n', '\0', ',', '.', '/', '-', ' ', '0', '9', 'F', '\xFF', '\xEF', '\xFE', '\x93'};
    // Between one and four mutations are made per file, each applied to the result of the previous
    // one.
    const int steps = 1 + int(rng.bounded(4));
    for (int s = 0; s < steps; ++s) {
        const qsizetype size = data.size();
        // On an empty buffer the position is 0, because bounded needs a range above zero; replace
        // is skipped then, and the other cases work at 0.
        const qsizetype at = size ? qsizetype(rng.bounded(quint64(size))) : 0;
        switch (rng.bounded(7)) {
        case 0: // replace a byte
            if (size)
                data[at] = char(rng.bounded(256));
            break;
        case 1: // insert a byte the formats care about
            // sizeof counts the 17 listed bytes, since the brace-initialised array has no
            // terminator.
            data.insert(at, interesting[rng.bounded(int(sizeof interesting))]);
            break;
        case 2: // delete a run
            // remove and mid stop at the buffer's end, so a run near the end is just shorter.
            data.remove(at, qsizetype(rng.bounded(40)));
            break;
        case 3: // duplicate a run
            data.insert(at, data.mid(at, qsizetype(rng.bounded(80))));
            break;
        case 4: // cut the file
            data.truncate(at);
            break;
        case 5: // a byte-order mark in front
            // Prepends either a UTF-8 or a UTF-16 little-endian byte-order mark.
            data.prepend(rng.bounded(2) ? "\xEF\xBB\xBF" : "\xFF\xFE");
            break;
        case 6: // a long run of one byte
            data.insert(at, QByteArray(qsizetype(rng.bounded(300)), interesting[rng.bounded(int(sizeof interesting))]));
            break;
        }
    }
    return data;
}

template<std::size_t N, typename Row>
void checkRead(const ReadResult<Row> &read, const std::array<StagingField, N> &layout)
{
    // A Failed read must carry a message and no rows, and a Stopped read no rows. A Read must give
    // rows with every required field set and no text longer than its layout size.
    switch (read.status) {
    case ReadStatus::Failed:
        QVERIFY(read.rows.isEmpty());
        QVERIFY(!read.error.isEmpty());
        break;
    case ReadStatus::Stopped:
        QVERIFY(read.rows.isEmpty());
        break;
    case ReadStatus::Read:
        for (const Row &row : read.rows) {
            QCOMPARE(missingRequiredField(row), QString());
            const QVariantList values = stagingValues(row);
            for (std::size_t i = 0; i < N; ++i) {
                if (layout[i].type == FieldType::Text)
                    QVERIFY(values.at(int(i)).toString().size() <= layout[i].size);
            }
        }
        break;
    }
}

} // namespace

class TestDistributorFuzz : public QObject
{
    Q_OBJECT

private slots:
    void mutatedFiles_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("returnCall");
        QTest::addColumn<QByteArray>("seed");
        QTest::newRow("Morvinta invoice") << int(Format::Morvinta) << false << morvinta();
        QTest::newRow("Morvinta return call") << int(Format::Morvinta) << true << morvinta();
        QTest::newRow("Distrib invoice") << int(Format::Distrib) << false << distribInvoice();
        QTest::newRow("Distrib return call") << int(Format::Distrib) << true << distribReturnCall();
        QTest::newRow("SIC invoice") << int(Format::Sic) << false << sicInvoice();
        QTest::newRow("SIC return call") << int(Format::Sic) << true << sicReturnCall();
        QTest::newRow("Transbanca invoice") << int(Format::Transbanca) << false << transbanca();
        QTest::newRow("Transbanca return call") << int(Format::Transbanca) << true << transbanca();
    }

    void mutatedFiles()
    {
        QFETCH(int, format);
        QFETCH(bool, returnCall);
        QFETCH(QByteArray, seed);
        const Format f = Format(format);

        ReadOptions o;
        o.today = QDate(2026, 12, 12);
        // The Morvinta seed is first read without a fixed supplier (0), the other formats with
        // supplier 9.
        o.fixedSupplierCodigo = f == Format::Morvinta ? 0 : 9;
        const auto readAndCheck = [&](const QByteArray &file) {
            if (returnCall) {
                const ReturnCallRead r = readReturnCallFile(f, file, o);
                checkRead(r, ReturnCallStagingLayout);
                return r.status;
            }
            const InvoiceRead r = readInvoiceFile(f, file, o);
            checkRead(r, InvoiceStagingLayout);
            return r.status;
        };
        // The unmutated seed must read cleanly, or the mutations would start from a file that is
        // already broken.
        QCOMPARE(readAndCheck(seed), ReadStatus::Read);

        // Each format and kind gets its own deterministic stream, so a failure reproduces at the
        // same iteration.
        QRandomGenerator rng(0x5eed + format * 2 + returnCall);
        const int Iterations = iterations();
        int read = 0;
        for (int i = 0; i < Iterations; ++i) {
            const QByteArray file = mutate(seed, rng);
            // About half the Morvinta reads run without a fixed supplier, and about one read in
            // eight refuses the point, which exercises the Stopped path.
            o.fixedSupplierCodigo = f == Format::Morvinta && rng.bounded(2) ? 0 : 9;
            const bool accept = rng.bounded(8) != 0;
            o.acceptPoint = [accept](const FilePoint &) { return accept; };
            const ReadStatus status = readAndCheck(file);
            // A failed QCOMPARE or QVERIFY inside checkRead only returns from checkRead, so the
            // failure is detected here and the input is reported as hex.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("input %1: %2").arg(i).arg(QString::fromLatin1(file.toHex()))));
            read += status == ReadStatus::Read;
        }
        // The mutations must leave some files readable, or the rows are never checked.
        QVERIFY2(read > Iterations / 50, qPrintable(QStringLiteral("only %1 files read").arg(read)));
    }

    void exportedTextReadsBackOrFailsCleanly()
    {
        QRandomGenerator rng(0xCE);
        const auto randomText = [&rng] {
            // The alphabet mixes separators, line breaks, quotes and characters outside Latin-1
            // such as the euro sign; the -1 below drops the string's terminating null.
            static const char16_t alphabet[] = u"aZ9 ;|\r\n\t\"çÃ€/\\.,-";
            QString s;
            const int n = int(rng.bounded(40));
            for (int i = 0; i < n; ++i)
                s += QChar(alphabet[rng.bounded(int(std::size(alphabet) - 1))]);
            return s;
        };
        for (int i = 0; i < 500; ++i) {
            SettledReturnCallItem item;
            item.ceCodigoF = qint32(rng.generate());
            item.produtoCodigoF = 1;
            item.edicaoCodigoF = 2;
            item.produtoNome = randomText();
            item.edicaoCapa = randomText();
            item.tituloCapa = randomText();
            item.codigoBarras = randomText();
            item.assuntoNome = randomText();
            item.tipoRecolhimento = randomText();
            item.capa = randomText();
            item.preco = Money::fromRaw(qint64(rng.bounded(100000000)));
            item.desconto = Money::fromRaw(qint64(rng.bounded(1000000)));
            item.fornecedorCodigo = 3;
            item.assuntoCodigo = 1;
            item.item = i;
            item.lancamento = item.recolhimento = QDate(2026, 12, 1);
            const QString line = settledReturnCallLine(item);
            // All 27 fields end in ';', so this count proves no ';' leaked from the random text,
            // and no line break may survive either.
            QCOMPARE(line.count(u';'), 27);
            QVERIFY(!line.contains(u'\r') && !line.contains(u'\n'));
            ReadOptions o;
            // With default options the read may fail, but if it reads, it must return exactly this
            // one item with its codes intact.
            const ReturnCallRead read = readReturnCallFile(Format::Morvinta, settledReturnCallFile({item}), o);
            checkRead(read, ReturnCallStagingLayout);
            if (read.status == ReadStatus::Read) {
                QCOMPARE(read.rows.size(), 1);
                QCOMPARE(read.rows[0].ceCodigoF, *item.ceCodigoF);
                QCOMPARE(read.rows[0].item, i);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestDistributorFuzz)
#include "tst_distributor_fuzz.moc"
