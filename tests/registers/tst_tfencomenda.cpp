// The customer orders register over a fresh database: the order's typed lookups and flags,
// the number the database gives, the flag filter, the picks of customer, seller and product
// (a customer or seller only into a new order), the paste, and the e-mail to the customers of
// the listed orders against a local SMTP server.
#include "common/email.h"
#include "common/error.h"
#include "data/dataset/provider.h"
#include "fakesmtpserver.h"
#include "framework/lookuptargets.h"
#include "mailmessage.h"
#include "registerfixture.h"
#include "registers/tfcliente.h"
#include "registers/tfencomenda.h"
#include "registers/tfproduto.h"
#include "registers/tfvendedor.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace velto;
using velto::test::FakeSmtpServer;
using velto::test::RegisterFixture;

namespace {

// Products 12 and 13; customers 7 (with an address), 8 (an address the server refuses) and 9
// (none); seller 4; orders 15 to 17, two of them delivered.
QString fixture()
{
    // The script ends with COMMIT so the rows stay for every test in the run. Order codes 15 to 17
    // leave 18 as the database's next number, which numberFromTheDatabase expects. Order 16 points
    // at seller ID 1, which this script does not insert; paste expects that seller as code 1 named
    // SYSDBA.
    return QStringLiteral(
        "INSERT INTO FORNECEDOR (ID, CODIGO, NOME) VALUES (10, 5, 'ATIVA');\n"
        "INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
        " VALUES (100, 12, 'REVISTA DOZE', 10, 1, 1, 1, 1);\n"
        "INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
        " VALUES (101, 13, 'JORNAL TREZE', 10, 1, 1, 1, 1);\n"
        "INSERT INTO CLIENTE (ID, CODIGO, NOME, EMAIL) VALUES (20, 7, 'ANA SOUZA', 'ana@teste.com');\n"
        "INSERT INTO CLIENTE (ID, CODIGO, NOME, EMAIL) VALUES (21, 8, 'BRUNO LIMA', 'recusa@teste.com');\n"
        "INSERT INTO CLIENTE (ID, CODIGO, NOME, EMAIL) VALUES (22, 9, 'CARLA SEM EMAIL', NULL);\n"
        "INSERT INTO VENDEDOR (ID, CODIGO, NOME) VALUES (30, 4, 'VENDEDOR QUATRO');\n"
        "INSERT INTO ENCOMENDA (ID, CODIGO, PRODUTO_ID, CLIENTE_ID, VENDEDOR_ID, CADASTRO, PEDIDO, ESTOQUE, ENTREGA,"
        " EMAIL) VALUES (101, 15, 100, 20, 30, '2026-12-01', 'N', 'N', 'S', 'S');\n"
        "INSERT INTO ENCOMENDA (ID, CODIGO, PRODUTO_ID, CLIENTE_ID, VENDEDOR_ID, CADASTRO, PEDIDO, ESTOQUE, ENTREGA,"
        " EMAIL) VALUES (102, 16, 101, 21, 1, '2026-12-02', 'S', 'N', 'N', 'N');\n"
        "INSERT INTO ENCOMENDA (ID, CODIGO, PRODUTO_ID, CLIENTE_ID, VENDEDOR_ID, CADASTRO, PEDIDO, ESTOQUE, ENTREGA,"
        " EMAIL) VALUES (103, 17, 100, 22, 30, '2026-12-03', 'N', 'S', 'S', 'S');\n"
        "COMMIT;\n");
}

// FIELD=value of each field named, as the row holds them now.
QStringList values(const DataSet &cds, const QStringList &fields)
{
    // Pairs keep the order of `fields`, so a QCOMPARE against an expected list also checks the
    // order. A null field reads as an empty string, which is why a cleared reference shows as
    // "CLIENTE_ID=".
    QStringList out;
    for (const QString &f : fields)
        out << f + u'=' + cds.fieldByName(f).asString();
    return out;
}

// Runs `f` and returns the message of the Error it throws, or an empty string when it throws none;
// exceptions of other types are not caught here.
QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Error &e) {
        return e.message();
    }
    return {};
}

