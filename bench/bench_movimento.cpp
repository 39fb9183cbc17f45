// The movement register's search over 2,000,000 movements: one customer's code range with a
// month and with a year of dates, one product's with a month, one edition's with no dates, as
// the window's Filtro builds and opens it, and the count of
// all movements, which the server answers without sending rows. Each search runs beside its
// floors (bench::compareWithFloors): the window's statement through the bare client, prepared
// once, its values bound in their types, in a read-only transaction, every value of its rows
// read, for another code than the window's, so it finds no page the window read; and the same
// with the values written in and prepared at every run. Prints the medians, the slowest run,
// the median against the 100 ms target and the ratios to the floors.
//
// The movements are made on the server by one PSQL block, with the balance trigger and the
// two search indexes off while they go in (the indexes are then built in one pass; the search
// does not read balances) and the database's writes asynchronous: 2,000 customers, 2 in 7 movements
// without one, 730 days.
//
// Usage: bench_movimento [movements, default 2000000]
#include "data/firebird/connection.h"
#include "data/firebird/services.h"
#include "data/tdma/tdma.h"
#include "framework/fields/datepicker.h"
#include "sales/tfmovimento.h"
#include "searchfloor.h"
#include "testdatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velto;
using velto::test::TestDatabase;

namespace {

constexpr int Runs = 9;
constexpr double TargetMs = 100;

QString registers()
{
    return QStringLiteral(
        "SET TERM ^;\n"
        "EXECUTE BLOCK AS\n"
        "DECLARE I INTEGER = 2;\n"
        "BEGIN\n"
        "  INSERT INTO FORNECEDOR (ID, CODIGO, NOME) VALUES (1, 1, 'F');\n"
        "  WHILE (I <= 2000) DO BEGIN\n"
        "    INSERT INTO CLIENTE (ID, CODIGO, NOME) VALUES (:I, :I, 'Cliente ' || :I);\n"
        "    I = I + 1;\n"
        "  END\n"
        "  I = 2;\n"
        "  WHILE (I <= 50) DO BEGIN\n"
        "    INSERT INTO VENDEDOR (ID, CODIGO, NOME) VALUES (:I, :I, 'Vendedor ' || :I);\n"
        "    I = I + 1;\n"
        "  END\n"
        "  I = 1;\n"
        "  WHILE (I <= 200) DO BEGIN\n"
        "    INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
        " VALUES (:I, :I, 'Produto ' || :I, 1, 1, 1, 1, 1);\n"
        "    I = I + 1;\n"
        "  END\n"
        "  I = 1;\n"
        "  WHILE (I <= 2000) DO BEGIN\n"
        "    INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA, PRECO) VALUES (:I, :I, MOD(:I, 200) + 1, :I, 5);\n"
        "    I = I + 1;\n"
        "  END\n"
        "END^\n"
        "SET TERM ;^\n"
        "COMMIT;\n");
}

// Seller, customer (none for 2 in 7), edition (none and kind 1 for 1 in 20, else kind 8),
// 2,740 a day from 1 January 2025, hours from 08:00; rows [from, to) of them.
QString movements(int from, int to)
{
    return QStringLiteral(
               "EXECUTE BLOCK AS\n"
               "DECLARE I INTEGER = %1;\n"
               "BEGIN\n"
               "  WHILE (I < %2) DO BEGIN\n"
               "    INSERT INTO MOVIMENTO (ID, VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR,"
               " DATA, HORA, USUARIO)\n"
               "    VALUES (:I + 1, MOD(:I, 50) + 1, IIF(MOD(:I, 7) < 2, NULL, MOD(:I * 7919, 2000) + 1),\n"
               "            IIF(MOD(:I, 20) = 0, NULL, MOD(:I * 104729, 2000) + 1), IIF(MOD(:I, 20) = 0, 1, 8), 1, 5,\n"
               "            DATEADD(DAY, :I / 2740, DATE '2025-01-01'),"
               " DATEADD(SECOND, MOD(:I * 37, 43200), TIME '08:00:00'), 'SYSDBA');\n"
               "    I = I + 1;\n"
               "  END\n"
               "END")
        .arg(from)
        .arg(to);
}

// The movements through the program's own client layer: no tool's time limit applies.
void fillMovements(const TestDatabase &db, int count)
{
    fb::Connection c(db.params());
    c.attach();
    for (const char *ddl : {"ALTER TRIGGER TR_MOVIMENTO_AID INACTIVE", "ALTER INDEX IN_MOVIMENTO_DATA INACTIVE",
                            "ALTER INDEX IN_MOVIMENTO_CLIENTE_DATA INACTIVE"})
        c.execute(QLatin1String(ddl));
    constexpr int Step = 250000;
    for (int from = 0; from < count; from += Step)
        c.execute(movements(from, std::min(count, from + Step)));
    for (const char *ddl : {"ALTER TRIGGER TR_MOVIMENTO_AID ACTIVE", "ALTER INDEX IN_MOVIMENTO_DATA ACTIVE",
                            "ALTER INDEX IN_MOVIMENTO_CLIENTE_DATA ACTIVE"})
        c.execute(QLatin1String(ddl));
    c.execute(QStringLiteral("ALTER SEQUENCE SEQ_MOVIMENTO RESTART WITH %1").arg(count));
}

// The floor's values: every code of the window's moved to another one below `codes`.
QVariantMap otherCodes(const QVariantMap &window, int codes)
{
    QVariantMap out = window;
    for (QVariant &v : out)
        if (v.typeId() != QMetaType::QDate)
            v = (v.toInt() + codes / 2) % codes + 1;
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000000;
        TestDatabase db;
        fb::Services(db.params()).setWriteMode(db.path(), fb::Services::WriteMode::Asynchronous);
        QElapsedTimer fill;
        fill.start();
        db.isql(registers());
        fillMovements(db, count);
        std::printf("movements: %d\nfill_seconds: %.1f\n", count, double(fill.elapsed()) / 1000);

        TdmA dm;
        db.fillLogin(dm);
        dm.Conectar();
        dm.Usuario = QStringLiteral("SYSDBA");
        TfMovimento w;
        DataSet &cds = dm.cdsMovimento;

        bench::BareClient bare(db.connectionString(), db.login().user, db.login().password);
        // codes and, when given, two dates, as typed in the search page (not timed)
        const auto typeIn = [&](const QList<QPair<const char *, int>> &codes, const QDate &from, const QDate &to) {
            w.rbTodos->click();   // a click that switches modes empties every filter
            w.rbFiltro->click();
            for (const auto &[name, code] : codes)
                w.control<QLineEdit>(QLatin1String(name))->setText(QString::number(code));
            if (from.isValid())
                for (const auto &[name, date] : {std::pair{"dtpDataDe", from}, {"dtpDataAte", to}}) {
                    auto *d = w.control<DatePicker>(QLatin1String(name));
                    d->setDate(date);
                    d->setChecked(true);
                }
        };
        // the search as the window's Filtro builds and opens it
        const auto search = [&] {
            QVariantMap parameters;
            const QString sql = w.filterCommand(parameters);
            cds.close();
            Provider &dsp = dm.provedor(cds);
            dsp.clearParams();
            dsp.setSql(sql);
            for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
                dsp.setParam(it.key(), it.value());
            dm.Abrir(cds, fb::Transaction::Access::ReadOnly);
            return cds.rowCount();
        };
        const auto show = [] { QCoreApplication::processEvents(); };
        const auto measure = [&](const char *name, const std::function<void()> &prepare, int codes) {
            bench::compareWithFloors(bare, name, Runs, TargetMs, {prepare, search, show}, [&] {
                const Provider &dsp = dm.provedor(cds);
                return bench::FloorSearch{dsp.sql(), otherCodes(dsp.params(), codes)};
            });
        };
        // a different code each run, so no run finds its pages cached by the one before
        int customer = 101;
        const auto perRun = [&](const QDate &from, const QDate &to) {
            return [&, from, to] {
                customer += 37;
                typeIn({{"eClienteDe", customer}, {"eClienteAte", customer}}, from, to);
            };
        };
        measure("customer_month", perRun(QDate(2026, 3, 1), QDate(2026, 3, 31)), 2000);
        measure("customer_year", perRun(QDate(2025, 1, 1), QDate(2025, 12, 31)), 2000);
        int product = 0;
        measure("product_month", [&] {
            product = product % 200 + 7;
            typeIn({{"eProdutoCodigoDe", product}, {"eProdutoCodigoAte", product}}, QDate(2026, 3, 1), QDate(2026, 3, 31));
        }, 200);
        int edition = 0;
        measure("edition_every_date", [&] {
            edition = (edition + 211) % 2000 + 1;
            typeIn({{"eEdicaoCodigoDe", edition}, {"eEdicaoCodigoAte", edition}}, {}, {});
        }, 2000);
        const QString countAll = QStringLiteral("SELECT COUNT(ID) FROM MOVIMENTO");
        bench::compareWithFloors(bare, "count_all", Runs, TargetMs,
                                 {nullptr, [&] { return int(dm.Pesquisar(countAll)->field(0).asInteger()); }, show},
                                 [&] { return bench::FloorSearch{countAll, {}}; });
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
