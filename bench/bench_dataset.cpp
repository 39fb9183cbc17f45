// The dataset engine on 100,000 rows of twenty mixed columns: load, sort by two fields, walk,
// edit 10,000 rows and apply them; beside the bare fetch of the same rows through the client
// layer (the floor), the same updates as a bare prepared loop, and the raw size of the data.

#include "common/money.h"
#include "data/dataset/dataset.h"
#include "data/dataset/provider.h"
#include "data/firebird/connection.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velto;

namespace {

constexpr int Rows = 100000;
constexpr int Edits = 10000;
constexpr int Runs = 3;

const char *const Table =
    "CREATE TABLE BD (ID INTEGER NOT NULL PRIMARY KEY, Q1 INTEGER, Q2 INTEGER, Q3 INTEGER, Q4 INTEGER, Q5 INTEGER, "
    "V1 NUMERIC(18,4), V2 NUMERIC(18,4), V3 NUMERIC(18,4), V4 NUMERIC(18,4), "
    "N1 VARCHAR(30), N2 VARCHAR(20), N3 VARCHAR(40), N4 VARCHAR(13), N5 VARCHAR(10), "
    "F CHAR(1), D1 DATE, D2 DATE, T TIMESTAMP, X DOUBLE PRECISION)";

const char *const Fill =
    "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
    "INSERT INTO BD VALUES (:I, MOD(:I, 97), MOD(:I, 13), :I * 3, MOD(:I, 1000), 7, "
    ":I / 7.0, :I / 3.0, 12.5, MOD(:I, 100) / 4.0, "
    "'Revista número ' || MOD(:I * 7919, 100000), 'Editora ' || MOD(:I, 50), 'Observação da edição ' || :I, "
    "'789' || LPAD(:I, 10, '0'), 'Cx ' || MOD(:I, 300), IIF(MOD(:I, 2) = 0, 'S', 'N'), "
    "DATE '2024-01-01' + MOD(:I, 365), DATE '2024-02-01' + MOD(:I, 30), TIMESTAMP '2024-01-01 08:00' + :I / 1440.0, "
    ":I / 3.0); I = I + 1; END END";

const QString Select = QStringLiteral("SELECT ID, Q1, Q2, Q3, Q4, Q5, V1, V2, V3, V4, N1, N2, N3, N4, N5, F, D1, D2, T, X FROM BD");

// The floor: every row through the layer into one reused row, nothing kept.
struct DiscardSink : fb::RowSink
{
    std::vector<QVariant> row;
    qint64 rows = 0;
    void begin(const QList<fb::Column> &columns) override { row.assign(std::size_t(columns.size()), QVariant()); }
    std::span<QVariant> addRow() override
    {
        ++rows;
        return {row.data(), row.size()};
    }
};

// heap in use, in KiB: sampled after each step (the steps keep no large temporaries)
qint64 heapKb()
{
    return qint64(mallinfo2().uordblks / 1024);
}

template <class F>
double millis(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// bytes the values themselves take: integers 4, numerics, doubles and timestamps 8, dates 4,
// text its UTF-8 length
qint64 rawBytes(DataSet &ds)
{
    qint64 total = 0;
    for (int pos = 0; pos < ds.rowCount(); ++pos) {
        const RowId row = ds.rowAt(pos);
        for (int f = 0; f < ds.fieldCount(); ++f) {
            const QVariant v = ds.rowValue(row, f);
            if (v.isNull())
                continue;
            switch (ds.field(f).type()) {
            case FieldType::Integer:
            case FieldType::Date: total += 4; break;
            case FieldType::String:
            case FieldType::FixedChar:
            case FieldType::Memo: total += v.toString().toUtf8().size(); break;
            default: total += 8; break;
            }
        }
    }
    return total;
}

void print(const char *name, double value)
{
    std::printf("%s: %.3f\n", name, value);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QCoreApplication app(argc, argv);
    test::TestDatabase db(test::TestDatabase::Schema::Empty);
    fb::Connection c(db.params());
    c.execute(QString::fromLatin1(Table));
    c.execute(QString::fromLatin1(Fill).arg(Rows));

    std::vector<double> floor, load, sort, walk, apply, bareUpdate;
    qint64 peakKb = 0, rawKb = 0, engineKb = 0;
    for (int run = 0; run < Runs; ++run) {
        {
            fb::Statement select(c, Select);
            DiscardSink sink;
            floor.push_back(millis([&] { select.fetch(sink); }));
        }

        const qint64 before = heapKb();
        qint64 top = 0;
        DataSet ds;
        Provider provider(c, Select);
        load.push_back(millis([&] { provider.open(ds); }));
        top = std::max(top, heapKb());

        IndexDef index;
        index.name = QStringLiteral("INDEX");
        index.fields = QStringList{QStringLiteral("N2"), QStringLiteral("Q1")};
        index.descFields = QStringList{QStringLiteral("Q1")};
        index.caseInsensitive = true;
        ds.addIndex(index);
        sort.push_back(millis([&] { ds.setIndexName(QStringLiteral("INDEX")); }));
        top = std::max(top, heapKb());

        qint64 sum = 0;
        walk.push_back(millis([&] {
            const Field &id = ds.fieldByName(QStringLiteral("ID"));
            const Field &n1 = ds.fieldByName(QStringLiteral("N1"));
            const Field &v1 = ds.fieldByName(QStringLiteral("V1"));
            for (ds.first(); !ds.eof(); ds.next())
                sum += id.asInteger() + n1.asString().size() + v1.asMoney().raw();
        }));
        peakKb = std::max(top, heapKb()) - before;
        engineKb = qint64(ds.memoryBytes() / 1024);
        rawKb = rawBytes(ds) / 1024;

        // 10,000 rows edited in two columns, then applied
        ds.setIndexName(QString());
        Field &v1 = ds.fieldByName(QStringLiteral("V1"));
        Field &q2 = ds.fieldByName(QStringLiteral("Q2"));
        ds.first();
        for (int i = 0; i < Edits; ++i, ds.next()) {
            ds.edit();
            v1.setValue(QVariant::fromValue(v1.asMoney() + Money::fromUnits(1)));
            q2.setValue(int(q2.asInteger() + 1));
            ds.post();
        }
        apply.push_back(millis([&] {
            if (provider.apply(ds) != 0)
                std::exit(1);
        }));

        // the same updates as a bare prepared loop through the layer
        bareUpdate.push_back(millis([&] {
            fb::Transaction t(c);
            fb::Statement update(c, QStringLiteral("UPDATE BD SET V1 = :V1, Q2 = :Q2 WHERE ID = :ID"));
            ds.first();
            for (int i = 0; i < Edits; ++i, ds.next()) {
                update.setValues({QVariant::fromValue(v1.asMoney()), int(q2.asInteger()), int(ds.fieldByName(QStringLiteral("ID")).asInteger())});
                update.execute(t);
            }
            t.commit();
        }));
        if (sum == 42)
            std::printf("\n");
    }

    std::printf("rows: %d\n", Rows);
    print("fetch_floor_ms", median(floor));
    print("load_ms", median(load));
    print("load_vs_floor", median(load) / median(floor));
    print("sort_two_fields_ms", median(sort));
    print("walk_ms", median(walk));
    print("apply_10000_ms", median(apply));
    print("bare_update_10000_ms", median(bareUpdate));
    print("apply_vs_bare", median(apply) / median(bareUpdate));
    print("raw_data_mb", double(rawKb) / 1024);
    print("engine_storage_mb", double(engineKb) / 1024);
    print("peak_heap_growth_mb", double(peakKb) / 1024);
    print("peak_vs_raw", double(peakKb) / double(rawKb));
    return 0;
}
