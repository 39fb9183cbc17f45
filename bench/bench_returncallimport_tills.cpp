// The return-call import's write (GravarImportacao) of a file of 2,000 lines beside 2 tills
// selling two of its editions, offscreen against the local server; each line one edition of
// a million copies, every figure of the file as the edition has it. Each run goes beside its
// floor, the first of the two in turn, so a busy moment or a drift of the machine falls on
// both alike. The floor does the write's required work through the bare client, its
// statements prepared once and its values bound in their types, in the transactions the
// import uses: in one read-only snapshot transaction, the batches of every line with every
// column the item's edition lookup shows, a hundred lines a statement (the import's own
// statement), the items' keys in one step and the header's key; then in one writing
// transaction the header inserted with the next code, the editions held in the order of their
// keys, two hundred a statement (their figures read with the lock), the items inserted fifty a
// statement with the copies worked out from the figures, commit.
// While either writes, a probe on a connection of its own tries every half millisecond,
// without waiting, to take the edition the write holds first (the lowest key, which no till
// sells): the time from the first probe that finds it held to the last is the write's
// longest hold of an edition. The tills' slowest sale is the longest a sale took, from its
// first attempt to its commit, of those made while the write ran. Prints the median, lowest
// and highest of the runs of each figure, the import's and the floor's, the ratios of the
// medians and the machine's load.
//
// Usage: bench_returncallimport_tills [lines, default 2000] [runs, default 5]
#include "bareclient.h"
#include "benchapplication.h"
#include "data/tdma/editionlookup.h"
#include "data/tdma/tdma.h"
#include "scriptedmessages.h"
#include "spread.h"
#include "stock/returncallimport.h"
#include "testdatabase.h"
#include "tills.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace velto;
using velto::test::ScriptedMessages;
using velto::test::TestDatabase;
using velto::test::TillsSelling;

namespace {

constexpr int kFirstEdition = 1000;
constexpr int kCopies = 1000000;

QByteArray load()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("?");
}

// Supplier 10 (point 77), product 1234 at 5,00 with 25 of discount, and `lines` editions of
// it: keys and codes from 1000, numbers from 100, a million copies each, total recall.
void createEditions(TestDatabase &db, int lines)
{
    db.isql(QStringLiteral(
                "INSERT INTO FORNECEDOR (ID, CODIGO, CODIGOF, NOME) VALUES (200, 10, 77, 'Distribuidora');\n"
                "INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID,"
                " GRUPO_ID, PRECO, DESCONTO) VALUES (200, 50, 1234, 'Revista', 200, 1, 1, 1, 1, 5, 25);\n"
                "SET TERM ^;\n"
                "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
                "  WHILE (I < %1) DO BEGIN\n"
                "    INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, REMESSA, TIPO_RECOLHIMENTO)"
                "      VALUES (%2 + :I, %2 + :I, 100 + :I, 200, '1', 5, %3, 'T');\n"
                "    I = I + 1;\n"
                "  END\n"
                "END^\n"
                "SET TERM ;^\n"
                "COMMIT;\n")
                .arg(lines)
                .arg(kFirstEdition)
                .arg(kCopies));
}

// The file's lines, staged and checked as the preview shows them before OK.
void stage(TdmA &dm, int lines)
{
    QList<distributor::ReturnCallStagingRow> rows;
    for (int i = 0; i < lines; ++i) {
        distributor::ReturnCallStagingRow l;
        l.item = i + 1;
        l.fornecedorCodigo = 10;
        l.ceCodigoF = 4501;
        l.produtoCodigoF = 1234;
        l.produtoNome = QStringLiteral("Revista");
        l.edicaoCodigoF = 100 + i;
        l.edicaoCapa = QStringLiteral("1");
        l.remessa = kCopies;
        l.preco = Money::fromRaw(50000);
        l.desconto = Money::fromRaw(250000);
        l.lancamento = l.recolhimento = QDate::currentDate();
        l.tipoRecolhimento = QStringLiteral("T");
        rows << l;
    }
    returncallimport::prepareStaging(dm.cdsImportar);
    returncallimport::stageRows(dm.cdsImportar, rows);
    returncallimport::VerificarImportacao(dm, dm.cdsImportar);
}

