// Movements posted per second through the schema's triggers, one sale per transaction as a till
// posts them, by SYSDBA and by an ordinary seller, whose quantity and balance changes also pass
// the guards. Each login runs with 1, 10 and 40 attachments of its own (the others idle), as
// the guard once read the monitoring tables, whose size grows with them. Prints the median and
// the floor (slowest run) of several runs, and the seller's median against SYSDBA's.
//
// Usage: bench_schema_sale [movements per run, default 500]
#include "data/firebird/connection.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "isqlclient.h"
#include "testdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace velto;
using velto::test::ServerUser;
using velto::test::TestDatabase;

namespace {

constexpr int Runs = 5;

struct Figures
{
    double median = 0;
    double floor = 0;
};

// Movements per second of each run.
Figures postSales(const fb::ConnectionParams &login, int attachments, int movements)
{
    std::vector<std::unique_ptr<fb::Connection>> idle;
    for (int i = 1; i < attachments; ++i) {
        idle.push_back(std::make_unique<fb::Connection>(login));
        idle.back()->attach();
    }
    fb::Connection till(login);
    fb::Statement sale(till, QStringLiteral(
        "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR)"
        " VALUES (1, 100, 100, 8, 1, 2.5)"));
    std::vector<double> rates;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < movements; ++i) {
            fb::Transaction t(till);
            sale.execute(t);
            t.commit();
        }
        rates.push_back(movements * 1e9 / double(qMax<qint64>(1, timer.nsecsElapsed())));
    }
    std::sort(rates.begin(), rates.end());
    return {rates[rates.size() / 2], rates.front()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        TestDatabase db;
        db.isql(QStringLiteral(
            "INSERT INTO FORNECEDOR (ID, NOME) VALUES (100, 'F');\n"
            "INSERT INTO PRODUTO (ID, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
            " VALUES (100, 'P', 100, 1, 1, 1, 1);\n"
            "INSERT INTO EDICAO (ID, PRODUTO_ID, EDICAO_CAPA) VALUES (100, 100, '1');\n"
            "INSERT INTO CLIENTE (ID, NOME) VALUES (100, 'C');\nCOMMIT;\n"));
        ServerUser seller(db);
        db.isql(QStringLiteral("GRANT INSERT ON MOVIMENTO TO USER %1;\nCOMMIT;\n").arg(seller.name()));
        fb::ConnectionParams sellerLogin = db.params();
        sellerLogin.user = seller.name();
        sellerLogin.password = seller.password();

        const int movements = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500;
        for (int attachments : {1, 10, 40}) {
            const Figures admin = postSales(db.params(), attachments, movements);
            const Figures user = postSales(sellerLogin, attachments, movements);
            std::printf("attachments_%d_sysdba_movements_per_second: median %.0f floor %.0f\n", attachments,
                        admin.median, admin.floor);
            std::printf("attachments_%d_seller_movements_per_second: median %.0f floor %.0f\n", attachments,
                        user.median, user.floor);
            std::printf("attachments_%d_sysdba_to_seller_ratio: %.2f\n", attachments, admin.median / user.median);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
