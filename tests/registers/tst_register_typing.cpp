// Register rows typed as a clerk types them, keyboard and mouse only: subjects added one
// after another with "+", a customer whose bad CPF and impossible birth date are refused and
// corrected, a product whose price got a letter, and the window closed with a change pending
// ("Aplicar?" and its three answers), a sort key corrected under a sorted title. The rows are
// read back from the database.
#include "clerk.h"
#include "framework/datasetnavigator.h"
#include "framework/grid/tmdbgrid.h"
#include "registerfixture.h"
#include "registers/tfassunto.h"
#include "registers/tfcliente.h"
#include "registers/tfproduto.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace velto;
using velto::test::Clerk;
using velto::test::RegisterFixture;

class TestRegisterTyping : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;

    QString stored(const QString &sql) { return m_fx->scalar(sql).toString(); }
    static void clickInsert(TfCadastro &w) { Clerk::click(w.dbnCadastro->button(DataSetNavigator::Insert)); }
    // A click into the edit and the text over what it showed.
    static void fill(TfCadastro &w, const char *edit, const QString &text)
    {
        Clerk::click(w.control(QLatin1String(edit)));
        Clerk::retype(text);
    }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        m_fx->db().isql(QStringLiteral(
            "INSERT INTO FORNECEDOR (ID, CODIGO, NOME, ATIVO) VALUES (10, 5, 'ATIVA', 'S');\n"
            "INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (30, 30, 'Antigo');\n"
            "COMMIT;\n"));
    }
    void cleanupTestCase() { m_fx.reset(); }
    void init() { m_fx->resetMessages(); }

    // Two subjects, each begun with "+" from wherever the focus was: what the clerk types
    // next lands in the new row's code, Enter moves on to the name.
    void subjectsOneAfterAnother()
    {
        TfAssunto w;
        QVERIFY(Clerk::bringUp(&w));
        clickInsert(w);
        QCOMPARE(Clerk::focused(), w.control(QStringLiteral("dbeCodigo")));
        QVERIFY(Clerk::scan(QStringLiteral("501")));
        Clerk::type(QStringLiteral("Esportes"));
        clickInsert(w);
        QCOMPARE(Clerk::focused(), w.control(QStringLiteral("dbeCodigo")));
        QVERIFY(Clerk::scan(QStringLiteral("502")));
        Clerk::type(QStringLiteral("Moda"));
        Clerk::press(Qt::Key_A, Qt::AltModifier);   // "&Aplicar"
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join(u'\n')));
        QCOMPARE(stored(QStringLiteral("SELECT LIST(CODIGO || ':' || NOME, ',') FROM (SELECT CODIGO, NOME FROM ASSUNTO"
                                       " WHERE CODIGO > 500 ORDER BY CODIGO)")),
                 QStringLiteral("501:Esportes,502:Moda"));

        // "+" while the list shows: the new row is typed in the list
        Clerk::press(Qt::Key_L, Qt::AltModifier);   // "&Lista"
        Clerk::click(w.bAplicar);                   // the focus somewhere else
        clickInsert(w);
        QCOMPARE(Clerk::focused(), w.dbgCadastro);
        QCOMPARE(w.dsCadastro()->state(), DataSetState::Insert);
        w.dsCadastro()->cancel();
    }

    // A bad value is refused where it was typed, the focus stays for the correction, and the
    // corrected row is stored.
    void customerCorrected()
    {
        TfCliente w;
        QVERIFY(Clerk::bringUp(&w));
        clickInsert(w);
        QCOMPARE(Clerk::focused(), w.control(QStringLiteral("dbeCodigo")));
        fill(w, "dbeNome", QStringLiteral("Maria Souza"));
        fill(w, "dbeCNPJ", QStringLiteral("12345678900"));
        Clerk::press(Qt::Key_Return);
        QCOMPARE(m_fx->errors(), QStringList{QStringLiteral("CPF inválido")});
        QCOMPARE(Clerk::focused(), w.control(QStringLiteral("dbeCNPJ")));
        Clerk::retype(QStringLiteral("52998224725"));
        Clerk::press(Qt::Key_Return);
        QCOMPARE(m_fx->errors().size(), 1);

        fill(w, "dbeNascimento", QStringLiteral("31022000"));
        Clerk::press(Qt::Key_Return);
        QCOMPARE(m_fx->errors().size(), 2);
        QCOMPARE(Clerk::focused(), w.control(QStringLiteral("dbeNascimento")));
        Clerk::press(Qt::Key_Home);
        Clerk::type(QStringLiteral("28"));
        Clerk::press(Qt::Key_Return);
        Clerk::press(Qt::Key_A, Qt::AltModifier);
        QVERIFY2(m_fx->errors().size() == 2, qPrintable(m_fx->errors().join(u'\n')));
        QCOMPARE(stored(QStringLiteral("SELECT CNPJ || '/' || NASCIMENTO FROM CLIENTE WHERE NOME = 'Maria Souza'")),
                 QStringLiteral("52998224725/2000-02-28"));
    }

    // A letter in the price is refused; the corrected price is stored.
    void productPriceCorrected()
    {
        TfProduto w;
        QVERIFY(Clerk::bringUp(&w));
        clickInsert(w);
        QCOMPARE(Clerk::focused(), w.control(QStringLiteral("dbeCodigof")));   // the code is the database's
        fill(w, "dbeNome", QStringLiteral("Revista Nova"));
        for (const char *edit : {"dbeFornecedorCodigo", "dbeEditoraCodigo", "dbeAutorCodigo", "dbeAssuntoCodigo",
                                 "dbeGrupoCodigo"}) {
            fill(w, edit, QString::fromLatin1(edit == QLatin1String("dbeFornecedorCodigo") ? "5" : "1"));
            Clerk::press(Qt::Key_Return);
        }
        fill(w, "dbePreco", QStringLiteral("12,5a"));
        Clerk::press(Qt::Key_Return);
        QCOMPARE(m_fx->errors().size(), 1);
        QCOMPARE(Clerk::focused(), w.control(QStringLiteral("dbePreco")));
        Clerk::press(Qt::Key_Backspace);
        Clerk::press(Qt::Key_Return);
        Clerk::press(Qt::Key_A, Qt::AltModifier);
        QVERIFY2(m_fx->errors().size() == 1, qPrintable(m_fx->errors().join(u'\n')));
        QCOMPARE(stored(QStringLiteral("SELECT CAST(PRECO AS VARCHAR(20)) FROM PRODUTO WHERE NOME = 'Revista Nova'")), QStringLiteral("12.5000"));
    }

    // A name searched for with a character the database cannot hold: the error says so in
    // Portuguese, naming the text, above the server's own words.
    void searchForACharacterTheDatabaseCannotHold()
    {
        TfAssunto w;
        QVERIFY(Clerk::bringUp(&w));
        Clerk::press(Qt::Key_P, Qt::AltModifier);   // "&Pesquisa"
        Clerk::click(w.control(QStringLiteral("eNome")));
        Clerk::type(QStringLiteral("Ação ✓"));
        Clerk::press(Qt::Key_S, Qt::AltModifier);   // "Pe&squisar"
        QCOMPARE(m_fx->errors().size(), 1);
        const QString said = m_fx->errors().first();
        QVERIFY2(said.startsWith(QStringLiteral("O texto \"%Ação ✓%\" tem caracteres que o banco de dados não aceita: ✓\n\n")),
                 qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("transliterate")), qPrintable(said));
    }

    // A sort key corrected under a sorted title: a click on the title, the row's name or code
    // retyped in the list or the form, "Aplicar". The row goes to its place in that order, as a
    // new row does, and stays the current one; the database holds what was typed.
    void sortedRowCorrected_data()
    {
        QTest::addColumn<QString>("title");    // the title clicked
        QTest::addColumn<int>("clicks");       // 2: descending
        QTest::addColumn<QList<int>>("sorted");  // the codes down the list after the clicks
        QTest::addColumn<bool>("inList");      // retyped in the list's cell, else in the form
        QTest::addColumn<int>("code");         // the row corrected
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("order");   // the codes down the list after "Aplicar"

        // ARTE 601, CINEMA 602, ESPORTE 603, MODA 604
        QTest::newRow("name, ascending, in the list, to the last")
            << "NOME" << 1 << QList<int>{601, 602, 603, 604} << true << 601 << "ORDEM TEATRO" << QList<int>{602, 603, 604, 601};
        QTest::newRow("name, ascending, in the form, to the middle")
            << "NOME" << 1 << QList<int>{601, 602, 603, 604} << false << 604 << "ORDEM BALE" << QList<int>{601, 604, 602, 603};
        QTest::newRow("name, descending, in the list, to the first")
            << "NOME" << 2 << QList<int>{604, 603, 602, 601} << true << 602 << "ORDEM ZOOLOGIA" << QList<int>{602, 604, 603, 601};
        QTest::newRow("code, ascending, in the form, to the last")
            << "CODIGO" << 1 << QList<int>{601, 602, 603, 604} << false << 601 << "699" << QList<int>{602, 603, 604, 699};
    }
    void sortedRowCorrected()
    {
        QFETCH(QString, title);
        QFETCH(int, clicks);
        QFETCH(QList<int>, sorted);
        QFETCH(bool, inList);
        QFETCH(int, code);
        QFETCH(QString, typed);
        QFETCH(QList<int>, order);
        m_fx->exec(QStringLiteral("DELETE FROM ASSUNTO WHERE CODIGO BETWEEN 600 AND 699"));
        m_fx->db().isql(QStringLiteral("INSERT INTO ASSUNTO (CODIGO, NOME) VALUES (601, 'ORDEM ARTE');\n"
                                       "INSERT INTO ASSUNTO (CODIGO, NOME) VALUES (602, 'ORDEM CINEMA');\n"
                                       "INSERT INTO ASSUNTO (CODIGO, NOME) VALUES (603, 'ORDEM ESPORTE');\n"
                                       "INSERT INTO ASSUNTO (CODIGO, NOME) VALUES (604, 'ORDEM MODA');\n"
                                       "COMMIT;\n"));
        TfAssunto w;
        QVERIFY(Clerk::bringUp(&w));
        Clerk::press(Qt::Key_P, Qt::AltModifier);   // "&Pesquisa"
        Clerk::press(Qt::Key_N, Qt::AltModifier);   // "&Nome"
        Clerk::type(QStringLiteral("ORDEM"));
        Clerk::press(Qt::Key_Return);
        Clerk::press(Qt::Key_Return);               // on "Pesquisar"
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsLista);
        DataSet &cds = *w.dsCadastro();
        TMDBGrid *grid = w.dbgCadastro;
        QHeaderView *titles = grid->horizontalHeader();
        const int column = cds.fieldByName(title).index();
        for (int i = 0; i < clicks; ++i)
            QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                                     titles->height() / 2));
        const auto shown = [grid, &cds] {
            QList<int> codes;
            const int codigo = cds.fieldByName(QStringLiteral("CODIGO")).index();
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                codes << grid->model()->index(row, codigo).data().toInt();
            return codes;
        };
        QCOMPARE(shown(), sorted);

        Clerk::clickCell(grid, int(sorted.indexOf(code)), column);
        if (inList) {
            Clerk::press(Qt::Key_F2);
            Clerk::retype(typed);
            Clerk::press(Qt::Key_Return);
        } else {
            Clerk::press(Qt::Key_F, Qt::AltModifier);   // "&Formulário"
            fill(w, title == QLatin1String("NOME") ? "dbeNome" : "dbeCodigo", typed);
        }
        Clerk::press(Qt::Key_A, Qt::AltModifier);   // "&Aplicar"
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join(u'\n')));
        QCOMPARE(cds.changeCount(), 0);

        const int now = title == QLatin1String("CODIGO") ? 699 : code;
        QCOMPARE(shown(), order);
        QCOMPARE(grid->currentIndex().row(), order.indexOf(now));
        QCOMPARE(cds.recNo(), order.indexOf(now));
        QCOMPARE(cds.fieldByName(title).asString(), typed);
        const QString where = title == QLatin1String("CODIGO") ? QStringLiteral("NOME = 'ORDEM ARTE'")
                                                              : QStringLiteral("CODIGO = %1").arg(code);
        QCOMPARE(stored(QStringLiteral("SELECT %1 FROM ASSUNTO WHERE %2").arg(title, where)), typed);
    }

    // Closing with a name changed and not applied: Yes stores it, No drops it, Cancel keeps
    // the window open with the change.
    void closingWithAChangePending_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("open");
        QTest::newRow("Sim") << int(Messages::Yes) << "Novo" << false;
        QTest::newRow("Não") << int(Messages::No) << "Antigo" << false;
        QTest::newRow("Cancelar") << int(Messages::Cancel) << "Antigo" << true;
    }
    void closingWithAChangePending()
    {
        QFETCH(int, answer);
        QFETCH(QString, name);
        QFETCH(bool, open);
        m_fx->exec(QStringLiteral("UPDATE ASSUNTO SET NOME = 'Antigo' WHERE CODIGO = 30"));
        m_fx->dm().cdsAssunto.close();
        TfAssunto w;
        QVERIFY(Clerk::bringUp(&w));
        Clerk::press(Qt::Key_P, Qt::AltModifier);
        Clerk::click(w.eCodigoDe);
        Clerk::type(QStringLiteral("30"));
        Clerk::press(Qt::Key_S, Qt::AltModifier);
        Clerk::press(Qt::Key_F, Qt::AltModifier);   // "&Formulário"
        Clerk::click(w.control(QStringLiteral("dbeNome")));
        Clerk::retype(QStringLiteral("Novo"));
        m_fx->messages().answers = {Messages::Button(answer)};
        w.close();   // the window's X
        QCOMPARE(m_fx->messages().shown.size(), 1);
        QCOMPARE(m_fx->messages().shown.first().text, QStringLiteral("Aplicar?"));
        QCOMPARE(w.isVisible(), open);
        QCOMPARE(stored(QStringLiteral("SELECT NOME FROM ASSUNTO WHERE CODIGO = 30")), name);
        if (open)
            QCOMPARE(w.control<QLineEdit>(QStringLiteral("dbeNome"))->text(), QStringLiteral("Novo"));
        m_fx->messages().answers = {Messages::No};
    }
};

QTEST_MAIN(TestRegisterTyping)
#include "tst_register_typing.moc"