constexpr int kBatch = 200;   // editions held a statement
constexpr int kRows = 50;     // items stored a statement

// The import's statement that reads the batches of `lines` lines, its parameters as marks.
QByteArray batchesText(int lines)
{
    static const QRegularExpression named(QStringLiteral(":[FPE][0-9]+"));
    return ImportedEditions::statementText(lines).replace(named, QStringLiteral("?")).toUtf8();
}

// The floor's statements, prepared once.
struct FloorStatements
{
    explicit FloorStatements(bench::BareClient &client)
        : batches(client, batchesText(ImportedEditions::kLines).constData()),
          keys(client, "SELECT GEN_ID(SEQ_CE_ITEM, CAST(? AS INTEGER)), NEXT VALUE FOR SEQ_CE FROM RDB$DATABASE"),
          hold(client, holdText().constData()),
          code(client, "SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM CE"),
          header(client, "INSERT INTO CE (ID, CODIGO, CODIGOF) VALUES (?, ?, ?)"),
          items(client, itemsText(kRows).constData())
    {
    }
    // the editions of a batch of keys held in the order of the keys
    static QByteArray holdText()
    {
        QByteArray marks;
        for (int i = 0; i < kBatch; ++i)
            marks += i ? ",?" : "?";
        return "SELECT ID, REMESSA, ENCALHE, VENDA, PAGO FROM EDICAO WHERE ID IN (" + marks + ") ORDER BY ID WITH LOCK";
    }
    // the items of kRows lines in one statement
    static QByteArray itemsText(int rows)
    {
        QByteArray selects;
        for (int r = 0; r < rows; ++r)
            selects += QByteArray(r ? " UNION ALL " : "")
                       + "SELECT CAST(? AS INTEGER), CAST(? AS INTEGER), CAST(? AS INTEGER), CAST(? AS INTEGER),"
                         " CAST(? AS INTEGER), CAST(? AS INTEGER), CAST(? AS INTEGER) FROM RDB$DATABASE";
        return "INSERT INTO CE_ITEM (ID, ITEM, REMESSA, ENCALHE, VENDA, CE_ID, EDICAO_ID) " + selects;
    }
    bench::TypedStatement batches, keys, hold, code, header, items;
};

// What reading the rows summed, so the reading is not optimised away.
volatile std::size_t g_read = 0;

// Read only, every statement seeing the database of one moment: the import's preparation.
Firebird::ITransaction *beginSnapshot(bench::BareClient &client)
{
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_nowait};
    return client.attachment()->startTransaction(&client.status(), sizeof tpb, tpb);
}

