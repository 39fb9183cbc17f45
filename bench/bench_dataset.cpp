// The dataset engine at 10,000, 100,000 and 1,000,000 rows of twenty mixed columns: load, sort
// by two text columns, the ";" export, and (at 100,000) 10,000 edits applied. Each beside its
// floor written against the bare Firebird client, its statement prepared once: the same rows
// fetched in a read-only transaction and every value read and kept (and, as before, read
// alone, for comparison); fetched, formatted and written as
// the export writes them; the same updates in one writing transaction, each returning the
// whole row as stored (as the apply must, to hold what the server stored) and every value of
// it read. Measured and floor runs alternate, so a drift of a shared machine hits both.
// CPU figures are this process's own (the server is another process); wall figures follow.
// The floors are never inlined, so a profiler can count their instructions by name.
//
// Usage: bench_dataset [largest rows, default 1000000] [apply: the apply alone; load: the load
//        alone, as under a profiler] [runs of the apply]

#include "bareclient.h"

#include "common/money.h"
#include "data/cadastro/exportacao.h"
#include "data/dataset/dataset.h"
#include "data/dataset/provider.h"
#include "data/firebird/connection.h"
#include "spread.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <optional>
#include <charconv>
#include <memory>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace velto;

namespace {

constexpr int Sizes[] = {10000, 100000, 1000000};
constexpr int Edits = 10000;
constexpr int ApplyRuns = 15;

const char *const Table =
    "CREATE TABLE BD (ID INTEGER NOT NULL PRIMARY KEY, Q1 INTEGER, Q2 INTEGER, Q3 INTEGER, Q4 INTEGER, Q5 INTEGER, "
    "V1 NUMERIC(18,4), V2 NUMERIC(18,4), V3 NUMERIC(18,4), V4 NUMERIC(18,4), "
    "N1 VARCHAR(30), N2 VARCHAR(20), N3 VARCHAR(40), N4 VARCHAR(13), N5 VARCHAR(10), "
    "F CHAR(1), D1 DATE, D2 DATE, T TIMESTAMP, X DOUBLE PRECISION)";

const char *const Fill =
    "EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN WHILE (I < %2) DO BEGIN "
    "INSERT INTO BD VALUES (:I, MOD(:I, 97), MOD(:I, 13), :I * 3, MOD(:I, 1000), 7, "
    ":I / 7.0, :I / 3.0, 12.5, MOD(:I, 100) / 4.0, "
    "IIF(MOD(:I, 3) = 0, 'revista ', 'Revista ') || IIF(MOD(:I, 5) = 0, 'número ', 'Numero ') || MOD(:I * 7919, 100000), "
    "IIF(MOD(:I, 2) = 0, 'Editora ', 'EDITORA ') || MOD(:I * 31, 5000), 'Observação da edição ' || :I, "
    "'789' || LPAD(:I, 10, '0'), 'Cx ' || MOD(:I, 300), IIF(MOD(:I, 2) = 0, 'S', 'N'), "
    "DATE '2024-01-01' + MOD(:I, 365), DATE '2024-02-01' + MOD(:I, 30), TIMESTAMP '2024-01-01 08:00' + :I / 1440.0, "
    ":I / 3.0); I = I + 1; END END";

QString select(int rows)
{
    return QStringLiteral("SELECT ID, Q1, Q2, Q3, Q4, Q5, V1, V2, V3, V4, N1, N2, N3, N4, N5, F, D1, D2, T, X "
                          "FROM BD WHERE ID < %1 ORDER BY ID").arg(rows);
}

using bench::measure;
using bench::Sample;
using bench::Series;

void print(const char *name, int rows, double value)
{
    std::printf("%s@%d: %.3f\n", name, rows, value);
}

void printPair(const char *name, int rows, const Series &a, const Series &floor)
{
    std::printf("%s@%d: cpu %.1f ms (floor %.1f, ratio %.2f); wall %.1f ms (floor %.1f, ratio %.2f);"
                " user cpu %.1f ms (floor %.1f)\n", name, rows,
                bench::median(a.cpu), bench::median(floor.cpu), bench::median(a.cpu) / bench::median(floor.cpu), bench::median(a.wall),
                bench::median(floor.wall), bench::median(a.wall) / bench::median(floor.wall), bench::median(a.user),
                bench::median(floor.user));
}

// ---- the floors ----

// What a load's floor keeps: every value's bytes one after another (a text by its own length,
// after it), in blocks of a mebibyte, and a null flag a value: the rows held as compactly as
// they come, as a load must hold them.
class KeptRows
{
public:
    void clear()
    {
        m_blocks.clear();
        m_used = Block;
    }
    void keep(const unsigned char *buf, const bench::Layout &layout)
    {
        for (const auto &f : layout.fields) {
            const bool null = *reinterpret_cast<const short *>(buf + f.nullOffset) != 0;
            unsigned char *at = room(1);
            *at = null ? 1 : 0;
            if (null)
                continue;
            const unsigned char *p = buf + f.offset;
            unsigned n = f.length;
            if (f.type == SQL_VARYING)
                n = *reinterpret_cast<const unsigned short *>(p) + 2u;
            std::memcpy(room(n), p, n);
        }
    }

private:
    static constexpr std::size_t Block = 1 << 20;
    unsigned char *room(std::size_t n)
    {
        if (m_used + n > Block) {
            m_blocks.push_back(std::make_unique<unsigned char[]>(Block));
            m_used = 0;
        }
        unsigned char *at = m_blocks.back().get() + m_used;
        m_used += n;
        return at;
    }