// The nine reference columns of an order, three per lookup, in product, customer, seller order;
// paste uses mid(3) to skip the product's three.
const QStringList reference{"PRODUTO_ID",  "PRODUTO_CODIGO",  "PRODUTO_NOME",  "CLIENTE_ID",    "CLIENTE_CODIGO",
                            "CLIENTE_NOME", "VENDEDOR_ID",    "VENDEDOR_CODIGO", "VENDEDOR_NOME"};

} // namespace

// One RegisterFixture and its database serve every test in turn. A test that writes to the
// database removes its row, and cleanup drops cached changes, so each test again sees the
// fixture's three orders.
class TestTfEncomenda : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;

    // The orders dataset that every TfEncomenda window in these tests works on.
    DataSet &cds() { return m_fx->dm().cdsEncomenda; }

    // Indexing by CODIGO after the search makes rows come in code order; the e-mail test relies on
    // that when it expects the run to end on order 17.
    void searchAll(TfCadastro &w)
    {
        RegisterFixture::searchAll(w);
        cds().setIndexFieldNames(QStringLiteral("CODIGO"));
    }

    // A window on order 15 being edited, or on a new order being inserted.
    std::unique_ptr<TfEncomenda> orderWindow(bool insert)
    {
        // The window is shown and searched before the row is appended or edited, so the dataset is
        // open when the insert or edit starts.
        auto w = std::make_unique<TfEncomenda>();
        RegisterFixture::show(*w);
        searchAll(*w);
        if (insert) {
            cds().append();
        } else {
            cds().locate(QStringLiteral("CODIGO"), {15});
            cds().edit();
        }
        // The form page is made current so the focus and the picks land on the order's own edit
        // controls rather than the search page.
        w->pcCadastro->setCurrentWidget(w->tsFormulario);
        return w;
    }

    // The register's current row left on `code`, as its window would leave it.
    void leaveCurrent(DataSet &ds, const QString &table, int code)
    {
        // The parameters are cleared and the SQL set to a plain select so the reopened register
        // holds every row, and `code` can be located whatever an earlier search left.
        dmA->provedor(ds).clearParams();
        dmA->provedor(ds).setSql(QStringLiteral("SELECT * FROM %1").arg(table));
        ds.close();
        dmA->Abrir(ds);
        QVERIFY(ds.locate(QStringLiteral("CODIGO"), {code}));
    }

