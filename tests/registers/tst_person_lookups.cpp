// The web commands of the person registers over TdmA's datasets on a fresh database, asking a
// local fake HTTP server: the postal-code and company-registry lookups (what they send, the
// box, the clipboard, the row they fill and what the apply stores), every kind of failure
// leaving the row as it was, the seller's NOME, the answer bound to the row it was asked for,
// the registers' windows driven by the clerk (a lookup typed, confirmed and applied; a slow
// service cancelled while the window keeps turning), the settings dialog's calls of the same
// lookups, and the route's address, caught before it reaches a browser.
#include "clerk.h"
#include "common/error.h"
#include "common/network_settings.h"
#include "common/system.h"
#include "fakehttpserver.h"
#include "framework/weblookupflow.h"
#include "registerfixture.h"
#include "registers/personlookups.h"
#include "registers/tfcliente.h"
#include "registers/tffornecedor.h"
#include "registers/tfvendedor.h"

#include <QClipboard>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>
#include <QtTest>

using namespace velto;
using velto::test::Clerk;
using velto::test::FakeHttpServer;
using velto::test::RegisterFixture;

namespace {

const QString Previous = QStringLiteral("anterior");
// The order of the values row() and stored() return and that the expected lists follow;
// postalCodeFillsTheRow overwrites indexes 1, 3, 4 and 5, which are ENDERECO, BAIRRO, CIDADE and
// UF.
const QStringList AddressColumns{"NOME", "ENDERECO", "NUMERO", "BAIRRO", "CIDADE", "UF", "CEP", "CNPJ"};

// A street of 45 characters: the column holds 40.
const QByteArray LongStreet = "Avenida Governador Carvalho Pinto Sobrinho Jr";

// A hit for the postal code the rows hold: its street is LongStreet and is cut to 40 characters in
// the box and the row, and its district has a leading space and an escaped tab that the box and
// the row drop but the clipboard keeps as written.
const QByteArray PostalCodeHit = "{\n  \"cep\": \"59935-000\",\n  \"logradouro\": \"" + LongStreet
    + "\",\n  \"complemento\": \"até 99/100\",\n  \"bairro\": \" Centro\\t\",\n  \"localidade\": \"Cerro Corá\",\n"
      "  \"uf\": \"RN\",\n  \"ibge\": \"2402600\"\n}";

// A hit for the registry number the rows hold; in the supplier's and customer's row the name is
// cut to 30 characters ("CINE TERROR E FILMES DISTRIBUI"), the number to 5 ("12345") and the
// postal code reduced to its 8 digits ("13015001").
const QByteArray CompanyHit = R"({"status": "OK", "abertura": "03\/11\/2005",
  "nome": "CINE TERROR E FILMES DISTRIBUIDORA LIMITADA",
  "fantasia": "TERROR FILMES E ENTRETENIMENTO DO BRASIL",
  "atividade_principal": [{"code": "59.13-8-00", "text": "Distribuição cinematográfica"}],
  "logradouro": "R. Barão de Jaguara", "numero": "1234567", "complemento": "SALA 1; BLOCO B, FUNDOS DO TERRENO MAIOR",
  "bairro": "Centro", "municipio": "Campinas", "uf": "SP", "cep": "13.015-001"})";

// What the clipboard must hold after a company hit: every key of the answer on its own indented
// line, the activity list nested one level deeper, the date unescaped and the complement with its
// comma gone.
const QString CompanyClipboard = QString::fromUtf8(
    "\n    status: OK\n    abertura: 03/11/2005\n    nome: CINE TERROR E FILMES DISTRIBUIDORA LIMITADA\n"
    "    fantasia: TERROR FILMES E ENTRETENIMENTO DO BRASIL\n    atividade_principal: \n        \n"
    "            code: 59.13-8-00\n            text: Distribuição cinematográfica\n        \n    \n"
    "    logradouro: R. Barão de Jaguara\n    numero: 1234567\n"
    "    complemento: SALA 1; BLOCO B FUNDOS DO TERRENO MAIOR\n    bairro: Centro\n    municipio: Campinas\n"
    "    uf: SP\n    cep: 13.015-001\n");

// Builds the fake server's answer; callers that encode a time-out or refusal as a status of -1 or
// 0 pass 200 here and handle those cases themselves.
FakeHttpServer::Response json(const QByteArray &body, int status = 200)
{
    FakeHttpServer::Response r;
    r.status = status;
    r.body = body;
    return r;
}

// Any table other than FORNECEDOR or CLIENTE gives the seller's window; the caller owns the new
// window.
PersonRegister *personWindow(const QString &table)
{
    if (table == u"FORNECEDOR")
        return new TfFornecedor;
    if (table == u"CLIENTE")
        return new TfCliente;
    return new TfVendedor;
}

// Any table other than VENDEDOR or CLIENTE counts as a supplier.
PersonKind kindOf(const QString &table)
{
    if (table == u"VENDEDOR")
        return PersonKind::Seller;
    return table == u"CLIENTE" ? PersonKind::Customer : PersonKind::Supplier;
}

// The message a call throws; empty when it throws nothing.
QString failureOf(const std::function<void()> &call)
{
    // Only velto's Error is caught, so any other exception still escapes and fails the case.
    try {
        call();
    } catch (const Error &e) {
        return e.message();
    }
    return {};
}

} // namespace