    std::vector<std::unique_ptr<unsigned char[]>> m_blocks;
    std::size_t m_used = Block;
};

// The load's floor: every value read out of the client's buffer and kept, in a read-only
// transaction as the load's.
[[gnu::noinline]] void bareLoad(bench::BareClient &bare, bench::TypedStatement &select, KeptRows &kept)
{
    Firebird::ITransaction *tr = bare.beginReadOnly();
    select.each(tr, [&](const unsigned char *buf) { kept.keep(buf, select.output()); });
    tr->commit(&bare.status());
}

// The same, every value read and nothing kept: the client loop alone (the floor the load was
// measured against before).
[[gnu::noinline]] std::size_t bareRead(bench::BareClient &bare, bench::TypedStatement &select)
{
    Firebird::ITransaction *tr = bare.beginReadOnly();
    select.run(tr);
    tr->commit(&bare.status());
    return select.checksum();
}

// Writes into a line buffer, as the export lays values out.
struct Line
{
    char buf[4096];
    int n = 0;
    void pad(int from, int width, bool left)
    {
        const int len = n - from;
        if (len >= width)
            return;
        if (left) {
            std::memset(buf + n, ' ', std::size_t(width - len));
        } else {
            std::memmove(buf + from + (width - len), buf + from, std::size_t(len));
            std::memset(buf + from, ' ', std::size_t(width - len));
        }
        n = from + width;
    }
    void integer(qint64 v, int width)
    {
        const int from = n;
        n = int(std::to_chars(buf + n, buf + sizeof buf, v).ptr - buf);
        pad(from, width, false);
    }
    void fixed4(qint64 raw, int width)   // ten-thousandths as "0.00##" with ","
    {
        const int from = n;
        if (raw < 0)
            buf[n++] = '-';
        const quint64 a = raw < 0 ? quint64(-raw) : quint64(raw);
        n = int(std::to_chars(buf + n, buf + sizeof buf, a / 10000).ptr - buf);
        buf[n++] = ',';
        const unsigned frac = unsigned(a % 10000);
        const char d[4] = {char('0' + frac / 1000), char('0' + frac / 100 % 10), char('0' + frac / 10 % 10), char('0' + frac % 10)};
        const int keep = d[3] != '0' ? 4 : d[2] != '0' ? 3 : 2;
        std::memcpy(buf + n, d, std::size_t(keep));
        n += keep;
        pad(from, width, false);
    }
    void text(const unsigned char *p, unsigned len, int width)   // UTF-8 to Windows-1252
    {
        int chars = 0;
        for (unsigned i = 0; i < len; ++chars) {
            const unsigned char c = p[i];
            if (c < 0x80) {
                buf[n++] = char(c);
                ++i;
            } else if ((c & 0xE0) == 0xC0 && i + 1 < len && c <= 0xC3) {
                buf[n++] = char(((c & 0x1F) << 6) | (p[i + 1] & 0x3F));
                i += 2;
            } else {
                buf[n++] = '?';
                i += (c & 0xF0) == 0xF0 ? 4 : (c & 0xE0) == 0xE0 ? 3 : 2;
            }
        }
        for (; chars < width; ++chars)
            buf[n++] = ' ';
    }
    void two(int v) { buf[n++] = char('0' + v / 10); buf[n++] = char('0' + v % 10); }
    void date(int mjd)
    {
        // civil date from days (Howard Hinnant's algorithm); day 0 is 17 Nov 1858
        const long zz = long(mjd) - 40587 + 719468;   // days since 0000-03-01
        const long era = (zz >= 0 ? zz : zz - 146096) / 146097;
        const long doe = zz - era * 146097;
        const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const long mp = (5 * doy + 2) / 153;
        const int day = int(doy - (153 * mp + 2) / 5 + 1);
        const int month = int(mp < 10 ? mp + 3 : mp - 9);
        const int year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
        two(day);
        buf[n++] = '/';
        two(month);
        buf[n++] = '/';
        two(year / 100);
        two(year % 100);
    }
    void time(unsigned tenthsOfMs)
    {
        const unsigned s = tenthsOfMs / 10000;
        two(int(s / 3600));
        buf[n++] = ':';
        two(int(s / 60 % 60));
        buf[n++] = ':';
        two(int(s % 60));
    }
};

// The export's floor: the rows fetched, every value formatted as the ";" export writes it and
// each line written through one buffered file.
void bareExport(bench::BareClient &bare, bench::TypedStatement &select, const QString &path)
{
    FILE *out = std::fopen(path.toLocal8Bit().constData(), "wb");
    std::setvbuf(out, nullptr, _IOFBF, 1 << 16);
    const bench::Layout *layout = nullptr;
    std::vector<int> widths;
    Firebird::IMessageMetadata *meta = select.outputMetadata();
    Firebird::ITransaction *tr = bare.beginReadOnly();
    select.each(tr, [&](const unsigned char *buf) {
        if (!layout) {
            layout = &select.output();
            Line header;
            for (unsigned i = 0; i < layout->fields.size(); ++i) {
                const char *alias = meta->getAlias(&bare.status(), i);
                header.text(reinterpret_cast<const unsigned char *>(alias), unsigned(std::strlen(alias)), 0);
                header.buf[header.n++] = ';';
                widths.push_back(int(meta->getLength(&bare.status(), i) / 4));
            }
            header.buf[header.n++] = '\r';
            header.buf[header.n++] = '\n';
            std::fwrite(header.buf, 1, std::size_t(header.n), out);
        }
        Line line;
        for (std::size_t i = 0; i < layout->fields.size(); ++i) {
            const auto &f = layout->fields[i];
            const bool null = *reinterpret_cast<const short *>(buf + f.nullOffset);
            const unsigned char *p = buf + f.offset;
            switch (f.type) {
            case SQL_LONG:
                if (null) line.pad(line.n, 10, false); else line.integer(*reinterpret_cast<const qint32 *>(p), 10);
                break;
            case SQL_INT64:
                line.fixed4(null ? 0 : *reinterpret_cast<const qint64 *>(p), 20);
                break;
            case SQL_DOUBLE:
                line.fixed4(null ? 0 : std::llround(*reinterpret_cast<const double *>(p) * 10000), 20);
                break;
            case SQL_VARYING:
                line.text(p + 2, null ? 0 : *reinterpret_cast<const unsigned short *>(p), widths[i]);
                break;
            case SQL_TEXT: {
                unsigned len = null ? 0 : f.length;
                while (len > 0 && p[len - 1] == ' ')
                    --len;
                line.text(p, len, widths[i]);
                break;
            }
            case SQL_TYPE_DATE: {
                const int from = line.n;
                if (!null)
                    line.date(*reinterpret_cast<const ISC_DATE *>(p));
                line.pad(from, 10, true);
                break;
            }
            case SQL_TIMESTAMP: {
                const int from = line.n;
                if (!null) {
                    const auto *ts = reinterpret_cast<const ISC_TIMESTAMP *>(p);
                    line.date(ts->timestamp_date);
                    line.buf[line.n++] = ' ';
                    line.time(ts->timestamp_time);
                }
                line.pad(from, 19, true);
                break;
            }
            default:
                break;
            }
            line.buf[line.n++] = ';';
        }
        line.buf[line.n++] = '\r';
        line.buf[line.n++] = '\n';
        std::fwrite(line.buf, 1, std::size_t(line.n), out);
    });
    tr->commit(&bare.status());
    std::fclose(out);
}

// The apply's floor: the same updates through one prepared statement, each returning the row
// as stored (every value read), in one writing transaction.
const char *const ApplyUpdate = "UPDATE BD SET V1 = ?, Q2 = ? WHERE ID = ? RETURNING ID, Q1, Q2, Q3, Q4, Q5, V1, V2, "
                                "V3, V4, N1, N2, N3, N4, N5, F, D1, D2, T, X";

[[gnu::noinline]] void bareUpdate(bench::BareClient &bare, bench::TypedStatement &update,
                                  const std::vector<std::array<qint64, 3>> &rows)
{
    Firebird::ITransaction *tr = bare.beginReadCommitted();
    for (const auto &r : rows) {
        update.setScaled(0, r[0], -4);   // money in ten-thousandths
        update.setInteger(1, r[1]);
        update.setInteger(2, r[2]);
        if (update.run(tr) != 1)
            std::exit(1);
    }
    tr->commit(&bare.status());
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QCoreApplication app(argc, argv);
    const int largest = argc > 1 ? std::atoi(argv[1]) : Sizes[2];
    // "apply" as the second argument measures the apply alone
    const bool applyOnly = argc > 2 && std::strcmp(argv[2], "apply") == 0;
    const bool loadOnly = argc > 2 && std::strcmp(argv[2], "load") == 0;
    // fewer runs of the apply, as under a profiler
    const int applyRuns = argc > 3 ? std::max(1, std::atoi(argv[3])) : ApplyRuns;
    test::TestDatabase db(test::TestDatabase::Schema::Empty);
    fb::Connection c(db.params());
    c.execute(QString::fromLatin1(Table));
    bench::BareClient bare(db.connectionString(), db.login().user, db.login().password);
    QTemporaryDir dir;
    std::printf("figures: name@rows: median of the runs; cpu is this process's own time\n");

    int filled = 0;
    std::size_t checksum = 0;   // what the floor read, printed so the reading is not optimised away
    for (const int rows : Sizes) {
        if (rows > largest)
            break;
        c.execute(QString::fromLatin1(Fill).arg(filled).arg(rows));
        filled = rows;
        const int runs = rows >= 1000000 ? 3 : 5;
        const QString sql = select(rows);
        bench::TypedStatement floorSelect(bare, sql.toUtf8().constData());

        Series load, loadFloor, readFloor, sort, exp, expFloor, loadExp;
        KeptRows kept;
        const auto floors = [&] {
            loadFloor.add(measure([&] { bareLoad(bare, floorSelect, kept); }));
            kept.clear();
            readFloor.add(measure([&] { checksum += bareRead(bare, floorSelect); }));
        };
        std::vector<double> exportPeak;
        DataSet ds;
        for (int run = 0; run < (applyOnly ? 0 : runs); ++run) {
            const bool floorFirst = run % 2 == 1;
            if (floorFirst)
                floors();
            ds.close();
            ds.clearFields();
            Provider provider(c, sql);
            const Sample l = measure([&] { provider.open(ds); });
            load.add(l);
            if (!floorFirst)
                floors();
            if (loadOnly)
                continue;

            IndexDef index;
            index.name = QStringLiteral("NOMES");
            index.fields = QStringList{QStringLiteral("N2"), QStringLiteral("N1")};
            index.caseInsensitive = true;
            ds.addIndex(index);
            sort.add(measure([&] { ds.setIndexName(QStringLiteral("NOMES")); }));
            ds.setIndexName(QString());

            const QString file = dir.filePath(QStringLiteral("bd.csv"));
            if (floorFirst)
                expFloor.add(measure([&] { bareExport(bare, floorSelect, file + QStringLiteral(".floor")); }));
            const long rss = bench::resetPeak();
            const Sample e = measure([&] { exportarCadastro(ds, file, FormatoCadastro::CadastroCsv); });
            exportPeak.push_back(bench::peakGrowthMb(rss));
            exp.add(e);
            loadExp.add({l.cpu + e.cpu, l.wall + e.wall, l.user + e.user});
            if (!floorFirst)
                expFloor.add(measure([&] { bareExport(bare, floorSelect, file + QStringLiteral(".floor")); }));
        }
        if (!applyOnly) {
            printPair("load", rows, load, loadFloor);
            printPair("load_to_reading_alone", rows, load, readFloor);
        }
        if (!applyOnly && !loadOnly) {
            print("sort_two_texts_cpu_ms", rows, bench::median(sort.cpu));
            print("sort_two_texts_wall_ms", rows, bench::median(sort.wall));
            printPair("export", rows, exp, expFloor);
            printPair("load_plus_export", rows, loadExp, expFloor);
            print("export_peak_growth_mb", rows, bench::median(exportPeak));
            print("dataset_storage_mb", rows, double(ds.memoryBytes()) / 1048576.0);
        }

        if (rows != 100000 || loadOnly)
            continue;
        // 10,000 rows edited in two columns, then applied; the same updates bare
        Series apply, applyFloor;
        bench::Wire packets, floorPackets;   // of the last run
        bench::TypedStatement floorUpdate(bare, ApplyUpdate);
        for (int run = 0; run < applyRuns; ++run) {
            Provider provider(c, sql);
            ds.close();
            ds.clearFields();
            provider.open(ds);
            Field &v1 = ds.fieldByName(QStringLiteral("V1"));
            Field &q2 = ds.fieldByName(QStringLiteral("Q2"));
            Field &id = ds.fieldByName(QStringLiteral("ID"));
            std::vector<std::array<qint64, 3>> updates;
            ds.first();
            for (int i = 0; i < Edits; ++i, ds.next()) {
                ds.edit();
                v1.setValue(QVariant::fromValue(v1.asMoney() + Money::fromUnits(1)));
                q2.setValue(int(q2.asInteger() + 1));
                ds.post();
                updates.push_back({v1.asMoney().raw(), q2.asInteger(), id.asInteger()});
            }
            const auto floorRun = [&] {
                const bench::Wire before = bench::wire();
                applyFloor.add(measure([&] { bareUpdate(bare, floorUpdate, updates); }));
                const bench::Wire after = bench::wire();
                floorPackets = {after.out - before.out, after.in - before.in};
            };
            if (run % 2 == 1)
                floorRun();
            const bench::Wire before = bench::wire();
            apply.add(measure([&] {
                if (provider.apply(ds) != 0)
                    std::exit(1);
            }));
            const bench::Wire after = bench::wire();
            packets = {after.out - before.out, after.in - before.in};
            if (run % 2 == 0)
                floorRun();
        }
        printPair("apply_10000_edits", rows, apply, applyFloor);
        std::printf("apply_packets_per_edit@%d: out %.2f in %.2f (floor out %.2f in %.2f)\n", rows,
                    double(packets.out) / Edits, double(packets.in) / Edits, double(floorPackets.out) / Edits,
                    double(floorPackets.in) / Edits);
    }
    std::printf("floor_checksum: %zu\n", checksum);
    return 0;
}
