// The return-call bulk commands and the close question over a real database: each command
// on total- and partial-recall rows, in the list and stored; a refused or failed row leaving
// every row as it was; the commands run from the window's menu beside tills selling the same
// editions, and against a row another workstation holds; the confirmation; the items'
// delete beside tills; and closing the current return call only.
#include "clerk.h"
#include "returncallfixture.h"
#include "tills.h"
#include "stock/headerclose.h"
#include "stock/returncallbulk.h"
#include "stock/tfceitem.h"
#include "framework/grid/tmdbgrid.h"
#include "common/error.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "data/firebird/unitofwork.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QScopeGuard>

#include <functional>
#include <utility>

using namespace velto;
using velto::test::Clerk;
using velto::test::FixtureItem;
using velto::test::OpenTransaction;
using velto::test::RegisterFixture;
using velto::test::ReturnCallFixture;
using velto::test::TillsSelling;

namespace {

using Command = void (*)(QWidget *);

// 1: total recall, 2: partial recall, 3: total recall.
const QList<FixtureItem> kItems{{1, 301, 10, 3, 7}, {2, 302, 10, 2, 4}, {3, 303, 6, 2, 4}};

Command command(const QString &name)
{
    if (name == QLatin1String("Zerar Encalhe"))
        return returncall::zeroReturns;
    if (name == QLatin1String("Zerar Venda"))
        return returncall::zeroSales;
    if (name == QLatin1String("Zerar Encalhe Venda"))
        return returncall::zeroReturnsAndSales;
    return returncall::updateReturnsAndSales;
}

// Items of the runs beside the tills: 1 and 4 of edition 301 and 3 of 303 are total recalls,
// 2 of 302 a partial one; each is written by every command but "Zerar Encalhe" and "Zerar
// Venda" on the partial one.
const QList<FixtureItem> kSold{{1, 301, 4, 1, 3}, {2, 302, 4, 0, 2}, {3, 303, 4, 2, 2}, {4, 301, 4, 3, 1}};

// The unit of work's conflict message, as the clerk reads it when another workstation keeps
// a row past the time a command may retry (the server's text follows it).
bool conflictMessage(const QString &text)
{
    return text.startsWith(QStringLiteral("Outra estação "))
        && text.contains(QStringLiteral(" Nada foi gravado: tente de novo em instantes.\n\n"));
}

// The message a command raised; empty when it ran through.
QString failure(const std::function<void()> &run)
{
    try {
        run();
    } catch (const Error &e) {
        return e.message();
    }
    return QString();
}

// An items window as the real ones close: the register's "Aplicar?" first, then the
// return call's question.
class ItemWindow : public TfCadastro
{
public:
    ItemWindow() : TfCadastro(nullptr, definition()) {}

    static RegisterDefinition definition()
    {
        RegisterDefinition d;
        d.table = QStringLiteral("CE_ITEM");
        d.caption = QStringLiteral("Chamada Encalhe Item");
        d.dataSet = &dmA->cdsCEItem;
        d.SelectTodos = dmA->sqldsCEItem.selecao;
        d.SelectNenhum = d.SelectTodos + QStringLiteral("WHERE I.ID = 0");
        d.filters = {};
        return d;
    }

protected:
    void FormClose() override
    {
        TfCadastro::FormClose();
        closeCurrentHeader(*dmA, dmA->cdsCEItem, returnCallClose(), dmA->FecharCE);
    }
};

} // namespace

