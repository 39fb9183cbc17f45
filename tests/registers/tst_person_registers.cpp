// The person registers' own cases, one table row per register (what every register does is
// the contract test's): their commands, codes and menu, the commands served elsewhere kept off
// until given a handler, a row typed through the form with documents, phones and postal code
// stored as the database keeps them and shown through their masks, the defaults, the
// customer's read-only balance, the mass e-mail against a local SMTP server, and a denied
// insert right.
#include "common/email.h"
#include "common/error.h"
#include "data/tdma/tdma.h"
#include "fakesmtpserver.h"
#include "framework/datasetnavigator.h"
#include "framework/grid/tmdbgrid.h"
#include "mailmessage.h"
#include "registerfixture.h"
#include "registers/tfcliente.h"
#include "registers/tffornecedor.h"
#include "registers/tfvendedor.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace velto;
using velto::test::FakeSmtpServer;
using velto::test::RegisterFixture;

namespace {

// One register's row of test data; every field is read only through atual() by the index the data
// row carries.
struct Pessoa
{
    QString tabela;
    // The register's help context; its command tags are offsets from it (for CLIENTE, 510: aCEP
    // 514, aEnviarEmail 518, aEtiqueta 519, aRota 523), and its insert right is code base + 1.
    int base;
    // Builds a fresh window each call; the caller owns it and holds it in a unique_ptr.
    std::function<PersonRegister *()> criar;
    // The first line of the mass e-mail body, checked against the text/plain part the SMTP server
    // received.
    QString saudacao;
    QString rotuloCodigo;   // the search page's code label
    QString documento;      // typed into CNPJ/CPF, lower case letters included
    QString guardado;       // as stored
    QString mostrado;       // as shown
};

// Returns a new list on every call, so the order of its rows is what the integer "qual" in each
// test row points at. The first row types letters into an alphanumeric CNPJ; the other two are all
// digits, 11 for a CPF and 14 for a CNPJ.
QList<Pessoa> pessoas()
{
    return {
        {"FORNECEDOR", 550, [] { return new TfFornecedor; }, "Prezado Fornecedor,", "lPesquisaCodigo",
         "12abc34501de35", "12ABC34501DE35", "12.ABC.345/01DE-35"},
        {"CLIENTE", 510, [] { return new TfCliente; }, "Prezado Cliente,", "lPesquiaCodigo", "11144477735",
         "11144477735", "111.444.777-35"},
        {"VENDEDOR", 530, [] { return new TfVendedor; }, "Prezado Vendedor,", "lPesquiaCodigo", "11222333000181",
         "11222333000181", "11.222.333/0001-81"},
    };
}

// Reads the dynamic "Tag" property; an action without one gives an invalid QVariant, whose toInt()
// is 0, which is what aCNPJ is expected to have.
int tagDe(const QAction *a)
{
    return a->property("Tag").toInt();
}

// Types into a form edit as the user does and confirms with Enter.
void digitar(QLineEdit *e, const QString &texto)
{
    // Focus first, so the edit reacts to the keys the way it does for a user, masks and handlers
    // included.
    e->setFocus();
    // Select all and Backspace clear whatever the field already shows, such as a default like
    // "ISENTO" or a mask's placeholders, so only the typed text remains.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, texto);
    // Enter commits the text to the field; without it the value could still be pending in the edit
    // when the row is applied.
    QTest::keyClick(e, Qt::Key_Return);
}

} // namespace

// The fixture is built once for the whole run and shared by every test, so init() must put the
// tables, the static command handlers and the user back as each test expects.
class TestPersonRegisters : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;

    TdmA &dm() { return m_fx->dm(); }
    void exec(const QString &sql, const QVariantList &values = {}) { m_fx->exec(sql, values); }

    // Shared data function: one row per register, named after its table, carrying only the index
    // into pessoas().
    void linhas()
    {
        QTest::addColumn<int>("qual");
        const auto ps = pessoas();
        for (int i = 0; i < ps.size(); ++i)
            QTest::newRow(qPrintable(ps[i].tabela)) << i;
    }

    // QFETCH works only inside a test whose data function is linhas(); the index picks the same
    // register the row was named after.
    Pessoa atual()
    {
        QFETCH(int, qual);
        return pessoas().at(qual);
    }

    static void pesquisarTodos(TfCadastro &w)
    {
        w.rbTodos->setChecked(true);
        RegisterFixture::trigger(w, w.aPesquisar);
    }

