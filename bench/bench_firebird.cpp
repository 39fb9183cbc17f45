// Fetch and insert through the client layer against the same work done by a bare loop over the
// client library that converts nothing (the floor). Prints medians of several runs and the
// ratios to the floor.

#include "common/money.h"
#include "data/firebird/connection.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/firebird/unitofwork.h"
#include "spread.h"
#include "testdatabase.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace velto;

namespace {

// FetchRows sizes both the BF table filled by the EXECUTE BLOCK below and FlatSink's up-front
// reservation, so the two must stay equal for the reservation to cover the whole result.
constexpr int FetchRows = 100000;
constexpr int InsertRows = 10000;
// Each of the four measurements is taken Runs times, and only the median of those samples is
// printed.
constexpr int Runs = 5;

// BF and BI share this column list, so the layer and the bare loop read and write the same ten
// typed columns. Bare::insert depends on its order: input 0 is ID, 5 is NOME as a VARCHAR and 6 is
// CODIGO as a CHAR.
const char *const Columns = "(ID INTEGER, QTD INTEGER, BIG BIGINT, VALOR NUMERIC(18,4), TAXA DOUBLE PRECISION, "
                            "NOME VARCHAR(40), CODIGO CHAR(10), DATA DATE, HORA TIMESTAMP, ATIVO BOOLEAN)";

// Rows land in one flat block of QVariants, as a dataset keeps them.
struct FlatSink : fb::RowSink
{
    // Row r occupies values[r*width, (r+1)*width), which is why main can recover the row count as
    // values.size() / width.
    std::vector<QVariant> values;
    size_t width = 0;
    void begin(const QList<fb::Column> &columns) override
    {
        width = size_t(columns.size());
        values.clear();
        // Reserving FetchRows rows keeps addRow's resize from reallocating while the result has at
        // most that many rows, so the timed fetch does not include vector growth.
        values.reserve(width * FetchRows);
    }
    std::span<QVariant> addRow() override
    {
        // Each call appends one row of default QVariants and returns a span over that tail. For
        // example, with width 10 and 30 values stored, size becomes 40 and the span covers 30..39.
        // A later resize that reallocates would leave an earlier span dangling.
        values.resize(values.size() + width);
        return {values.data() + values.size() - width, width};
    }
};

// The floor: the client library alone, with the server's own message layout.
class Bare
{
public:
    // The DPB carries user, password and the UTF8 character set. m_st is checked only once, after
    // the attach.
    explicit Bare(const fb::ConnectionParams &p)
        : m_master(Firebird::fb_get_master_interface())
        , m_status(m_master->getStatus())
        , m_st(m_status)
    {
        Firebird::IXpbBuilder *dpb = m_master->getUtilInterface()->getXpbBuilder(&m_st, Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&m_st, isc_dpb_user_name, p.user.toUtf8().constData());
        dpb->insertString(&m_st, isc_dpb_password, p.password.toUtf8().constData());
        dpb->insertString(&m_st, isc_dpb_lc_ctype, "UTF8");
        m_att = m_master->getDispatcher()->attachDatabase(&m_st, p.connectString().toUtf8().constData(),
                                                          dpb->getBufferLength(&m_st), dpb->getBuffer(&m_st));
        dpb->dispose();
        check();
    }
    ~Bare()
    {
        // Detaching goes through m_st, so it must come before disposing the status that m_st
        // wraps.
        m_att->detach(&m_st);
        m_status->dispose();
    }

