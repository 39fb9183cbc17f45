// Register rows typed as a clerk types them, keyboard and mouse only: subjects added one
// after another with "+", a customer whose bad CPF and impossible birth date are refused and
// corrected, a product whose price got a letter, and the window closed with a change pending
// ("Aplicar?" and its three answers). The rows are read back from the database.
#include "clerk.h"
#include "framework/datasetnavigator.h"
#include "framework/grid/tmdbgrid.h"
#include "registerfixture.h"
#include "registers/tfassunto.h"
#include "registers/tfcliente.h"
#include "registers/tfproduto.h"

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
