// Workstations selling side by side. Tills post at once through the sale's own posting, each
// on a connection and a thread of its own, as an ordinary seller holding only INSERT on
// MOVIMENTO: credit sales of overlapping editions to one customer all go through, with every
// edition's VENDA and the customer's SALDO exact; a limit that one more sale fits lets exactly
// one of the tills through. And the sale window under a clerk's keys while another
// workstation changes its customer: the credit checks read the customer as it is at F2, and
// no lock is held while the clerk answers the overdue question.
#include "clerk.h"
#include "data/firebird/connection.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "isqlclient.h"
#include "registerfixture.h"
#include "salefixture.h"
#include "sales/tfvenda.h"
#include "tills.h"

#include "framework/fields/radiogroup.h"
#include "framework/grid/tmdbgrid.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QtTest>

#include <memory>

using namespace velto;
using velto::test::Clerk;
using velto::test::RegisterFixture;
using velto::test::ServerUser;
using velto::test::TillSale;

namespace {

// The editions the tills sell, with their prices in the sale shop.
Money priceOf(int edicao)
{
    switch (edicao) {
    case 100: return Money::fromRaw(105000);
    case 103: return Money::fromUnits(20);
    case 104: return Money::fromRaw(141000);
    case 105: return Money::fromRaw(25000);
    }
    return {};
}

// One copy of each edition of "100,104", in that order.
QList<sales::SoldLine> linesOf(const QString &editions)
{
    QList<sales::SoldLine> lines;
    for (const QString &e : editions.split(u','))
        lines.append({e.toInt(), 1, priceOf(e.toInt())});
    return lines;
}

Money billOf(const QList<sales::SoldLine> &lines)
{
    Money bill;
    for (const sales::SoldLine &l : lines)
        bill += l.preco * l.quantidade;
    return bill;
}

constexpr int Fiado = 8;

} // namespace