class TestReturnCallBulk : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReturnCallFixture> m_rc;

    RegisterFixture &fx() { return m_rc->fx(); }
    QString fechada(int ce) { return fx().scalar(QStringLiteral("SELECT FECHADA FROM CE WHERE ID = :ID"), {ce}).toString(); }
    void setSales(int edicao, int venda, int pago)
    {
        fx().exec(QStringLiteral("UPDATE EDICAO SET VENDA = :V, PAGO = :P WHERE ID = :ID"), {venda, pago, edicao});
    }
    // REMESSA, ENCALHE, VENDA, PAGO of an edition.
    void setFigures(int edicao, const QList<int> &f)
    {
        fx().exec(QStringLiteral("UPDATE EDICAO SET REMESSA = :R, ENCALHE = :E, VENDA = :V, PAGO = :P WHERE ID = :ID"),
                  {f[0], f[1], f[2], f[3], edicao});
    }
    QList<int> editionFigures(int edicao)
    {
        const auto r = m_rc->dm().sqlcPrincipal.query(
            QStringLiteral("SELECT REMESSA, ENCALHE, VENDA, PAGO FROM EDICAO WHERE ID = :ID"), {edicao});
        QList<int> out;
        for (const QVariant &v : r.rows.value(0))
            out << v.toInt();
        return out;
    }
    // "caption|text" of every question asked.
    QStringList questions()
    {
        QStringList out;
        for (const auto &s : fx().messages().shown)
            if (s.icon == Messages::Icon::Question)
                out << s.caption + QLatin1Char('|') + s.text;
        return out;
    }
    // The editions of `rows` held in the order of their keys, as a till takes them, before an
    // item's triggers write them: beside tills selling them, neither then waits for an edition
    // the other holds while holding one it needs.
    void holdEditionsOf(fb::Transaction &tr, const QList<FixtureItem> &rows)
    {
        std::vector<qint64> editions;
        for (const FixtureItem &r : rows)
            editions.push_back(r.edicao);
        m_rc->dm().holdEditions(tr, std::move(editions));
    }
    // The items back to `rows`' figures, in one unit of work that holds their editions first
    // (tills may be writing the same editions), and the list read again as the window's search
    // reads it.
    void putItemsBack(const QList<FixtureItem> &rows)
    {
        fb::Connection &c = m_rc->dm().sqlcPrincipal;
        fb::runUnitOfWork(c, [&](fb::Transaction &tr) {
            holdEditionsOf(tr, rows);
            fb::Statement st(c, QStringLiteral("UPDATE CE_ITEM SET ENCALHE = :E, VENDA = :V WHERE ID = :ID"));
            for (const FixtureItem &r : rows) {
                st.setValues({r.encalhe, r.venda, r.id});
                st.execute(tr);
            }
        });
        m_rc->dm().Abrir(m_rc->items());
    }
    // The items `rows` stored in return call 400 beside tills selling their editions: in one
    // unit of work that holds the editions first, as the delete does.
    void storeItems(const QList<FixtureItem> &rows)
    {
        TdmA &dm = m_rc->dm();
        fb::runUnitOfWork(dm.sqlcPrincipal, [&](fb::Transaction &tr) {
            holdEditionsOf(tr, rows);
            fb::Statement st(dm.sqlcPrincipal, QStringLiteral("INSERT INTO CE_ITEM (ID, ITEM, CE_ID, EDICAO_ID, REMESSA, "
                                                              "ENCALHE, VENDA) VALUES (:ID, :ITEM, 400, :E, :R, :EN, :V)"));
            for (const FixtureItem &r : rows) {
                st.setValues({r.id, r.id, r.edicao, r.remessa, r.encalhe, r.venda});
                st.execute(tr);
            }
        });
    }
    // The clerk goes to the list page, right-clicks the list and picks the command; its
    // question is answered OK.
    static bool runFromMenu(TfCEItem &w, const QString &name, RegisterFixture &fx)
    {
        if (!Clerk::clickTab(w.pcCadastro, w.tsLista))
            return false;
        fx.messages().answers = {Messages::Ok};
        Clerk::rightClick(w.dbgCadastro->viewport());
        return Clerk::chooseInMenu(name);
    }

    void figures(const QStringList &expected)
    {
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(m_rc->inList(i + 1), expected.at(i));
            QCOMPARE(m_rc->stored(i + 1), expected.at(i));
        }
    }

