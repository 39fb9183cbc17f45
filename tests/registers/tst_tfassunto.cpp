// The subjects register over a fresh database: the three search modes, editing applied to the
// database, the "Aplicar?" question on closing and searching, a refused apply that keeps every
// change, the modal lookup and the paste from another window, typed lookups, and rights.
#include "clerk.h"
#include "data/dataset/dataerror.h"
#include "data/dataset/provider.h"
#include "data/tdma/consulta.h"
#include "data/tdma/tdma.h"
#include "framework/datasetnavigator.h"
#include "framework/grid/tmdbgrid.h"
#include "registerfixture.h"
#include "registers/tfassunto.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace velto;
using velto::test::Clerk;
using velto::test::RegisterFixture;
using velto::test::ScriptedMessages;

namespace {

// The rows of the picking window, made before the window that shows them.
struct EscolheRows
{
    // Declared in a base that comes before TfCadastro in the class list, so this data set is built
    // before TfCadastro's constructor receives a pointer to it through makeDefinition.
    DataSet linhas{QStringLiteral("cdsEscolhe")};

    // The four columns are fixed and created here, before any window exists. ASSUNTO_ID,
    // ASSUNTO_CODIGO and ASSUNTO_NOME are the targets the subject lookup fills. OUTRO is an
    // unrelated column used to hold the focus away from those targets.
    EscolheRows()
    {
        linhas.addField(QStringLiteral("OUTRO"), FieldType::String, 10);
        linhas.addField(QStringLiteral("ASSUNTO_ID"), FieldType::Integer);
        linhas.addField(QStringLiteral("ASSUNTO_CODIGO"), FieldType::Integer);
        linhas.addField(QStringLiteral("ASSUNTO_NOME"), FieldType::String, 30);
        linhas.createDataSet();
    }

    // Builds the picking window's layout. The code edit carries a button bound to the aAssunto
    // command, the name edit sits beside it, and a From/To code range gives the search page the
    // eAssuntoDe and eAssuntoAte edits. The lookup ties all of these to the subjects register.
    RegisterDefinition makeDefinition()
    {
        RegisterDefinition d;
        d.caption = QStringLiteral("Escolhe");
        d.dataSet = &linhas;
        d.fields = {edit(QStringLiteral("dbeOutro"), QStringLiteral("OUTRO"), QStringLiteral("Outro")),
                    edit(QStringLiteral("dbeAssuntoCodigo"), QStringLiteral("ASSUNTO_CODIGO"), QStringLiteral("Assunto"))
                        .withButton(QStringLiteral("sbtAssunto"), QStringLiteral("aAssunto")),
                    edit(QStringLiteral("dbeAssuntoNome"), QStringLiteral("ASSUNTO_NOME")).besidePrevious()};
        // The two edit names given here are the same names the lookup lists in r.filters below.
        // The tests rely on that match: the chosen or pasted code is written into eAssuntoDe when
        // it has the focus.
        d.filters << codeRange(QStringLiteral("Assunto"), QStringLiteral("eAssuntoDe"), QStringLiteral("eAssuntoAte"),
                               QStringLiteral("ASSUNTO_CODIGO"), QStringLiteral("ASSUNTO"));
        // F10 triggers the lookup, which opens a new TfAssunto over dmA->cdsAssunto. That is the
        // same data set cds() returns in the tests, so the register's rows and current row are
        // shared with every other subjects window.
        RegisterLookup r;
        r.action = {QStringLiteral("aAssunto"), QStringLiteral("F10"), {}, QKeySequence(Qt::Key_F10)};
        r.create = [] { return new TfAssunto; };
        r.source = &dmA->cdsAssunto;
        r.codeField = QStringLiteral("ASSUNTO_CODIGO");
        r.targets = {QStringLiteral("ASSUNTO_CODIGO"), QStringLiteral("ASSUNTO_NOME")};
        // Each pair maps a field of this window to a field of the chosen subject row. ASSUNTO_ID
        // takes ID, which is how the lookup and paste tests can compare ASSUNTO_ID with the
        // register's current ID.
        r.copy = {{QStringLiteral("ASSUNTO_ID"), QStringLiteral("ID")},
                  {QStringLiteral("ASSUNTO_CODIGO"), QStringLiteral("CODIGO")},
                  {QStringLiteral("ASSUNTO_NOME"), QStringLiteral("NOME")}};
        r.filters = {QStringLiteral("eAssuntoDe"), QStringLiteral("eAssuntoAte")};
        d.lookups << r;
        return d;
    }
};

// A window that picks subjects, as the product and item windows do.
class TfEscolhe : private EscolheRows, public TfCadastro
{
public:
    using EscolheRows::linhas;
    // These pointers are looked up by object name after TfCadastro has built the controls. They
    // are declared in the same order they are initialised in the constructor, so each lookup runs
    // after the base is complete.
    QAction *aAssunto;
    QLineEdit *dbeOutro;
    QLineEdit *dbeAssuntoCodigo;
    QLineEdit *dbeAssuntoNome;
    QLineEdit *eAssuntoDe;

