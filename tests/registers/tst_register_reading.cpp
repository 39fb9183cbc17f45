// A register's search over a few thousand editions read in slices: the list shows the first
// rows at once and grows with each slice, without a reset; a new search, closing the window
// and a sort by a column title each end the read as they should.
#include "data/dataset/provider.h"
#include "data/firebird/connection.h"
#include "framework/grid/tmdbgrid.h"
#include "registerfixture.h"
#include "registers/tfedicao.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

using namespace velto;
using velto::test::RegisterFixture;

namespace {

// The fixture holds kEditions rows and each slice reads kSlice of them, so 3000 / 100 gives one
// slice shown at once and at least 29 more read afterwards.
constexpr int kEditions = 3000;
constexpr int kSlice = 100;

// Editions 1 to 3000 of one product, their codes in the order they were stored.
QString fixture()
{
    // The block stores ID, CODIGO and EDICAO_CAPA all equal to the loop counter, so the edition at
    // stored position n has code n; SET TERM switches the terminator so isql does not split the
    // block at its inner semicolons.
    return QStringLiteral(
               "INSERT INTO FORNECEDOR (ID, CODIGO, NOME, ATIVO) VALUES (10, 5, 'ATIVA', 'S');\n"
               "INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID,"
               " PRECO) VALUES (100, 12, 'REVISTA DOZE', 10, 1, 1, 1, 1, 7.5);\n"
               "SET TERM ^;\n"
               "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
               "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA, PRECO, LANCAMENTO, RECOLHIMENTO) VALUES "
               "(:I, :I, 100, :I, 7.5, '2026-01-05', '2026-02-05'); I = I + 1; END END^\n"
               "SET TERM ;^\n"
               "COMMIT;\n")
        .arg(kEditions);
}

// Pumps the event loop until the dataset stops loading; after 100000 turns it returns false, so a
// read that never ends fails the test instead of hanging it.
bool readOn(DataSet &ds)
{
    for (int turns = 0; ds.isLoading(); ++turns) {
        if (turns > 100000)
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

} // namespace

class TestRegisterReading : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;
    // A second attachment that watches the main connection's transactions from outside through the
    // MON$ tables.
    std::unique_ptr<fb::Connection> m_other;

    DataSet &cds() { return m_fx->dm().cdsEdicao; }

    // Counts the main attachment's open transactions: 1 while a slice read still holds its
    // transaction, 0 once the read has ended; COUNT always yields one row, so first().first() is
    // safe to take.
    qint64 openTransactions()
    {
        const fb::QueryResult r = m_other->query(
            QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = ?"),
            {m_fx->dm().sqlcPrincipal.attachmentId()});
        return r.rows.first().first().toLongLong();
    }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        m_fx->db().isql(fixture());
        m_other = std::make_unique<fb::Connection>(m_fx->db().params());
        m_other->attach();
        m_fx->dm().provedor(cds()).setSlice(kSlice, 600000);   // slices by rows only
    }
    void cleanupTestCase()
    {
        m_other.reset();
        m_fx.reset();
    }
    void init()
    {
        m_fx->resetMessages();
        // Closing the edition dataset makes each test start a fresh search rather than carry on
        // the previous test's read.
        cds().close();
    }

    void listGrowsWithEachSlice()
    {
        TfEdicao w;
        QVERIFY(RegisterFixture::show(w));
        RegisterFixture::searchAll(w);
        QAbstractItemModel *model = w.dbgCadastro->model();
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsLista);
        // Right after the search only the first slice is in the model and the read is still going
        // on.
        QCOMPARE(model->rowCount(), kSlice);
        QVERIFY(cds().isLoading());

        // The spies are made after the first slice, so they record only what the background read
        // adds.
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QVERIFY(readOn(cds()));
        QCOMPARE(resets.count(), 0);
        QVERIFY(inserted.count() >= (kEditions - kSlice) / kSlice);
        int next = kSlice;
        // Each rowsInserted carries parent, first and last; every insert must start right after
        // the previous last, the first at row 100, so after the loop next is the last row plus
        // one, 3000.
        for (const QList<QVariant> &i : std::as_const(inserted)) {
            QCOMPARE(i[1].toInt(), next);
            next = i[2].toInt() + 1;
        }
        QCOMPARE(next, kEditions);
        QCOMPARE(model->rowCount(), kEditions);
        QCOMPARE(RegisterFixture::codes(cds()).size(), kEditions);
        QCOMPARE(w.dbgCadastro->currentIndex().row(), 0);   // the user's place never moved
        // Once every row is read, the read's transaction is released.
        QCOMPARE(openTransactions(), 0);
    }

    void searchClosingAndSortingEndTheRead_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("firstCode");
        // A new search for codes 1 to 10 gives 10 rows; a closed window keeps only the first
        // slice; one sort reads all rows ascending, and a second sort turns it descending, so the
        // first code is 3000.
        QTest::newRow("new search") << "new search" << 10 << 1;
        QTest::newRow("window closed") << "window closed" << kSlice << 1;
        QTest::newRow("sort by title") << "sort by title" << kEditions << 1;
        QTest::newRow("sorted twice") << "sorted twice" << kEditions << kEditions;
    }

    void searchClosingAndSortingEndTheRead()
    {
        QFETCH(QString, how);
        QFETCH(int, rows);
        QFETCH(int, firstCode);
        auto w = std::make_unique<TfEdicao>();
        QVERIFY(RegisterFixture::show(*w));
        RegisterFixture::searchAll(*w);
        QVERIFY(cds().isLoading());
        // While the slices are still coming, exactly one transaction is open on the main
        // attachment.
        QCOMPARE(openTransactions(), 1);

        if (how == u"new search") {
            w->rbFiltro->setChecked(true);
            w->control<QLineEdit>(QStringLiteral("eEdicaoCodigoDe"))->setText(QStringLiteral("1"));
            w->control<QLineEdit>(QStringLiteral("eEdicaoCodigoAte"))->setText(QStringLiteral("10"));
            RegisterFixture::trigger(*w, w->aPesquisar);
        } else if (how == u"window closed") {
            QVERIFY(w->close());
            w.reset();
        } else {
            const int position = w->dbgCadastro->positionOfField(QStringLiteral("CODIGO"));
            w->dbgCadastro->sortByTitle(position, false);
            if (how == u"sorted twice")
                w->dbgCadastro->sortByTitle(position, false);   // descending
            // Moving to the first row makes the CODIGO compared below the top of the sorted order.
            cds().first();
        }
        // Each way must end the read and its transaction at once, before any further events are
        // processed.
        QCOMPARE(openTransactions(), 0);
        QVERIFY(readOn(cds()));
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();   // nothing more comes
        QVERIFY(cds().isActive());
        QCOMPARE(cds().rowCount(), rows);
        QCOMPARE(cds().fieldByName(QStringLiteral("CODIGO")).asInteger(), firstCode);
        // In the closed-window case w was reset, so the grid is checked only in the other cases.
        if (w)
            QCOMPARE(w->dbgCadastro->model()->rowCount(), rows);
        QVERIFY(m_fx->errors().isEmpty());
    }
};

QTEST_MAIN(TestRegisterReading)
#include "tst_register_reading.moc"