private slots:
    void initTestCase()
    {
        // The fixture rows are loaded once here, before any test runs.
        m_fx = std::make_unique<RegisterFixture>();
        m_fx->db().isql(fixture());
        // The keys are the object names of the window's pick actions, which pickIntoTheOrder looks
        // up with findChild; each factory builds the register window that the pick opens.
        registerWindows() = {
            {QStringLiteral("aCliente"), [] { return new TfCliente; }},
            {QStringLiteral("aVendedor"), [] { return new TfVendedor; }},
            {QStringLiteral("aProduto"), [] { return new TfProduto; }},
        };
    }
    void cleanupTestCase()
    {
        // The factories are dropped before the fixture is destroyed.
        registerWindows().clear();
        m_fx.reset();
    }
    // Prompts, inputs and boxes are reset so each test checks only what it produced itself.
    void init() { m_fx->resetMessages(); }
    void cleanup()
    {
        // An open insert or edit is cancelled first, then any posted but unapplied change is
        // thrown away, so nothing leaks into the next test.
        if (cds().isActive()) {
            if (cds().isEditing())
                cds().cancel();
            cds().cancelUpdates();
        }
    }

    // ---- dataset rules ----

    // Typing a code or a name fills the reference from the row found; a miss or an empty
    // text clears its three columns, silently.
    void typedLookups_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");

        // The same field gets a code that exists, and another row starts from the baseline set in
        // typedLookups, so a hit must replace the baseline values.
        QTest::newRow("customer code") << "CLIENTE_CODIGO" << "8"
                                       << QStringList{"CLIENTE_ID=21", "CLIENTE_CODIGO=8", "CLIENTE_NOME=BRUNO LIMA"};
        // A code with no row clears all three columns, not only the typed one.
        QTest::newRow("customer code miss") << "CLIENTE_CODIGO" << "99"
                                            << QStringList{"CLIENTE_ID=", "CLIENTE_CODIGO=", "CLIENTE_NOME="};
        // A part of the name is enough: "SEM" finds customer 9, CARLA SEM EMAIL.
        QTest::newRow("customer name part") << "CLIENTE_NOME" << "SEM"
                                            << QStringList{"CLIENTE_ID=22", "CLIENTE_CODIGO=9",
                                                           "CLIENTE_NOME=CARLA SEM EMAIL"};
        QTest::newRow("customer name emptied") << "CLIENTE_NOME" << ""
                                               << QStringList{"CLIENTE_ID=", "CLIENTE_CODIGO=", "CLIENTE_NOME="};
        QTest::newRow("seller code") << "VENDEDOR_CODIGO" << "4"
                                     << QStringList{"VENDEDOR_ID=30", "VENDEDOR_CODIGO=4",
                                                    "VENDEDOR_NOME=VENDEDOR QUATRO"};
        QTest::newRow("seller name miss") << "VENDEDOR_NOME" << "NINGUEM"
                                          << QStringList{"VENDEDOR_ID=", "VENDEDOR_CODIGO=", "VENDEDOR_NOME="};
        // "013" finds product 13, and the code is stored as 13, without the leading zero.
        QTest::newRow("product code") << "PRODUTO_CODIGO" << "013"
                                      << QStringList{"PRODUTO_ID=101", "PRODUTO_CODIGO=13", "PRODUTO_NOME=JORNAL TREZE"};
        QTest::newRow("product code emptied") << "PRODUTO_CODIGO" << ""
                                              << QStringList{"PRODUTO_ID=", "PRODUTO_CODIGO=", "PRODUTO_NOME="};
        // A name longer than any stored one finds nothing and clears the product.
        QTest::newRow("product name miss")
            << "PRODUTO_NOME" << "REVISTA DOZE E MAIS VINTE E OITO"
            << QStringList{"PRODUTO_ID=", "PRODUTO_CODIGO=", "PRODUTO_NOME="};
        QTest::newRow("product name part") << "PRODUTO_NOME" << "DOZE"
                                           << QStringList{"PRODUTO_ID=100", "PRODUTO_CODIGO=12",
                                                          "PRODUTO_NOME=REVISTA DOZE"};
    }

    void typedLookups()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        for (const bool insert : {true, false}) {   // in any state of the order
            auto w = orderWindow(insert);
            // Customer 7, seller 1 and product 12 are filled first, so a miss or an emptied text
            // must visibly clear values that were set.
            cds().fieldByName(QStringLiteral("CLIENTE_CODIGO")).setEditText(QStringLiteral("7"));
            cds().fieldByName(QStringLiteral("VENDEDOR_CODIGO")).setEditText(QStringLiteral("1"));
            cds().fieldByName(QStringLiteral("PRODUTO_CODIGO")).setEditText(QStringLiteral("12"));
            // The typed text replaces one of the baseline references; the other two stay as the
            // baseline left them.
            cds().fieldByName(field).setEditText(typed);
            // The field names are taken from the left side of each expected "FIELD=value" entry.
            QStringList fields;
            for (const QString &e : expected)
                fields << e.section(u'=', 0, 0);
            QCOMPARE(values(cds(), fields), expected);
            // No message box may appear, not even on a miss.
            QVERIFY(m_fx->messages().shown.isEmpty());
            // Cancelling discards the row before the window is destroyed at the end of the
            // iteration and the next state is tried.
            cds().cancel();
        }
    }

    // A new order starts today with the flags N, N, N, S; the flags take s and n in either
    // case and nothing else; without references the post stops at the product.
    void newOrderAndFlags()
    {
        auto w = orderWindow(true);
        // A new order's CADASTRO date is today's date.
        QCOMPARE(cds().fieldByName(QStringLiteral("CADASTRO")).asDate(), QDate::currentDate());
        QCOMPARE(values(cds(), {"PEDIDO", "ESTOQUE", "ENTREGA", "EMAIL"}),
                 (QStringList{"PEDIDO=N", "ESTOQUE=N", "ENTREGA=N", "EMAIL=S"}));
        Field &pedido = cds().fieldByName(QStringLiteral("PEDIDO"));
        pedido.setEditText(QStringLiteral("s"));
        QCOMPARE(pedido.asString(), QStringLiteral("S"));
        // A letter other than s or n is ignored, so the field keeps the S it already held.
        pedido.setEditText(QStringLiteral("x"));
        QCOMPARE(pedido.asString(), QStringLiteral("S"));
        pedido.setEditText(QStringLiteral("n"));
        QCOMPARE(pedido.asString(), QStringLiteral("N"));
        // With no product, customer or seller set, the post fails on the product first. The
        // appended row is left to cleanup.
        QCOMPARE(errorOf([&] { cds().post(); }), QStringLiteral("O campo 'Produto ID' deve ter um valor"));
    }

    // An order posted without a number takes the database's next one, shown once applied.
    void numberFromTheDatabase()
    {
        auto w = orderWindow(true);
        cds().fieldByName(QStringLiteral("PRODUTO_CODIGO")).setEditText(QStringLiteral("12"));
        cds().fieldByName(QStringLiteral("CLIENTE_CODIGO")).setEditText(QStringLiteral("7"));
        cds().fieldByName(QStringLiteral("VENDEDOR_CODIGO")).setEditText(QStringLiteral("4"));
        // Posting only caches the row, and its CODIGO is still null at that point.
        cds().post();
        QVERIFY(cds().fieldByName(QStringLiteral("CODIGO")).isNull());
        // Applying sends the row to the database. The database gives CODIGO 18, and the row then
        // shows that number.
        RegisterFixture::trigger(*w, w->aAplicar);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QCOMPARE(cds().fieldByName(QStringLiteral("CODIGO")).asInteger(), 18);
        const QVariant id = cds().fieldByName(QStringLiteral("ID")).value();
        // The database holds the same number as the dataset shows.
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT CODIGO FROM ENCOMENDA WHERE ID = :ID"), {id}).toInt(), 18);
        // The row is deleted so the other tests still see only orders 15 to 17.
        m_fx->exec(QStringLiteral("DELETE FROM ENCOMENDA WHERE ID = :ID"), {id});
    }

    // ---- search ----

    // Only "Entrega" set to S lists exactly the delivered orders; a number typed and copied
    // down narrows that to the one order, while the flag still holds.
    void searchFilters()
    {
        TfEncomenda w;
        QVERIFY(RegisterFixture::show(w));
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        // With no filter filled, the search action is disabled.
        w.updateActions();
        QVERIFY(!w.aPesquisar->isEnabled());
        auto *entrega = w.control<QComboBox>(QStringLiteral("cbEntrega"));
        // The combo starts with no selection, which adds no condition on ENTREGA.
        QCOMPARE(entrega->currentIndex(), -1);
        entrega->setCurrentIndex(entrega->findText(QStringLiteral("S")));
        RegisterFixture::trigger(w, w.aPesquisar);
        // The search SQL is the definition's select followed by one WHERE condition on the chosen
        // flag.
        QCOMPARE(dmA->provedor(cds()).sql(), w.definition().SelectTodos + QStringLiteral("WHERE O.ENTREGA = :ENTREGA "));
        QList<int> found = RegisterFixture::codes(cds());
        // The codes are sorted before comparing, since searchAll, which would order them, is not
        // used here.
        std::sort(found.begin(), found.end());
        QCOMPARE(found, (QList<int>{15, 17}));

        // Back on the search page to add the code filter to the flag filter.
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        auto *de = w.control<QLineEdit>(QStringLiteral("eEncomendaCodigoDe"));
        // With the filter option checked, moving the focus out of "de" copies its value into
        // "até".
        de->setFocus();
        QVERIFY(w.rbFiltro->isChecked());
        QTest::keyClicks(de, QStringLiteral("17"));
        w.control<QLineEdit>(QStringLiteral("eClienteNome"))->setFocus();
        QCOMPARE(w.control<QLineEdit>(QStringLiteral("eEncomendaCodigoAte"))->text(), QStringLiteral("17"));
        RegisterFixture::trigger(w, w.aPesquisar);
        QCOMPARE(RegisterFixture::codes(cds()), QList<int>{17});
        // Both ends are set to 16 while the flag stays S, so no order matches.
        de->setText(QStringLiteral("16"));
        w.control<QLineEdit>(QStringLiteral("eEncomendaCodigoAte"))->setText(QStringLiteral("16"));
        RegisterFixture::trigger(w, w.aPesquisar);
        QVERIFY(RegisterFixture::codes(cds()).isEmpty());   // order 16 is not delivered

        // the product's name joins before the customer's, though the page shows it after
        de->clear();
        w.control<QLineEdit>(QStringLiteral("eEncomendaCodigoAte"))->clear();
        // An index of -1 removes the ENTREGA condition again, so only the two name filters remain.
        entrega->setCurrentIndex(-1);
        w.control<QLineEdit>(QStringLiteral("eClienteNome"))->setText(QStringLiteral("a"));
        w.control<QLineEdit>(QStringLiteral("eProdutoNome"))->setText(QStringLiteral("a"));
        RegisterFixture::trigger(w, w.aPesquisar);
        // The product's condition comes first and the customer's second, each a LIKE on its
        // parameter.
        QCOMPARE(dmA->provedor(cds()).sql(),
                 w.definition().SelectTodos
                     + QStringLiteral("WHERE P.NOME LIKE :PRODUTO_NOME AND L.NOME LIKE :CLIENTE_NOME "));
    }

    // ---- picks and paste ----

    // F3 and F4 fill only a new order; F6 also one being edited. A focus outside the order's
    // fields takes nothing.
    void pickIntoTheOrder_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("insert");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QStringList>("expected");

        // A customer pick into a new order fills all three customer columns from customer 9.
        QTest::newRow("F3 into a new order") << "aCliente" << "dbeClienteCodigo" << true << 9
                                             << QStringList{"CLIENTE_ID=22", "CLIENTE_CODIGO=9",
                                                            "CLIENTE_NOME=CARLA SEM EMAIL"};
        // While order 15 is edited, the customer pick changes nothing, and its customer 7 stays.
        QTest::newRow("F3 refused while editing") << "aCliente" << "dbeClienteNome" << false << 9
                                                  << QStringList{"CLIENTE_ID=20", "CLIENTE_CODIGO=7",
                                                                 "CLIENTE_NOME=ANA SOUZA"};
        QTest::newRow("F4 into a new order") << "aVendedor" << "dbeVendedorNome" << true << 4
                                             << QStringList{"VENDEDOR_ID=30", "VENDEDOR_CODIGO=4",
                                                            "VENDEDOR_NOME=VENDEDOR QUATRO"};
        // The seller pick is refused while editing: choosing seller 1 leaves order 15's seller 4.
        QTest::newRow("F4 refused while editing") << "aVendedor" << "dbeVendedorCodigo" << false << 1
                                                  << QStringList{"VENDEDOR_ID=30", "VENDEDOR_CODIGO=4",
                                                                 "VENDEDOR_NOME=VENDEDOR QUATRO"};
        // A product pick works on an order being edited, replacing product 12 with 13.
        QTest::newRow("F6 while editing") << "aProduto" << "dbeProdutoCodigo" << false << 13
                                          << QStringList{"PRODUTO_ID=101", "PRODUTO_CODIGO=13",
                                                         "PRODUTO_NOME=JORNAL TREZE"};
        // With the focus on the notes field, the product pick fills nothing and product 12 stays.
        QTest::newRow("F6 with the focus elsewhere") << "aProduto" << "dbeObservacao" << false << 13
                                                     << QStringList{"PRODUTO_ID=100", "PRODUTO_CODIGO=12",
                                                                    "PRODUTO_NOME=REVISTA DOZE"};
    }

    void pickIntoTheOrder()
    {
        QFETCH(QString, action);
        QFETCH(QString, focus);
        QFETCH(bool, insert);
        QFETCH(int, chosen);
        QFETCH(QStringList, expected);
        auto w = orderWindow(insert);
        // The focus decides which reference or filter the pick targets.
        w->control(focus)->setFocus();
        // The code to choose is queued before the trigger, since the pick's register window opens
        // during it.
        RegisterFixture::chooseInRegister(chosen);
        RegisterFixture::trigger(*w, w->findChild<QAction *>(action));
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        // No register window may stay open afterwards, whether the pick was taken or refused.
        QVERIFY(!RegisterFixture::modalRegister());
        QStringList fields;
        for (const QString &e : expected)
            fields << e.section(u'=', 0, 0);
        QCOMPARE(values(cds(), fields), expected);
    }

    // A pick with the focus in a filter edit fills that edit: the code, or the name.
    void pickIntoAFilter()
    {
        TfEncomenda w;
        QVERIFY(RegisterFixture::show(w));
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        auto *nome = w.control<QLineEdit>(QStringLiteral("eClienteNome"));
        nome->setFocus();
        // Choosing customer 8 with the focus on the customer name filter puts the name, not the
        // code, into that edit.
        RegisterFixture::chooseInRegister(8);
        RegisterFixture::trigger(w, w.findChild<QAction *>(QStringLiteral("aCliente")));
        QCOMPARE(nome->text(), QStringLiteral("BRUNO LIMA"));
        auto *ate = w.control<QLineEdit>(QStringLiteral("eProdutoCodigoAte"));
        ate->setFocus();
        // With the focus on a product code filter, the chosen product's code goes in as text.
        RegisterFixture::chooseInRegister(13);
        RegisterFixture::trigger(w, w.findChild<QAction *>(QStringLiteral("aProduto")));
        QCOMPARE(ate->text(), QStringLiteral("13"));
    }

    // Ctrl+F2 copies the register's current row into a new or edited order, customer and
    // seller alike; into a browsed order it copies nothing.
    void paste()
    {
        // Customer 8 and seller 1 are left as the current rows, and paste copies from them.
        leaveCurrent(m_fx->dm().cdsCliente, QStringLiteral("CLIENTE"), 8);
        leaveCurrent(m_fx->dm().cdsVendedor, QStringLiteral("VENDEDOR"), 1);
        // Order 15 is put into edit, so the paste targets an edited order rather than a new one.
        auto w = orderWindow(false);
        w->control(QStringLiteral("dbeClienteCodigo"))->setFocus();
        // Each paste copies only the reference whose field holds the focus: first the customer,
        // then the seller.
        RegisterFixture::trigger(*w, w->aColar);
        w->control(QStringLiteral("dbeVendedorNome"))->setFocus();
        RegisterFixture::trigger(*w, w->aColar);
        // mid(3) skips the product columns, which no paste here touches.
        QCOMPARE(values(cds(), reference.mid(3)),
                 (QStringList{"CLIENTE_ID=21", "CLIENTE_CODIGO=8", "CLIENTE_NOME=BRUNO LIMA", "VENDEDOR_ID=1",
                              "VENDEDOR_CODIGO=1", "VENDEDOR_NOME=SYSDBA"}));
        // Cancelling returns order 15 to browsing, with its stored values back.
        cds().cancel();
        // A snapshot of all nine reference columns, for a paste that must change nothing.
        const QStringList browsed = values(cds(), reference);
        w->control(QStringLiteral("dbeClienteCodigo"))->setFocus();
        RegisterFixture::trigger(*w, w->aColar);
        QCOMPARE(values(cds(), reference), browsed);
        // No change may be cached either.
        QCOMPARE(cds().changeCount(), 0);
    }

    // ---- e-mail ----

    // One message per listed order, composed from that order, to its customer; a customer
    // without an address and a refused recipient each give their line and the run goes on.
    void email()
    {
        // No STARTTLS, and the login is accepted, but the server refuses the one address given.
        FakeSmtpServer server(FakeSmtpServer::Options{.offerStartTls = false, .refuseLogin = false,
                                                      .refusedRecipient = QStringLiteral("recusa@teste.com")});
        TdmA &dm = m_fx->dm();
        dm.NomeBanca = QStringLiteral("Banca Central");
        dm.Email = QStringLiteral("loja@banca.com.br");
        dm.ServidorSMTP = QStringLiteral("127.0.0.1");
        dm.ServidorSMTPLogin.clear();
        dm.ServidorSMTPSenha.clear();
        // No login, password or SSL, so the register sends without authentication to the local
        // server.
        dm.SSL.clear();
        dm.Porta = QString::number(server.port());
        // One message is first sent straight to the refused address to capture the exact error
        // text. The box is then compared in full without writing that text into the test.
        QString recusa;
        try {
            EnviarEmail(dm.NomeBanca, dm.Email, dm.ServidorSMTP, {}, {}, {}, QStringLiteral("recusa@teste.com"),
                        QStringLiteral("Aviso"), QStringLiteral("-"), {}, server.port());
        } catch (const Error &e) {
            recusa = e.message();
        }
        QVERIFY(!recusa.isEmpty());
        // The sessions opened so far, including the probe's, are counted so only the register's
        // sessions are checked later.
        const auto antes = server.sessions().size();

        TfEncomenda w;
        QVERIFY(RegisterFixture::show(w));
        searchAll(w);
        cds().locate(QStringLiteral("CODIGO"), {16});   // the command starts from any order
        // The two answers feed the subject question and then the message question, in that order.
        m_fx->messages().inputs = {QStringLiteral("Sua encomenda"), QStringLiteral("Chegou.")};
        RegisterFixture::trigger(w, w.aEnviarEmail);

        // Each question is recorded as caption and label joined by "|".
        QCOMPARE(m_fx->messages().prompts, (QStringList{"Email|Assunto", "Email|Mensagem"}));
        QCOMPARE(m_fx->messages().shown.size(), 1);
        const auto &box = m_fx->messages().shown.first();
        QCOMPARE(box.caption, QStringLiteral("Email"));
        QCOMPARE(box.icon, Messages::Icon::Information);
        // One message went out, for order 15. Order 16 is tried though its EMAIL column is N, and
        // gives the subject, the address and the server's error. Order 17's customer 9 has no
        // address and gives its own line.
        QCOMPARE(box.text, QStringLiteral("Email enviado: 1\n\n")
                               + QStringLiteral("Erro: Sua encomenda   recusa@teste.com   ") + recusa + u'\n'
                               + QStringLiteral("Erro: Email não cadastrado: 9 CARLA SEM EMAIL\n"));
        QCOMPARE(cds().fieldByName(QStringLiteral("CODIGO")).asInteger(), 17);   // left on the last order

        // Two sessions: one for order 15 and one for the refused order 16. The customer with no
        // address opens none.
        const auto sessoes = server.sessions().mid(antes);
        QCOMPARE(sessoes.size(), 2);
        // Only the session that got through carries a message; the refused one has none.
        const auto enviada = std::find_if(sessoes.cbegin(), sessoes.cend(),
                                          [](const FakeSmtpServer::Session &s) { return !s.message.isEmpty(); });
        QVERIFY(enviada != sessoes.cend());
        QCOMPARE(enviada->recipients, QStringList{QStringLiteral("<ana@teste.com>")});
        QCOMPARE(velto::test::header(enviada->message, "Subject"), QStringLiteral("Sua encomenda"));
        // The body lists the order number, the customer's and the product's code and name, then
        // the typed text, a separator and the shop's name, with CRLF line ends.
        QCOMPARE(QString::fromLatin1(velto::test::partContent(enviada->message, "text/plain")),
                 QStringLiteral("Encomenda: 15\r\nCliente: 7 ANA SOUZA\r\nProduto: 12 REVISTA DOZE\r\n\r\n"
                                "Chegou.\r\n\r\n------------\r\nBanca Central\r\n"));
    }

    // Cancelling either question sends nothing and shows no box.
    void emailCancelled()
    {
        // A server with default options, so a message that got through would show up as a session.
        FakeSmtpServer server;
        m_fx->dm().Porta = QString::number(server.port());
        m_fx->dm().ServidorSMTP = QStringLiteral("127.0.0.1");
        TfEncomenda w;
        QVERIFY(RegisterFixture::show(w));
        searchAll(w);
        // The first round cancels the subject. The second answers the subject and cancels the
        // message. A nullopt answer stands for cancelling the question.
        for (const auto &respostas : {QList<std::optional<QString>>{std::nullopt},
                                      QList<std::optional<QString>>{QStringLiteral("Aviso"), std::nullopt}}) {
            m_fx->messages().inputs = respostas;
            RegisterFixture::trigger(w, w.aEnviarEmail);
        }
        QVERIFY(m_fx->messages().shown.isEmpty());
        // Neither round opened any session with the server.
        QVERIFY(server.sessions().isEmpty());
    }
};

// The test's main creates the application object the widgets need and runs every private slot. The
// moc output is included because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestTfEncomenda)
#include "tst_tfencomenda.moc"
