/*
 * Exercises the saved-search window TfPesquisa and the generic-query window TfGenerico against a
 * real test database, through the data module's principal connection. The database and data module
 * are made once and shared by every test. init puts PESQUISA and ASSUNTO back to a known state
 * before each test, so counts and names can be compared exactly. The helpers insert saved searches
 * straight into PESQUISA, pick one from a window's list, and fire actions only once the window has
 * enabled them. Message boxes are gathered in a ScriptedMessages so each test can require none, or
 * check the one it expects.
 */
#include "data/dataset/dataset.h"
#include "data/tdma/tdma.h"
#include "framework/datasetnavigator.h"
#include "framework/tfgenerico.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/tfpesquisa.h"
#include "clerk.h"
#include "scriptedmessages.h"
#include "testdatabase.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

using namespace velto;
using velto::test::Clerk;
using velto::test::ScriptedMessages;
using velto::test::TestDatabase;

// The saved-search register and the saved-query window over a real database.
class TestTfPesquisa : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TdmA> m_dm;

    // Reads the first column of the first row, or an invalid QVariant when the query returns
    // nothing, so toInt() gives 0 and toString() an empty string.
    QVariant escalar(const QString &sql)
    {
        const fb::QueryResult r = m_dm->sqlcPrincipal.query(sql);
        return r.rows.isEmpty() ? QVariant() : r.rows.first().first();
    }

    void salvar(const QString &nome, const QString &janela, const QString &sql)
    {
        // CODIGO is left out, so each row gets whatever code the table assigns;
        // windowFilterAndPresetCode reads that code back by name.
        m_dm->sqlcPrincipal.execute(QStringLiteral("INSERT INTO PESQUISA (NOME, JANELA, SQL) VALUES (?, ?, ?)"),
                                    {nome, janela, sql});
    }

    // Gives the combo's texts in display order, so the test can check how the saved searches are
    // sorted.
    static QStringList itens(QComboBox *combo)
    {
        QStringList nomes;
        for (int i = 0; i < combo->count(); ++i)
            nomes << combo->itemText(i);
        return nomes;
    }

    // Fills the saved-search list as its first drop-down does and chooses one by name.
    static void escolher(TfCadastro &janela, const QString &nome)
    {
        // Opening and closing the popup fills the list; findText on an unfilled combo would return
        // -1 and fail the check below.
        janela.cbPersonalizada->showPopup();
        janela.cbPersonalizada->hidePopup();
        // The Personalizada option is ticked before the index is set, so the choice applies to a
        // saved search.
        janela.rbPersonalizada->setChecked(true);
        janela.cbPersonalizada->setCurrentIndex(janela.cbPersonalizada->findText(nome));
        QVERIFY(janela.cbPersonalizada->currentIndex() >= 0);
    }

    // Runs an action as a click does: only when its update handler enables it.
    static void disparar(TfBase &janela, QAction *acao)
    {
        // Enabled states are worked out again first, so a stale state cannot let an action fire
        // that a click could not.
        janela.updateActions();
        QVERIFY2(acao->isEnabled(), qPrintable(acao->objectName()));
        acao->trigger();
    }

    // One "caption:text" line per box shown. This is used as a failure message, and compared
    // directly where exactly one box is expected.
    static QString mostrado(const ScriptedMessages &caixas)
    {
        QStringList textos;
        for (const auto &s : caixas.shown)
            textos << s.caption + u':' + s.text;
        return textos.join(u'\n');
    }