// The write's required work with the bare client.
void floorWrite(bench::BareClient &client, FloorStatements &s, int lines)
{
    if (lines % ImportedEditions::kLines != 0 || lines % kRows != 0)
        throw std::runtime_error("the floor reads a hundred lines a statement and writes fifty");
    // every line's batch with what the item shows of it, in one read
    Firebird::ITransaction *reading = beginSnapshot(client);
    std::vector<qint64> edition(std::size_t(lines), 0);
    for (int first = 0; first < lines; first += ImportedEditions::kLines) {
        for (int i = 0; i < ImportedEditions::kLines; ++i) {
            s.batches.setInteger(unsigned(3 * i), 10);
            s.batches.setInteger(unsigned(3 * i + 1), 1234);
            s.batches.setInteger(unsigned(3 * i + 2), 100 + first + i);
        }
        s.batches.each(reading, [&](const unsigned char *row) {
            g_read = g_read + bench::touchRow(row, s.batches.output());
            edition[std::size_t(first + s.batches.integer(0))] = s.batches.integer(1);
        });
    }
    qint64 lastItem = 0, header = 0;
    s.keys.setInteger(0, lines);
    s.keys.each(reading, [&](const unsigned char *) {
        lastItem = s.keys.integer(0);
        header = s.keys.integer(1);
    });
    reading->commit(&client.status());

    struct Figures
    {
        qint64 remessa, encalhe, venda, pago;
    };
    std::vector<Figures> figures(std::size_t(lines), Figures{});
    Firebird::ITransaction *tr = client.beginReadCommitted();
    qint64 code = 0;
    s.code.each(tr, [&](const unsigned char *) { code = s.code.integer(0); });
    s.header.setInteger(0, header);
    s.header.setInteger(1, code);
    s.header.setInteger(2, 4501);
    s.header.run(tr);
    for (int first = 0; first < lines; first += kBatch) {
        for (int i = 0; i < kBatch; ++i)   // the last batch repeats its last key
            s.hold.setInteger(unsigned(i), edition[std::size_t(std::min(first + i, lines - 1))]);
        s.hold.each(tr, [&](const unsigned char *) {
            figures[std::size_t(s.hold.integer(0) - kFirstEdition)] = {s.hold.integer(1), s.hold.integer(2),
                                                                         s.hold.integer(3), s.hold.integer(4)};
        });
    }
    for (int first = 0; first < lines; first += kRows) {
        unsigned v = 0;
        for (int i = first; i < first + kRows; ++i) {
            const Figures &f = figures[std::size_t(i)];
            s.items.setInteger(v++, lastItem - lines + 1 + i);
            s.items.setInteger(v++, i + 1);
            s.items.setInteger(v++, std::max<qint64>(f.remessa - f.encalhe - f.pago, 0));
            s.items.setInteger(v++, std::max<qint64>(f.remessa - f.encalhe - std::max(f.venda, f.pago), 0));
            s.items.setInteger(v++, std::max<qint64>(f.venda - f.pago, 0));
            s.items.setInteger(v++, header);
            s.items.setInteger(v++, edition[std::size_t(i)]);
        }
        s.items.run(tr);
    }
    tr->commit(&client.status());
}

// Tries to take `edition` without waiting, every half millisecond, until stopped: the first
// and the last moment it found the edition held.
class HoldProbe
{
public:
    HoldProbe(const TestDatabase &db, int edition)
        : m_client(db.connectionString(), db.login().user, db.login().password),
          m_lock(m_client, "SELECT ID FROM EDICAO WHERE ID = ? WITH LOCK")
    {
        m_lock.setInteger(0, edition);
        m_clock.start();
        m_thread = std::thread([this] { probe(); });
    }
    ~HoldProbe() { stop(); }

    // Milliseconds from the first probe that found the edition held to the last; 0 when none did.
    double stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_first < 0 ? 0 : double(m_last - m_first) / 1e6;
    }

private:
    void probe()
    {
        static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                            isc_tpb_rec_version, isc_tpb_nowait};
        while (!m_stop) {
            Firebird::ITransaction *tr = m_client.attachment()->startTransaction(&m_client.status(), sizeof tpb, tpb);
            try {
                m_lock.run(tr);
            } catch (const Firebird::FbException &) {
                const qint64 now = m_clock.nsecsElapsed();
                if (m_first < 0)
                    m_first = now;
                m_last = now;
            }
            tr->rollback(&m_client.status());
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    bench::BareClient m_client;
    bench::TypedStatement m_lock;
    QElapsedTimer m_clock;
    std::atomic<bool> m_stop{false};
    qint64 m_first = -1, m_last = -1;
    std::thread m_thread;
};

// The figures of one write beside the tills.
struct Run
{
    double holdMs = 0, writeMs = 0, slowestSaleMs = 0, failures = 0;
};

struct Runs
{
    std::vector<double> hold, write, slowestSale, failures;
    void add(const Run &r)
    {
        hold.push_back(r.holdMs);
        write.push_back(r.writeMs);
        slowestSale.push_back(r.slowestSaleMs);
        failures.push_back(r.failures);
    }
};

} // namespace