// Runs every case against one fixture's database, with a fresh fake server per case and the
// desktop opener replaced so routes are recorded instead of opened.
class TestPersonLookups : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;
    // Recreated in init(), so each case starts with no responses set and an empty request log.
    std::unique_ptr<FakeHttpServer> m_server;
    // Every URL handed to the desktop opener during the current case; init() empties it.
    QStringList m_opened;
    // The opener that was in place before initTestCase(), put back in cleanupTestCase().
    DesktopOpener m_previousOpener;

    TdmA &dm() { return m_fx->dm(); }

    // Reopens the table's dataset on the row of code 1 only, so each case reads that row as init()
    // left it.
    DataSet &people(const QString &table)
    {
        DataSet &cds = table == u"FORNECEDOR" ? dm().cdsFornecedor
                       : table == u"CLIENTE"  ? dm().cdsCliente
                                              : dm().cdsVendedor;
        // The dataset is closed first so the provider's parameters and SQL can be replaced before
        // reopening.
        cds.close();
        dm().provedor(cds).clearParams();   // a window's search leaves its own
        // The SQL is a fixed string with no parameters, so clearing the parameters leaves nothing
        // unbound.
        dm().provedor(cds).setSql(QStringLiteral("SELECT * FROM %1 WHERE CODIGO = 1").arg(table));
        dm().Abrir(cds);
        return cds;
    }

    // Reads the dataset's current values in memory, pending edits included, unlike stored(), which
    // reads the database.
    static QStringList row(const DataSet &cds)
    {
        QStringList values;
        for (const QString &column : AddressColumns)
            values << cds.fieldByName(column).asString();
        return values;
    }

    // Reads the committed row of code 1 in AddressColumns order, each value trimmed, so it can be
    // compared with row(); when no row matches, value(0) yields an empty list.
    QStringList stored(const QString &table)
    {
        const auto r = dm().sqlcPrincipal.query(
            QStringLiteral("SELECT %1 FROM %2 WHERE CODIGO = 1").arg(AddressColumns.join(u','), table));
        QStringList values;
        for (const QVariant &v : r.rows.value(0))
            values << v.toString().trimmed();
        return values;
    }

    // Points the postal-code and company-registry lookups at the given bases and fixes the maps
    // base that routeOpensTheEncodedAddress expects in its URL.
    void setHosts(const QString &postalCode, const QString &company, int timeoutSeconds = 5)
    {
        NetworkSettings settings;
        settings.postalCodeUrl = postalCode;
        settings.companyRegistryUrl = company;
        settings.mapsUrl = QStringLiteral("https://mapas.example.net/");
        settings.timeoutSeconds = timeoutSeconds;
        setNetworkSettings(settings);
    }

    // Only valid after at least one box was shown: constLast() on an empty list is undefined.
    const velto::test::ScriptedMessages::Shown &lastBox() { return m_fx->messages().shown.constLast(); }

    // The register's window on the row of code 1, its form page shown, as the clerk gets there.
    static void openOnForm(PersonRegister &w)
    {
        // QVERIFY returns from this helper only, so on a failure here the calling case still goes
        // on.
        QVERIFY(Clerk::bringUp(&w));
        QVERIFY(Clerk::press(Qt::Key_P, Qt::AltModifier));   // "&Pesquisa"
        Clerk::click(w.eCodigoDe);
        QVERIFY(Clerk::type(QStringLiteral("1")));
        QVERIFY(Clerk::press(Qt::Key_S, Qt::AltModifier));   // "Pe&squisar"
        QVERIFY(Clerk::press(Qt::Key_F, Qt::AltModifier));   // "&Formulário"
        // Proves the search landed on the row that init() reset, so later comparisons with
        // stored() are about the same row.
        QCOMPARE(w.dsCadastro()->fieldByName(QStringLiteral("CODIGO")).asInteger(), 1);
    }