private slots:
    // A single fixture for the run; cleanupTestCase releases it after the last test.
    void initTestCase() { m_fx = std::make_unique<RegisterFixture>(); }
    void cleanupTestCase() { m_fx.reset(); }

    void init()
    {
        // deniedInsert switches to MARIA, so every test starts again as SYSDBA.
        dm().Usuario = QStringLiteral("SYSDBA");
        // The handlers are static and outlive a window; clearing them keeps one test's handlers
        // from turning on commands in the next.
        PersonRegister::commands() = {};
        // Each of the three tables is left with exactly one row, code 1, named PRIMEIRO, with an
        // address, which the later checks for names, counts and the one sent message rely on.
        for (const Pessoa &p : pessoas()) {
            exec(QStringLiteral("DELETE FROM %1").arg(p.tabela));
            exec(QStringLiteral("INSERT INTO %1 (CODIGO, NOME, EMAIL) VALUES (1, 'PRIMEIRO', 'um@teste.com')").arg(p.tabela));
        }
        // Closing the shared datasets makes the next window open on no row instead of on a
        // previous test's search.
        for (DataSet *cds : {&dm().cdsFornecedor, &dm().cdsCliente, &dm().cdsVendedor})
            cds->close();
        m_fx->resetMessages();
    }

    void commands_data() { linhas(); }
    // Checks the fixed wiring of every person register: tags relative to its base, texts, labels,
    // focus, and the popup menu's exact order, separators shown as "-".
    void commands()
    {
        const Pessoa p = atual();
        std::unique_ptr<PersonRegister> w(p.criar());
        QVERIFY(RegisterFixture::show(*w));
        const int b = p.base;
        QCOMPARE(tagDe(w->aCEP), b + 4);
        QCOMPARE(tagDe(w->aEnviarEmail), b + 8);
        QCOMPARE(tagDe(w->aEtiqueta), b + 9);
        QCOMPARE(tagDe(w->aRota), b + 13);
        QCOMPARE(tagDe(w->aCNPJ), 0);
        QCOMPARE(tagDe(w->aPesquisa), 630);
        QCOMPARE(w->aEnviarEmail->text(), QStringLiteral("Enviar Email..."));
        QCOMPARE(w->aEtiqueta->text(), QStringLiteral("Etiqueta..."));
        QCOMPARE(w->aCNPJ->toolTip(), QStringLiteral("Pesquisar CNPJ"));
        QVERIFY(w->control<QLabel>(p.rotuloCodigo));
        QCOMPARE(w->focusProxy(), w->dbeCodigo);

        QStringList menu;
        for (QAction *a : w->pmBase->actions())
            menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QStringList esperado{"Clonar", "Enviar Email...", "Rota", "Etiqueta...", "-", "Importar...", "Exportar...",
                             "-", "Deletar Todos...", "-", "Relatório..."};
        // Only the customer register creates the statement action; for the others the pointer is
        // null, so bool() of it is false.
        const bool cliente = p.tabela == u"CLIENTE";
        QCOMPARE(bool(w->aRelatorioExtratoCliente), cliente);
        if (cliente) {
            esperado << "Relatório Extrato Cliente...";
            QCOMPARE(tagDe(w->aRelatorioExtratoCliente), 410);
            QCOMPARE(w->aRelatorioExtratoCliente->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F3));
        }
        QCOMPARE(menu, esperado);

        // with no row listed the mail is off; with rows it is on, while the commands other
        // windows serve stay off
        w->updateActions();
        QVERIFY(!w->aEnviarEmail->isEnabled());
        pesquisarTodos(*w);
        w->updateActions();
        QVERIFY(w->aEnviarEmail->isEnabled());
        // These actions have no handler in commands() (init cleared them), so rows being listed is
        // not enough to turn them on.
        QList<QAction *> servidos{w->aEtiqueta, w->aCEP, w->aCNPJ, w->aRota};
        if (cliente)
            servidos << w->aRelatorioExtratoCliente;
        for (QAction *a : servidos)
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    }

    // Given a handler, a command is on under its own rule and runs on the window.
    void commandsBound_data() { linhas(); }
    // With handlers set, each one records its name and the NOME of the current row, which proves
    // it ran against this window's dataset; the list of calls keeps the order in which the actions
    // were triggered.
    void commandsBound()
    {
        const Pessoa p = atual();
        QStringList chamados;
        // Builds one handler per command name; every handler appends to the same list, captured by
        // reference.
        const auto registrar = [&chamados](const char *nome) {
            return [&chamados, nome](PersonRegister &w) {
                chamados << QLatin1String(nome) + u':' + w.dsCadastro()->fieldByName(QStringLiteral("NOME")).asString();
            };
        };
        PersonRegister::Commands &c = PersonRegister::commands();
        c.aEtiqueta = registrar("aEtiqueta");
        c.aCEP = registrar("aCEP");
        c.aCNPJ = registrar("aCNPJ");
        c.aRota = registrar("aRota");
        c.aRelatorioExtratoCliente = registrar("aRelatorioExtratoCliente");
        std::unique_ptr<PersonRegister> w(p.criar());
        // The handlers are set before the window is created.
        QVERIFY(RegisterFixture::show(*w));
        w->updateActions();
        // the lookups need no listed row; the labels and the route do
        QVERIFY(w->aCEP->isEnabled() && w->aCNPJ->isEnabled());
        QVERIFY(!w->aEtiqueta->isEnabled() && !w->aRota->isEnabled());
        // The listed row PRIMEIRO becomes the current row that every handler reads.
        pesquisarTodos(*w);
        QList<QAction *> todos{w->aEtiqueta, w->aCEP, w->aCNPJ, w->aRota};
        if (w->aRelatorioExtratoCliente)
            todos << w->aRelatorioExtratoCliente;
        for (QAction *a : todos)
            RegisterFixture::trigger(*w, a);
        QStringList esperado{"aEtiqueta:PRIMEIRO", "aCEP:PRIMEIRO", "aCNPJ:PRIMEIRO", "aRota:PRIMEIRO"};
        if (w->aRelatorioExtratoCliente)
            esperado << "aRelatorioExtratoCliente:PRIMEIRO";
        QCOMPARE(chamados, esperado);
    }

    // Whatever the company-registry lookup fills, a seller's NOME (its login) stays.
    void registryLookupKeepsSellerName_data() { linhas(); }
    // The lookup handler stands in for the registry query: it puts the row in edit and overwrites
    // NOME and ENDERECO. Afterwards only a seller's NOME is back to PRIMEIRO, while ENDERECO keeps
    // the new value in every register.
    void registryLookupKeepsSellerName()
    {
        const Pessoa p = atual();
        PersonRegister::commands().aCNPJ = [](PersonRegister &w) {
            DataSet &cds = *w.dsCadastro();
            cds.edit();
            cds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("RAZAO SOCIAL"));
            cds.fieldByName(QStringLiteral("ENDERECO")).setValue(QStringLiteral("RUA NOVA"));
        };
        std::unique_ptr<PersonRegister> w(p.criar());
        QVERIFY(RegisterFixture::show(*w));
        pesquisarTodos(*w);
        RegisterFixture::trigger(*w, w->aCNPJ);
        const DataSet &cds = *w->dsCadastro();
        const bool vendedor = p.tabela == u"VENDEDOR";
        // keepsNameOnLookup is expected to be true for VENDEDOR alone.
        QCOMPARE(w->person().keepsNameOnLookup, vendedor);
        QCOMPARE(cds.fieldByName(QStringLiteral("NOME")).asString(),
                 vendedor ? QStringLiteral("PRIMEIRO") : QStringLiteral("RAZAO SOCIAL"));
        QCOMPARE(cds.fieldByName(QStringLiteral("ENDERECO")).asString(), QStringLiteral("RUA NOVA"));
        // Cancel drops the pending edit, so nothing of this test is left for the next one.
        w->dsCadastro()->cancel();
    }

    // A new row typed through the form: defaults shown, documents, phones and postal code
    // stored as the database keeps them and shown through their masks.
    void typedRow_data() { linhas(); }
    // Drives a new row through the widgets alone, applies it, then reads the stored columns back
    // with SQL and the shown texts from the edits.
    void typedRow()
    {
        const Pessoa p = atual();
        std::unique_ptr<PersonRegister> w(p.criar());
        QVERIFY(RegisterFixture::show(*w));
        DataSet &cds = *w->dsCadastro();
        // Appending alone is enough for the defaults checked below to show in the form.
        cds.append();
        QCOMPARE(w->dbcbUF->currentText(), QStringLiteral("SP"));
        QCOMPARE(w->dbcbUF->count(), 27);
        QCOMPARE(w->dbcbAtivo->currentText(), QStringLiteral("S"));
        QCOMPARE(w->control<QLineEdit>(QStringLiteral("dbeIE"))->text(), QStringLiteral("ISENTO"));
        QCOMPARE(w->control<QLineEdit>(QStringLiteral("dbeCadastro"))->text(),
                 QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        if (p.tabela == u"FORNECEDOR")
            QCOMPARE(w->control<QComboBox>(QStringLiteral("dbcbTipoArquivo"))->currentText(), QStringLiteral("Morvinta"));

        digitar(w->dbeNome, QStringLiteral("NOVA PESSOA"));
        w->dbeCNPJ->setFocus();
        // Typed without digitar so the case can be checked before Enter commits: "12abc34501de35"
        // must already read "12ABC34501DE35".
        QTest::keyClicks(w->dbeCNPJ, p.documento);
        QCOMPARE(w->dbeCNPJ->text(), p.documento.toUpper());   // letters come out in upper case
        QTest::keyClick(w->dbeCNPJ, Qt::Key_Return);
        // One phone is typed with its mask characters and one as bare digits; both are stored as
        // digits only, 1133334444 and 11987654321.
        digitar(w->control<QLineEdit>(QStringLiteral("dbeFone1")), QStringLiteral("(11) 3333-4444"));
        digitar(w->control<QLineEdit>(QStringLiteral("dbeFone2")), QStringLiteral("11987654321"));
        digitar(w->dbeCEP, QStringLiteral("01310100"));
        RegisterFixture::trigger(*w, w->aAplicar);
        // Any error message raised while applying fails the test and is printed.
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));

        const auto r = dm().sqlcPrincipal.query(
            QStringLiteral("SELECT CNPJ, FONE1, FONE2, CEP, UF, IE, ATIVO, CADASTRO, PAGAMENTO FROM %1 "
                           "WHERE NOME = 'NOVA PESSOA'").arg(p.tabela));
        // NOME is unique among this test's rows, so exactly one row must match.
        QCOMPARE(r.rows.size(), 1);
        const QVariantList &v = r.rows.first();
        QCOMPARE(v.at(0).toString(), p.guardado);
        QCOMPARE(v.at(1).toString(), QStringLiteral("1133334444"));
        QCOMPARE(v.at(2).toString(), QStringLiteral("11987654321"));
        QCOMPARE(v.at(3).toString(), QStringLiteral("01310100"));
        QCOMPARE(v.at(4).toString(), QStringLiteral("SP"));
        QCOMPARE(v.at(5).toString(), QStringLiteral("ISENTO"));
        QCOMPARE(v.at(6).toString(), QStringLiteral("S"));
        QCOMPARE(v.at(7).toDate(), QDate::currentDate());
        // PAGAMENTO, like CADASTRO, takes today's date although the form never set it.
        QCOMPARE(v.at(8).toDate(), QDate::currentDate());

        // Moving focus off the CNPJ edit makes it show the masked form instead of the editing
        // text.
        w->dbeNome->setFocus();
        QCOMPARE(w->dbeCNPJ->text(), p.mostrado);
        QCOMPARE(w->control<QLineEdit>(QStringLiteral("dbeFone1"))->text(), QStringLiteral("(11) 3333-4444"));
        QCOMPARE(w->control<QLineEdit>(QStringLiteral("dbeFone2"))->text(), QStringLiteral("(11) 98765-4321"));
        QCOMPARE(w->dbeCEP->displayText(), QStringLiteral("01310-100"));

        // a wrong check digit is refused with its message and the stored document stays
        m_fx->resetMessages();
        // 11144477736 is the stored CPF with its last digit changed; an 11-digit document is
        // checked as a CPF in every register, CNPJ tables included.
        digitar(w->dbeCNPJ, QStringLiteral("11144477736"));
        QCOMPARE(m_fx->errors(), QStringList{QStringLiteral("CPF inválido")});
        QCOMPARE(cds.fieldByName(QStringLiteral("CNPJ")).asString(), p.guardado);
        // Cancel discards the rejected edit; the row itself was already applied above.
        cds.cancel();
    }

    // The list page: the balance the database keeps is shown and never typed over; titles,
    // pick lists and the postal code's button as the columns declare them.
    void customerList()
    {
        // A balance of 12.5 is shown as "12,50": two decimals with a comma.
        exec(QStringLiteral("UPDATE CLIENTE SET SALDO = 12.5 WHERE CODIGO = 1"));
        TfCliente w;
        QVERIFY(RegisterFixture::show(w));
        pesquisarTodos(w);
        auto *saldo = w.control<QLineEdit>(QStringLiteral("dbeSaldo"));
        QVERIFY(saldo->isReadOnly());
        QCOMPARE(saldo->text(), QStringLiteral("12,50"));
        TMDBGrid *grid = w.dbgCadastro;
        const int coluna = w.dsCadastro()->fieldByName(QStringLiteral("SALDO")).index();
        // The grid's model must not flag the SALDO cell as editable, so the balance cannot be
        // typed over there either.
        QVERIFY(!(grid->model()->flags(grid->model()->index(0, coluna)) & Qt::ItemIsEditable));
        const int email = w.dsCadastro()->fieldByName(QStringLiteral("EMAIL")).index();
        QCOMPARE(grid->model()->headerData(email, Qt::Horizontal).toString(), QStringLiteral("E-mail"));
        const int codigo = w.dsCadastro()->fieldByName(QStringLiteral("CODIGO")).index();
        // Numeric code column: header aligned right and vertically centered.
        QCOMPARE(grid->model()->headerData(codigo, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignRight | Qt::AlignVCenter));

        // UF edits through the 27 units; a unit picked is stored
        const QModelIndex uf = grid->model()->index(0, w.dsCadastro()->fieldByName(QStringLiteral("UF")).index());
        // Making the cell current and calling edit() opens the delegate's combo box as a child of
        // the grid, where findChild locates it.
        grid->setCurrentIndex(uf);
        grid->edit(uf);
        auto *lista = grid->findChild<QComboBox *>();
        QVERIFY(lista);
        QCOMPARE(lista->count(), 27);
        QCOMPARE(lista->currentText(), QStringLiteral("SP"));
        lista->setCurrentText(QStringLiteral("RJ"));
        // Pushes the combo's choice through the delegate straight into the dataset field, as
        // closing the editor would.
        grid->itemDelegate()->setModelData(lista, grid->model(), uf);
        QCOMPARE(w.dsCadastro()->fieldByName(QStringLiteral("UF")).asString(), QStringLiteral("RJ"));
        // Cancel keeps the changed UF out of the database.
        w.dsCadastro()->cancel();

        // the postal code's cell has the "..." button, off while nothing serves the lookup
        const QModelIndex cep = grid->model()->index(0, w.dsCadastro()->fieldByName(QStringLiteral("CEP")).index());
        grid->setCurrentIndex(cep);
        grid->edit(cep);
        // The editor of the CEP cell is a tool button; it stays off because init() left the CEP
        // handler empty.
        auto *botao = grid->findChild<QToolButton *>();
        QVERIFY(botao);
        QCOMPARE(botao->text(), QStringLiteral("..."));
        QVERIFY(!botao->isEnabled());
    }

    // One message per listed row with an address, the body with the register's greeting;
    // a refused recipient, an address with a line break and a row without address each give
    // their log line, in the order of the rows, and the run goes on.
    void massEmail_data() { linhas(); }
    // Rows 1 to 4 cover the four outcomes in code order: sent, refused by the server, no address,
    // and an address holding a line break. The log follows that order and the last row ends up
    // current.
    void massEmail()
    {
        const Pessoa p = atual();
        FakeSmtpServer server(FakeSmtpServer::Options{.offerStartTls = false, .refuseLogin = false,
                                                      .refusedRecipient = QStringLiteral("recusa@teste.com")});
        // The data module's mail settings point at the local server with no login and no SSL; the
        // port is the one the server picked.
        dm().NomeBanca = QStringLiteral("Banca Central");
        dm().Email = QStringLiteral("loja@banca.com.br");
        dm().ServidorSMTP = QStringLiteral("127.0.0.1");
        dm().ServidorSMTPLogin.clear();
        dm().ServidorSMTPSenha.clear();
        dm().SSL.clear();
        dm().Porta = QString::number(server.port());
        // Code 2 is refused, code 3 has a NULL address, code 4 carries a CR LF and a second header
        // inside its address.
        exec(QStringLiteral("INSERT INTO %1 (CODIGO, NOME, EMAIL) VALUES (2, 'SEGUNDO', 'recusa@teste.com')").arg(p.tabela));
        exec(QStringLiteral("INSERT INTO %1 (CODIGO, NOME, EMAIL) VALUES (3, 'TERCEIRO', NULL)").arg(p.tabela));
        exec(QStringLiteral("INSERT INTO %1 (CODIGO, NOME, EMAIL) VALUES (4, 'QUARTO', :E)").arg(p.tabela),
             {QStringLiteral("x@teste.com\r\nBcc: outro@teste.com")});

        // the exact refusal the mail routine reports for that address
        QString recusa;
        // Sends once straight through EnviarEmail to capture the exact refusal text, so the log
        // line below can be compared in full.
        try {
            EnviarEmail(dm().NomeBanca, dm().Email, dm().ServidorSMTP, {}, {}, {}, QStringLiteral("recusa@teste.com"),
                        QStringLiteral("Aviso"), QStringLiteral("-"), {}, server.port());
        } catch (const Error &e) {
            recusa = e.message();
        }
        QVERIFY(!recusa.isEmpty());
        // Sessions opened by that probe are left out of the count below.
        const int antes = int(server.sessions().size());

        std::unique_ptr<PersonRegister> w(p.criar());
        QVERIFY(RegisterFixture::show(*w));
        pesquisarTodos(*w);
        // Sorting by CODIGO fixes the order in which the rows are walked, and so the order of the
        // log lines.
        w->dsCadastro()->setIndexFieldNames(QStringLiteral("CODIGO"));
        // Answers for the two prompts, subject first and then the message.
        m_fx->messages().inputs = {QStringLiteral("Aviso"), QStringLiteral("Fechado amanhã")};
        RegisterFixture::trigger(*w, w->aEnviarEmail);

        QCOMPARE(m_fx->messages().prompts, (QStringList{"Email|Assunto", "Email|Mensagem"}));
        QCOMPARE(m_fx->messages().shown.size(), 1);
        const auto &box = m_fx->messages().shown.first();
        QCOMPARE(box.caption, QStringLiteral("Email"));
        QCOMPARE(box.icon, Messages::Icon::Information);
        // One message sent, then one error line per failed row in code order; row 3's line names
        // its code and name.
        QCOMPARE(box.text, QStringLiteral("Email enviado: 1\n\n")
                               + QStringLiteral("Erro: Aviso   recusa@teste.com   ") + recusa + u'\n'
                               + QStringLiteral("Erro: Email não cadastrado: 3 TERCEIRO\n")
                               + QStringLiteral("Erro: Aviso   x@teste.com  Bcc: outro@teste.com   "
                                                "Endereço de email inválido: contém quebra de linha.\n"));
        QCOMPARE(w->dsCadastro()->fieldByName(QStringLiteral("CODIGO")).asInteger(), 4);   // the last row

        const auto sessoes = server.sessions().mid(antes);
        // Row 1 and the refused row 2 both connected; row 3 has no address and row 4 was rejected
        // before any connection.
        QCOMPARE(sessoes.size(), 2);   // the refused one connected too; the line break never did
        // Only the session that delivered row 1 has a message body.
        const auto enviada = std::find_if(sessoes.cbegin(), sessoes.cend(),
                                          [](const FakeSmtpServer::Session &s) { return !s.message.isEmpty(); });
        QVERIFY(enviada != sessoes.cend());
        QCOMPARE(enviada->recipients, QStringList{QStringLiteral("<um@teste.com>")});
        QCOMPARE(enviada->mailFrom, QStringLiteral("<loja@banca.com.br>"));
        QCOMPARE(velto::test::header(enviada->message, "Subject"), QStringLiteral("Aviso"));
        // Body: the register's greeting, a blank line, the typed message, then a separator line
        // and NomeBanca, each line ending in CR LF.
        QCOMPARE(QString::fromLatin1(velto::test::partContent(enviada->message, "text/plain")),
                 p.saudacao + QStringLiteral("\r\n\r\nFechado amanhã\r\n\r\n------------\r\nBanca Central\r\n"));
    }

    // Cancelling either question sends nothing and shows no box.
    void massEmailCancelled_data()
    {
        QTest::addColumn<bool>("noAssunto");
        QTest::newRow("subject") << true;
        QTest::newRow("message") << false;
    }
    // A nullopt answer cancels a prompt. In the "message" row the subject is answered "Aviso" and
    // the message prompt is cancelled; in the "subject" row the first prompt is cancelled. Either
    // way no box is shown and the server gets no session.
    void massEmailCancelled()
    {
        QFETCH(bool, noAssunto);
        QList<std::optional<QString>> respostas{std::nullopt};
        if (!noAssunto)
            respostas.prepend(QStringLiteral("Aviso"));
        FakeSmtpServer server;
        dm().Porta = QString::number(server.port());
        dm().ServidorSMTP = QStringLiteral("127.0.0.1");
        TfCliente w;
        QVERIFY(RegisterFixture::show(w));
        pesquisarTodos(w);
        m_fx->messages().inputs = respostas;
        RegisterFixture::trigger(w, w.aEnviarEmail);
        QVERIFY(m_fx->messages().shown.isEmpty());
        QVERIFY(server.sessions().isEmpty());
    }

    // A user denied the insert right (B+1) cannot add a row by any command.
    void deniedInsert_data() { linhas(); }
    // PERMITE holds one 'S' or 'N' per right code, with code n at index n - 1; setting index base
    // to 'N' denies code base + 1, the insert right (CLIENTE: index 510, code 511).
    void deniedInsert()
    {
        const Pessoa p = atual();
        QString permite(1000, u'S');
        permite[p.base + 1 - 1] = u'N';
        // The earlier MARIA row is removed so each data row inserts its own rights string.
        exec(QStringLiteral("DELETE FROM PERMISSAO WHERE USUARIO = 'MARIA'"));
        exec(QStringLiteral("INSERT INTO PERMISSAO (USUARIO, PERMITE) VALUES ('MARIA', :P)"), {permite});
        dm().Usuario = QStringLiteral("MARIA");
        std::unique_ptr<PersonRegister> w(p.criar());
        QVERIFY(RegisterFixture::show(*w));
        pesquisarTodos(*w);
        w->updateActions();
        QVERIFY(!w->aInsert->isEnabled());
        QVERIFY(w->aUpdate->isEnabled() && w->aDelete->isEnabled());
        // Cloning and importing both add rows, so they are off together with insert, while
        // editing, deleting and mass e-mail stay on.
        QVERIFY(!w->aClonar->isEnabled() && !w->aImportar->isEnabled());
        QVERIFY(w->aEnviarEmail->isEnabled());
        // The navigator's buttons follow the right only after updateButtons().
        w->dbnCadastro->updateButtons();
        QVERIFY(!w->dbnCadastro->button(DataSetNavigator::Insert)->isEnabled());
        // Even a direct append on the dataset throws, so code that bypasses the commands cannot
        // add a row either.
        QVERIFY_THROWS_EXCEPTION(std::exception, w->dsCadastro()->append());
        // an update still goes
        DataSet &cds = *w->dsCadastro();
        cds.edit();
        cds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("ALTERADO"));
        cds.post();
        RegisterFixture::trigger(*w, w->aAplicar);
        // Still one row, now renamed: the update reached the database while nothing was added.
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(p.tabela)).toInt(), 1);
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT NOME FROM %1").arg(p.tabela)).toString(), QStringLiteral("ALTERADO"));
    }
};

// Runs every slot of the class, each data-driven test once per row of its data function.
QTEST_MAIN(TestPersonRegisters)
#include "tst_person_registers.moc"
