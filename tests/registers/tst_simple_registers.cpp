// The code-and-name registers' own cases, one table row per register (what every register
// does is the contract test's): the family's rights codes and code hint, the code range and
// name part filters together, the next code given on insert, the required name, a lookup on
// an unknown code, and the movement kind's credit/debit flag.
#include "clerk.h"
#include "registerfixture.h"
#include "registers/tfassunto.h"
#include "registers/tfautor.h"
#include "registers/tfeditora.h"
#include "registers/tfgrupo.h"
#include "registers/tfhistorico.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

using namespace velto;
using velto::test::Clerk;
using velto::test::RegisterFixture;

namespace {

// One register under test: its table, the base of its rights codes, a factory for its window and
// the function that picks the dataset it edits out of the data module.
struct Registro
{
    QString tabela;
    // The clone right is base + 4 and the report right is base + 9.
    int base;
    std::function<CodeAndNameRegister *()> criar;
    DataSet &(*cds)(TdmA &);
};

// The list is built fresh on each call; a row's index is the "qual" value of the data tables, so
// its order fixes which register each data row runs.
QList<Registro> registros()
{
    return {
        {"ASSUNTO", 650, [] { return new TfAssunto; }, [](TdmA &d) -> DataSet & { return d.cdsAssunto; }},
        {"GRUPO", 690, [] { return new TfGrupo; }, [](TdmA &d) -> DataSet & { return d.cdsGrupo; }},
        {"HISTORICO", 710, [] { return new TfHistorico; }, [](TdmA &d) -> DataSet & { return d.cdsHistorico; }},
        {"EDITORA", 670, [] { return new TfEditora; }, [](TdmA &d) -> DataSet & { return d.cdsEditora; }},
        {"AUTOR", 610, [] { return new TfAutor; }, [](TdmA &d) -> DataSet & { return d.cdsAutor; }},
    };
}

// Reads the action's dynamic "Tag" property; an action without it reads as 0.
int tagDe(QAction *a)
{
    return a->property("Tag").toInt();
}

// Sorted, so the comparisons do not depend on the order the dataset holds its rows in.
QList<int> codigos(DataSet &cds)
{
    QList<int> out = RegisterFixture::codes(cds);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

class TestSimpleRegisters : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;

    TdmA &dm() { return m_fx->dm(); }
    void exec(const QString &sql, const QVariantList &values = {}) { m_fx->exec(sql, values); }
    QStringList erros() const { return m_fx->errors(); }
    static void acionar(TfCadastro &w, QAction *a) { RegisterFixture::trigger(w, a); }

    // CODIGO:NOME of the stored rows above code 100 (the seeded movement kinds stay out).
    QStringList noBanco(const QString &tabela)
    {
        QStringList out;
        const auto r = dm().sqlcPrincipal.query(
            QStringLiteral("SELECT CODIGO, NOME FROM %1 WHERE CODIGO > 100 ORDER BY CODIGO").arg(tabela));
        for (const auto &row : r.rows)
            out << row.at(0).toString() + u':' + row.at(1).toString();
        return out;
    }

    // Adds one data row per register, named after its table and carrying its index into
    // registros().
    void dadosRegistros()
    {
        QTest::addColumn<int>("qual");
        const auto rs = registros();
        for (int i = 0; i < rs.size(); ++i)
            QTest::newRow(qPrintable(rs[i].tabela)) << i;
    }

private slots:
    void initTestCase() { m_fx = std::make_unique<RegisterFixture>(); }
    void cleanupTestCase() { m_fx.reset(); }

    // Each dataset is closed before its rows are deleted, and every register is reseeded with 101,
    // 102 and 105, leaving 103 and 104 unused.
    void init()
    {
        for (const Registro &r : registros()) {
            r.cds(dm()).close();
            exec(QStringLiteral("DELETE FROM %1 WHERE CODIGO > 100").arg(r.tabela));
            for (const auto &[codigo, nome] : QList<std::pair<int, QString>>{{101, "PRIMEIRO"}, {102, "SEGUNDO"}, {105, "TERCEIRO"}})
                exec(QStringLiteral("INSERT INTO %1 (CODIGO, NOME) VALUES (:C, :N)").arg(r.tabela), {codigo, nome});
        }
        m_fx->resetMessages();
    }

    void janela_data() { dadosRegistros(); }
    void janela()
    {
        QFETCH(int, qual);
        const Registro r = registros().at(qual);
        std::unique_ptr<CodeAndNameRegister> w(r.criar());
        QVERIFY(RegisterFixture::show(*w));
        QCOMPARE(w->dsCadastro(), &r.cds(dm()));
        // For ASSUNTO, base 650 gives clone 654 and report 659, while the search right 630 is the
        // same for every register.
        QCOMPARE(tagDe(w->aClonar), r.base + 4);
        QCOMPARE(tagDe(w->aRelatorio), r.base + 9);
        QCOMPARE(tagDe(w->aPesquisa), 630);
        QVERIFY(w->dbeCodigo->toolTip().startsWith(QStringLiteral("Deixando o código sem\npreencher")));
        QCOMPARE(w->focusProxy(), w->dbeCodigo);
    }

    void pesquisarEditar_data() { dadosRegistros(); }
    void pesquisarEditar()
    {
        QFETCH(int, qual);
        const Registro r = registros().at(qual);
        DataSet &cds = r.cds(dm());
        std::unique_ptr<CodeAndNameRegister> w(r.criar());
        QVERIFY(RegisterFixture::show(*w));

        // filters: code range and name part together
        w->eCodigoDe->setText(QStringLiteral("102"));
        // "EIRO" matches PRIMEIRO and TERCEIRO, and the range from 102 removes 101, so only 105 is
        // left.
        w->eNome->setText(QStringLiteral("EIRO"));
        acionar(*w, w->aPesquisar);
        QCOMPARE(codigos(cds), QList<int>{105});
        w->rbTodos->setChecked(true);
        acionar(*w, w->aPesquisar);
        QVERIFY(codigos(cds).contains(101) && codigos(cds).contains(105));

        // insert without a code: the database gives the next one (typed on the form page, where
        // the clerk sees the new row)
        cds.append();
        QVERIFY(Clerk::clickTab(w->pcCadastro, w->tsFormulario));
        QTest::keyClicks(w->dbeNome, QStringLiteral("NOVO"));
        acionar(*w, w->aAplicar);
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join('\n')));
        QCOMPARE(noBanco(r.tabela), (QStringList{"101:PRIMEIRO", "102:SEGUNDO", "105:TERCEIRO", "106:NOVO"}));
        // After applying, the form shows the code the database gave: 106, one above the highest
        // seeded code 105.
        QCOMPARE(w->dbeCodigo->text(), QStringLiteral("106"));

