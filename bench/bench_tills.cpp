// Tills posting at once: 2 and 8 connections of one ordinary seller, each posting 1,000 credit
// sales of the same edition to the same customer through the sale's own posting, one unit of
// work per sale. Prints the sales per second, the record conflicts per sale (a write that found
// its row changed by a till that committed while it waited), the slowest sale, the failures
// that reached a till, and whether the edition's and the customer's totals are exact.
//
// Usage: bench_tills [sales per till, default 1000]
#include "data/firebird/connection.h"
#include "isqlclient.h"
#include "testdatabase.h"
#include "tills.h"

#include <QCoreApplication>

#include <cstdio>

using namespace velto;
using velto::test::ServerUser;
using velto::test::TestDatabase;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        const int salesEach = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
        for (int tills : {2, 8}) {
            TestDatabase db;
            db.isql(QStringLiteral(
                "INSERT INTO FORNECEDOR (ID, NOME) VALUES (100, 'F');\n"
                "INSERT INTO PRODUTO (ID, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
                " VALUES (100, 'P', 100, 1, 1, 1, 1);\n"
                "INSERT INTO EDICAO (ID, PRODUTO_ID, EDICAO_CAPA) VALUES (100, 100, '1');\n"
                "INSERT INTO CLIENTE (ID, NOME, LIMITE) VALUES (100, 'C', 100000);\nCOMMIT;\n"));
            ServerUser seller(db);
            db.isql(QStringLiteral("GRANT INSERT ON MOVIMENTO TO USER %1;\nCOMMIT;\n").arg(seller.name()));
            fb::ConnectionParams login = db.params();
            login.user = seller.name();
            login.password = seller.password();

            const test::TillsRun run = test::postSalesFromTills(login, tills, salesEach);
            fb::Connection admin(db.params());
            const auto totals = admin.query(QStringLiteral(
                "SELECT E.VENDA, CAST(L.SALDO * 100 AS BIGINT), (SELECT COUNT(*) FROM MOVIMENTO) FROM EDICAO E CROSS JOIN CLIENTE L"
                " WHERE E.ID = 100 AND L.ID = 100")).rows.first();
            const int expected = tills * salesEach;
            const bool exact = totals[0].toInt() == run.sales && totals[2].toInt() == run.sales
                               && totals[1].toLongLong() == -250LL * run.sales;
            std::printf("tills_%d_sales: %d of %d\n", tills, run.sales, expected);
            std::printf("tills_%d_sales_per_second: %.0f\n", tills, run.sales / run.seconds);
            std::printf("tills_%d_conflicts_per_sale: %.2f\n", tills, double(run.conflicts) / qMax(1, run.sales));
            std::printf("tills_%d_slowest_sale_seconds: %.3f\n", tills, run.slowestSaleSeconds);
            std::printf("tills_%d_failures_reaching_the_till: %d\n", tills, int(run.failures.size()));
            if (!run.failures.isEmpty())
                std::printf("tills_%d_first_failure: %s\n", tills, qPrintable(run.failures.first()));
            std::printf("tills_%d_totals_exact: %s\n", tills, exact ? "yes" : "no");
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