    // makeDefinition runs on the EscolheRows base, which is already constructed because bases are
    // initialised in declaration order. aAssunto is found with findChild because it is an action
    // rather than a field control.
    TfEscolhe()
        : TfCadastro(nullptr, makeDefinition()),
          aAssunto(findChild<QAction *>(QStringLiteral("aAssunto"))),
          dbeOutro(control<QLineEdit>(QStringLiteral("dbeOutro"))),
          dbeAssuntoCodigo(control<QLineEdit>(QStringLiteral("dbeAssuntoCodigo"))),
          dbeAssuntoNome(control<QLineEdit>(QStringLiteral("dbeAssuntoNome"))),
          eAssuntoDe(control<QLineEdit>(QStringLiteral("eAssuntoDe")))
    {
        // Wires typed lookups on the subject fields to the ASSUNTO table. typedLookup depends on
        // this call: text typed into ASSUNTO_CODIGO or ASSUNTO_NOME either fills all three subject
        // fields or clears them.
        LigarConsultaRegistro(linhas, QStringLiteral("ASSUNTO"));
    }
};

// The register shown modally by the lookup now running, once it is up.
TfAssunto *registroModal()
{
    // Only a TfAssunto that is both visible and modal counts, so a modeless register left open by
    // the same test is skipped. A nullptr result is how the tests confirm that the lookup has
    // closed.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *a = qobject_cast<TfAssunto *>(w); a && a->isVisible() && a->isModal())
            return a;
    return nullptr;
}

// Runs `noRegistro` on the modal register as soon as it shows, then closes it.
void aoAbrirRegistro(std::function<void(TfAssunto &)> noRegistro)
{
    // The lookup's modal register runs inside the call that triggers it, so this work must be
    // scheduled beforehand. It is polled every 10 ms until the window appears.
    auto *timer = new QTimer;
    timer->setInterval(10);
    // The timer is stopped and queued for deletion before noRegistro runs. If noRegistro spins the
    // event loop, a later tick therefore cannot run it a second time. Closing the register
    // afterwards ends the modal loop, and control returns to the caller of acionar.
    QObject::connect(timer, &QTimer::timeout, [timer, noRegistro] {
        if (TfAssunto *a = registroModal()) {
            timer->stop();
            timer->deleteLater();
            noRegistro(*a);
            a->close();
        }
    });
    timer->start();
}

// Triggers a command as the user would: its enabling is brought up to date first.
void acionar(TfBase &janela, QAction *acao)
{
    // Enabling is recomputed first, as it would be before a user could press the command. Without
    // this step, an action could still carry the enabling state left over from an earlier step.
    janela.updateActions();
    acao->trigger();
}

// Takes the list by value and returns a sorted copy. It is used where the data set's row order is
// not under test. For example, {10, 4, 3} becomes {3, 4, 10}.
QList<int> ordenados(QList<int> l)
{
    std::sort(l.begin(), l.end());
    return l;
}

// Reads CODIGO row by row, in the data set's own order. An inactive data set yields an empty list,
// which is what the failing searches and the lookup opened on a missing code are compared against.
QList<int> codigos(DataSet &cds)
{
    QList<int> out;
    if (!cds.isActive())
        return out;
    for (int i = 0; i < cds.rowCount(); ++i)
        out << cds.valueAt(i, cds.fieldByName(QStringLiteral("CODIGO")).index()).toInt();
    return out;
}

} // namespace

// Each test works on the fixture's single data module and its scripted message boxes. Every window
// a test opens shares cdsAssunto, so init restores both the data set and the tables before each
// test.
class TestTfAssunto : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;
    // Points into the fixture. It is valid only between initTestCase and cleanupTestCase.
    TdmA *m_dm = nullptr;
    // Records every box shown and supplies the answers queued in answers, consumed in order. It is
    // refreshed in init after the messages are reset.
    ScriptedMessages *m_caixas = nullptr;

    // The subjects data set that is shared by every TfAssunto, by the lookups and by the paste.
    DataSet &cds() { return m_dm->cdsAssunto; }

    // CODIGO:NOME of every stored subject, by code.
    QStringList noBanco()
    {
        // Queries the table directly and bypasses the data set, so it shows only what an apply has
        // written. Rows come sorted by code, for example "2:CULINARIA".
        QStringList out;
        const auto r = m_dm->sqlcPrincipal.query(QStringLiteral("SELECT CODIGO, NOME FROM ASSUNTO ORDER BY CODIGO"));
        for (const auto &row : r.rows)
            out << row.at(0).toString() + u':' + row.at(1).toString();
        return out;
    }

    void exec(const QString &sql, const QVariantList &values = {}) { m_dm->sqlcPrincipal.execute(sql, values); }

    // Waits until the window is exposed so that focus and key events reach it. Enabling is then
    // computed for the shown state.
    void mostrar(TfCadastro &w)
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.updateActions();
    }

    void pesquisarTodos(TfCadastro &w)
    {
        w.rbTodos->setChecked(true);
        w.updateActions();
        acionar(w, w.aPesquisar);
    }

    // Keeps only the boxes with the error icon, because questions and the count box are recorded
    // in the same list. The list grows over a test and is never trimmed.
    QStringList erros() const
    {
        QStringList out;
        for (const auto &s : m_caixas->shown)
            if (s.icon == Messages::Icon::Error)
                out << s.text;
        return out;
    }

    bool perguntouAplicar() const
    {
        for (const auto &s : m_caixas->shown)
            if (s.caption == QLatin1String("Aplicar") && s.text == QLatin1String("Aplicar?")
                && s.buttons == (Messages::Yes | Messages::No | Messages::Cancel))
                return true;
        return false;
    }