private slots:
    // Builds the two supplier rows once per run; the second, with its own street and postal code,
    // is the neighbour that answerGoesToTheRowAskedFor moves to.
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        // The seller's NOME is expected to stay this login name, which is why init() stores it as
        // the seller's NOME.
        m_fx->dm().Usuario = QStringLiteral("SYSDBA");
        m_fx->exec(QStringLiteral("INSERT INTO FORNECEDOR (CODIGO, NOME, CADASTRO, PAGAMENTO) "
                                  "VALUES (1, 'Pessoa Antiga', CURRENT_DATE, CURRENT_DATE)"));
        m_fx->exec(QStringLiteral("INSERT INTO FORNECEDOR (CODIGO, NOME, ENDERECO, CEP, CADASTRO, PAGAMENTO) "
                                  "VALUES (2, 'Vizinha', 'Rua Dois', '02002000', CURRENT_DATE, CURRENT_DATE)"));
        // the registers' commands as the program gives them
        PersonRegister::commands().aCEP = [](PersonRegister &w) { fillRowFromPostalCode(*w.person().dataSet, &w); };
        // The company command derives the person kind from the window's table, so a seller's
        // window takes the seller's cuts and keeps its name.
        PersonRegister::commands().aCNPJ = [](PersonRegister &w) {
            fillRowFromCompanyRegistry(*w.person().dataSet, kindOf(w.person().table), &w);
        };
        // customer 1 and the administrator's seller are in the new database; init() fills them
        m_previousOpener = setDesktopOpener([this](const QString &url) {
            m_opened << url;
            return true;
        });
    }

    // Undoes initTestCase() in reverse: commands, opener and settings go back, then the server is
    // dropped before the fixture that owns the database.
    void cleanupTestCase()
    {
        PersonRegister::commands() = {};
        setDesktopOpener(m_previousOpener);
        setNetworkSettings({});
        m_server.reset();
        m_fx.reset();
    }

    void init()
    {
        // A new server per case means a response set by an earlier case can never answer this one.
        m_server = std::make_unique<FakeHttpServer>();
        setHosts(m_server->url(), m_server->url());
        m_fx->resetMessages();
        // Any case that must not copy compares the clipboard with this text afterwards.
        QGuiApplication::clipboard()->setText(Previous);
        // every case starts from the same rows
        const QString address = QStringLiteral(
            "ENDERECO = 'Rua Velha', NUMERO = '10', BAIRRO = 'Vila Velha', CIDADE = 'Jundiaí', UF = 'SP', "
            "CEP = '01001000', CNPJ = '11222333000181'");
        // Supplier and customer share the name and address; the seller differs only in its NOME,
        // which equals the login.
        for (const char *table : {"FORNECEDOR", "CLIENTE"})
            m_fx->exec(QStringLiteral("UPDATE %1 SET NOME = 'Pessoa Antiga', %2 WHERE CODIGO = 1").arg(table, address));
        m_fx->exec(QStringLiteral("UPDATE VENDEDOR SET NOME = 'SYSDBA', %1 WHERE CODIGO = 1").arg(address));
        m_opened.clear();
    }

    // ---- postal code ----

    void postalCodeFillsTheRow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("filled");   // ENDERECO, BAIRRO, CIDADE, UF
        // The street LongStreet gives after the 40-character cut of the ENDERECO column.
        const QString street = QString::fromLatin1(LongStreet.left(40));
        QTest::newRow("supplier") << "FORNECEDOR" << PostalCodeHit
                                  << QStringList{street, "Centro", "Cerro Corá", "RN"};
        QTest::newRow("customer") << "CLIENTE" << PostalCodeHit << QStringList{street, "Centro", "Cerro Corá", "RN"};
        QTest::newRow("seller") << "VENDEDOR" << PostalCodeHit << QStringList{street, "Centro", "Cerro Corá", "RN"};
        // An empty or missing value never clears its column.
        QTest::newRow("empty district, no state")
            << "FORNECEDOR" << QByteArray(R"({"logradouro": "Praça da Sé", "bairro": "", "localidade": "São Paulo"})")
            << QStringList{"Praça da Sé", "Vila Velha", "São Paulo", "SP"};
        // An "erro" of false is not a miss: the values are taken as in any hit.
        QTest::newRow("erro false") << "CLIENTE"
                                    << QByteArray(R"({"erro": false, "logradouro": "Rua Erro", "uf": "MG"})")
                                    << QStringList{"Rua Erro", "Vila Velha", "Jundiaí", "MG"};
        // Line breaks and control characters go; every value fits its column, so the row saves.
        QTest::newRow("breaks and a long state")
            << "VENDEDOR"
            << QByteArray(R"({"logradouro": "Rua das Flores\r\n", "bairro": "Jardim\r\n Am\u00e9rica\u0007",)"
                          R"( "localidade": "Na\ttal", "uf": "RN - Rio Grande do Norte, BR"})")
            << QStringList{"Rua das Flores", "Jardim América", "Natal", "RN"};
    }

    void postalCodeFillsTheRow()
    {
        QFETCH(QString, table);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, filled);
        // The path carries the postal code the row holds after init(), "01001000".
        m_server->setResponse("/ws/01001000/json", json(body));
        DataSet &cds = people(table);
        const QStringList before = row(cds);
        // The confirmation box is answered with Ok, so the answer is written into the row.
        m_fx->messages().answers << Messages::Ok;

        fillRowFromPostalCode(cds);

        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().first().target, QByteArray("/ws/01001000/json"));
        // Exactly one confirmation box, captioned "Alterar", with a question icon and Ok and
        // Cancel.
        QCOMPARE(m_fx->messages().shown.size(), 1);
        const auto &box = m_fx->messages().shown.first();
        QCOMPARE(box.caption, QStringLiteral("Alterar"));
        QCOMPARE(box.icon, Messages::Icon::Question);
        QCOMPARE(box.buttons, Messages::Buttons(Messages::Ok | Messages::Cancel));
        // The lookup leaves the dataset in Edit without applying it; the database only changes at
        // Aplicar below.
        QCOMPARE(cds.state(), DataSetState::Edit);
        // Only the four columns the postal code answers change; NOME, NUMERO, CEP and CNPJ stay as
        // they were.
        QStringList expected = before;
        expected[1] = filled[0];
        expected[3] = filled[1];
        expected[4] = filled[2];
        expected[5] = filled[3];
        QCOMPARE(row(cds), expected);
        // Applying and reading back proves every filled value fits its column and really reaches
        // the database.
        dm().Aplicar(cds);
        QCOMPARE(stored(table), expected);
    }

    void postalCodeBoxAndClipboard()
    {
        m_server->setResponse("/ws/01001000/json", json(PostalCodeHit));
        DataSet &cds = people(QStringLiteral("FORNECEDOR"));
        const QStringList before = row(cds);

        // No answer is queued, so the scripted box comes back as a cancel.
        fillRowFromPostalCode(cds);   // the box is cancelled

        QCOMPARE(m_fx->messages().shown.size(), 1);
        // The box lists street, district, city and state separated by CR LF, with the street
        // already cut to 40 characters.
        QCOMPARE(m_fx->messages().shown.first().text,
                 QStringLiteral("Logradouro: %1\r\nBairro: Centro\r\nCidade: Cerro Corá\r\nUF: RN")
                     .arg(QString::fromLatin1(LongStreet.left(40))));
        // The clipboard gets the whole answer, street uncut and district as written, even though
        // the box was cancelled.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("\n    cep: 59935-000\n    logradouro: %1\n    complemento: até 99/100\n"
                                "    bairro:  Centro\\t\n    localidade: Cerro Corá\n    uf: RN\n    ibge: 2402600\n")
                     .arg(QString::fromLatin1(LongStreet)));
        // A cancelled box changes nothing and leaves the dataset browsing.
        QCOMPARE(row(cds), before);
        QCOMPARE(cds.state(), DataSetState::Browse);
    }

    void postalCodeFailuresLeaveTheRow_data()
    {
        QTest::addColumn<QString>("cep");   // the row's CEP; "closed": the register is closed
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString notFound = QStringLiteral("Não encontrou CEP: 01001000");
        const QByteArray hit = PostalCodeHit;
        // A code of seven digits is refused before any request is sent.
        QTest::newRow("seven digits") << "0100100" << hit << 200 << "Informar CEP com 8 dígitos";
        QTest::newRow("empty") << "" << hit << 200 << "Informar CEP com 8 dígitos";
        // A closed register reports the same as a missing code, since there is no CEP to read.
        QTest::newRow("closed register") << "closed" << hit << 200 << "Informar CEP com 8 dígitos";
        QTest::newRow("unknown code") << "01001000" << QByteArray(R"({"erro": true})") << 200 << notFound;
        // "erro" given as the text "true" counts as a miss too.
        QTest::newRow("unknown code, as text") << "01001000" << QByteArray(R"({"erro": "true"})") << 200 << notFound;
        QTest::newRow("empty answer") << "01001000" << QByteArray("{}") << 200 << notFound;
        // An empty answer arriving only after the time-out reports the time-out, not just the
        // miss.
        QTest::newRow("empty answer after the time-out")
            << "01001000" << QByteArray("{}") << -1 << notFound + "\nO serviço não respondeu a tempo.";
        // A 500 fails even with a hit as the body; the status code is named in the message.
        QTest::newRow("http error") << "01001000" << hit << 500
                                    << notFound + "\nO serviço respondeu com o código HTTP 500.";
        QTest::newRow("not json") << "01001000" << QByteArray("<html>Cerro Corá</html>") << 200
                                  << notFound + "\nA resposta do serviço não está no formato JSON.";
        QTest::newRow("not an object") << "01001000" << QByteArray("[\"Sé\"]") << 200
                                       << notFound + "\nA resposta do serviço não está no formato esperado.";
        QTest::newRow("time-out") << "01001000" << hit << -1 << notFound + "\nO serviço não respondeu a tempo.";
        // A status of 0 here means the connection is refused: the postal-code base is moved to a
        // port the case expects to reject.
        QTest::newRow("refused") << "01001000" << hit << 0 << notFound + "\nNão foi possível conectar ao serviço.";
    }

    void postalCodeFailuresLeaveTheRow()
    {
        QFETCH(QString, cep);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        // Only real statuses reach the server; the -1 and 0 markers become a 200 answer.
        FakeHttpServer::Response answer = json(body, status > 0 ? status : 200);
        // The answer comes 2.5 s late against a 1 s time-out, so the lookup gives up first.
        if (status < 0) {
            answer.delayMs = 2500;
            setHosts(m_server->url(), m_server->url(), 1);
        } else if (status == 0) {
            setHosts(QStringLiteral("http://127.0.0.1:1"), m_server->url());
        }
        m_server->setResponse("/ws/01001000/json", answer);
        // "closed" and the empty case both store NULL, so an empty CEP means a missing value, not
        // an empty string.
        m_fx->exec(QStringLiteral("UPDATE FORNECEDOR SET CEP = :CEP WHERE CODIGO = 1"),
                   {cep == u"closed" || cep.isEmpty() ? QVariant() : QVariant(cep)});
        DataSet &cds = people(QStringLiteral("FORNECEDOR"));
        // The register is closed after opening, so the lookup receives an inactive dataset.
        if (cep == u"closed")
            cds.close();
        const QStringList before = cds.isActive() ? row(cds) : QStringList();
        // An Ok is queued although no box is expected, so any box shown would be confirmed and
        // show up in the checks below.
        m_fx->messages().answers << Messages::Ok;

        QCOMPARE(failureOf([&] { fillRowFromPostalCode(cds); }), message);

        // On every failure no box is shown, nothing is copied and the wait cursor has been
        // removed.
        QVERIFY(m_fx->messages().shown.isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), Previous);
        QVERIFY(!QGuiApplication::overrideCursor());
        // Failures found from the row's own value never reach the service.
        if (message.startsWith(u"Informar"))
            QVERIFY(m_server->requests().isEmpty());
        // An active dataset is left browsing on the unchanged row.
        if (cds.isActive()) {
            QCOMPARE(cds.state(), DataSetState::Browse);
            QCOMPARE(row(cds), before);
        }
    }

    // The request waits behind the wait cursor, and the windows keep painting meanwhile.
    void postalCodeWaitsBehindTheWaitCursor()
    {
        FakeHttpServer::Response slow = json(PostalCodeHit);
        // 500 ms gives the timer below, firing at 150 ms, time to run while the request is still
        // waiting.
        slow.delayMs = 500;
        m_server->setResponse("/ws/01001000/json", slow);
        DataSet &cds = people(QStringLiteral("CLIENTE"));
        std::optional<Qt::CursorShape> during;
        // The timer can only fire if the event loop turns during the lookup; it records the
        // override cursor at that moment.
        QTimer::singleShot(150, [&during] {
            if (const QCursor *c = QGuiApplication::overrideCursor())
                during = c->shape();
        });

        fillRowFromPostalCode(cds);

        // The wait cursor was up during the request and is gone once the lookup returns.
        QVERIFY(during && *during == Qt::WaitCursor);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(m_fx->messages().shown.size(), 1);
    }

    // ---- company registry ----

    void companyFillsTheRow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("supplier") << "FORNECEDOR";
        QTest::newRow("customer") << "CLIENTE";
    }

    void companyFillsTheRow()
    {
        QFETCH(QString, table);
        // The path carries the registry number the rows hold after init().
        m_server->setResponse("/v1/cnpj/11222333000181", json(CompanyHit));
        DataSet &cds = people(table);
        m_fx->messages().answers << Messages::Ok;

        // Only the supplier and customer kinds are tried here; the seller has its own case.
        fillRowFromCompanyRegistry(cds, table == u"CLIENTE" ? PersonKind::Customer : PersonKind::Supplier);

        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().first().target, QByteArray("/v1/cnpj/11222333000181"));
        QCOMPARE(lastBox().caption, QStringLiteral("Alterar"));
        // The box shows the name cut to 30 and the number to 5, the trade name and complement
        // whole, the postal code as digits, then a hint about pasting the rest from the clipboard.
        QCOMPARE(lastBox().text,
                 QStringLiteral("Razão Social: CINE TERROR E FILMES DISTRIBUI\r\n"
                                "Nome Fantasia: TERROR FILMES E ENTRETENIMENTO DO BRASIL\r\n"
                                "Logradouro: R. Barão de Jaguara\r\nNúmero: 12345\r\n"
                                "Complemento: SALA 1; BLOCO B, FUNDOS DO TERRENO MAIOR\r\nBairro: Centro\r\n"
                                "Cidade: Campinas\r\nUF: SP\r\nCEP: 13015001\n\n"
                                "Outras Informações Colar no Bloco de Notas\nAbrir Bloco de Notas e Ctrl V"));
        // The clipboard is filled on a hit, whatever the box is answered.
        QCOMPARE(QGuiApplication::clipboard()->text(), CompanyClipboard);
        // The CNPJ column keeps the number that was asked for.
        const QStringList expected{"CINE TERROR E FILMES DISTRIBUI", "R. Barão de Jaguara", "12345", "Centro",
                                   "Campinas", "SP", "13015001", "11222333000181"};
        QCOMPARE(cds.state(), DataSetState::Edit);
        QCOMPARE(row(cds), expected);
        dm().Aplicar(cds);
        QCOMPARE(stored(table), expected);
    }

    // The seller's NOME is its login's name: the lookup shows the company's name but keeps it.
    // The seller's copy cuts before trimming, the trade name and the complement too.
    void sellerKeepsItsName()
    {
        // The number comes as the JSON number 12, the street has three leading spaces, and there
        // is no district, city or postal code.
        m_server->setResponse("/v1/cnpj/11222333000181", json(R"({"nome": "ACME COMERCIO", "fantasia": " )"
                                                                 R"(ACME DISTRIBUIDORA DE REVISTAS E JORNAIS",)"
                                                                 R"("logradouro": "   )" + LongStreet + R"(", )"
                                                                 R"("complemento": "SALA 1, BLOCO B, FUNDOS DO TERRENO",)"
                                                                 R"("numero": 12, "uf": "SP"})"));
        DataSet &cds = people(QStringLiteral("VENDEDOR"));
        m_fx->messages().answers << Messages::Ok;

        fillRowFromCompanyRegistry(cds, PersonKind::Seller);

        // The street is cut to 40 with its three leading spaces, then trimmed, leaving 37
        // characters; likewise " ACME DISTRIBUIDORA DE REVISTAS..." cut to 30 and trimmed gives 29
        // characters.
        const QString street = QString::fromLatin1(LongStreet.left(37));
        // Missing values show as empty fields in the box.
        QCOMPARE(lastBox().text, QStringLiteral("Razão Social: ACME COMERCIO\r\n"
                                                "Nome Fantasia: ACME DISTRIBUIDORA DE REVISTA\r\n"
                                                "Logradouro: %1\r\nNúmero: 12\r\n"
                                                "Complemento: SALA 1, BLOCO B, FUNDOS DO TER\r\nBairro: \r\n"
                                                "Cidade: \r\nUF: SP\r\nCEP: \n\n"
                                                "Outras Informações Colar no Bloco de Notas\n"
                                                "Abrir Bloco de Notas e Ctrl V").arg(street));
        // NOME stays "SYSDBA"; the district, city and postal code missing from the answer keep the
        // row's values; the number 12 arrives as "12".
        const QStringList expected{"SYSDBA", street, "12", "Vila Velha", "Jundiaí", "SP", "01001000", "11222333000181"};
        QCOMPARE(row(cds), expected);
        dm().Aplicar(cds);
        QCOMPARE(stored(QStringLiteral("VENDEDOR")), expected);
    }

    void companyFailuresLeaveTheRow_data()
    {
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString notFound = QStringLiteral("Não encontrou CNPJ: 11222333000181");
        // Eleven digits, a CPF, is refused before any request.
        QTest::newRow("a CPF") << "12345678909" << CompanyHit << 200 << "Informar CNPJ com 14 dígitos";
        QTest::newRow("empty") << "" << CompanyHit << 200 << "Informar CNPJ com 14 dígitos";
        // The service's own reason is appended to the miss.
        QTest::newRow("refused by the service")
            << "11222333000181" << QByteArray(R"({"status": "ERROR", "message": "CNPJ inválido"})") << 200
            << notFound + "\nCNPJ inválido";
        // An ERROR status without a message gives the bare miss.
        QTest::newRow("error without a reason") << "11222333000181" << QByteArray(R"({"status": "ERROR"})") << 200
                                                << notFound;
        // An empty object with whitespace around it is still an empty answer.
        QTest::newRow("empty answer") << "11222333000181" << QByteArray(" { } ") << 200 << notFound;
        // A 429 fails even with a full hit as the body.
        QTest::newRow("too many requests") << "11222333000181" << CompanyHit << 429
                                           << notFound + "\nO serviço respondeu com o código HTTP 429.";
        QTest::newRow("not json") << "11222333000181" << QByteArray("ERROR") << 200
                                  << notFound + "\nA resposta do serviço não está no formato JSON.";
    }

    void companyFailuresLeaveTheRow()
    {
        QFETCH(QString, cnpj);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        // Every status in this table is a real HTTP status, so it is passed straight to the
        // server.
        m_server->setResponse("/v1/cnpj/11222333000181", json(body, status));
        // The empty case stores NULL, as the missing number.
        m_fx->exec(QStringLiteral("UPDATE CLIENTE SET CNPJ = :CNPJ WHERE CODIGO = 1"),
                   {cnpj.isEmpty() ? QVariant() : QVariant(cnpj)});
        DataSet &cds = people(QStringLiteral("CLIENTE"));
        const QStringList before = row(cds);
        m_fx->messages().answers << Messages::Ok;

        QCOMPARE(failureOf([&] { fillRowFromCompanyRegistry(cds, PersonKind::Customer); }), message);

        QVERIFY(m_fx->messages().shown.isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), Previous);
        QCOMPARE(cds.state(), DataSetState::Browse);
        QCOMPARE(row(cds), before);
    }

    // Line breaks and control characters go, and every value fits its column: the row saves.
    void companyValuesFitTheirColumns()
    {
        // Breaks, a tab and a Unicode line separator inside values, an overlong state and a postal
        // code with extra digits.
        m_server->setResponse("/v1/cnpj/11222333000181",
                              json(R"({"nome": "ACME\r\nREVISTAS", "logradouro": "Rua\tB", "numero": "12\n",)"
                                   R"( "bairro": "Centro\u2028", "municipio": "Campinas", "uf": "SP - São Paulo, Brasil",)"
                                   R"( "cep": "13.015-001-99"})"));
        DataSet &cds = people(QStringLiteral("CLIENTE"));
        m_fx->messages().answers << Messages::Ok;

        fillRowFromCompanyRegistry(cds, PersonKind::Customer);

        // Removed characters leave no space behind ("ACMEREVISTAS", "RuaB"), the state is cut to
        // "SP", and only the first 8 digits of "13.015-001-99" are kept.
        const QStringList expected{"ACMEREVISTAS", "RuaB", "12", "Centro", "Campinas", "SP", "13015001", "11222333000181"};
        QCOMPARE(row(cds), expected);
        // Applying proves each cleaned value fits its column.
        dm().Aplicar(cds);
        QCOMPARE(stored(QStringLiteral("CLIENTE")), expected);
    }

    // Whatever the row holds goes into the path percent-encoded, never as path syntax.
    void registryNumberIsEncoded()
    {
        // The server answers only on the encoded path: "/" becomes %2F, "?" %3F, "#" %23 and the
        // space %20.
        m_server->setResponse("/v1/cnpj/AB%2FCD%3FEF%2312%2034", json(R"({"nome": "Codificada", "uf": "PR"})"));
        m_fx->exec(QStringLiteral("UPDATE FORNECEDOR SET CNPJ = 'AB/CD?EF#12 34' WHERE CODIGO = 1"));
        DataSet &cds = people(QStringLiteral("FORNECEDOR"));
        m_fx->messages().answers << Messages::Ok;

        fillRowFromCompanyRegistry(cds, PersonKind::Supplier);

        QCOMPARE(m_server->requests().first().target, QByteArray("/v1/cnpj/AB%2FCD%3FEF%2312%2034"));
        // The name from the answer reached the row, proving the encoded request was the one
        // answered.
        QCOMPARE(cds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Codificada"));
    }

    // ---- the answer and its row ----

    // The answer goes to the row it was asked for and nowhere else: a dataset moved meanwhile
    // is put back on that row; one that no longer holds it, or is typing another row, takes
    // nothing and the clerk is told. (The progress window is modal, so here the dataset is
    // moved by a timer.)
    void answerGoesToTheRowAskedFor_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("message");
        // The message for an answer whose row can no longer take it.
        const QString gone = QStringLiteral("O registro consultado não está mais disponível: nada foi alterado.");
        // Only moving to another row is recovered from silently: the dataset goes back to row 1
        // and takes the answer.
        QTest::newRow("moved to another row") << "next" << QString();
        QTest::newRow("typing another row") << "edit" << gone;
        QTest::newRow("register closed") << "close" << gone;
    }

    void answerGoesToTheRowAskedFor()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        // The answer arrives 700 ms late, after the timer below has changed the dataset at 150 ms.
        FakeHttpServer::Response late = json(PostalCodeHit);
        late.delayMs = 700;
        m_server->setResponse("/ws/01001000/json", late);
        DataSet &cds = dm().cdsFornecedor;
        cds.close();
        dm().provedor(cds).clearParams();
        // Two rows in code order, so the dataset starts on row 1 and next() moves to row 2.
        dm().provedor(cds).setSql(QStringLiteral("SELECT * FROM FORNECEDOR WHERE CODIGO IN (1, 2) ORDER BY CODIGO"));
        dm().Abrir(cds);
        QCOMPARE(cds.fieldByName(QStringLiteral("CODIGO")).asInteger(), 1);
        // meanwhile is captured by value, as the timer runs after the fetched local could
        // otherwise be read.
        QTimer::singleShot(150, [&cds, meanwhile] {
            if (meanwhile == u"close") {
                cds.close();
                return;
            }
            cds.next();
            if (meanwhile == u"edit") {
                // Row 2 is being typed, so writing row 1's answer would mean leaving an edit.
                cds.edit();
                cds.fieldByName(QStringLiteral("OBSERVACAO")).setValue(QStringLiteral("digitando"));
            }
        });
        m_fx->messages().answers << Messages::Ok;

        // An empty message means the call must not throw.
        QCOMPARE(failureOf([&] { fillRowFromPostalCode(cds); }), message);

        const QString street = QString::fromLatin1(LongStreet.left(40));
        // The answer landed on row 1 and is applied so the database can be checked below.
        if (message.isEmpty()) {
            QCOMPARE(cds.fieldByName(QStringLiteral("CODIGO")).asInteger(), 1);
            QCOMPARE(cds.fieldByName(QStringLiteral("ENDERECO")).asString(), street);
            dm().Aplicar(cds);
        } else if (cds.isActive()) {
            QCOMPARE(cds.fieldByName(QStringLiteral("CODIGO")).asInteger(), 2);
            QCOMPARE(cds.fieldByName(QStringLiteral("ENDERECO")).asString(), QStringLiteral("Rua Dois"));
            cds.cancel();
        }
        const auto address = [this](int code) {
            return m_fx->scalar(QStringLiteral("SELECT ENDERECO FROM FORNECEDOR WHERE CODIGO = %1").arg(code)).toString();
        };
        // Row 1 holds the answer's street only when it was applied, and row 2 keeps its own street
        // in every case.
        QCOMPARE(address(1), message.isEmpty() ? street : QStringLiteral("Rua Velha"));
        QCOMPARE(address(2), QStringLiteral("Rua Dois"));
    }

    // ---- the registers' windows ----

    // The clerk types the number into the form and, without leaving the edit, clicks the
    // button beside it, confirms the box and applies with Alt+A: the lookup asked for what was
    // typed, and the database holds the answer. A seller's name being typed is the one kept.
    void lookupThroughTheWindow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        // Typed into the name edit after the number, when not empty.
        QTest::addColumn<QString>("name");   // typed into dbeNome last, when not empty
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QStringList>("expected");   // AddressColumns
        // The typed postal code differs from the stored one; the row keeps the typed code, NOME
        // and NUMERO, and takes street, district, city and state from the answer.
        QTest::newRow("postal code, supplier")
            << "FORNECEDOR" << "dbeCEP" << "59935000" << QString() << QByteArray("/ws/59935000/json")
            << QStringList{"Pessoa Antiga", QString::fromLatin1(LongStreet.left(40)), "10", "Centro", "Cerro Corá",
                           "RN", "59935000", "11222333000181"};
        // The typed registry number is kept in CNPJ, and the answer's postal code, as digits,
        // replaces CEP.
        QTest::newRow("company, customer")
            << "CLIENTE" << "dbeCNPJ" << "11444777000161" << QString() << QByteArray("/v1/cnpj/11444777000161")
            << QStringList{"CINE TERROR E FILMES DISTRIBUI", "R. Barão de Jaguara", "12345", "Centro", "Campinas",
                           "SP", "13015001", "11444777000161"};
        // The seller's typed name is the NOME that gets stored, not the company's name.
        QTest::newRow("company, seller typing its name")
            << "VENDEDOR" << "dbeCNPJ" << "11444777000161" << "VENDEDOR NOVO" << QByteArray("/v1/cnpj/11444777000161")
            << QStringList{"VENDEDOR NOVO", "R. Barão de Jaguara", "12345", "Centro", "Campinas", "SP", "13015001",
                           "11444777000161"};
    }

    void lookupThroughTheWindow()
    {
        QFETCH(QString, table);
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QByteArray, target);
        QFETCH(QStringList, expected);
        // Both answers are set, so whichever button the row clicks finds its answer.
        m_server->setResponse("/ws/59935000/json", json(PostalCodeHit));
        m_server->setResponse("/v1/cnpj/11444777000161", json(CompanyHit));
        // The window is owned here and destroyed at the end of the case.
        std::unique_ptr<PersonRegister> w(personWindow(table));
        openOnForm(*w);
        m_fx->messages().answers << Messages::Ok;

        Clerk::click(w->control<QLineEdit>(edit));
        QVERIFY(Clerk::retype(typed));
        if (!name.isEmpty()) {
            Clerk::click(w->dbeNome);
            QVERIFY(Clerk::retype(name));
        }
        // The click happens while the edit still has focus, so the lookup must read the edit's
        // text rather than the stored value.
        Clerk::click(w->findChild<QAbstractButton *>(edit == u"dbeCEP" ? QStringLiteral("sbtCEP") : QStringLiteral("sbtCNPJ")));

        // Exactly one request, to the path of the typed value.
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().first().target, target);
        QCOMPARE(m_fx->messages().shown.size(), 1);
        QCOMPARE(lastBox().caption, QStringLiteral("Alterar"));
        // The form's city edit shows the answer before anything is applied.
        QCOMPARE(w->control<QLineEdit>(QStringLiteral("dbeCidade"))->text(), expected[4]);   // the form shows it
        // Alt+A applies; no error may be reported and the dataset must be back to browsing.
        QVERIFY(Clerk::press(Qt::Key_A, Qt::AltModifier));   // "&Aplicar"
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join(u'\n')));
        QCOMPARE(w->dsCadastro()->state(), DataSetState::Browse);
        // The database holds the typed value together with the answer's values.
        QCOMPARE(stored(table), expected);
    }

    // A service that answers late: behind the progress window the window's event loop keeps
    // turning (a timer ticks) under the wait cursor, and "Cancelar", clicked or Esc, ends the
    // lookup at once, with nothing shown, copied or changed.
    void slowLookupCancelled_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("escape");
        QTest::newRow("postal code, Cancelar clicked") << "FORNECEDOR" << "sbtCEP" << false;
        QTest::newRow("postal code, Esc") << "VENDEDOR" << "sbtCEP" << true;
        QTest::newRow("company, Cancelar clicked") << "CLIENTE" << "sbtCNPJ" << false;
    }

    void slowLookupCancelled()
    {
        QFETCH(QString, table);
        QFETCH(QString, button);
        QFETCH(bool, escape);
        // A 30 s time-out, so only the cancel can end the lookup within the limits below.
        setHosts(m_server->url(), m_server->url(), 30);
        FakeHttpServer::Response late = json(PostalCodeHit);
        // The answer waits 8 s; the same delayed response is reused for the company path with
        // CompanyHit as the body.
        late.delayMs = 8000;
        m_server->setResponse("/ws/01001000/json", late);
        late.body = CompanyHit;
        m_server->setResponse("/v1/cnpj/11222333000181", late);
        std::unique_ptr<PersonRegister> w(personWindow(table));
        openOnForm(*w);
        const QStringList before = row(*w->dsCadastro());
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        // A 20 ms timer whose ticks prove the event loop keeps turning behind the progress window.
        timer.start(20);

        QString progressName;
        QString cancelText;
        std::optional<Qt::CursorShape> cursor;
        int ticksWhileWaiting = 0;
        // Runs once the progress window is modal: it waits until the request has reached the
        // server, counts ticks for 300 ms, samples the cursor, then cancels.
        Clerk::whenModal([&](QWidget *progress) {
            progressName = progress->objectName();
            QVERIFY(QTest::qWaitFor([this] { return !m_server->requests().isEmpty(); }, 5000));
            const int atStart = ticks;
            // About 15 ticks would fit into 300 ms at 20 ms each; at least 5 are required.
            QTest::qWait(300);
            ticksWhileWaiting = ticks - atStart;
            if (const QCursor *c = QGuiApplication::overrideCursor())
                cursor = c->shape();
            auto *cancel = progress->findChild<QPushButton *>(QStringLiteral("bCancelar"));
            QVERIFY(cancel);
            cancelText = cancel->text();
            if (escape)
                Clerk::press(Qt::Key_Escape);
            else
                Clerk::click(cancel);
        });
        // Times the whole click; under 4 s shows the cancel ended the lookup without waiting for
        // the 8 s answer.
        QElapsedTimer clock;
        clock.start();
        Clerk::click(w->findChild<QAbstractButton *>(button));
        const qint64 took = clock.elapsed();

        QCOMPARE(progressName, QStringLiteral("webLookupProgress"));
        QCOMPARE(cancelText, QStringLiteral("Cancelar"));
        QVERIFY(cursor && *cursor == Qt::WaitCursor);
        QVERIFY2(ticksWhileWaiting >= 5, qPrintable(QString::number(ticksWhileWaiting)));
        QVERIFY2(took < 4000, qPrintable(QString::number(took)));   // the service answers after 8 s
        QVERIFY(!QGuiApplication::overrideCursor());
        // No cursor override or modal window is left, and nothing was shown, copied, changed or
        // stored.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(m_fx->messages().shown.isEmpty());
        QCOMPARE(QGuiApplication::clipboard()->text(), Previous);
        QCOMPARE(w->dsCadastro()->state(), DataSetState::Browse);
        QCOMPARE(row(*w->dsCadastro()), before);
        QCOMPARE(stored(table), before);
    }

    // ---- the settings dialog's calls ----

    void settingsDialogCallsTheSameLookups()
    {
        m_server->setResponse("/ws/01001000/json", json(PostalCodeHit));
        m_server->setResponse("/v1/cnpj/11222333000181", json(CompanyHit));
        // Ok confirms the postal code and the first company, and Cancel refuses the second
        // company.
        m_fx->messages().answers << Messages::Ok << Messages::Ok << Messages::Cancel;

        // The masked edit's "01001-000" must be sent as the eight digits "01001000", as the last
        // check shows.
        const auto address = confirmPostalCode(QStringLiteral("01001-000"));   // the masked edit's text
        QVERIFY(address);
        QCOMPARE(address->city, QStringLiteral("Cerro Corá"));
        // With the settings' cuts the company name stays whole at 42 characters, while the
        // complement is cut to 30 and the postal code reduced to its digits.
        const auto company = confirmCompany(QStringLiteral("11222333000181"), CompanyCuts::Settings);
        QVERIFY(company);
        QCOMPARE(company->name, QStringLiteral("CINE TERROR E FILMES DISTRIBUIDORA LIMITADA"));
        QCOMPARE(company->complement, QStringLiteral("SALA 1; BLOCO B, FUNDOS DO TER"));
        QCOMPARE(company->postalCode, QStringLiteral("13015001"));
        // A cancelled box returns no company.
        QVERIFY(!confirmCompany(QStringLiteral("11222333000181"), CompanyCuts::Settings));
        // Copying happens on the hit, before the box is answered, so the cancelled lookup still
        // leaves the company's text.
        QCOMPARE(QGuiApplication::clipboard()->text(), CompanyClipboard);
        QCOMPARE(m_server->requests().first().target, QByteArray("/ws/01001000/json"));
    }

    // ---- route ----

    void routeOpensTheEncodedAddress()
    {
        // The settings row of ID 1 is the route's origin, with an ampersand in its street.
        m_fx->exec(QStringLiteral("UPDATE CONFIGURAR SET ENDERECO = 'Rua São Bento & Filhos', NUMERO = '12', "
                                  "CIDADE = 'São Paulo', UF = 'SP', CEP = '01011000' WHERE ID = 1"));
        // The destination's street holds "#", "/" and "+", and its NUMERO is NULL.
        m_fx->exec(QStringLiteral("UPDATE FORNECEDOR SET ENDERECO = 'Av. Brasil #2/3+A', NUMERO = NULL WHERE CODIGO = 1"));
        DataSet &cds = people(QStringLiteral("FORNECEDOR"));

        openRouteToRow(dm(), cds);

        QCOMPARE(m_opened.size(), 1);
        // Every reserved character of the query value is percent-encoded, the accented letters as
        // UTF-8, and the value starts with a space before "from:".
        QCOMPARE(m_opened.first(),
                 QStringLiteral("https://mapas.example.net/maps?f=q&source=s_q&hl=pt-BR&geocode=&q="
                                "%20from%3A%20Rua%20S%C3%A3o%20Bento%20%26%20Filhos%2012%20S%C3%A3o%20Paulo%20SP%2001011000"
                                "%20to%3A%20Av.%20Brasil%20%232%2F3%2BA%20%20Jundia%C3%AD%20SP%2001001000"));
        // Decoding the query gives back the plain text; the NULL number leaves two spaces between
        // street and city.
        QCOMPARE(QUrlQuery(QUrl(m_opened.first())).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
                 QStringLiteral(" from: Rua São Bento & Filhos 12 São Paulo SP 01011000 "
                                "to: Av. Brasil #2/3+A  Jundiaí SP 01001000"));

        // without the settings row the route starts from an empty origin
        m_fx->exec(QStringLiteral("UPDATE CONFIGURAR SET ID = 2 WHERE ID = 1"));
        openRouteToRow(dm(), cds);
        // The row goes back to ID 1 before the comparison, so a failing comparison does not leave
        // the settings row moved.
        m_fx->exec(QStringLiteral("UPDATE CONFIGURAR SET ID = 1 WHERE ID = 2"));
        // With no origin row, the empty origin parts still keep their separating spaces between
        // "from:" and "to:".
        QCOMPARE(QUrlQuery(QUrl(m_opened.last())).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
                 QStringLiteral(" from:      to: Av. Brasil #2/3+A  Jundiaí SP 01001000"));
    }
};

// The test binary needs a widget application, since the registers' windows, the clipboard and the
// modal progress window are driven.
QTEST_MAIN(TestPersonLookups)
#include "tst_person_lookups.moc"