private slots:
    void initTestCase() { m_rc = std::make_unique<ReturnCallFixture>(); }
    void cleanupTestCase() { m_rc.reset(); }

    void init()
    {
        fx().resetMessages();
        m_rc->load(kItems);
        m_rc->items().locate(QStringLiteral("ID"), {2});
    }

    // Each command on every row: what the list shows and the database stores, the current
    // row kept and the question asked under the command's caption.
    void commands_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("after");   // ENCALHE/VENDA of items 1, 2, 3

        QTest::newRow("zero returns") << "Zerar Encalhe" << QStringList{"0/10", "2/4", "0/6"};
        QTest::newRow("zero sales") << "Zerar Venda" << QStringList{"10/0", "2/4", "6/0"};
        QTest::newRow("zero both") << "Zerar Encalhe Venda" << QStringList{"10/0", "0/0", "6/0"};
        // sales not settled: 12 (above the 10 copies), 2 on the partial recall, 4 of 6
        QTest::newRow("update from sales") << "Atualizar Encalhe Venda" << QStringList{"0/10", "0/2", "2/4"};
    }
    void commands()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, after);
        // each edition's settled copies hold its item's sold ones and 3 of other return calls
        setSales(301, 15, 3 + 7);
        setSales(302, 5, 3 + 4);
        setSales(303, 7, 3 + 4);
        fx().messages().answers = {Messages::Ok};

        const QString erro = failure([&] { command(name)(nullptr); });
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        QCOMPARE(questions(), QStringList{name + QLatin1Char('|') + name + QLatin1Char('?')});
        figures(after);
        QCOMPARE(m_rc->items().changeCount(), 0);
        QCOMPARE(m_rc->items().state(), DataSetState::Browse);
        QCOMPARE(m_rc->currentId(), 2);
        QVERIFY(!m_rc->items().controlsDisabled());
    }

    void cancelled_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *n : {"Zerar Encalhe", "Zerar Venda", "Zerar Encalhe Venda", "Atualizar Encalhe Venda"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void cancelled()
    {
        QFETCH(QString, name);
        fx().messages().answers = {Messages::Cancel};
        QVERIFY(failure([&] { command(name)(nullptr); }).isEmpty());
        figures({"3/7", "2/4", "2/4"});
    }

    // Every row zeroed first, then each row takes what its edition has sold and not settled
    // as the rows before it left it: the editions' four figures read back after.
    void updateSettlesInTurn_data()
    {
        QTest::addColumn<QList<int>>("items");        // REMESSA, ENCALHE, VENDA of each item of edition 301
        QTest::addColumn<QList<int>>("edition");      // REMESSA, ENCALHE, VENDA, PAGO of edition 301
        QTest::addColumn<QStringList>("after");       // ENCALHE/VENDA of each item
        QTest::addColumn<QList<int>>("editionAfter");

        QTest::newRow("own sold copies count again")
            << QList<int>{10, 2, 8} << QList<int>{10, 2, 12, 8} << QStringList{"0/10"} << QList<int>{10, 0, 12, 10};
        QTest::newRow("two batches share the sales")
            << QList<int>{10, 10, 0, 10, 10, 0} << QList<int>{20, 20, 15, 0} << QStringList{"0/10", "5/5"}
            << QList<int>{20, 5, 15, 15};
        QTest::newRow("settled copies all its own")
            << QList<int>{10, 1, 9} << QList<int>{10, 1, 2, 9} << QStringList{"8/2"} << QList<int>{10, 8, 2, 2};
    }
    void updateSettlesInTurn()
    {
        QFETCH(QList<int>, items);
        QFETCH(QList<int>, edition);
        QFETCH(QStringList, after);
        QFETCH(QList<int>, editionAfter);
        QList<FixtureItem> rows;
        for (int i = 0; i < items.size(); i += 3)
            rows << FixtureItem{i / 3 + 1, 301, items[i], items[i + 1], items[i + 2]};
        m_rc->load(rows);
        setFigures(301, edition);
        fx().messages().answers = {Messages::Ok};

        const QString erro = failure([] { returncall::updateReturnsAndSales(nullptr); });
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        figures(after);
        QCOMPARE(editionFigures(301), editionAfter);
        QCOMPARE(m_rc->items().changeCount(), 0);
    }

    // Rows of two editions taken in turn: each row sees what the rows of its own edition
    // before it left, whatever rows of the other edition stand between.
    void updateSettlesEachEditionApart()
    {
        m_rc->load({{1, 301, 10, 10, 0}, {2, 303, 6, 6, 0}, {3, 301, 10, 10, 0}, {4, 303, 6, 6, 0}});
        setFigures(301, {20, 20, 15, 0});
        setFigures(303, {12, 12, 8, 0});
        fx().messages().answers = {Messages::Ok};

        const QString erro = failure([] { returncall::updateReturnsAndSales(nullptr); });
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        figures({"0/10", "0/6", "5/5", "4/2"});
        QCOMPARE(editionFigures(301), (QList<int>{20, 5, 15, 15}));
        QCOMPARE(editionFigures(303), (QList<int>{12, 4, 8, 8}));
    }

    // Another workstation changed a row after the list was read: the edition's figures follow
    // what was stored, so the row is settled from them and not from what the list still shows.
    void updateAfterAnotherWorkstation()
    {
        m_rc->load({{1, 301, 10, 1, 9}});
        setFigures(301, {10, 1, 8, 9});
        fx().exec(QStringLiteral("UPDATE CE_ITEM SET ENCALHE = 4, VENDA = 6 WHERE ID = 1"));
        QCOMPARE(editionFigures(301), (QList<int>{10, 4, 8, 6}));
        fx().messages().answers = {Messages::Ok};

        const QString erro = failure([] { returncall::updateReturnsAndSales(nullptr); });
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        figures({"2/8"});
        QCOMPARE(editionFigures(301), (QList<int>{10, 2, 8, 8}));
    }

    // An edition whose settled copies exceed its sales refuses the third row's VENDA: every
    // row stays as it was, in the list and stored, the editions' figures with them.
    void updateRefusedRow()
    {
        setSales(301, 15, 3 + 7);
        setSales(302, 5, 3 + 4);
        setSales(303, 1, 5 + 4);   // 1 sold against 5 settled elsewhere
        fx().messages().answers = {Messages::Ok};
        QCOMPARE(failure([] { returncall::updateReturnsAndSales(nullptr); }), QStringLiteral("Venda menor que zero"));
        figures({"3/7", "2/4", "2/4"});
        QCOMPARE(editionFigures(301), (QList<int>{0, 0, 15, 10}));
        QCOMPARE(editionFigures(302), (QList<int>{0, 0, 5, 7}));
        QCOMPARE(editionFigures(303), (QList<int>{0, 0, 1, 9}));
        QCOMPARE(m_rc->items().changeCount(), 0);
        QCOMPARE(m_rc->items().state(), DataSetState::Browse);
        QCOMPARE(m_rc->currentId(), 2);
        QVERIFY(!m_rc->items().controlsDisabled());
    }

    // A row that cannot be saved (its product's supplier has no own number, which the item
    // requires): the command says why, every row stays as it was and the program goes on.
    void unsavableRow_data() { cancelled_data(); }
    void unsavableRow()
    {
        QFETCH(QString, name);
        const auto devolver = m_rc->unsavable(302);
        m_rc->load(kItems);
        m_rc->items().setIndexFieldNames(QStringLiteral("ENCALHE"));
        QVERIFY(m_rc->items().locate(QStringLiteral("ID"), {3}));
        fx().messages().answers = {Messages::Ok};

        const QString erro = failure([&] { command(name)(nullptr); });
        QCOMPARE(erro, QStringLiteral("O campo 'Fornecedor Códigof' deve ter um valor"));
        figures({"3/7", "2/4", "2/4"});
        QCOMPARE(m_rc->items().changeCount(), 0);
        QCOMPARE(m_rc->items().state(), DataSetState::Browse);
        QCOMPARE(m_rc->items().indexFieldNames(), QStringLiteral("ENCALHE"));
        QCOMPARE(m_rc->currentId(), 3);
        QVERIFY(!m_rc->items().controlsDisabled());
    }

    // Another workstation deleted the last row: the write fails there and the rows before it
    // are not written either.
    void failedWrite_data() { cancelled_data(); }
    void failedWrite()
    {
        QFETCH(QString, name);
        fx().exec(QStringLiteral("DELETE FROM CE_ITEM WHERE ID = 3"));
        setSales(303, 0, 0);   // so every row changes, the one deleted too
        fx().messages().answers = {Messages::Ok};
        const QString erro = failure([&] { command(name)(nullptr); });
        QVERIFY2(erro.contains(QStringLiteral("Registro não encontrado")), qPrintable(erro));
        QCOMPARE(m_rc->stored(1), QStringLiteral("3/7"));
        QCOMPARE(m_rc->stored(2), QStringLiteral("2/4"));
        QCOMPARE(m_rc->inList(1), QStringLiteral("3/7"));
        QCOMPARE(m_rc->inList(2), QStringLiteral("2/4"));
        QCOMPARE(m_rc->inList(3), QStringLiteral("2/4"));
        QCOMPARE(m_rc->items().changeCount(), 0);
        QCOMPARE(m_rc->currentId(), 2);
    }

    // The clerk runs a command from the window's menu again and again while three tills sell
    // the same editions: every run goes through (a conflict with a till is read, worked out and
    // written again), and the items and the editions hold exactly what the command and the
    // sales imply. The editions have sold more than every listed copy, so each row's figures
    // are known whenever the tills sold.
    void commandsBesideTills_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("after");   // ENCALHE/VENDA of items 1 to 4

        QTest::newRow("zero returns") << "Zerar Encalhe" << QStringList{"0/4", "0/2", "0/4", "0/4"};
        QTest::newRow("zero sales") << "Zerar Venda" << QStringList{"4/0", "0/2", "4/0", "4/0"};
        QTest::newRow("zero both") << "Zerar Encalhe Venda" << QStringList{"4/0", "0/0", "4/0", "4/0"};
        QTest::newRow("update from sales") << "Atualizar Encalhe Venda" << QStringList{"0/4", "0/4", "0/4", "0/4"};
    }
    void commandsBesideTills()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, after);
        TfCEItem w;
        QVERIFY(Clerk::bringUp(&w));
        m_rc->load(kSold);
        // REMESSA, ENCALHE, VENDA, PAGO: what the items settled, and 50 sold besides
        const QHash<int, QList<int>> start{{301, {8, 4, 54, 4}}, {302, {4, 0, 52, 2}}, {303, {4, 2, 52, 2}}};
        for (auto e = start.cbegin(); e != start.cend(); ++e)
            setFigures(e.key(), e.value());

        // the sales the tills post are the movements after this one
        const qint64 lastMovement = fx().scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM MOVIMENTO")).toLongLong();

        TillsSelling tills(fx().db().params(), 3, {301, 302, 303});
        QVERIFY2(tills.waitForSales(30), qPrintable(tills.failures().join(u'\n')));
        for (int round = 1; round <= 20; ++round) {
            putItemsBack(kSold);
            QVERIFY2(runFromMenu(w, name, fx()), qPrintable(QStringLiteral("round %1").arg(round)));
            QVERIFY2(fx().errors().isEmpty(), qPrintable(QStringLiteral("round %1: ").arg(round) + fx().errors().join(u'\n')));
            for (int i = 0; i < after.size(); ++i) {
                QCOMPARE(m_rc->stored(i + 1), after.at(i));
                QCOMPARE(m_rc->inList(i + 1), after.at(i));
            }
            QCOMPARE(velto::test::editionsOutOfStep(m_rc->dm().sqlcPrincipal, {301, 302, 303}), QStringList());
            QCOMPARE(m_rc->items().changeCount(), 0);
        }
        tills.stop();
        QVERIFY2(tills.failures().isEmpty(), qPrintable(tills.failures().join(u'\n')));
        QVERIFY(tills.sales() > 30);
        // Every edition's copies sold went up by the sales the tills saw committed, and the
        // server holds exactly those sales: a miss says which side lost one, and on which edition.
        QStringList offSales;
        for (const int e : {301, 302, 303}) {
            const int posted = fx().scalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO WHERE EDICAO_ID = :E AND ID > :M"),
                                           {e, lastMovement}).toInt();
            const int sold = editionFigures(e).value(2) - start.value(e).value(2);
            if (sold != tills.salesOf(e) || posted != tills.salesOf(e))
                offSales << QStringLiteral("%1: tills committed %2, movements stored %3, edition's VENDA went up %4")
                                .arg(e).arg(tills.salesOf(e)).arg(posted).arg(sold);
        }
        QVERIFY2(offSales.isEmpty(), qPrintable(offSales.join(u'\n')));
        QCOMPARE(velto::test::editionsOutOfStep(m_rc->dm().sqlcPrincipal, {301, 302, 303}), QStringList());
    }

    // The clerk deletes the listed items beside four tills selling their editions, round after
    // round: one by one with Ctrl+Del in the list, or all with "Deletar Todos..." from the
    // list's menu, each confirmation answered, then "Aplicar". One till's sales of edition 301
    // each stay open a moment, as sales of several lines do, one after the other, so there is
    // nearly always one in flight. Every delete goes through (its triggers give the items'
    // copies back to the editions: a sale in flight is waited for, not met again and again),
    // no sale fails, and the editions hold what the sales imply, with no item left.
    void deleteBesideTills_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("one by one") << false;
        QTest::newRow("all") << true;
    }
    void deleteBesideTills()
    {
        QFETCH(bool, all);
        TfCEItem w;
        QVERIFY(Clerk::bringUp(&w));
        m_rc->load({});
        TillsSelling tills(fx().db().params(), 3, {302, 303});
        TillsSelling slowTill(fx().db().params(), 1, {301}, std::chrono::milliseconds(100));
        QVERIFY2(tills.waitForSales(30), qPrintable(tills.failures().join(u'\n')));
        QVERIFY2(slowTill.waitForSales(3), qPrintable(slowTill.failures().join(u'\n')));
        for (int round = 1; round <= 10; ++round) {
            const QString at = QStringLiteral("round %1").arg(round);
            storeItems(kSold);
            m_rc->dm().Abrir(m_rc->items());
            QCOMPARE(m_rc->items().recordCount(), int(kSold.size()));
            QVERIFY2(Clerk::clickTab(w.pcCadastro, w.tsLista), qPrintable(at));
            fx().resetMessages();
            if (all) {
                fx().messages().answers = {Messages::Ok};
                Clerk::rightClick(w.dbgCadastro->viewport());
                QVERIFY2(Clerk::chooseInMenu(QStringLiteral("Deletar Todos...")), qPrintable(at));
            } else {
                Clerk::clickCell(w.dbgCadastro, 0);
                for (int i = 0; i < kSold.size(); ++i) {
                    fx().messages().answers = {Messages::Ok};
                    QVERIFY2(Clerk::press(Qt::Key_Delete, Qt::ControlModifier), qPrintable(at));
                }
            }
            QCOMPARE(m_rc->items().recordCount(), 0);
            Clerk::click(w.bAplicar);
            QVERIFY2(fx().errors().isEmpty(), qPrintable(at + QStringLiteral(": ") + fx().errors().join(u'\n')));
            QCOMPARE(m_rc->items().changeCount(), 0);
            QCOMPARE(fx().scalar(QStringLiteral("SELECT COUNT(*) FROM CE_ITEM")).toInt(), 0);
            QCOMPARE(velto::test::editionsOutOfStep(m_rc->dm().sqlcPrincipal, {301, 302, 303}), QStringList());
        }
        tills.stop();
        slowTill.stop();
        QVERIFY2(tills.failures().isEmpty(), qPrintable(tills.failures().join(u'\n')));
        QVERIFY2(slowTill.failures().isEmpty(), qPrintable(slowTill.failures().join(u'\n')));
        for (const int e : {301, 302, 303})
            QCOMPARE(editionFigures(e).value(2), tills.salesOf(e) + slowTill.salesOf(e));
    }

    // A till's sale of the edition is still open when the command writes (it is committed a
    // second later): the command waits, meets the committed sale, and works the row out again
    // from the figures with that sale.
    void conflictWorkedOutAgain()
    {
        TfCEItem w;
        QVERIFY(Clerk::bringUp(&w));
        m_rc->load({{1, 301, 10, 10, 0}});
        setFigures(301, {10, 10, 3, 0});

        OpenTransaction sale(fx().db().params(),
                             QStringLiteral("INSERT INTO MOVIMENTO (VENDEDOR_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR)"
                                            " VALUES (1, 301, 1, 1, 2.5)"),
                             std::chrono::milliseconds(1000), true);
        QVERIFY2(sale.holding(), qPrintable(sale.failure()));
        QVERIFY(runFromMenu(w, QStringLiteral("Atualizar Encalhe Venda"), fx()));
        sale.end();

        QVERIFY2(fx().errors().isEmpty(), qPrintable(fx().errors().join(u'\n')));
        figures({"6/4"});
        QCOMPARE(editionFigures(301), (QList<int>{10, 6, 4, 4}));
    }

    // Another workstation keeps a row changed and uncommitted past the time a command may
    // retry: the clerk reads the conflict message, nothing is written, the list shows what it
    // showed and the window goes on; once the row is free the same command goes through.
    void rowHeldByAnotherWorkstation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("zero sales") << "Zerar Venda" << QStringList{"10/0", "2/4", "6/0"};
        QTest::newRow("update from sales") << "Atualizar Encalhe Venda" << QStringList{"0/10", "0/2", "2/4"};
    }
    void rowHeldByAnotherWorkstation()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, after);
        TfCEItem w;
        QVERIFY(Clerk::bringUp(&w));
        m_rc->load(kItems);
        QVERIFY(m_rc->items().locate(QStringLiteral("ID"), {2}));
        setSales(301, 15, 3 + 7);
        setSales(302, 5, 3 + 4);
        setSales(303, 7, 3 + 4);
        const QList<int> e301 = editionFigures(301), e302 = editionFigures(302), e303 = editionFigures(303);

        OpenTransaction scan(fx().db().params(), QStringLiteral("UPDATE CE_ITEM SET ENCALHE = 4, VENDA = 6 WHERE ID = 1"),
                             std::chrono::seconds(30), false);
        QVERIFY2(scan.holding(), qPrintable(scan.failure()));
        QVERIFY(runFromMenu(w, name, fx()));
        scan.end();

        QCOMPARE(fx().errors().size(), 1);
        QVERIFY2(conflictMessage(fx().errors().first()), qPrintable(fx().errors().first()));
        figures({"3/7", "2/4", "2/4"});
        QCOMPARE(editionFigures(301), e301);
        QCOMPARE(editionFigures(302), e302);
        QCOMPARE(editionFigures(303), e303);
        QCOMPARE(m_rc->items().changeCount(), 0);
        QCOMPARE(m_rc->items().state(), DataSetState::Browse);
        QCOMPARE(m_rc->currentId(), 2);
        QVERIFY(!m_rc->items().controlsDisabled());
        QVERIFY(w.isVisible());

        fx().resetMessages();
        QVERIFY(runFromMenu(w, name, fx()));
        QVERIFY2(fx().errors().isEmpty(), qPrintable(fx().errors().join(u'\n')));
        figures(after);
    }

    // A row changed and not yet saved is saved before the command, so the command's failure
    // does not undo it.
    void pendingChangeSavedFirst()
    {
        DataSet &cds = m_rc->items();
        cds.edit();
        cds.fieldByName(QStringLiteral("VENDA")).setValue(5);   // item 2 (partial): 2/5
        fx().exec(QStringLiteral("DELETE FROM CE_ITEM WHERE ID = 3"));
        fx().messages().answers = {Messages::Ok};
        QVERIFY(!failure([] { returncall::zeroReturnsAndSales(nullptr); }).isEmpty());
        QCOMPARE(m_rc->stored(2), QStringLiteral("2/5"));
        QCOMPARE(m_rc->inList(2), QStringLiteral("2/5"));
    }

    void emptyList()
    {
        m_rc->load({});
        returncall::zeroReturns(nullptr);
        QVERIFY(questions().isEmpty());
    }

    // The close question: asked only with the setting on, and OK closes the current item's
    // return call and no other.
    void closeQuestion_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("ce400");
        QTest::addColumn<QString>("ce401");

        QTest::newRow("setting off") << false << int(Messages::Ok) << false << "N" << "N";
        QTest::newRow("OK") << true << int(Messages::Ok) << true << "S" << "N";
        QTest::newRow("Cancel") << true << int(Messages::Cancel) << true << "N" << "N";
    }
    void closeQuestion()
    {
        QFETCH(bool, setting);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(QString, ce400);
        QFETCH(QString, ce401);
        fx().messages().answers = {Messages::Button(answer)};
        QCOMPARE(closeCurrentHeader(m_rc->dm(), m_rc->items(), returnCallClose(), setting), ce400 == QLatin1String("S"));
        QCOMPARE(questions(), asked ? QStringList{"Fechar Chamada Encalhe|Fechar Chamada Encalhe?"} : QStringList());
        QCOMPARE(fechada(400), ce400);
        QCOMPARE(fechada(401), ce401);
    }

    void closeWithoutItems()
    {
        m_rc->load({});
        QVERIFY(!closeCurrentHeader(m_rc->dm(), m_rc->items(), returnCallClose(), true));
        QVERIFY(questions().isEmpty());
    }

    // The invoice items window's twin asks its own question and closes its own header.
    void invoiceClose()
    {
        QCOMPARE(velto::invoiceClose().table, QStringLiteral("NOTA"));
        QCOMPARE(velto::invoiceClose().keyField, QStringLiteral("NOTA_ID"));
        QCOMPARE(velto::invoiceClose().caption, QStringLiteral("Fechar Nota"));
        QCOMPARE(velto::invoiceClose().question, QStringLiteral("Fechar Nota?"));
    }

    // Closing a window with a changed row: "Aplicar?" comes first; Cancel keeps the window
    // open and asks nothing more; Yes saves and then asks to close the return call.
    void applyThenClose_data()
    {
        QTest::addColumn<int>("apply");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("item2");
        QTest::addColumn<QStringList>("asked");

        const QString aplicar = QStringLiteral("Aplicar|Aplicar?");
        const QString fechar = QStringLiteral("Fechar Chamada Encalhe|Fechar Chamada Encalhe?");
        QTest::newRow("Cancel") << int(Messages::Cancel) << false << "2/4" << QStringList{aplicar};
        QTest::newRow("Yes") << int(Messages::Yes) << true << "2/5" << QStringList{aplicar, fechar};
        QTest::newRow("No") << int(Messages::No) << true << "2/4" << QStringList{aplicar, fechar};
    }
    void applyThenClose()
    {
        QFETCH(int, apply);
        QFETCH(bool, closed);
        QFETCH(QString, item2);
        QFETCH(QStringList, asked);
        m_rc->dm().FecharCE = true;
        const auto desligar = qScopeGuard([this] { m_rc->dm().FecharCE = false; });

        auto *w = new ItemWindow;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        const std::unique_ptr<ItemWindow> dono(w);
        QVERIFY(RegisterFixture::show(*w));
        DataSet &cds = m_rc->items();
        cds.locate(QStringLiteral("ID"), {2});
        const auto salvar = std::exchange(cds.afterPost, nullptr);   // a change left pending
        cds.edit();
        cds.fieldByName(QStringLiteral("VENDA")).setValue(5);
        cds.post();
        cds.afterPost = salvar;

        fx().messages().answers = {Messages::Button(apply), Messages::Ok};
        QCOMPARE(w->close(), closed);
        QCOMPARE(questions(), asked);
        QCOMPARE(m_rc->stored(2), item2);
        QCOMPARE(fechada(400), closed ? QStringLiteral("S") : QStringLiteral("N"));
        QCOMPARE(fechada(401), QStringLiteral("N"));
    }
};

QTEST_MAIN(TestReturnCallBulk)
#include "tst_returncall_bulk.moc"
