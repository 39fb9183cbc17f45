// Tills posting sales at once through the sale's own posting, each on a connection and a
// thread of its own, as an ordinary seller: the same editions to the same customer on
// credit. Afterwards every edition's VENDA and the customer's SALDO are exactly the posted
// lines, no sale is half-written, and no conflict ever reached a seller.
#include "data/firebird/connection.h"
#include "isqlclient.h"
#include "salefixture.h"
#include "sales/saleposting.h"
#include "testdatabase.h"

#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace velto;
using velto::test::ServerUser;
using velto::test::TestDatabase;

class TestVendaTills : public QObject
{
    Q_OBJECT

private slots:
    void tills_data()
    {
        QTest::addColumn<int>("tills");
        QTest::addRow("2 tills") << 2;
        QTest::addRow("8 tills") << 8;
    }

    void tills()
    {
        QFETCH(int, tills);
        constexpr int SalesEach = 15;
        TestDatabase db;
        VELTO_NO_THROW(db.isql(velto::test::saleShopScript()));
        ServerUser seller(db);
        VELTO_NO_THROW(db.isql(QStringLiteral("GRANT INSERT ON MOVIMENTO TO USER %1;\nCOMMIT;\n").arg(seller.name())));
        fb::ConnectionParams login = db.params();
        login.user = seller.name();
        login.password = seller.password();

        // each sale: one copy of 104 at 14,10, two of 105 at 2,50 and one of 100 at 10,50,
        // in a different line order per till so the tills also meet the other way round
        const QList<sales::SoldLine> lines = {{104, 1, Money::fromRaw(141000)},
                                               {105, 2, Money::fromRaw(25000)},
                                               {100, 1, Money::fromRaw(105000)}};
        std::mutex guard;
        QStringList failures;
        std::atomic<int> sales{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < tills; ++t) {
            threads.emplace_back([&, t] {
                try {
                    fb::Connection till(login);
                    till.attach();
                    QList<sales::SoldLine> mine = lines;
                    if (t % 2)
                        std::reverse(mine.begin(), mine.end());
                    for (int i = 0; i < SalesEach; ++i) {
                        sales::postSale(till, {1, 200, 8}, mine);
                        ++sales;
                    }
                } catch (const std::exception &e) {
                    std::lock_guard lock(guard);
                    failures << QString::fromUtf8(e.what());
                }
            });
        }
        for (std::thread &t : threads)
            t.join();

        QCOMPARE(failures, QStringList());
        QCOMPARE(sales.load(), tills * SalesEach);
        const int n = sales.load();
        fb::Connection admin(db.params());
        admin.attach();
        const auto count = admin.query(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO")).rows.first().first().toInt();
        QCOMPARE(count, 3 * n);   // no sale half-written
        const auto venda = admin.query(QStringLiteral("SELECT ID, VENDA FROM EDICAO WHERE ID IN (100, 104, 105) ORDER BY ID")).rows;
        QCOMPARE(venda[0][1].toInt(), n);
        QCOMPARE(venda[1][1].toInt(), n);
        QCOMPARE(venda[2][1].toInt(), 2 * n);
        const Money saldo = admin.query(QStringLiteral("SELECT SALDO FROM CLIENTE WHERE ID = 200")).rows.first().first().value<Money>();
        // -80 to start, minus 29,60 a sale
        QCOMPARE(saldo, Money::fromUnits(-80) - Money::fromRaw(296000) * n);
        // the movements say so too, row by row
        const Money sum = admin.query(QStringLiteral(
            "SELECT SUM(QUANTIDADE * VALOR) FROM MOVIMENTO WHERE CLIENTE_ID = 200")).rows.first().first().value<Money>();
        QCOMPARE(sum, Money::fromRaw(296000) * n);
    }
};

QTEST_MAIN(TestVendaTills)
#include "tst_venda_tills.moc"