int main(int argc, char **argv)
{
    bench::Application app(argc, argv);
    try {
        const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
        const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
        const QList<int> sold{kFirstEdition + lines / 2, kFirstEdition + lines - 1};

        TestDatabase db;
        createEditions(db, lines);
        ScriptedMessages boxes;
        TdmA dm;
        db.fillLogin(dm);
        dm.Conectar();
        stage(dm, lines);
        // the list the import's items go to starts empty at every run
        dm.provedor(dm.cdsCEItem).setSql(dm.sqldsCEItem.selecao + QStringLiteral("WHERE I.CE_ID = 0"));

        bench::BareClient bareClient(db.connectionString(), db.login().user, db.login().password);
        FloorStatements statements(bareClient);
        const auto putBack = [&] {
            dm.sqlcPrincipal.execute(QStringLiteral("DELETE FROM CE_ITEM"));
            dm.sqlcPrincipal.execute(QStringLiteral("DELETE FROM CE"));
        };
        const auto check = [&](const char *what) {
            const auto r = dm.sqlcPrincipal.query(QStringLiteral(
                "SELECT COUNT(*), SUM(I.ENCALHE + I.VENDA - I.REMESSA) FROM CE_ITEM I"));
            if (r.rows.first().at(0).toInt() != lines || r.rows.first().at(1).toLongLong() != 0)
                throw std::runtime_error(std::string(what) + " did not write the items expected");
        };
        // one write beside 2 tills selling two of its editions
        const auto besideTills = [&](const std::function<void()> &write) {
            putBack();
            TillsSelling tills(db.params(), 2, sold);
            if (!tills.waitForSales(20))
                throw std::runtime_error("the tills do not sell");
            tills.takeSlowestSaleSeconds();
            const qsizetype failedBefore = tills.failures().size();
            Run r;
            {
                HoldProbe probe(db, kFirstEdition);
                r.writeMs = bench::elapsedMs(write);
                r.holdMs = probe.stop();
            }
            // a sale the write kept waiting is counted once it is through
            if (!tills.waitForSales(10))
                throw std::runtime_error("the tills stopped selling");
            r.slowestSaleMs = tills.takeSlowestSaleSeconds() * 1000;
            r.failures = double(tills.failures().size() - failedBefore);
            tills.stop();
            return r;
        };

        Runs import, floor;
        const auto measured = [&] {
            import.add(besideTills([&] {
                dm.cdsCEItem.close();
                dm.Abrir(dm.cdsCEItem);
                const returncallimport::WriteResult w = returncallimport::GravarImportacao(dm, dm.cdsImportar);
                if (w.written != lines || !w.failed.isEmpty())
                    throw std::runtime_error("the import left lines out");
            }));
            check("the import");
        };
        const auto bare = [&] {
            floor.add(besideTills([&] { floorWrite(bareClient, statements, lines); }));
            check("the floor");
        };

        const QByteArray loadBefore = load();
        for (int run = 0; run < runs; ++run) {
            if (run % 2 == 0) {
                measured();
                bare();
            } else {
                bare();
                measured();
            }
        }

        std::printf("lines: %d, runs: %d, cores: %d, tills: 2\n", lines, runs, QThread::idealThreadCount());
        std::printf("load (1, 5, 15 min) before: %s\n", loadBefore.constData());
        std::printf("load (1, 5, 15 min) after:  %s\n", load().constData());
        const auto print = [](const char *name, const std::vector<double> &m, const std::vector<double> &f) {
            std::printf("%s: median %.0f (lowest %.0f, highest %.0f) floor %.0f (lowest %.0f, highest %.0f)\n", name,
                        bench::median(m), bench::spread(m).lowest, bench::spread(m).highest, bench::median(f),
                        bench::spread(f).lowest, bench::spread(f).highest);
        };
        print("longest_hold_of_an_edition_ms", import.hold, floor.hold);
        print("tills_slowest_sale_ms", import.slowestSale, floor.slowestSale);
        print("tills_failures", import.failures, floor.failures);
        print("write_ms", import.write, floor.write);
        std::printf("ratio write import/floor: %.2f\n", bench::median(import.write) / bench::median(floor.write));
        std::printf("ratio hold import/floor: %.2f\n", bench::median(import.hold) / bench::median(floor.hold));
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_returncallimport_tills: %s\n", e.what());
        return 1;
    } catch (const Firebird::FbException &e) {
        std::fprintf(stderr, "bench_returncallimport_tills: %s\n", bench::describe(e).c_str());
        return 1;
    }
}
