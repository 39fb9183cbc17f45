// The movement dataset's rules against a real database: typed lookups, the total's sign, the
// starting seller, the seller lock, the required fields, the refused edit, and a payment on
// account whose balance the database moves.
#include "common/money.h"
#include "data/dataset/dataerror.h"
#include "movimentofixture.h"
#include "registerfixture.h"

using namespace velto;
using velto::test::RegisterFixture;

namespace {

// Runs f and turns an Error it throws into its message text, so a case can compare a refusal as a
// plain string; other exception types pass through, and a call that throws nothing returns "(no
// error)", which no expected message equals.
QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Error &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

} // namespace

// One fixture and database serve every case, so each case first calls novo() to start from an
// empty list with a single fresh row.
class TestMovimentoRegras : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;

    // The dataset lives in the fixture's data module, so every helper and case edits the same
    // DataSet object.
    DataSet &cds() { return m_fx->dm().cdsMovimento; }

    // A new movement in an empty list, as the register starts one.
    void novo()
    {
        DataSet &mov = cds();
        // An earlier case may have left an edit open and changes pending; the edit is cancelled
        // before cancelUpdates drops the change log, so nothing reaches the next case.
        if (mov.isActive()) {
            if (mov.isEditing())
                mov.cancel();
            mov.cancelUpdates();
        }
        mov.close();
        // Restoring the design query of sqldsMovimento undoes any command set on the provider
        // before, so Abrir reopens the empty list.
        m_fx->dm().dspMovimento.setSql(m_fx->dm().sqldsMovimento.sql());
        m_fx->dm().Abrir(mov);
        // append starts the insert in which the dataset sets its starting values, the ones
        // startingValues checks.
        mov.append();
    }

    // A null QVariant here means the field is empty.
    QVariant value(const char *field) { return cds().fieldByName(QLatin1String(field)).value(); }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        // The movement fixture script runs once, before any case, so every case sees the same
        // sellers, customers, kinds and edition.
        m_fx->db().isql(movimentoFixture());
    }
    void cleanupTestCase() { m_fx.reset(); }
    // Each case starts as SYSDBA, the only user whose seller typing takes effect; a case that
    // needs another user sets it after this.
    void init() { m_fx->dm().Usuario = QStringLiteral("SYSDBA"); }

    // The kind typed brings its letter; a debit's total is negative, any other letter's not.
    void totalBySign_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<qint64>("total");
        // Quantity 2 times value 10,00 gives 20; only the letter D turns it negative, so kind 8
        // gives -20, while the X kind and an empty kind keep 20.
        QTest::newRow("credit") << "1" << "C" << qint64(20);
        QTest::newRow("debit") << "8" << "D" << qint64(-20);
        QTest::newRow("other letter") << "20" << "X" << qint64(20);
        QTest::newRow("no kind") << "" << "" << qint64(20);
    }
    void totalBySign()
    {
        QFETCH(QString, kind);
        QFETCH(QString, letter);
        QFETCH(qint64, total);
        novo();
        cds().fieldByName(QStringLiteral("HISTORICO_CODIGO")).setEditText(kind);
        cds().fieldByName(QStringLiteral("QUANTIDADE")).setValue(2);
        // The value is typed as edit text with a comma as decimal separator, as a user types it.
        cds().fieldByName(QStringLiteral("VALOR")).setEditText(QStringLiteral("10,00"));
        // The letter is trimmed, so trailing padding in the stored text does not fail the
        // comparison.
        QCOMPARE(value("CREDITO_DEBITO").toString().trimmed(), letter);
        QCOMPARE(cds().fieldByName(QStringLiteral("TOTAL")).asMoney(), Money::fromUnits(total));
    }

    // Each typed field: a hit fills its companions, a miss (or an empty text) clears them.
    void lookups_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantMap>("expected");
        // A miss is expected to leave every companion field of that lookup null.
        const auto nulls = [](const QStringList &fields) {
            QVariantMap m;
            for (const QString &f : fields)
                m.insert(f, QVariant());
            return m;
        };
        const QStringList vendedor{"VENDEDOR_ID", "VENDEDOR_CODIGO", "VENDEDOR_NOME"};
        const QStringList cliente{"CLIENTE_ID", "CLIENTE_CODIGO", "CLIENTE_NOME"};
        const QStringList historico{"HISTORICO_ID", "HISTORICO_CODIGO", "HISTORICO_NOME", "CREDITO_DEBITO"};
        // VALOR is among the edition's companions, so a miss on the edition also clears the price
        // the earlier hit filled in.
        const QStringList edicao{"EDICAO_ID",      "EDICAO_CODIGO",  "EDICAO_CODIGOF", "TITULO_CAPA",
                                 "EDICAO_CAPA",    "PRODUTO_ID",     "PRODUTO_CODIGO", "PRODUTO_CODIGOF",
                                 "PRODUTO_NOME",   "VALOR"};

        // "0101" with a leading zero still finds seller 101: the code is read as a number.
        QTest::newRow("seller code hit") << "VENDEDOR_CODIGO" << "0101"
            << QVariantMap{{"VENDEDOR_ID", 101}, {"VENDEDOR_CODIGO", 101}, {"VENDEDOR_NOME", "MARIANA"}};
        QTest::newRow("seller code miss") << "VENDEDOR_CODIGO" << "999" << nulls(vendedor);
        // A name lookup takes part of the name: "MARI" finds "MARIANA".
        QTest::newRow("seller name hit") << "VENDEDOR_NOME" << "MARI"
            << QVariantMap{{"VENDEDOR_ID", 101}, {"VENDEDOR_CODIGO", 101}, {"VENDEDOR_NOME", "MARIANA"}};
        QTest::newRow("seller name miss") << "VENDEDOR_NOME" << "NINGUEM" << nulls(vendedor);
        QTest::newRow("customer code hit") << "CLIENTE_CODIGO" << "100"
            << QVariantMap{{"CLIENTE_ID", 100}, {"CLIENTE_CODIGO", 100}, {"CLIENTE_NOME", "Maria Clara"}};
        // Emptying a code clears its companions the same way a miss does.
        QTest::newRow("customer code emptied") << "CLIENTE_CODIGO" << "" << nulls(cliente);
        // The match need not be at the start: "Clara" finds "Maria Clara".
        QTest::newRow("customer name hit") << "CLIENTE_NOME" << "Clara"
            << QVariantMap{{"CLIENTE_ID", 100}, {"CLIENTE_CODIGO", 100}, {"CLIENTE_NOME", "Maria Clara"}};
        QTest::newRow("customer name miss") << "CLIENTE_NOME" << "Zé" << nulls(cliente);
        QTest::newRow("kind code hit") << "HISTORICO_CODIGO" << "8"
            << QVariantMap{{"HISTORICO_ID", 8}, {"HISTORICO_CODIGO", 8}, {"HISTORICO_NOME", "Fiado"},
                           {"CREDITO_DEBITO", "D"}};
        QTest::newRow("kind code miss") << "HISTORICO_CODIGO" << "77" << nulls(historico);
        QTest::newRow("kind name hit") << "HISTORICO_NOME" << "Fia"
            << QVariantMap{{"HISTORICO_ID", 8}, {"HISTORICO_CODIGO", 8}, {"HISTORICO_NOME", "Fiado"},
                           {"CREDITO_DEBITO", "D"}};
        QTest::newRow("kind name miss") << "HISTORICO_NOME" << "Nada" << nulls(historico);
        QTest::newRow("edition hit") << "EDICAO_CODIGO" << "100"
            << QVariantMap{{"EDICAO_ID", 100},        {"EDICAO_CODIGO", 100},  {"EDICAO_CODIGOF", 777},
                           {"TITULO_CAPA", "Capa Cem"}, {"EDICAO_CAPA", "12"},    {"PRODUTO_ID", 100},
                           {"PRODUTO_CODIGO", 100},   {"PRODUTO_CODIGOF", 555}, {"PRODUTO_NOME", "Revista Semanal"},
                           {"VALOR", QVariant::fromValue(Money::fromRaw(125000))}};
        QTest::newRow("edition miss clears the value") << "EDICAO_CODIGO" << "4242" << nulls(edicao);
    }
    void lookups()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QVariantMap, expected);
        novo();
        // every reference filled first, so a miss shows what it clears
        for (const auto &[f, t] : {std::pair{"VENDEDOR_CODIGO", "102"}, {"CLIENTE_CODIGO", "100"},
                                   {"HISTORICO_CODIGO", "1"}, {"EDICAO_CODIGO", "100"}})
            cds().fieldByName(QLatin1String(f)).setEditText(QLatin1String(t));
        // The field under test is typed last, after all four lookups hold a hit, so a miss has
        // filled companions to clear.
        cds().fieldByName(field).setEditText(text);
        // A null expectation checks isNull, a Money expectation compares as Money, and the rest
        // compare as text, so 101 matches whatever type the field holds.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const Field &f = cds().fieldByName(it.key());
            if (it.value().isNull())
                QVERIFY2(f.isNull(), qPrintable(it.key() + QStringLiteral(" = ") + f.asString()));
            else if (it.value().canConvert<Money>() && it.value().userType() == qMetaTypeId<Money>())
                QCOMPARE(f.asMoney(), it.value().value<Money>());
            else
                QCOMPARE(f.asString(), it.value().toString());
        }
    }

    // A new movement: one copy, no value, and the user's own seller: the exact name first,
    // then the first name containing it.
    void startingValues_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QVariant>("seller");
        QTest::newRow("exact name over a containing one") << "ANA" << QVariant(102);
        // PAULA has no seller of that exact name, so the first name containing it gives 103; PEDRO
        // matches none and the seller stays null.
        QTest::newRow("containing name") << "PAULA" << QVariant(103);
        QTest::newRow("no seller") << "PEDRO" << QVariant();
    }
    void startingValues()
    {
        QFETCH(QString, user);
        QFETCH(QVariant, seller);
        m_fx->dm().Usuario = user;
        novo();
        QCOMPARE(value("QUANTIDADE").toInt(), 1);
        QCOMPARE(cds().fieldByName(QStringLiteral("VALOR")).asMoney(), Money());
        // With no seller the field must be null rather than zero, which is why the expected
        // QVariant stays null instead of going through toInt.
        QCOMPARE(value("VENDEDOR_ID"), seller.isNull() ? QVariant() : QVariant(seller.toInt()));
        if (!seller.isNull())
            QCOMPARE(value("VENDEDOR_CODIGO").toInt(), seller.toInt());
        // Date, hour and user start empty; paymentOnAccount shows the database filling them when
        // the row is applied.
        QVERIFY(value("DATA").isNull() && value("HORA").isNull() && value("USUARIO").isNull());
    }

    // Anyone but SYSDBA types a seller in vain: the row keeps its starting seller.
    void sellerLockedForTyping()
    {
        m_fx->dm().Usuario = QStringLiteral("JOANA");
        novo();
        // JOANA's starting seller is 100, the one the checks below expect to keep.
        QCOMPARE(value("VENDEDOR_ID").toInt(), 100);
        // A new code, a name and an emptied code are tried in turn; none moves the seller, so even
        // clearing it is refused.
        cds().fieldByName(QStringLiteral("VENDEDOR_CODIGO")).setEditText(QStringLiteral("101"));
        cds().fieldByName(QStringLiteral("VENDEDOR_NOME")).setEditText(QStringLiteral("MARIANA"));
        cds().fieldByName(QStringLiteral("VENDEDOR_CODIGO")).setEditText(QString());
        QCOMPARE(value("VENDEDOR_ID").toInt(), 100);
        QCOMPARE(value("VENDEDOR_NOME").toString(), QStringLiteral("JOANA"));
    }

    // The required fields in field order, by their labels; the row stays in insert state.
    void requiredFields_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("message");
        // PEDRO gets no starting seller, so the post fails on the seller ID even though kind 1
        // exists.
        QTest::newRow("no seller") << "PEDRO" << "1" << "" << "O campo 'Vendedor ID' deve ter um valor";
        QTest::newRow("unknown kind") << "SYSDBA" << "77" << "" << "O campo 'Histórico ID' deve ter um valor";
        // The unknown edition empties VALOR through its lookup, and VALOR's label is what the
        // error names.
        QTest::newRow("unknown edition") << "SYSDBA" << "1" << "4242" << "O campo 'Valor' deve ter um valor";
    }
    void requiredFields()
    {
        QFETCH(QString, user);
        QFETCH(QString, kind);
        QFETCH(QString, edition);
        QFETCH(QString, message);
        m_fx->dm().Usuario = user;
        novo();
        cds().fieldByName(QStringLiteral("HISTORICO_CODIGO")).setEditText(kind);
        if (!edition.isEmpty())
            cds().fieldByName(QStringLiteral("EDICAO_CODIGO")).setEditText(edition);
        // The post must throw; wrapping it in errorOf turns the refusal into a message the case
        // can compare.
        QCOMPARE(errorOf([&] { cds().post(); }), message);
        // A refused post keeps the row in insert, so the user can still complete it.
        QCOMPARE(cds().state(), DataSetState::Insert);
        cds().cancel();
    }

    // A payment on account (no edition) written by apply: the database fills date, hour and
    // user and raises the customer's balance; the stored row refuses edits, here and in the
    // database, and its delete takes the balance back.
    void paymentOnAccount()
    {
        TdmA &dm = m_fx->dm();
        novo();
        DataSet &mov = cds();
        // Kind 1 is a credit and no edition is typed, which makes the row a payment on account.
        mov.fieldByName(QStringLiteral("HISTORICO_CODIGO")).setEditText(QStringLiteral("1"));
        mov.fieldByName(QStringLiteral("CLIENTE_CODIGO")).setEditText(QStringLiteral("100"));
        mov.fieldByName(QStringLiteral("VALOR")).setEditText(QStringLiteral("50,00"));
        mov.fieldByName(QStringLiteral("COMPLEMENTO")).setValue(QStringLiteral("Pagamento"));
        // post only adds the row to the dataset's change log: one change, while the table still
        // has no row.
        mov.post();
        QCOMPARE(mov.changeCount(), 1);
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTO")).toInt(), 0);   // waits for apply
        // Aplicar sends the log to the database; refreshRow then rereads the stored row, so the
        // new ID and the date, hour and user the database filled show in the dataset.
        dm.Aplicar(mov);
        dm.provedor(mov).refreshRow(mov);
        const QVariant id = value("ID");
        // Customer 100's balance is 50 after this payment and back to zero once the row is deleted
        // below.
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT SALDO FROM CLIENTE WHERE ID = 100")).value<Money>(),
                 Money::fromUnits(50));
        QCOMPARE(value("DATA").toDate(), QDate::currentDate());
        QVERIFY(!value("HORA").isNull());
        // The stored user is the connection login upper-cased, not the data module's Usuario.
        QCOMPARE(value("USUARIO").toString(), m_fx->db().login().user.toUpper());

        // The dataset refuses the edit itself and stays in Browse.
        QCOMPARE(errorOf([&] { mov.edit(); }), QStringLiteral("Modificações não são permitidas"));
        QCOMPARE(mov.state(), DataSetState::Browse);
        // An UPDATE sent around the dataset is refused by the database too, checked by a fragment
        // of its message.
        QVERIFY(errorOf([&] { m_fx->exec(QStringLiteral("UPDATE MOVIMENTO SET VALOR = 1 WHERE ID = :ID"), {id}); })
                    .contains(QStringLiteral("não pode ser alterado")));

        // The delete is logged as well; the second Aplicar removes the row and the database takes
        // the 50 back off the balance.
        mov.deleteRecord();
        dm.Aplicar(mov);
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT SALDO FROM CLIENTE WHERE ID = 100")).value<Money>(), Money());
    }
};

// QTEST_MAIN creates the application and runs each private slot as a case; the moc include
// supplies the Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(TestMovimentoRegras)
#include "tst_movimento_regras.moc"