class TestVendaTills : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;   // the window's workstation, and the administrator
    std::unique_ptr<ServerUser> m_seller;
    fb::ConnectionParams m_login;            // the tills' seller
    QPointer<TfVenda> m_w;
    int m_nextCustomer = 300;

    TfVenda &w() { return *m_w; }
    QVariant scalar(const QString &sql, const QVariantList &values = {}) { return m_fx->scalar(sql, values); }
    int movementsOf(int cliente) { return scalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO WHERE CLIENTE_ID = ?"), {cliente}).toInt(); }
    int sold(int edicao) { return scalar(QStringLiteral("SELECT VENDA FROM EDICAO WHERE ID = ?"), {edicao}).toInt(); }
    Money saldoOf(int cliente) { return scalar(QStringLiteral("SELECT SALDO FROM CLIENTE WHERE ID = ?"), {cliente}).value<Money>(); }

    // A customer of our own for the test: limit, balance and last payment `paidDaysAgo` days ago.
    int newCustomer(Money limite, Money saldo, int paidDaysAgo = 0)
    {
        const int id = m_nextCustomer++;
        m_fx->exec(QStringLiteral("INSERT INTO CLIENTE (ID, CODIGO, NOME, PAGAMENTO, LIMITE, SALDO)"
                                  " VALUES (:ID, :ID, :NOME, :PAGAMENTO, :LIMITE, :SALDO)"),
                   {id, QStringLiteral("CLIENTE %1").arg(id), QDate::currentDate().addDays(-paidDaysAgo),
                    QVariant::fromValue(limite), QVariant::fromValue(saldo)});
        return id;
    }

    // Another workstation's statement, committed at once; a row locked by the window makes it
    // fail after a second instead of waiting.
    QString elsewhere(const QString &sql, const QVariantList &values = {})
    {
        try {
            fb::ConnectionParams params = m_fx->db().params();
            params.lockTimeoutSeconds = 1;
            fb::Connection other(params);
            other.attach();
            other.execute(sql, values);
            return {};
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
    }

    // At the window: the customer's code typed and left, "Fiado" clicked, back to the lines
    // with F5 and one copy of BETA DOMINGO (14,10) scanned.
    void ringUpOnCredit(int cliente)
    {
        Clerk::click(w().eClienteCodigo);
        QVERIFY(Clerk::retype(QString::number(cliente)));
        QVERIFY(Clerk::press(Qt::Key_Return));
        QCOMPARE(w().ClienteID, cliente);
        QRadioButton *fiado = nullptr;
        for (QRadioButton *b : w().rgHistorico->findChildren<QRadioButton *>())
            if (b->text().remove(u'&') == u"Fiado")
                fiado = b;
        QVERIFY(fiado);
        Clerk::click(fiado);
        QCOMPARE(w().rgHistorico->itemIndex(), 7);
        QVERIFY(Clerk::press(Qt::Key_F5));
        QVERIFY(Clerk::scan(QStringLiteral("444")));
        QCOMPARE(w().cdsVenda.recordCount(), 1);
    }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        VELTO_NO_THROW(m_fx->db().isql(velto::test::saleShopScript()));
        m_fx->dm().VendedorID = 1;
        VELTO_NO_THROW(m_seller = std::make_unique<ServerUser>(m_fx->db()));
        VELTO_NO_THROW(m_fx->db().isql(QStringLiteral("GRANT INSERT ON MOVIMENTO TO USER %1;\nCOMMIT;\n").arg(m_seller->name())));
        m_login = m_fx->db().params();
        m_login.user = m_seller->name();
        m_login.password = m_seller->password();
    }

    void cleanupTestCase()
    {
        m_seller.reset();
        m_fx.reset();
    }

    void init()
    {
        m_fx->resetMessages();
        m_fx->exec(QStringLiteral("DELETE FROM MOVIMENTO"));   // the triggers give stock and balances back
        m_w = new TfVenda;
        QVERIFY(Clerk::bringUp(m_w));
    }

    void cleanup() { delete m_w; }

    // Every till sells its editions, one copy each, to one customer on credit, in the order
    // its lines were rung up; the tills' editions overlap, so each meets the others.
    void creditSalesToOneCustomer_data()
    {
        QTest::addColumn<QStringList>("tills");   // the editions of each till's sale
        QTest::addColumn<int>("salesEach");
        QTest::addRow("4 tills, overlapping pairs")
            << QStringList{"100,104", "104,105", "105,103", "103,100"} << 100;
        QTest::addRow("2 tills, three editions each way") << QStringList{"104,105,100", "100,105,104"} << 40;
        QTest::addRow("8 tills, three editions each way")
            << QStringList{"104,105,100", "100,105,104", "104,105,100", "100,105,104",
                           "104,105,100", "100,105,104", "104,105,100", "100,105,104"} << 15;
    }

    void creditSalesToOneCustomer()
    {
        QFETCH(QStringList, tills);
        QFETCH(int, salesEach);
        const int cliente = newCustomer(Money::fromUnits(1000000), Money::fromUnits(-80));
        QList<TillSale> plan;
        QMap<int, int> expectedSold;
        Money expectedDebt;
        int expectedRows = 0;
        for (const QString &editions : tills) {
            plan.append({{1, cliente, Fiado}, linesOf(editions)});
            for (const sales::SoldLine &l : plan.constLast().lines)
                expectedSold[l.edicaoId] += salesEach;
            expectedDebt += billOf(plan.constLast().lines) * salesEach;
            expectedRows += int(plan.constLast().lines.size()) * salesEach;
        }

        const test::TillsRun run = test::postSalesFromTills(m_login, plan, salesEach);
        qInfo("%d sales in %.2f s, slowest %.3f s, %d row conflicts", run.sales, run.seconds,
              run.slowestSaleSeconds, run.conflicts);
        QCOMPARE(run.failures, QStringList());
        QCOMPARE(run.sales, int(tills.size()) * salesEach);
        for (auto e = expectedSold.cbegin(); e != expectedSold.cend(); ++e)
            QCOMPARE(sold(e.key()), e.value());
        QCOMPARE(movementsOf(cliente), expectedRows);   // no sale half-written
        QCOMPARE(saldoOf(cliente), Money::fromUnits(-80) - expectedDebt);
    }

    // The customer's limit fits exactly one more sale and the tills post it at the same moment:
    // one goes through, every other is told "Cliente sem limite" and writes nothing.
    void limitFitsOneMoreSale_data()
    {
        QTest::addColumn<int>("tills");
        QTest::addRow("2 tills") << 2;
        QTest::addRow("4 tills") << 4;
    }

    void limitFitsOneMoreSale()
    {
        QFETCH(int, tills);
        const QList<sales::SoldLine> lines = linesOf(QStringLiteral("103,105"));   // 22,50
        for (int round = 0; round < 5; ++round) {
            // owes 80 of a limit of 102,50
            const int cliente = newCustomer(Money::fromRaw(1025000), Money::fromUnits(-80));
            QList<TillSale> plan;
            for (int t = 0; t < tills; ++t) {
                plan.append({{1, cliente, Fiado}, lines});
                if (t % 2)
                    std::reverse(plan.last().lines.begin(), plan.last().lines.end());
            }
            const int sold103 = sold(103), sold105 = sold(105);

            const test::TillsRun run = test::postSalesFromTills(m_login, plan, 1);
            QCOMPARE(run.sales, 1);
            QCOMPARE(run.failures, QStringList(tills - 1, QStringLiteral("Cliente sem limite")));
            QCOMPARE(movementsOf(cliente), 2);
            QCOMPARE(saldoOf(cliente), Money::fromRaw(-1025000));
            QCOMPARE(sold(103), sold103 + 1);
            QCOMPARE(sold(105), sold105 + 1);
        }
    }

    // The overdue question is up while another workstation changes the customer's row: that
    // change commits at once (the window holds no lock), and the answer decides with the row
    // as it then is.
    void overdueQuestionHoldsNoLock_data()
    {
        QTest::addColumn<QString>("change");     // run elsewhere while the question is up
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("refusal");    // empty: none
        QTest::addColumn<bool>("posted");
        const QString note = QStringLiteral("UPDATE CLIENTE SET OBSERVACAO = 'LIGAR AMANHA' WHERE ID = :ID");
        QTest::addRow("Não: nothing written") << note << int(Messages::Cancel) << "" << false;
        QTest::addRow("OK: posted") << note << int(Messages::Ok) << "" << true;
        QTest::addRow("OK, the limit lowered meanwhile")
            << QStringLiteral("UPDATE CLIENTE SET LIMITE = 20 WHERE ID = :ID") << int(Messages::Ok)
            << "Cliente sem limite" << false;
    }

    void overdueQuestionHoldsNoLock()
    {
        QFETCH(QString, change);
        QFETCH(int, answer);
        QFETCH(QString, refusal);
        QFETCH(bool, posted);
        // owes 10 of 1.000, last paid two months ago
        const int cliente = newCustomer(Money::fromUnits(1000), Money::fromUnits(-10), 60);
        ringUpOnCredit(cliente);
        if (QTest::currentTestFailed())
            return;

        QString changed = QStringLiteral("not asked");
        qint64 waited = -1;
        m_fx->messages().answers << Messages::Button(answer);
        m_fx->messages().whileShown = [&](const test::ScriptedMessages::Shown &box) {
            if (box.caption != u"Atraso")
                return;
            QElapsedTimer clock;
            clock.start();
            changed = elsewhere(change, {cliente});
            waited = clock.elapsed();
        };
        QVERIFY(Clerk::press(Qt::Key_F2));

        QCOMPARE(changed, QString());
        QVERIFY2(waited < 900, qPrintable(QString::number(waited)));   // the lock time-out is 1 s
        QCOMPARE(m_fx->errors(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        QCOMPARE(movementsOf(cliente), posted ? 1 : 0);
        QCOMPARE(saldoOf(cliente), posted ? Money::fromRaw(-241000) : Money::fromUnits(-10));
        QCOMPARE(sold(104), posted ? 1 : 0);
        // not posted: the sale stays on the screen
        QCOMPARE(w().cdsVenda.recordCount(), posted ? 0 : 1);
        QCOMPARE(w().ClienteID, posted ? 1 : cliente);
    }

    // The customer was picked, then another workstation changed what the credit checks read:
    // F2 decides with the row as it is at that moment.
    void creditDecidedAtPosting_data()
    {
        QTest::addColumn<int>("paidDaysAgo");
        QTest::addColumn<QString>("change");   // %1: the customer
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("questions");
        // 1.000 - 990 leaves 10 for the 14,10 of the sale
        QTest::addRow("another till used up the limit")
            << 0 << "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR)"
                    " VALUES (1, %1, 105, 8, 1, 980)"
            << "Cliente sem limite" << 0;
        QTest::addRow("the customer paid meanwhile")
            << 60 << "UPDATE CLIENTE SET PAGAMENTO = CURRENT_DATE WHERE ID = %1" << "" << 0;
        QTest::addRow("a payment that cleared the debt")
            << 60 << "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, HISTORICO_ID, QUANTIDADE, VALOR)"
                     " VALUES (1, %1, 1, 1, 10)"
            << "" << 0;
    }

    void creditDecidedAtPosting()
    {
        QFETCH(int, paidDaysAgo);
        QFETCH(QString, change);
        QFETCH(QString, refusal);
        QFETCH(int, questions);
        const int cliente = newCustomer(Money::fromUnits(1000), Money::fromUnits(-10), paidDaysAgo);
        ringUpOnCredit(cliente);
        if (QTest::currentTestFailed())
            return;
        const int before = movementsOf(cliente);
        QCOMPARE(elsewhere(change.arg(cliente)), QString());
        const int theirs = movementsOf(cliente) - before;
        const Money saldo = saldoOf(cliente);

        QVERIFY(Clerk::press(Qt::Key_F2));
        int asked = 0;
        for (const auto &box : m_fx->messages().shown)
            asked += box.caption == u"Atraso";
        QCOMPARE(asked, questions);
        QCOMPARE(m_fx->errors(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        const bool posted = refusal.isEmpty();
        QCOMPARE(movementsOf(cliente), before + theirs + (posted ? 1 : 0));
        QCOMPARE(saldoOf(cliente), posted ? saldo - Money::fromRaw(141000) : saldo);
        QCOMPARE(w().cdsVenda.recordCount(), posted ? 0 : 1);
    }
};

QTEST_MAIN(TestVendaTills)
#include "tst_venda_tills.moc"
