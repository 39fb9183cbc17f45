// Movements posted per second through the schema's triggers, one statement per sale, by SYSDBA
// and by an ordinary seller, whose quantity and balance changes also pass the guards. A commit
// every 100 movements keeps the disk's flush per commit from hiding the triggers' own cost. Each login runs with 1, 10 and 40 attachments of its own (the others idle), as
// the guard once read the monitoring tables, whose size grows with them. Prints the median and
// the floor (slowest run) of several runs, and the seller's median against SYSDBA's.
//
// Then the same in a long transaction: 3,000 movements posted by one server-side block with
// 10 attachments of each login, where whatever a movement leaves behind for the rest of the
// transaction weighs on every later one.
//
// Usage: bench_schema_sale [movements per run, default 500] [movements per block, default 3000]
#include "data/firebird/connection.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "isqlclient.h"
#include "spread.h"
#include "testdatabase.h"
#include "anotherworkstation.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace velto;
using velto::test::ServerUser;
using velto::test::TestDatabase;

namespace {

constexpr int Runs = 7;
constexpr int PerCommit = 100;

// One login's till, with its idle attachments beside it.
class Till
{
public:
    Till(const fb::ConnectionParams &login, int attachments)
        : m_connection(login)
        , m_sale(m_connection, QStringLiteral(
              "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR)"
              " VALUES (1, 100, 100, 8, 1, 2.5)"))
    {
        for (int i = 1; i < attachments; ++i) {
            m_idle.push_back(std::make_unique<fb::Connection>(login));
            m_idle.back()->attach();
        }
        m_connection.attach();
    }

    // Movements per second of one run.
    double post(int movements)
    {
        QElapsedTimer timer;
        timer.start();
        for (int done = 0; done < movements;) {
            const auto tHeld = velto::test::writingTransaction(m_connection);
            fb::Transaction &t = *tHeld;
            for (int i = 0; i < PerCommit && done < movements; ++i, ++done)
                m_sale.execute(t);
            t.commit();
        }
        return movements * 1e9 / double(qMax<qint64>(1, timer.nsecsElapsed()));
    }

    // Movements per second of one block of `movements` sales, in one transaction.
    double postBlock(int movements)
    {
        QElapsedTimer timer;
        timer.start();
        m_connection.execute(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN"
            " INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR)"
            " VALUES (1, 100, 100, 8, 1, 2.5); I = I + 1; END END").arg(movements));
        return movements * 1e9 / double(qMax<qint64>(1, timer.nsecsElapsed()));
    }

private:
    std::vector<std::unique_ptr<fb::Connection>> m_idle;
    fb::Connection m_connection;
    fb::Statement m_sale;
};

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
        const int block = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3000;
        // the two logins take turns, so a busy moment of the machine falls on both alike
        const auto compare = [&](const QString &name, int attachments, const std::function<double(Till &)> &run) {
            Till adminTill(db.params(), attachments);
            Till sellerTill(sellerLogin, attachments);
            std::vector<double> adminRates, sellerRates;
            for (int i = 0; i < Runs; ++i) {
                adminRates.push_back(run(adminTill));
                sellerRates.push_back(run(sellerTill));
            }
            const bench::Spread admin = bench::spread(adminRates);
            const bench::Spread user = bench::spread(sellerRates);
            const QByteArray n = name.toUtf8();
            std::printf("%s_sysdba_movements_per_second: median %.0f floor %.0f\n", n.constData(), admin.median,
                        admin.lowest);
            std::printf("%s_seller_movements_per_second: median %.0f floor %.0f\n", n.constData(), user.median,
                        user.lowest);
            std::printf("%s_sysdba_to_seller_ratio: %.2f\n", n.constData(), admin.median / user.median);
        };
        for (int attachments : {1, 10, 40})
            compare(QStringLiteral("attachments_%1").arg(attachments), attachments,
                    [&](Till &till) { return till.post(movements); });
        compare(QStringLiteral("block_%1_attachments_10").arg(block), 10,
                [&](Till &till) { return till.postBlock(block); });
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
