// The movement totals report for one seller's month over 1,000,000 movements, against the bare
// grouped query run through the bare Firebird client (the floor: the same statement prepared
// once, the same parameters, every row fetched, in a transaction of its own). The report is the dialog's own work: the query into
// the report's rows, then the pages recorded (no window), or the receipt-printer text written
// to a file. Prints median and fastest run of each and the ratios to the floor, per grouping.
//
// Usage: bench_relatoriototalmovimento [movements, default 1000000]
#include "bareclient.h"
#include "data/firebird/namedparameters.h"
#include "data/tdma/tdma.h"
#include "framework/fields/datepicker.h"
#include "framework/fields/radiogroup.h"
#include "reporting/bobina/bobinatxt.h"
#include "reporting/reportenvironment.h"
#include "reporting/tdmr.h"
#include "reports/movementtotals.h"
#include "reports/tfrelatoriototalmovimento.h"
#include "spread.h"
#include "testdatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velto;

namespace {

constexpr int Runs = 15;
constexpr int Sellers = 20;
constexpr int Products = 60;
constexpr int Editions = 600;
constexpr int Customers = 200;

// Registers, then the movements written by the server itself in one block, spread over the
// sellers, editions, customers, the eight payment kinds and the days of 2026 (one in ten
// without an edition: payments on account). The quantities and balances trigger is off
// while they are written: it keeps figures this report never reads.
void fill(fb::Connection &c, int movements)
{
    const auto run = [&](const QString &sql) { c.execute(sql); };
    run(QStringLiteral("INSERT INTO FORNECEDOR (ID, CODIGO, NOME) VALUES (1, 1, 'Distribuidora')"));
    run(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 2; BEGIN "
        "WHILE (I <= %1) DO BEGIN INSERT INTO VENDEDOR (ID, CODIGO, NOME) VALUES (:I, :I, 'VENDEDOR ' || :I); I = I + 1; END "
        "I = 2; WHILE (I <= %2) DO BEGIN INSERT INTO CLIENTE (ID, CODIGO, NOME) VALUES (:I, :I, 'CLIENTE ' || :I); I = I + 1; END "
        "I = 1; WHILE (I <= %3) DO BEGIN INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, "
        "ASSUNTO_ID, GRUPO_ID, DESCONTO) VALUES (:I, :I, 'REVISTA ' || :I, 1, 1, 1, 1, 1, MOD(:I, 4) * 5 + 20); I = I + 1; END "
        "I = 1; WHILE (I <= %4) DO BEGIN INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA) "
        "VALUES (:I, :I, MOD(:I, %3) + 1, :I); I = I + 1; END END")
            .arg(Sellers).arg(Customers).arg(Products).arg(Editions));
    run(QStringLiteral("ALTER TRIGGER TR_MOVIMENTO_AID INACTIVE"));
    run(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
        "INSERT INTO MOVIMENTO (ID, VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA, HORA, USUARIO) "
        "VALUES (:I, MOD(:I, %2) + 1, MOD(:I / %2, %3) + 1, IIF(MOD(:I, 10) = 0, NULL, MOD(:I / 7, %4) + 1), "
        "MOD(:I / 3, 8) + 1, MOD(:I, 3) + 1, (MOD(:I, 40) + 10) / 2.0, DATE '2026-01-01' + MOD(:I / 11, 365), "
        "TIME '08:00', 'SYSDBA'); "
        "I = I + 1; END END")
            .arg(movements).arg(Sellers).arg(Customers).arg(Editions));
    run(QStringLiteral("ALTER TRIGGER TR_MOVIMENTO_AID ACTIVE"));
    run(QStringLiteral("ALTER SEQUENCE SEQ_MOVIMENTO RESTART WITH %1").arg(movements));
    run(QStringLiteral("SET STATISTICS INDEX IN_MOVIMENTO_DATA"));
}