private slots:
    // A single database and data module serve the whole run; the connection must have its
    // parameters before attach().
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>();
        m_dm = std::make_unique<TdmA>();
        m_dm->sqlcPrincipal.setParams(m_db->params());
        m_dm->sqlcPrincipal.attach();
    }

    void cleanupTestCase()
    {
        // The data module goes first, while the database it is attached to still exists.
        m_dm.reset();
        m_db.reset();
    }

    void init()
    {
        // Saved searches are cleared, and ASSUNTO is left with exactly ID 1 'Diversos' and ID 2
        // 'Esporte'. The generic tests rely on those two rows and names.
        m_dm->sqlcPrincipal.execute(QStringLiteral("DELETE FROM PESQUISA"));
        m_dm->sqlcPrincipal.execute(QStringLiteral("UPDATE ASSUNTO SET NOME = 'Diversos' WHERE ID = 1"));
        m_dm->sqlcPrincipal.execute(QStringLiteral("DELETE FROM ASSUNTO WHERE ID > 1"));
        m_dm->sqlcPrincipal.execute(QStringLiteral("INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (2, 2, 'Esporte')"));
        // Cleared so the check after closing sees only the name this test left behind.
        m_dm->NomePesquisa.clear();
    }

    // Kept through the register, listed by name, and run from a register's Personalizada:
    // a condition is appended to the register's query, a whole SELECT replaces it.
    void savedSearchKeptListedAndRun()
    {
        ScriptedMessages caixas;
        TfPesquisa janela;
        janela.show();
        // TfPesquisa opens the shared cdsPesquisa when shown; after closing, the test checks that
        // it is inactive again.
        DataSet &cds = m_dm->cdsPesquisa;
        QVERIFY(cds.isActive());
        // Rows are added through the data set rather than by SQL, so they reach the table only
        // when aAplicar applies them. The count check below proves that they do.
        const auto novo = [&](const QString &nome, const QString &sql) {
            cds.append();
            cds.fieldByName(QStringLiteral("NOME")).setValue(nome);
            cds.fieldByName(QStringLiteral("JANELA")).setValue(QStringLiteral("Pesquisa"));
            cds.fieldByName(QStringLiteral("SQL")).setValue(sql);
            cds.post();
        };
        novo(QStringLiteral("Zeta"), QStringLiteral("WHERE NOME = 'Alfa'"));
        novo(QStringLiteral("Alfa"), QStringLiteral("SELECT ID, CODIGO, NOME, JANELA, SQL FROM PESQUISA WHERE NOME = 'Zeta'"));
        disparar(janela, janela.aAplicar);
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM PESQUISA WHERE JANELA = 'Pesquisa'")).toInt(), 2);

        // "Zeta" holds only a condition, which is appended to the register's query, so it finds
        // the row named Alfa.
        escolher(janela, QStringLiteral("Zeta"));
        // Inserted Zeta then Alfa, but listed by name.
        QCOMPARE(itens(janela.cbPersonalizada), (QStringList{"Alfa", "Zeta"}));
        disparar(janela, janela.aPesquisar);
        QCOMPARE(cds.recordCount(), 1);
        QCOMPARE(cds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Alfa"));
        // A search run from Personalizada leaves the window on the list page.
        QCOMPARE(janela.pcCadastro->currentWidget(), janela.tsLista);

        // "Alfa" holds a whole SELECT, which replaces the query, so it finds the row named Zeta.
        escolher(janela, QStringLiteral("Alfa"));
        disparar(janela, janela.aPesquisar);
        QCOMPARE(cds.recordCount(), 1);
        QCOMPARE(cds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Zeta"));
        QVERIFY2(caixas.shown.isEmpty(), qPrintable(mostrado(caixas)));

        // the search current on closing is the one the F9 callers select
        janela.close();
        QCOMPARE(m_dm->NomePesquisa, QStringLiteral("Zeta"));
        QVERIFY(!cds.isActive());
    }

    // A search typed on the search page shows each form field once, with the row it found:
    // not the rows before again, nor an empty form in between. While the list is up the form
    // behind it is left alone; it shows the row once it is turned to. A move to the next row
    // shows it once too. The memo says each time it is shown, whatever it shows.
    void searchShowsTheFormOnce()
    {
        ScriptedMessages caixas;
        // Each code has its own condition, so the memo's text shows which row the form holds. QMap
        // keeps the keys in order "1", "2", "3".
        const QMap<QString, QString> sql{{QStringLiteral("1"), QStringLiteral("WHERE CODIGO = 1")},
                                         {QStringLiteral("2"), QStringLiteral("WHERE CODIGO = 2")},
                                         {QStringLiteral("3"), QStringLiteral("WHERE CODIGO = 3")}};
        for (auto it = sql.cbegin(); it != sql.cend(); ++it)
            m_dm->sqlcPrincipal.execute(
                QStringLiteral("INSERT INTO PESQUISA (CODIGO, NOME, JANELA, SQL) VALUES (?, ?, 'Assunto', ?)"),
                {it.key().toInt(), QStringLiteral("Busca ") + it.key(), it.value()});
        TfPesquisa janela;
        QVERIFY(Clerk::bringUp(&janela));
        int vezes = 0;
        // Counts each time the memo is set, whether or not its text changes.
        connect(janela.dbmSQL, &QPlainTextEdit::textChanged, this, [&vezes] { ++vezes; });
        const auto buscar = [&](const QString &de, const QString &ate) {
            Clerk::press(Qt::Key_P, Qt::AltModifier);   // "&Pesquisa"
            Clerk::click(janela.eCodigoDe);
            Clerk::retype(de);
            Clerk::click(janela.eCodigoAte);
            Clerk::retype(ate);
            // Reset just before searching, so only what the search itself shows is counted.
            vezes = 0;
            Clerk::press(Qt::Key_S, Qt::AltModifier);   // "Pe&squisar"
        };
        // the form page turned to with its mnemonic, and back to the list
        const auto formulario = [&] {
            QCOMPARE(janela.pcCadastro->currentWidget(), janela.tsLista);
            QCOMPARE(vezes, 0);
            Clerk::press(Qt::Key_F, Qt::AltModifier);   // "&Formulário"
            QCOMPARE(janela.pcCadastro->currentWidget(), janela.tsFormulario);
            QCOMPARE(vezes, 1);
        };
        const auto lista = [&] {
            Clerk::press(Qt::Key_L, Qt::AltModifier);   // "&Lista"
            QCOMPARE(janela.pcCadastro->currentWidget(), janela.tsLista);
        };

        // The range 3 to 3 finds exactly one row.
        buscar(QStringLiteral("3"), QStringLiteral("3"));
        formulario();
        QCOMPARE(janela.dbeCodigo->text(), QStringLiteral("3"));
        QCOMPARE(janela.dbeNome->text(), QStringLiteral("Busca 3"));
        QCOMPARE(janela.dbmSQL->toPlainText(), sql.value(QStringLiteral("3")));
        lista();

        // from a row shown, with the list sorted by a click on a title
        QHeaderView *titulos = janela.dbgCadastro->horizontalHeader();
        const int codigo = m_dm->cdsPesquisa.fieldByName(QStringLiteral("CODIGO")).index();
        // Clicks the middle of the header section at CODIGO's field index, as a user clicking that
        // title would.
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(titulos->sectionViewportPosition(codigo) + titulos->sectionSize(codigo) / 2,
                                 titulos->height() / 2));
        Clerk::settle();
        QCOMPARE(janela.dbgCadastro->sortMark(QStringLiteral("CODIGO")), grid::SortMark::Ascending);
        // The range 1 to 2 finds two rows; whichever one the form shows is remembered as primeiro.
        buscar(QStringLiteral("1"), QStringLiteral("2"));
        formulario();
        const QString primeiro = janela.dbeCodigo->text();
        QCOMPARE(janela.dbmSQL->toPlainText(), sql.value(primeiro));
        lista();

        // Moving on the list while the form is hidden must not set the memo; the count is reset so
        // formulario can check for zero.
        Clerk::clickCell(janela.dbgCadastro, 0);
        vezes = 0;
        Clerk::press(Qt::Key_Down);
        formulario();
        QVERIFY(janela.dbeCodigo->text() != primeiro);
        QCOMPARE(janela.dbmSQL->toPlainText(), sql.value(janela.dbeCodigo->text()));

        // on the form page a move shows the row at once
        Clerk::click(janela.dbnCadastro->findChild<QWidget *>(QStringLiteral("nbFirst")));
        // Two counts: one from turning to the form and one from this move, which shows the first
        // row at once.
        QCOMPARE(vezes, 2);
        QCOMPARE(janela.dbeCodigo->text(), primeiro);
        QCOMPARE(janela.dbmSQL->toPlainText(), sql.value(primeiro));
        QVERIFY2(caixas.shown.isEmpty(), qPrintable(mostrado(caixas)));
    }

    // What the clerk types into the form shown is kept while the row changes state and the
    // other fields are shown again, and goes to the database with the move and the apply.
    void typedIntoTheFormIsKept()
    {
        ScriptedMessages caixas;
        salvar(QStringLiteral("Primeira"), QStringLiteral("Assunto"), QStringLiteral("WHERE CODIGO = 1"));
        salvar(QStringLiteral("Segunda"), QStringLiteral("Assunto"), QStringLiteral("WHERE CODIGO = 2"));
        TfPesquisa janela;
        QVERIFY(Clerk::bringUp(&janela));
        Clerk::press(Qt::Key_P, Qt::AltModifier);   // "&Pesquisa"
        // rbTodos lists every saved search, here the two inserted above.
        Clerk::click(janela.rbTodos);
        Clerk::press(Qt::Key_S, Qt::AltModifier);   // "Pe&squisar"
        QCOMPARE(m_dm->cdsPesquisa.recordCount(), 2);
        Clerk::press(Qt::Key_F, Qt::AltModifier);   // "&Formulário"
        const QString codigo = janela.dbeCodigo->text();
        QVERIFY(!codigo.isEmpty());

        Clerk::click(janela.dbeNome);
        Clerk::retype(QStringLiteral("Renomeada"));
        // Typing alone puts the row in Edit, and the other fields are not reloaded over it.
        QCOMPARE(m_dm->cdsPesquisa.state(), DataSetState::Edit);
        QCOMPARE(janela.dbeNome->text(), QStringLiteral("Renomeada"));
        QCOMPARE(janela.dbeCodigo->text(), codigo);
        // Moving to the next row keeps the typed name with the row it left. The apply below then
        // writes it to the table, looked up by the remembered code.
        Clerk::click(janela.dbnCadastro->findChild<QWidget *>(QStringLiteral("nbNext")));
        QVERIFY(janela.dbeCodigo->text() != codigo);
        QVERIFY(janela.dbeNome->text() != QStringLiteral("Renomeada"));
        Clerk::click(janela.bAplicar);
        QCOMPARE(escalar(QStringLiteral("SELECT NOME FROM PESQUISA WHERE CODIGO = %1").arg(codigo)).toString(),
                 QStringLiteral("Renomeada"));
        QVERIFY2(caixas.shown.isEmpty(), qPrintable(mostrado(caixas)));
    }

    void windowFilterAndPresetCode()
    {
        salvar(QStringLiteral("Um"), QStringLiteral("Assunto"), QStringLiteral("WHERE ID = 1"));
        salvar(QStringLiteral("Dois"), QStringLiteral("Genérico"), QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
        // The code the table gave "Dois" is read back so the second window can open on it.
        const int codigoDois = escalar(QStringLiteral("SELECT CODIGO FROM PESQUISA WHERE NOME = 'Dois'")).toInt();

        ScriptedMessages caixas;
        {
            TfPesquisa janela;
            janela.show();
            // Limits the search to saved searches for the window "Assunto", so only "Um" is found.
            janela.cbJanela->setCurrentIndex(janela.cbJanela->findText(QStringLiteral("Assunto")));
            disparar(janela, janela.aPesquisar);
            QCOMPARE(m_dm->cdsPesquisa.recordCount(), 1);
            QCOMPARE(m_dm->cdsPesquisa.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Um"));
            janela.close();
        }
        TfPesquisa janela;
        // Set before show(), so the window opens with only that saved search loaded.
        janela.Codigo = codigoDois;
        janela.show();
        QCOMPARE(m_dm->cdsPesquisa.recordCount(), 1);
        QCOMPARE(m_dm->cdsPesquisa.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Dois"));
        janela.close();
    }

    void genericScriptRunsAndCounts()
    {
        // The semicolons inside the quoted text and the "--" comment must not split statements.
        // Only the one before the comment ends the first UPDATE.
        salvar(QStringLiteral("Script"), QStringLiteral("Genérico"),
               QStringLiteral("UPDATE ASSUNTO SET NOME = 'a;b' WHERE ID = 1; -- first; of two\n"
                              "UPDATE ASSUNTO SET NOME = 'c' WHERE ID = 2"));
        ScriptedMessages caixas;
        TfGenerico janela;
        janela.show();
        escolher(janela, QStringLiteral("Script"));
        disparar(janela, janela.aPesquisar);
        // One box, captioned Registro, with 2: one row from each UPDATE.
        QCOMPARE(mostrado(caixas), QStringLiteral("Registro:2"));
        // LIST joins both names in ID order, proving each UPDATE ran with its whole text: 'a;b'
        // for ID 1 and 'c' for ID 2.
        QCOMPARE(escalar(QStringLiteral("SELECT LIST(NOME, '|') FROM (SELECT NOME FROM ASSUNTO ORDER BY ID)")).toString(),
                 QStringLiteral("a;b|c"));
        // On success the clipboard starts with the search's name and a newline.
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Script\n")));
        janela.close();
    }

    void genericFailureRollsBackAndShowsServerText()
    {
        // The INSERT reuses ID 2, which still belongs to 'Esporte', so it fails on the primary key
        // after the first UPDATE has already changed every row.
        salvar(QStringLiteral("Falha"), QStringLiteral("Genérico"),
               QStringLiteral("UPDATE ASSUNTO SET NOME = 'mudou';\n"
                              "INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (2, 9, 'x');\n"
                              "DELETE FROM ASSUNTO WHERE ID = 2;"));
        ScriptedMessages caixas;
        TfGenerico janela;
        janela.show();
        escolher(janela, QStringLiteral("Falha"));
        // Set first, so any write to the clipboard by the failed run would show.
        QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
        disparar(janela, janela.aPesquisar);
        QVERIFY2(mostrado(caixas).contains(QLatin1String("PK_ASSUNTO")), qPrintable(mostrado(caixas)));
        // Nothing of the first UPDATE remains, so the whole script was rolled back; the table
        // still has its two rows.
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM ASSUNTO WHERE NOME = 'mudou'")).toInt(), 0);
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) FROM ASSUNTO")).toInt(), 2);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));
        janela.close();
    }

    // A saved text whose value the database refuses shows why in Portuguese above the server's
    // words, and changes nothing.
    void genericRefusedTextSaysWhy_data()
    {
        // Each row gives the script, the Portuguese line expected first, and a fragment of the
        // server's message expected after it.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<QString>("serverSays");
        // The name has 35 characters, and the expected message says the column holds 30.
        QTest::newRow("text longer than its column")
            << "UPDATE ASSUNTO SET NOME = 'Palavras Cruzadas, Jogos e Desafios' WHERE ID = 1"
            << "Um texto é longo demais para o seu campo no banco de dados: cabem 30 caracteres."
            << "string right truncation";
        // A hex literal marked as UTF-8 whose bytes the server refuses as a malformed string.
        QTest::newRow("bytes that are no text")
            << "UPDATE ASSUNTO SET NOME = _UTF8 x'43C3' WHERE ID = 1"
            << "O banco de dados recusou um texto: ele tem bytes que não formam caracteres válidos."
            << "Malformed string";
    }

    void genericRefusedTextSaysWhy()
    {
        QFETCH(QString, sql);
        QFETCH(QString, firstLine);
        QFETCH(QString, serverSays);
        salvar(QStringLiteral("Recusado"), QStringLiteral("Genérico"), sql);
        ScriptedMessages caixas;
        TfGenerico janela;
        janela.show();
        escolher(janela, QStringLiteral("Recusado"));
        disparar(janela, janela.aPesquisar);
        QCOMPARE(caixas.shown.size(), 1);
        const QString said = caixas.shown.first().text;
        // The message is the Portuguese line, a blank line, then the server's text. section()
        // takes everything after the first blank line.
        QVERIFY2(said.startsWith(firstLine + QStringLiteral("\n\n")), qPrintable(said));
        QVERIFY2(said.section(QStringLiteral("\n\n"), 1).contains(serverSays), qPrintable(said));
        // ID 1 keeps the name init gave it, so nothing was changed.
        QCOMPARE(escalar(QStringLiteral("SELECT NOME FROM ASSUNTO WHERE ID = 1")).toString(), QStringLiteral("Diversos"));
        janela.close();
    }

    void genericQueryEditedAndApplied()
    {
        salvar(QStringLiteral("Lista"), QStringLiteral("Genérico"),
               QStringLiteral("SELECT CODIGO, NOME FROM ASSUNTO ORDER BY CODIGO"));
        ScriptedMessages caixas;
        TfGenerico janela;
        janela.show();
        escolher(janela, QStringLiteral("Lista"));
        disparar(janela, janela.aPesquisar);
        // The generic window's results are held in the data module's cdsGenerico.
        DataSet &cds = m_dm->cdsGenerico;
        QCOMPARE(janela.pcCadastro->currentWidget(), janela.tsLista);
        QCOMPARE(cds.recordCount(), 2);
        // Ordered by CODIGO, the last row is 'Esporte', ID 2.
        cds.last();
        cds.edit();
        cds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Futebol"));
        disparar(janela, janela.aAplicar);
        QVERIFY2(caixas.shown.isEmpty(), qPrintable(mostrado(caixas)));
        // Only the edited row is written back; ID 1 is untouched.
        QCOMPARE(escalar(QStringLiteral("SELECT NOME FROM ASSUNTO WHERE ID = 2")).toString(), QStringLiteral("Futebol"));
        QCOMPARE(escalar(QStringLiteral("SELECT NOME FROM ASSUNTO WHERE ID = 1")).toString(), QStringLiteral("Diversos"));
        janela.close();
        // Closing the window closes its data set.
        QVERIFY(!cds.isActive());
    }
};

// Builds the application and runs the slots: initTestCase, then init before each test, then
// cleanupTestCase.
QTEST_MAIN(TestTfPesquisa)
#include "tst_tfpesquisa.moc"