private slots:
    // One fixture serves every test. The data module is taken from it once, and cleanupTestCase
    // destroys it.
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        m_dm = &m_fx->dm();
    }

    void cleanupTestCase() { m_fx.reset(); }

    // deniedDeleteRight switches the user to MARIA, so SYSDBA is restored here. The data set is
    // closed and all change kinds are allowed again, so no rows or limits carry over from the
    // previous test.
    void init()
    {
        m_dm->Usuario = QStringLiteral("SYSDBA");
        cds().close();
        cds().setAllowedChanges(true, true, true);
        exec(QStringLiteral("DELETE FROM PESQUISA"));
        exec(QStringLiteral("DELETE FROM ASSUNTO"));
        // The five rows leave a gap after 4, and the highest code is 10. Because of that, the
        // tests expect a row added without a code to receive 11. No ID is inserted.
        const QList<std::pair<int, const char *>> linhas{
            {1, "ESPORTES"}, {2, "CULINARIA"}, {3, "ESPORTES RADICAIS E AVENTURAS"}, {4, "MODA"}, {10, "INFORMATICA"}};
        for (const auto &[codigo, nome] : linhas)
            exec(QStringLiteral("INSERT INTO ASSUNTO (CODIGO, NOME) VALUES (:C, :N)"), {codigo, QString::fromUtf8(nome)});
        // The messages pointer is taken only after the reset, so that it refers to the current
        // message record.
        m_fx->resetMessages();
        m_caixas = &m_fx->messages();
    }

    // ---- searching ----

    void filtro_data()
    {
        // Each row sets the From, To and name filters and lists the codes expected back. For
        // example, From 4 alone gives {4, 10}, and From 2 with ESPORTES gives {3}, because code 1
        // falls below the range.
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("ate");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QList<int>>("esperado");
        QTest::newRow("code range") << "2" << "4" << "" << QList<int>{2, 3, 4};
        QTest::newRow("from only") << "4" << "" << "" << QList<int>{4, 10};
        QTest::newRow("to only") << "" << "2" << "" << QList<int>{1, 2};
        QTest::newRow("name part") << "" << "" << "RADICAIS" << QList<int>{3};
        QTest::newRow("name and code") << "2" << "" << "ESPORTES" << QList<int>{3};
        // The typed name differs from row 3 only at character 29. The first 28 characters,
        // "ESPORTES RADICAIS E AVENTURA", still match, so only that leading part of the name is
        // compared.
        QTest::newRow("first 28 characters") << "" << "" << "ESPORTES RADICAIS E AVENTURAX" << QList<int>{3};
        // The quote must neither raise an error nor widen the result. Matching nothing shows the
        // text was compared as a value.
        QTest::newRow("a quote is data") << "" << "" << "X' OR '1'='1" << QList<int>{};
    }

    // The window opens on the form page, and a successful search moves it to the list page. That
    // switch is checked after the result.
    void filtro()
    {
        QFETCH(QString, de);
        QFETCH(QString, ate);
        QFETCH(QString, nome);
        QFETCH(QList<int>, esperado);
        TfAssunto w;
        mostrar(w);
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsFormulario);
        w.eCodigoDe->setText(de);
        w.eCodigoAte->setText(ate);
        w.eNome->setText(nome);
        w.updateActions();
        QVERIFY(w.aPesquisar->isEnabled());
        acionar(w, w.aPesquisar);
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join('\n')));
        QList<int> achados = codigos(cds());
        std::sort(achados.begin(), achados.end());
        QCOMPARE(achados, esperado);
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsLista);
        // typed values travel as parameters only
        const QString sql = m_dm->provedor(cds()).sql();
        QVERIFY(sql.startsWith(QLatin1String("SELECT ID, CODIGO, NOME FROM ASSUNTO ")));
        QVERIFY(nome.isEmpty() || !sql.contains(nome.left(5)));
    }

    void modesAndEnabling()
    {
        TfAssunto w;
        mostrar(w);
        QVERIFY(w.rbFiltro->isChecked());
        QVERIFY(!w.aPesquisar->isEnabled());   // nothing to search yet

        w.eCodigoDe->setFocus();
        // Only the digit is accepted. Leaving the From edit then copies 3 into To, which narrows
        // the range to 3..3 and gives {3}.
        QTest::keyClicks(w.eCodigoDe, QStringLiteral("3x"));   // the letter is filtered out
        w.eNome->setFocus();                                     // leaving copies the code
        QCOMPARE(w.eCodigoAte->text(), QStringLiteral("3"));
        w.updateActions();
        QVERIFY(w.aPesquisar->isEnabled());
        acionar(w, w.aPesquisar);
        QCOMPARE(codigos(cds()), QList<int>{3});

        // On the search page pInferior is hidden.
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        QVERIFY(w.pInferior->isHidden());
        w.rbPersonalizada->click();   // a click on another mode empties the filters
        QVERIFY(w.eCodigoDe->text().isEmpty() && w.eCodigoAte->text().isEmpty());
        w.updateActions();
        QVERIFY(!w.aPesquisar->isEnabled());   // no saved search chosen
        w.cbPersonalizada->setFocus();
        QVERIFY(w.rbPersonalizada->isChecked());
        w.eNome->setFocus();                    // entering a filter goes back to Filtro
        QVERIFY(w.rbFiltro->isChecked());
        w.bContar->setFocus();
        QVERIFY(w.rbTodos->isChecked());
        w.updateActions();
        QVERIFY(w.aPesquisar->isEnabled());
    }

    // ...and leaves none of the previous search's rows behind.
    void badCodeKeepsTheSearchPage()
    {
        TfAssunto w;
        mostrar(w);
        pesquisarTodos(w);
        QCOMPARE(codigos(cds()).size(), 5);
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        w.rbFiltro->setChecked(true);
        w.eCodigoDe->setText(QStringLiteral("9999999999"));
        w.updateActions();
        acionar(w, w.aPesquisar);
        QCOMPARE(erros(), QStringList{QStringLiteral("'9999999999' não é um valor inteiro válido")});
        // After the failure the search page and the typed text stay, the previous five rows are
        // gone because the data set is closed, and no override cursor is left set.
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsPesquisa);
        QCOMPARE(w.eCodigoDe->text(), QStringLiteral("9999999999"));
        QVERIFY(!cds().isActive());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // A saved text is either a condition appended to the fixed select or, when it starts exactly
    // with "SELECT", a whole statement.
    void personalizada_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QList<int>>("esperado");
        QTest::addColumn<bool>("falha");
        QTest::newRow("condition with order") << "WHERE CODIGO > 2 ORDER BY CODIGO DESC" << QList<int>{10, 4, 3} << false;
        QTest::newRow("whole statement") << "SELECT ID, CODIGO, NOME FROM ASSUNTO WHERE CODIGO = 2" << QList<int>{2} << false;
        // The lower-case "select" and the leading blank both fail the exact start check. The text
        // is therefore appended to the fixed select, and the statement fails.
        QTest::newRow("lower case is appended") << "select ID, CODIGO, NOME FROM ASSUNTO" << QList<int>{} << true;
        QTest::newRow("blank before SELECT is appended") << " SELECT ID, CODIGO, NOME FROM ASSUNTO" << QList<int>{} << true;
        const QString bloco = QStringLiteral("EXECUTE BLOCK RETURNS (ID INTEGER, CODIGO INTEGER, NOME VARCHAR(30)) AS BEGIN %1"
                                             " FOR SELECT ID, CODIGO, NOME FROM ASSUNTO WHERE CODIGO = 4"
                                             " INTO :ID, :CODIGO, :NOME DO SUSPEND; END");
        // %1 is empty here, so the block only reads and returns row 4. The rows below put an
        // UPDATE into it, and the test expects the search to fail without any PLANTADA name
        // reaching the table.
        QTest::newRow("block that reads") << bloco.arg(QString()) << QList<int>{4} << false;
        // a search planted by another user runs in a read-only transaction: it can only read
        QTest::newRow("block that writes")
            << bloco.arg(QStringLiteral("UPDATE ASSUNTO SET NOME = 'PLANTADA';")) << QList<int>{} << true;
        QTest::newRow("block that writes in a transaction of its own")
            << bloco.arg(QStringLiteral("IN AUTONOMOUS TRANSACTION DO UPDATE ASSUNTO SET NOME = 'PLANTADA';"))
            << QList<int>{} << true;
    }

    // Three saved searches are stored. Only the two for "Assunto" are listed, sorted by name, so
    // "A outra" comes first and index 1 is the search under test.
    void personalizada()
    {
        QFETCH(QString, texto);
        QFETCH(QList<int>, esperado);
        QFETCH(bool, falha);
        exec(QStringLiteral("INSERT INTO PESQUISA (CODIGO, NOME, JANELA, SQL) VALUES (7, 'B busca', 'Assunto', :S)"), {texto});
        exec(QStringLiteral("INSERT INTO PESQUISA (CODIGO, NOME, JANELA, SQL) VALUES (8, 'A outra', 'Assunto', 'WHERE 1 = 1')"));
        exec(QStringLiteral("INSERT INTO PESQUISA (CODIGO, NOME, JANELA, SQL) VALUES (9, 'Alheia', 'Grupo', 'WHERE 1 = 1')"));
        TfAssunto w;
        mostrar(w);
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        w.cbPersonalizada->setFocus();
        QVERIFY(w.rbPersonalizada->isChecked());
        w.cbPersonalizada->showPopup();   // fills the list of this window's searches
        w.cbPersonalizada->hidePopup();
        QCOMPARE(w.cbPersonalizada->count(), 2);
        QCOMPARE(w.cbPersonalizada->itemText(0), QStringLiteral("A outra"));
        w.cbPersonalizada->setCurrentIndex(1);
        w.updateActions();
        QVERIFY(w.aPesquisar->isEnabled());
        acionar(w, w.aPesquisar);
        // A failure shows exactly one error, leaves the data set closed and the search page
        // current. Success fills the list page in the statement's own order, which is why esperado
        // is not sorted.
        QCOMPARE(erros().size(), falha ? 1 : 0);
        QVERIFY(!noBanco().join(',').contains(QLatin1String("PLANTADA")));
        QCOMPARE(codigos(cds()), esperado);
        QCOMPARE(cds().isActive(), !falha);
        QCOMPARE(w.pcCadastro->currentWidget(), falha ? w.tsPesquisa : w.tsLista);
    }

    // The saved search is chosen while it exists and is deleted from the table before Pesquisar.
    // The search then returns all five rows rather than only code 1.
    void deletedSavedSearchListsEveryRow()
    {
        exec(QStringLiteral("INSERT INTO PESQUISA (CODIGO, NOME, JANELA, SQL) VALUES (7, 'Busca', 'Assunto', 'WHERE CODIGO = 1')"));
        TfAssunto w;
        mostrar(w);
        w.cbPersonalizada->showPopup();
        w.cbPersonalizada->hidePopup();
        w.rbPersonalizada->setChecked(true);
        w.cbPersonalizada->setCurrentIndex(0);
        exec(QStringLiteral("DELETE FROM PESQUISA"));
        acionar(w, w.aPesquisar);
        QCOMPARE(codigos(cds()).size(), 5);
    }

    // Contar counts the whole table regardless of the MODA filter, so the box shows "5".
    void todosAndCount()
    {
        TfAssunto w;
        mostrar(w);
        pesquisarTodos(w);
        QCOMPARE(ordenados(codigos(cds())), (QList<int>{1, 2, 3, 4, 10}));

        w.rbFiltro->setChecked(true);
        w.eNome->setText(QStringLiteral("MODA"));
        acionar(w, w.aPesquisar);
        acionar(w, w.aContar);   // the whole table, whatever the filter
        QCOMPARE(m_caixas->shown.last().caption, QStringLiteral("Total Registro"));
        QCOMPARE(m_caixas->shown.last().text, QStringLiteral("5"));
        QVERIFY(w.rbTodos->isChecked());
        QCOMPARE(w.eNome->text(), QStringLiteral("MODA"));   // no radio button was clicked
    }

    // The first window leaves the shared data set holding rows 1 and 3 from the ESPORTES search. A
    // new window keeps those rows, but its name filter starts empty.
    void reopenedWithoutCodeKeepsTheRows()
    {
        {
            TfAssunto w;
            mostrar(w);
            w.eNome->setText(QStringLiteral("ESPORTES"));
            acionar(w, w.aPesquisar);
            w.close();
        }
        TfAssunto w;
        mostrar(w);
        QCOMPARE(ordenados(codigos(cds())), (QList<int>{1, 3}));
        QVERIFY(w.eNome->text().isEmpty());
    }

    // ---- editing ----

    void editingReachesTheDatabase()
    {
        // Changes stay in the data set's cache until Aplicar. The append, the edit of 2 and the
        // delete of 4 reach the table only when the command runs. Once nothing is pending, Aplicar
        // and Cancelar are disabled.
        TfAssunto w;
        mostrar(w);
        pesquisarTodos(w);

        // a new row without code gets the next one, shown at once after the apply
        w.pcCadastro->setCurrentWidget(w.tsFormulario);
        cds().append();
        w.dbeNome->setFocus();
        QTest::keyClicks(w.dbeNome, QStringLiteral("NOVO"));
        w.updateActions();
        QVERIFY(w.aAplicar->isEnabled());
        acionar(w, w.aAplicar);
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join('\n')));
        QVERIFY(noBanco().contains(QStringLiteral("11:NOVO")));
        // After the apply, the code the database assigned is read back into the current row and
        // its edit, as 11, without a new search.
        QCOMPARE(cds().fieldByName(QStringLiteral("CODIGO")).asInteger(), 11);
        QCOMPARE(w.dbeCodigo->text(), QStringLiteral("11"));

        QVERIFY(cds().locate(QStringLiteral("CODIGO"), {2}));
        cds().edit();
        cds().fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("COZINHA"));
        cds().post();
        QVERIFY(cds().locate(QStringLiteral("CODIGO"), {4}));
        cds().deleteRecord();
        QVERIFY(noBanco().contains(QStringLiteral("2:CULINARIA")));   // nothing written before Aplicar
        acionar(w, w.aAplicar);
        QCOMPARE(noBanco(), (QStringList{"1:ESPORTES", "2:COZINHA", "3:ESPORTES RADICAIS E AVENTURAS",
                                         "10:INFORMATICA", "11:NOVO"}));
        w.updateActions();
        QVERIFY(!w.aAplicar->isEnabled() && !w.aCancelar->isEnabled());

        // Cancelar brings back what was there
        QVERIFY(cds().locate(QStringLiteral("CODIGO"), {1}));
        cds().deleteRecord();
        cds().append();
        cds().fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("DESCARTADO"));
        // Cancelar undoes both the delete of 1 and the unapplied append. The codes return to the
        // applied set, no change is left pending, and the table still holds five rows.
        acionar(w, w.aCancelar);
        QCOMPARE(ordenados(codigos(cds())), (QList<int>{1, 2, 3, 10, 11}));
        QCOMPARE(cds().changeCount(), 0);
        QCOMPARE(noBanco().size(), 5);
    }

    // The apply is all-or-nothing. The duplicate code 1 makes it fail, and the valid rename of 2
    // is not written either. Both changes stay pending, changeCount is 2, and they can be
    // corrected and applied again.
    void duplicateCodeKeepsEveryChange()
    {
        TfAssunto w;
        mostrar(w);
        pesquisarTodos(w);
        QVERIFY(cds().locate(QStringLiteral("CODIGO"), {2}));
        cds().edit();
        cds().fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("COZINHA"));
        cds().post();
        cds().append();
        cds().fieldByName(QStringLiteral("CODIGO")).setValue(1);
        cds().fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("REPETIDO"));
        acionar(w, w.aAplicar);
        QCOMPARE(erros().size(), 1);
        // Only the start of the message is fixed. Whatever follows the blank line is left
        // unchecked.
        QVERIFY2(erros().first().startsWith(QStringLiteral("Registro com este código já existe.\n\n")), qPrintable(erros().first()));
        QCOMPARE(cds().changeCount(), 2);
        QVERIFY(noBanco().contains(QStringLiteral("2:CULINARIA")));
        QVERIFY(!noBanco().contains(QStringLiteral("1:REPETIDO")));

        // corrected, both changes go in
        QVERIFY(cds().locate(QStringLiteral("NOME"), {QStringLiteral("REPETIDO")}));
        cds().edit();
        cds().fieldByName(QStringLiteral("CODIGO")).setValue(20);
        cds().post();
        acionar(w, w.aAplicar);
        // The error list accumulates over the test, so a count that is still 1 means the second
        // apply raised no new error.
        QCOMPARE(erros().size(), 1);
        QVERIFY(noBanco().contains(QStringLiteral("2:COZINHA")));
        QVERIFY(noBanco().contains(QStringLiteral("20:REPETIDO")));
    }

    // Clonar copies the current row into a new insert. NOME is kept, and CODIGO and ID are left
    // null so that the apply assigns a new code, 11.
    void cloneAndDeleteAll()
    {
        TfAssunto w;
        mostrar(w);
        pesquisarTodos(w);
        QVERIFY(cds().locate(QStringLiteral("CODIGO"), {4}));
        w.updateActions();
        acionar(w, w.aClonar);
        QCOMPARE(cds().state(), DataSetState::Insert);
        QCOMPARE(cds().fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("MODA"));
        QVERIFY(cds().fieldByName(QStringLiteral("CODIGO")).isNull());
        QVERIFY(cds().fieldByName(QStringLiteral("ID")).isNull());
        cds().fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("MODA 2"));
        acionar(w, w.aAplicar);
        QVERIFY(noBanco().contains(QStringLiteral("11:MODA 2")));

        m_caixas->answers = {Messages::Cancel};
        acionar(w, w.aDeletarTodos);
        QCOMPARE(m_caixas->shown.last().caption, QStringLiteral("Deletar"));
        QCOMPARE(m_caixas->shown.last().text, QStringLiteral("Deletar todos?"));
        QCOMPARE(cds().recordCount(), 6);
        m_caixas->answers = {Messages::Ok};
        acionar(w, w.aDeletarTodos);
        QVERIFY(cds().isEmpty());
        acionar(w, w.aCancelar);
        QCOMPARE(cds().recordCount(), 6);
        m_caixas->answers = {Messages::Ok};
        acionar(w, w.aDeletarTodos);
        acionar(w, w.aAplicar);
        QVERIFY(noBanco().isEmpty());
    }

    // The names are changed in the table behind the data set. Refresh reloads row 2 only, so row 4
    // still shows MODA. The Refresh button is disabled while a row is being edited.
    void refreshReloadsTheCurrentRowOnly()
    {
        TfAssunto w;
        mostrar(w);
        pesquisarTodos(w);
        exec(QStringLiteral("UPDATE ASSUNTO SET NOME = NOME || '!'"));
        QVERIFY(cds().locate(QStringLiteral("CODIGO"), {2}));
        QVERIFY(w.dbnCadastro->button(DataSetNavigator::Refresh)->isEnabled());
        w.dbnCadastro->click(DataSetNavigator::Refresh);
        QCOMPARE(cds().fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("CULINARIA!"));
        QVERIFY(cds().locate(QStringLiteral("CODIGO"), {4}));
        QCOMPARE(cds().fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("MODA"));
        cds().edit();
        w.dbnCadastro->updateButtons();
        QVERIFY(!w.dbnCadastro->button(DataSetNavigator::Refresh)->isEnabled());
        cds().cancel();
    }

    // ---- "Aplicar?" ----

    void aplicarOnClose_data()
    {
        QTest::addColumn<int>("resposta");
        // A value of 0 leaves CODIGO null so the database assigns one. A value of 1 repeats an
        // existing code, so the Yes answer leads to a failed apply.
        QTest::addColumn<int>("codigo");   // 0: the database gives one; 1: a duplicate
        QTest::addColumn<bool>("fecha");
        QTest::addColumn<bool>("gravou");
        QTest::newRow("yes applies") << int(Messages::Yes) << 0 << true << true;
        QTest::newRow("no discards") << int(Messages::No) << 0 << true << false;
        QTest::newRow("cancel keeps the window") << int(Messages::Cancel) << 0 << false << false;
        QTest::newRow("a failed apply keeps the window") << int(Messages::Yes) << 1 << false << false;
    }

    // The window stays open exactly when changes are still pending. A pending row keeps its typed
    // name. For example, the Cancel row leaves the window visible and the insert still holding
    // PENDENTE.
    void aplicarOnClose()
    {
        QFETCH(int, resposta);
        QFETCH(int, codigo);
        QFETCH(bool, fecha);
        QFETCH(bool, gravou);
        TfAssunto w;
        mostrar(w);
        pesquisarTodos(w);
        cds().append();   // still being inserted when the window closes
        if (codigo)
            cds().fieldByName(QStringLiteral("CODIGO")).setValue(codigo);
        cds().fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("PENDENTE"));
        // Button(resposta) turns the integer table value back into the answer the scripted box
        // returns.
        m_caixas->answers = {Messages::Button(resposta)};
        w.close();
        QVERIFY(perguntouAplicar());
        QCOMPARE(w.isVisible(), !fecha);
        QCOMPARE(noBanco().join(',').contains(QLatin1String("PENDENTE")), gravou);
        const bool pendente = cds().isEditing() || cds().changeCount() > 0;
        QCOMPARE(pendente, !fecha);
        if (pendente)
            QCOMPARE(cds().fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("PENDENTE"));
    }

    // The pending change is the delete of 4, and the search is for MODA. Yes writes the delete, so
    // the search finds nothing. No discards it, so {4} comes back. Cancel runs no search, leaving
    // {1, 2, 3, 10}.
    void aplicarOnSearch_data()
    {
        QTest::addColumn<int>("resposta");
        QTest::addColumn<QList<int>>("linhas");
        QTest::addColumn<bool>("gravou");
        QTest::newRow("yes applies, then searches") << int(Messages::Yes) << QList<int>{4} << true;
        QTest::newRow("no discards, then searches") << int(Messages::No) << QList<int>{4} << false;
        QTest::newRow("cancel stops the search") << int(Messages::Cancel) << QList<int>{1, 2, 3, 10} << false;
    }

    void aplicarOnSearch()
    {
        QFETCH(int, resposta);
        QFETCH(QList<int>, linhas);
        QFETCH(bool, gravou);
        TfAssunto w;
        mostrar(w);
        pesquisarTodos(w);
        QVERIFY(cds().locate(QStringLiteral("CODIGO"), {4}));
        cds().deleteRecord();
        w.rbFiltro->setChecked(true);
        w.eNome->setText(QStringLiteral("MODA"));
        m_caixas->answers = {Messages::Button(resposta)};
        acionar(w, w.aPesquisar);
        QVERIFY(perguntouAplicar());
        QCOMPARE(ordenados(codigos(cds())), gravou ? QList<int>{} : linhas);
        QCOMPARE(noBanco().join(',').contains(QLatin1String("MODA")), !gravou);
        QCOMPARE(w.eNome->text(), QStringLiteral("MODA"));   // typed input survives
    }

    // ---- the list's order ----

    // A title clicked, a name changed and Aplicar: the list stays in the order its title shows.
    // A pick of the subjects from another window starts its rows in the query's order again;
    // back in the register, its title shows no sort for rows no longer sorted, and a click
    // sorts them anew.
    void listOrderAndTitleAgree()
    {
        TfAssunto w;
        QVERIFY(Clerk::bringUp(&w));
        QVERIFY(Clerk::press(Qt::Key_P, Qt::AltModifier));   // "&Pesquisa"
        QVERIFY(Clerk::press(Qt::Key_T, Qt::AltModifier));   // "&Todos"
        QVERIFY(Clerk::press(Qt::Key_S, Qt::AltModifier));   // "Pe&squisar"
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsLista);
        TMDBGrid *grid = w.dbgCadastro;
        const int nome = cds().fieldByName(QStringLiteral("NOME")).index();
        QHeaderView *titles = grid->horizontalHeader();
        const auto clickTitle = [&] {
            QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(titles->sectionViewportPosition(nome) + 5, titles->height() / 2));
            Clerk::settle();
        };
        const auto titleColour = [&] {
            return grid->model()->headerData(nome, Qt::Horizontal, Qt::ForegroundRole).value<QColor>();
        };
        const auto shown = [&] {
            QList<int> out;
            const int codigo = cds().fieldByName(QStringLiteral("CODIGO")).index();
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                out << grid->model()->index(r, codigo).data().toInt();
            return out;
        };
        // The order before any sort is saved here, so that a later comparison can show the rows
        // are back in the query's order.
        const QList<int> stored = shown();
        // Sorted by NOME: CULINARIA 2, ESPORTES 1, ESPORTES RADICAIS 3, INFORMATICA 10, MODA 4.
        // MODA is therefore row 4 in the cell click that follows.
        const QList<int> byName{2, 1, 3, 10, 4};
        clickTitle();
        QCOMPARE(shown(), byName);
        QCOMPARE(titleColour(), QColor(Qt::blue));

        Clerk::clickCell(grid, 4, nome);   // MODA
        QVERIFY(Clerk::scan(QStringLiteral("MODA E BELEZA")));
        QVERIFY(Clerk::press(Qt::Key_A, Qt::AltModifier));   // "&Aplicar"
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join('\n')));
        QVERIFY(noBanco().contains(QStringLiteral("4:MODA E BELEZA")));
        QCOMPARE(shown(), byName);
        QCOMPARE(titleColour(), QColor(Qt::blue));

        // The picking window opens its lookup with F10, and Escape dismisses the modal register
        // without a pick. No register is left behind afterwards.
        TfEscolhe e;
        QVERIFY(Clerk::bringUp(&e));
        e.linhas.append();
        Clerk::click(e.dbeAssuntoCodigo);
        Clerk::whenModal([](QWidget *) { Clerk::press(Qt::Key_Escape); });
        QVERIFY(Clerk::press(Qt::Key_F10));
        QVERIFY(!registroModal());
        e.linhas.cancel();
        e.close();

        QVERIFY(Clerk::bringUp(&w));
        QCOMPARE(shown(), stored);
        QVERIFY(!titleColour().isValid());
        clickTitle();
        QCOMPARE(shown(), byName);
        QCOMPARE(titleColour(), QColor(Qt::blue));
    }

    // ---- lookups from another window ----

    void lookupWithPresetCode()
    {
        TfEscolhe e;
        mostrar(e);
        e.linhas.append();
        e.linhas.fieldByName(QStringLiteral("ASSUNTO_CODIGO")).setValue(3);
        e.dbeAssuntoCodigo->setFocus();
        QList<int> mostrados;
        aoAbrirRegistro([&](TfAssunto &a) {
            // dsCadastro is used when the register provides one; otherwise the shared cds() is
            // read.
            mostrados = codigos(a.dsCadastro() ? *a.dsCadastro() : cds());
            QVERIFY(a.rbFiltro->isChecked());
        });
        acionar(e, e.aAssunto);
        QCOMPARE(mostrados, QList<int>{3});
        QVERIFY(!registroModal());
        QCOMPARE(e.linhas.fieldByName(QStringLiteral("ASSUNTO_NOME")).asString(),
                 QStringLiteral("ESPORTES RADICAIS E AVENTURAS"));
        QCOMPARE(e.linhas.fieldByName(QStringLiteral("ASSUNTO_ID")).value(),
                 cds().fieldByName(QStringLiteral("ID")).value());

        // the user picks another row; a preset code nobody has opens an empty register
        e.dbeAssuntoNome->setFocus();
        aoAbrirRegistro([&](TfAssunto &a) {
            pesquisarTodos(a);
            QVERIFY(cds().locate(QStringLiteral("CODIGO"), {4}));
        });
        acionar(e, e.aAssunto);
        QCOMPARE(e.linhas.fieldByName(QStringLiteral("ASSUNTO_CODIGO")).asInteger(), 4);
        QCOMPARE(e.linhas.fieldByName(QStringLiteral("ASSUNTO_NOME")).asString(), QStringLiteral("MODA"));

        // The register opens on the missing code 99 with no rows, so nothing is copied, and the
        // name from the earlier pick stays MODA.
        e.linhas.fieldByName(QStringLiteral("ASSUNTO_CODIGO")).setValue(99);
        e.dbeAssuntoCodigo->setFocus();
        aoAbrirRegistro([&](TfAssunto &) { mostrados = codigos(cds()); });
        acionar(e, e.aAssunto);
        QCOMPARE(mostrados, QList<int>{});
        QCOMPARE(e.linhas.fieldByName(QStringLiteral("ASSUNTO_NOME")).asString(), QStringLiteral("MODA"));

        // focus in the filter edit: the chosen code goes there
        e.pcCadastro->setCurrentWidget(e.tsPesquisa);
        e.eAssuntoDe->setFocus();
        aoAbrirRegistro([&](TfAssunto &a) {
            pesquisarTodos(a);
            QVERIFY(cds().locate(QStringLiteral("CODIGO"), {10}));
        });
        acionar(e, e.aAssunto);
        QCOMPARE(e.eAssuntoDe->text(), QStringLiteral("10"));
        e.linhas.cancel();
    }

    // The modeless register holds an unapplied rename of 2 in the shared data set. The lookup must
    // not reload over it.
    void lookupNeverDropsPendingChanges()
    {
        TfAssunto aberto;   // the modeless register, with an edit not applied
        mostrar(aberto);
        pesquisarTodos(aberto);
        QVERIFY(cds().locate(QStringLiteral("CODIGO"), {2}));
        cds().edit();
        cds().fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("COZINHA"));
        cds().post();

        TfEscolhe e;
        mostrar(e);
        e.linhas.append();
        e.linhas.fieldByName(QStringLiteral("ASSUNTO_CODIGO")).setValue(1);
        e.dbeAssuntoCodigo->setFocus();
        // Answers are consumed in order. Cancel answers the question asked as the lookup opens, so
        // the existing five rows are shown unreloaded. Yes answers the question asked on closing,
        // so the rename is written and nothing is left pending.
        m_caixas->answers = {Messages::Cancel, Messages::Yes};
        QList<int> mostrados;
        aoAbrirRegistro([&](TfAssunto &) { mostrados = codigos(cds()); });
        acionar(e, e.aAssunto);
        QVERIFY(perguntouAplicar());
        QCOMPARE(ordenados(mostrados), (QList<int>{1, 2, 3, 4, 10}));   // not reloaded over the change
        // closing the lookup asks again, and Yes writes the change
        QVERIFY(noBanco().contains(QStringLiteral("2:COZINHA")));
        QCOMPARE(cds().changeCount(), 0);
        e.linhas.cancel();
    }

    // A codigo of 0 means the lookup must clear the fields. "004" resolves to code 4, and "CULIN"
    // completes to CULINARIA. The long name matches row 3 on its first 28 characters.
    void typedLookup_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("codigo");   // 0: a miss
        QTest::addColumn<QString>("nome");
        QTest::newRow("code") << "ASSUNTO_CODIGO" << "4" << 4 << "MODA";
        QTest::newRow("code with zeros") << "ASSUNTO_CODIGO" << "004" << 4 << "MODA";
        QTest::newRow("name part gives the full name") << "ASSUNTO_NOME" << "CULIN" << 2 << "CULINARIA";
        QTest::newRow("name on its first 28 characters") << "ASSUNTO_NOME" << "ESPORTES RADICAIS E AVENTURAXYZ" << 3
                                                          << "ESPORTES RADICAIS E AVENTURAS";
        QTest::newRow("code miss clears") << "ASSUNTO_CODIGO" << "99" << 0 << "";
        QTest::newRow("name miss clears") << "ASSUNTO_NOME" << "NADA" << 0 << "";
        QTest::newRow("empty clears") << "ASSUNTO_NOME" << "" << 0 << "";
    }

    // The register's data set is closed first, so the typed lookup cannot draw on rows that a
    // previous test loaded.
    void typedLookup()
    {
        QFETCH(QString, campo);
        QFETCH(QString, texto);
        QFETCH(int, codigo);
        QFETCH(QString, nome);
        m_dm->cdsAssunto.close();
        TfEscolhe e;
        e.linhas.append();
        // a previous reference, which a miss must not leave half there
        e.linhas.fieldByName(QStringLiteral("ASSUNTO_ID")).setValue(777);
        e.linhas.fieldByName(QStringLiteral("ASSUNTO_CODIGO")).setValue(1);
        e.linhas.fieldByName(QStringLiteral("ASSUNTO_NOME")).setValue(QStringLiteral("ESPORTES"));
        e.linhas.fieldByName(campo).setEditText(texto);
        const Field &id = e.linhas.fieldByName(QStringLiteral("ASSUNTO_ID"));
        if (codigo) {
            QCOMPARE(e.linhas.fieldByName(QStringLiteral("ASSUNTO_CODIGO")).asInteger(), codigo);
            QCOMPARE(e.linhas.fieldByName(QStringLiteral("ASSUNTO_NOME")).asString(), nome);
            const auto r = m_dm->sqlcPrincipal.query(QStringLiteral("SELECT ID FROM ASSUNTO WHERE CODIGO = :C"), {codigo});
            // The ID is checked against the table itself, because IDs are never given in init.
            QCOMPARE(id.value().toInt(), r.rows.first().first().toInt());
        } else {
            QVERIFY(id.isNull());
            QVERIFY(e.linhas.fieldByName(QStringLiteral("ASSUNTO_CODIGO")).isNull());
            QVERIFY(e.linhas.fieldByName(QStringLiteral("ASSUNTO_NOME")).isNull());
        }
        e.linhas.cancel();
    }

    // The dialog lookups return the found row's columns, matching a name by its start ("ESPORTES
    // R" gives 3) or matching a code. A miss throws an Error with the message "Não encontrou".
    void dialogLookupMissSaysNotFound()
    {
        const ConsultaRegistro assunto(QStringLiteral("ASSUNTO"));
        QCOMPARE(assunto.nomeOuFalha(*m_dm, QStringLiteral("ESPORTES R")).value(QStringLiteral("CODIGO")).toInt(), 3);
        QCOMPARE(assunto.codigoOuFalha(*m_dm, QStringLiteral("10")).value(QStringLiteral("NOME")).toString(),
                 QStringLiteral("INFORMATICA"));
        try {
            assunto.codigoOuFalha(*m_dm, QStringLiteral("55"));
            QFAIL("a miss must fail");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Não encontrou"));
        }
    }

    // Paste takes code, name and ID from cds()'s current row, which the closed register left on
    // code 10.
    void pasteTakesTheRegisterRow()
    {
        TfAssunto registro;   // leaves subject 10 current, then goes
        mostrar(registro);
        pesquisarTodos(registro);
        QVERIFY(cds().locate(QStringLiteral("CODIGO"), {10}));
        registro.close();
        QVERIFY(!registro.aColar->isEnabled());   // the register itself pastes nothing

        TfEscolhe e;
        mostrar(e);
        e.linhas.append();
        e.dbeOutro->setFocus();
        // With the focus in dbeOutro, which is no lookup target, the paste changes nothing.
        acionar(e, e.aColar);   // no target has the focus
        QVERIFY(e.linhas.fieldByName(QStringLiteral("ASSUNTO_ID")).isNull());
        e.dbeAssuntoNome->setFocus();
        // Ctrl+F2 is pressed as a key so that the paste runs through its shortcut.
        QTest::keyClick(&e, Qt::Key_F2, Qt::ControlModifier);
        QCOMPARE(e.linhas.fieldByName(QStringLiteral("ASSUNTO_CODIGO")).asInteger(), 10);
        QCOMPARE(e.linhas.fieldByName(QStringLiteral("ASSUNTO_NOME")).asString(), QStringLiteral("INFORMATICA"));
        QCOMPARE(e.linhas.fieldByName(QStringLiteral("ASSUNTO_ID")).value(),
                 cds().fieldByName(QStringLiteral("ID")).value());
        e.linhas.post();

        // a row not being edited takes nothing; the filter edit takes the code
        e.linhas.edit();
        e.linhas.fieldByName(QStringLiteral("ASSUNTO_CODIGO")).clear();
        e.linhas.post();
        acionar(e, e.aColar);
        QVERIFY(e.linhas.fieldByName(QStringLiteral("ASSUNTO_CODIGO")).isNull());
        e.pcCadastro->setCurrentWidget(e.tsPesquisa);
        e.eAssuntoDe->setFocus();
        acionar(e, e.aColar);
        QCOMPARE(e.eAssuntoDe->text(), QStringLiteral("10"));
    }

    // ---- rights ----

    void deniedDeleteRight()
    {
        // The permission string is 1000 characters of 'S'. The single 'N' goes at position 653,
        // which is index 652 because QString indexes from 0.
        QString permite(1000, u'S');
        permite[653 - 1] = u'N';
        exec(QStringLiteral("DELETE FROM PERMISSAO WHERE USUARIO = 'MARIA'"));
        exec(QStringLiteral("INSERT INTO PERMISSAO (USUARIO, PERMITE) VALUES ('MARIA', :P)"), {permite});
        m_dm->Usuario = QStringLiteral("MARIA");
        TfAssunto w;
        mostrar(w);
        pesquisarTodos(w);
        w.updateActions();
        QVERIFY(!w.aDelete->isEnabled());
        QVERIFY(w.aInsert->isEnabled() && w.aUpdate->isEnabled());
        QVERIFY(!w.aDeletarTodos->isEnabled());
        QVERIFY(w.aClonar->isEnabled());
        w.dbnCadastro->updateButtons();
        QVERIFY(!w.dbnCadastro->button(DataSetNavigator::Delete)->isEnabled());
        QVERIFY(w.dbnCadastro->button(DataSetNavigator::Insert)->isEnabled());
        // A delete called directly on the data set throws, and all five rows remain. The insert
        // that follows is still applied, receiving code 11.
        QVERIFY_THROWS_EXCEPTION(std::exception, cds().deleteRecord());
        QCOMPARE(cds().recordCount(), 5);
        // the other changes still go
        cds().append();
        cds().fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("PERMITIDO"));
        acionar(w, w.aAplicar);
        QVERIFY(noBanco().contains(QStringLiteral("11:PERMITIDO")));
    }
};

// Creates the application the widgets need and runs every private slot in declaration order. The
// moc include is required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTfAssunto)
#include "tst_tfassunto.moc"