template <class F>
double millis(F &&work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
    const int movements = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    try {
        test::TestDatabase db;
        {
            fb::Connection c(db.params());
            c.attach();
            QElapsedTimer t;
            t.start();
            fill(c, movements);
            std::printf("movements: %d\nfill_seconds: %.1f\n", movements, double(t.elapsed()) / 1000);
        }

        TdmA dm;
        dm.sqlcPrincipal.setParams(db.params());
        dm.sqlcPrincipal.attach();
        dm.Usuario = QStringLiteral("SYSDBA");
        reportEnvironment().lerLoja = [] { return ShopIdentity{}; };
        BobinaTxt::saveDestination(dir.filePath(QStringLiteral("bobina.txt")));
        bench::BareClient bare(db.connectionString(), db.login().user, db.login().password);

        // seller 7's March
        const QDate inicio(2026, 3, 1), fim(2026, 3, 31);
        TfRelatorioTotalMovimento dialog;
        dialog.eVendedorCodigo->setText(QStringLiteral("7"));
        dialog.dtpInicio->setChecked(true);
        dialog.dtpInicio->setDate(inicio);
        dialog.dtpFim->setChecked(true);
        dialog.dtpFim->setDate(fim);

        std::vector<double> allRatios;
        for (int agrupar = 0; agrupar < TfRelatorioTotalMovimento::groupingCaptions().size(); ++agrupar) {
            dialog.rgAgrupar->setItemIndex(agrupar);
            const QString sql = movementTotalsSql(agrupar, true, true, true);
            const QList<QByteArray> named = {"7", inicio.toString(Qt::ISODate).toLatin1(), fim.toString(Qt::ISODate).toLatin1()};
            const fb::NamedParameters parsed = fb::NamedParameters::parse(sql);
            std::vector<QByteArray> values;
            for (const int slot : parsed.slotOfMarker)
                values.push_back(named.at(slot));
            bench::BareStatement bareQuery(bare, parsed.sql.toUtf8().constData());
            bareQuery.run(values);   // pages in the server's cache
            std::vector<double> bareTimes, paperTimes, rollTimes, pagesOnly, rollOnly;
            qsizetype groups = 0;
            for (int i = 0; i < Runs; ++i) {
                bareTimes.push_back(millis([&] { groups = bareQuery.run(values); }));
                paperTimes.push_back(millis([&] {
                    if (!dialog.AbrirRelatorio())
                        throw std::runtime_error("no rows");
                    TdmRScope run;
                    run->rvsRelatorio.title = QStringLiteral("Total Movimento");
                    run->rvsRelatorio.onPrintHeader = [&](ReportCanvas &c) { dialog.RelatorioPrintHeader(c); };
                    run->rvsRelatorio.onPrint = [&](ReportCanvas &c) { dialog.RelatorioPrint(c); };
                    run->rvsRelatorio.generate();
                    dm.cdsRelatorio.close();
                }));
                rollTimes.push_back(millis([&] {
                    if (!dialog.AbrirRelatorio())
                        throw std::runtime_error("no rows");
                    dialog.ImprimirBobina();
                }));
                // what the report adds to the query: the pages and the roll over rows already read
                pagesOnly.push_back(millis([&] {
                    TdmRScope run;
                    run->rvsRelatorio.onPrintHeader = [&](ReportCanvas &c) { dialog.RelatorioPrintHeader(c); };
                    run->rvsRelatorio.onPrint = [&](ReportCanvas &c) { dialog.RelatorioPrint(c); };
                    run->rvsRelatorio.generate();
                }));
                rollOnly.push_back(millis([&] { dialog.ImprimirBobina(); }));
            }
            const bench::Spread b = bench::spread(bareTimes), p = bench::spread(paperTimes), r = bench::spread(rollTimes);
            const QByteArray name = TfRelatorioTotalMovimento::groupingCaptions().at(agrupar).toUtf8();
            std::printf("%s groups: %lld\n", name.constData(), qlonglong(groups));
            std::printf("%s bare_query_ms: median %.2f fastest %.2f\n", name.constData(), b.median, b.lowest);
            std::printf("%s report_paper_ms: median %.2f fastest %.2f ratio %.2f (fastest %.2f)\n", name.constData(),
                        p.median, p.lowest, p.median / b.median, p.lowest / b.lowest);
            std::printf("%s report_roll_ms: median %.2f fastest %.2f ratio %.2f (fastest %.2f)\n", name.constData(),
                        r.median, r.lowest, r.median / b.median, r.lowest / b.lowest);
            std::printf("%s added_by_report_ms: pages median %.2f, roll median %.2f\n", name.constData(),
                        bench::spread(pagesOnly).median, bench::spread(rollOnly).median);
            allRatios.push_back(p.median / b.median);
            allRatios.push_back(r.median / b.median);
        }
        std::printf("worst_median_ratio: %.2f (target 1.50)\n", *std::max_element(allRatios.begin(), allRatios.end()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
