// The movement register's search over 2,000,000 movements: one customer's code range with a
// month and with a year of dates, one product's with a month, one edition's with no dates, as
// the window's Filtro builds and opens it, and the count of
// all movements, which the server answers without sending rows. Prints the median and the
// floor (slowest run) of several runs and the median against the 100 ms target.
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
#include "spread.h"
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

struct Figures
{
    bench::Spread ms;
    int rows = 0;
};

Figures measure(const std::function<int()> &run)
{
    std::vector<double> ms;
    int rows = 0;
    for (int i = 0; i < Runs; ++i)
        ms.push_back(bench::elapsedMs([&] { rows = run(); }));
    return {bench::spread(ms), rows};
}

void print(const char *name, const Figures &f)
{
    std::printf("%s_ms: median %.1f floor %.1f rows %d ratio_to_target %.2f\n", name, f.ms.median, f.ms.highest,
                f.rows, f.ms.median / TargetMs);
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

        // codes and, when given, two dates, as typed in the search page and opened by the search
        const auto searchBy = [&](const QList<QPair<const char *, int>> &codes, const QDate &from, const QDate &to) {
            w.rbTodos->setChecked(true);   // switching modes empties every filter
            w.rbFiltro->setChecked(true);
            for (const auto &[name, code] : codes)
                w.control<QLineEdit>(QLatin1String(name))->setText(QString::number(code));
            if (from.isValid())
                for (const auto &[name, date] : {std::pair{"dtpDataDe", from}, {"dtpDataAte", to}}) {
                    auto *d = w.control<DatePicker>(QLatin1String(name));
                    d->setDate(date);
                    d->setChecked(true);
                }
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
        // a different code each run, so no run finds its pages cached by the one before
        int customer = 101;
        const auto perRun = [&](const QDate &from, const QDate &to) {
            return [&, from, to] {
                customer += 37;
                return searchBy({{"eClienteDe", customer}, {"eClienteAte", customer}}, from, to);
            };
        };
        print("customer_month", measure(perRun(QDate(2026, 3, 1), QDate(2026, 3, 31))));
        print("customer_year", measure(perRun(QDate(2025, 1, 1), QDate(2025, 12, 31))));
        int product = 0;
        print("product_month", measure([&] {
                  product = product % 200 + 7;
                  return searchBy({{"eProdutoCodigoDe", product}, {"eProdutoCodigoAte", product}},
                                  QDate(2026, 3, 1), QDate(2026, 3, 31));
              }));
        int edition = 0;
        print("edition_every_date", measure([&] {
                  edition = (edition + 211) % 2000 + 1;
                  return searchBy({{"eEdicaoCodigoDe", edition}, {"eEdicaoCodigoAte", edition}}, {}, {});
              }));
        print("count_all", measure([&] {
                  const auto r = dm.Pesquisar(QStringLiteral("SELECT COUNT(ID) FROM MOVIMENTO"));
                  return int(r->field(0).asInteger());
              }));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