        // a name is required; nothing reaches the database
        cds.append();
        // With no name the post throws; the cancel drops the appended row, so the table still
        // holds the three seeds and 106.
        QVERIFY_THROWS_EXCEPTION(std::exception, cds.post());
        cds.cancel();
        QCOMPARE(noBanco(r.tabela).size(), 4);
    }

    // A lookup on a code nobody has opens the register on no row.
    void consultaCodigoDesconhecido_data() { dadosRegistros(); }
    void consultaCodigoDesconhecido()
    {
        QFETCH(int, qual);
        const Registro r = registros().at(qual);
        // The list starts at {-1}, so the final compare fails if the timer never found a modal
        // register window.
        QList<int> vistos{-1};
        // The zero timer fires once the lookup's modal loop is running; it takes the dataset's
        // codes while the window shows and closes it so that showAsLookup returns.
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *c = qobject_cast<CodeAndNameRegister *>(w); c && c->isModal() && c->isVisible()) {
                    vistos = codigos(r.cds(dm()));
                    c->close();
                }
        });
        // Code 999 is not among the seeded rows.
        TfCadastro::showAsLookup(r.criar(), 999);
        QCOMPARE(vistos, QList<int>{});
    }

    void creditoDebito_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("fica");
        // Lower-case letters are stored upper-cased; any text other than one C or D letter is
        // refused and leaves the "D" set just before it.
        QTest::newRow("C") << "C" << "C";
        QTest::newRow("lower d") << "d" << "D";
        QTest::newRow("lower c") << "c" << "C";
        QTest::newRow("other letter refused") << "X" << "D";
        QTest::newRow("two letters refused") << "CD" << "D";
        QTest::newRow("empty refused") << "" << "D";
    }

    void creditoDebito()
    {
        QFETCH(QString, texto);
        QFETCH(QString, fica);
        DataSet &cds = dm().cdsHistorico;
        TfHistorico w;
        QVERIFY(RegisterFixture::show(w));
        cds.append();
        Field &flag = cds.fieldByName(QStringLiteral("CREDITO_DEBITO"));
        QCOMPARE(flag.asString(), QStringLiteral("C"));   // new kinds start as credit
        // Setting "D" first means a refused text shows up as an unchanged "D" rather than the "C"
        // a new row starts with.
        flag.setValue(QStringLiteral("D"));
        flag.setEditText(texto);
        QCOMPARE(flag.asString(), fica);
        cds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("TIPO"));
        cds.post();
        QCOMPARE(w.dbcbCreditoDebito->currentText(), fica);
        acionar(w, w.aAplicar);
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join('\n')));
        const auto db = dm().sqlcPrincipal.query(QStringLiteral("SELECT CREDITO_DEBITO FROM HISTORICO WHERE NOME = 'TIPO'"));
        QCOMPARE(db.rows.first().first().toString(), fica);
        // The row is deleted so that the next data row's lookup by NOME = 'TIPO' finds only its
        // own row.
        exec(QStringLiteral("DELETE FROM HISTORICO WHERE NOME = 'TIPO'"));
    }

    // The form's drop-down writes the flag of the row being edited.
    void creditoDebitoPelaLista()
    {
        TfHistorico w;
        QVERIFY(RegisterFixture::show(w));
        w.rbTodos->setChecked(true);
        acionar(w, w.aPesquisar);
        // Row 101 was seeded by init without a flag, yet it is expected to read "C".
        QVERIFY(dm().cdsHistorico.locate(QStringLiteral("CODIGO"), {101}));
        dm().cdsHistorico.edit();
        QCOMPARE(w.dbcbCreditoDebito->currentText(), QStringLiteral("C"));
        // Down moves the drop-down from "C" to the next item, "D".
        QTest::keyClick(w.dbcbCreditoDebito, Qt::Key_Down);
        dm().cdsHistorico.post();
        acionar(w, w.aAplicar);
        const auto db = dm().sqlcPrincipal.query(QStringLiteral("SELECT CREDITO_DEBITO FROM HISTORICO WHERE CODIGO = 101"));
        QCOMPARE(db.rows.first().first().toString(), QStringLiteral("D"));
    }
};

QTEST_MAIN(TestSimpleRegisters)
#include "tst_simple_registers.moc"