    qint64 fetch()
    {
        Firebird::ITransaction *tra = m_att->startTransaction(&m_st, 0, nullptr);
        // Dialect 3, with metadata prefetched at prepare. The server's own output metadata is
        // passed to openCursor below, so rows arrive in its layout and nothing is converted.
        Firebird::IStatement *stmt = m_att->prepare(&m_st, tra, 0, "SELECT * FROM BF", 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        check();
        Firebird::IMessageMetadata *out = stmt->getOutputMetadata(&m_st);
        // One buffer of the message length is reused for every row; each fetch overwrites it and
        // nothing reads it.
        std::vector<unsigned char> buffer(out->getMessageLength(&m_st));
        Firebird::IResultSet *rs = stmt->openCursor(&m_st, tra, nullptr, nullptr, out, 0);
        check();
        qint64 rows = 0;
        while (rs->fetchNext(&m_st, buffer.data()) == Firebird::IStatus::RESULT_OK)
            ++rows;
        rs->close(&m_st);
        out->release();
        stmt->free(&m_st);
        tra->commit(&m_st);
        check();
        return rows;
    }

    void insert()
    {
        Firebird::ITransaction *tra = m_att->startTransaction(&m_st, 0, nullptr);
        Firebird::IStatement *stmt = m_att->prepare(&m_st, tra, 0, "INSERT INTO BI VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", 3, 0);
        check();
        Firebird::IMessageMetadata *in = stmt->getInputMetadata(&m_st);
        // Zero-filling leaves every null indicator at 0, which means "not null". So every column
        // except ID, NOME and CODIGO is sent as a zero value.
        std::vector<unsigned char> buffer(in->getMessageLength(&m_st), 0);
        // The same bytes every row but the key: a name and a code of plain text, everything else zero.
        const unsigned nameOffset = in->getOffset(&m_st, 5);
        const char name[] = "Revista Semanal";
        // A VARCHAR in a message is a two-byte length followed by the bytes. sizeof name is 16,
        // including the terminator, so 15 bytes are sent.
        const unsigned short nameLength = sizeof name - 1;
        std::memcpy(buffer.data() + nameOffset, &nameLength, 2);
        std::memcpy(buffer.data() + nameOffset + 2, name, nameLength);
        // A CHAR slot is filled with blanks over its full message length.
        std::memset(buffer.data() + in->getOffset(&m_st, 6), ' ', in->getLength(&m_st, 6));
        const unsigned idOffset = in->getOffset(&m_st, 0);
        for (int id = 0; id < InsertRows; ++id) {
            std::memcpy(buffer.data() + idOffset, &id, sizeof id);
            stmt->execute(&m_st, tra, in, buffer.data(), nullptr, nullptr);
        }
        // Execute errors inside the loop are reported only here, after all InsertRows executions.
        check();
        in->release();
        stmt->free(&m_st);
        tra->commit(&m_st);
        check();
    }

private:
    // On any error state, prints the formatted status to stderr and ends the process with code 1,
    // without detaching.
    void check()
    {
        if (m_st.getState() & Firebird::IStatus::STATE_ERRORS) {
            char text[1024];
            m_master->getUtilInterface()->formatStatus(text, sizeof text, &m_st);
            std::fprintf(stderr, "%s\n", text);
            std::exit(1);
        }
    }

    Firebird::IMaster *m_master;
    Firebird::IStatus *m_status;
    Firebird::CheckStatusWrapper m_st;
    Firebird::IAttachment *m_att = nullptr;
};

// Returns the wall time of f in milliseconds at nanosecond resolution; for example, 12,345,678 ns
// becomes 12.345678.
template <class F>
double millis(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Without TZ, glibc re-reads /etc/localtime at every local-time conversion, and every
    // TIMESTAMP value becomes a local QDateTime: unset, it doubles the fetch time.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QCoreApplication app(argc, argv);
    test::TestDatabase db(test::TestDatabase::Schema::Empty);
    {
        // This setup connection lives only in this block, so it is gone before any timing starts.
        fb::Connection c(db.params());
        c.execute(QStringLiteral("CREATE TABLE BF %1").arg(QLatin1String(Columns)));
        // The server generates all FetchRows rows in one call, with each column varying by row.
        c.execute(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
            "INSERT INTO BF VALUES (:I, MOD(:I, 97), :I * 1000, :I / 7.0, :I / 3.0, 'Revista número ' || :I, "
            "'C' || MOD(:I, 1000), DATE '2024-01-01' + MOD(:I, 365), TIMESTAMP '2024-01-01 08:00' + :I / 1440.0, "
            "MOD(:I, 2) = 0); I = I + 1; END END").arg(FetchRows));

        fb::Statement warm(c, QStringLiteral("SELECT * FROM BF"));
        FlatSink sink;
        warm.fetch(sink);   // the table's pages in the server's cache before timing
    }

    // One layer connection and one bare attachment serve every run, so attach time stays out of
    // the figures.
    fb::Connection c(db.params());
    Bare bare(db.params());
    std::vector<double> layerFetch, bareFetch, layerInsert, bareInsert;
    qint64 fetched = 0;
    for (int run = 0; run < Runs; ++run) {
        FlatSink sink;
        // The layer's statement is constructed outside the timed lambda, while Bare::fetch
        // prepares inside its timed call.
        fb::Statement select(c, QStringLiteral("SELECT * FROM BF"));
        layerFetch.push_back(millis([&] { select.fetch(sink); }));
        // Taken from the sink's flat block, for example 1,000,000 values over width 10 gives
        // 100,000 rows.
        fetched = qint64(sink.values.size() / sink.width);
        bareFetch.push_back(millis([&] { bare.fetch(); }));

        // BI is recreated before each side's insert so both write into an empty table.
        c.execute(QStringLiteral("RECREATE TABLE BI %1").arg(QLatin1String(Columns)));
        layerInsert.push_back(millis([&] {
            // The statement is constructed inside the timer, matching Bare::insert, which prepares
            // inside its own timed call.
            fb::Statement insert(c, QStringLiteral("INSERT INTO BI VALUES (:ID, :QTD, :BIG, :VALOR, :TAXA, :NOME, "
                                                   ":CODIGO, :DATA, :HORA, :ATIVO)"));
            QVariantList values = {0, 5, qlonglong(123456789), QVariant::fromValue(Money::fromRaw(123456)), 0.25,
                                   QStringLiteral("Revista Semanal"), QStringLiteral("ABC"), QDate(2024, 5, 1),
                                   QDateTime(QDate(2024, 5, 1), QTime(8, 30)), true};
            // the program's one door for writes
            fb::runUnitOfWork(c, [&](fb::Transaction &t) {
                for (int id = 0; id < InsertRows; ++id) {
                    // Only the key changes per row, but setValues is called for the whole list
                    // every time.
                    values[0] = id;
                    insert.setValues(values);
                    insert.execute(t);
                }
            });
        }));
        c.execute(QStringLiteral("RECREATE TABLE BI %1").arg(QLatin1String(Columns)));
        bareInsert.push_back(millis([&] { bare.insert(); }));
    }

    // A ratio above 1 means the layer is slower than the floor; for example, 150 ms over 100 ms
    // prints 1.50.
    const double lf = bench::median(layerFetch), bf = bench::median(bareFetch), li = bench::median(layerInsert), bi = bench::median(bareInsert);
    std::printf("fetch_rows: %lld\n", fetched);
    std::printf("fetch_layer_ms: %.1f\n", lf);
    std::printf("fetch_floor_ms: %.1f\n", bf);
    std::printf("fetch_ratio: %.2f\n", lf / bf);
    std::printf("insert_rows: %d\n", InsertRows);
    std::printf("insert_layer_ms: %.1f\n", li);
    std::printf("insert_floor_ms: %.1f\n", bi);
    std::printf("insert_ratio: %.2f\n", li / bi);
    return 0;
}
