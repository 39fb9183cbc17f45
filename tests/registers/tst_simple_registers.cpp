// The code-and-name registers over a fresh database, one table row per register: searching,
// inserting, editing and deleting applied to the database, the modal lookup on a preset code,
// the window's codes, and the movement kind's credit/debit flag.
#include "data/tdma/tdma.h"
#include "framework/sessaojanelas.h"
#include "registers/tfassunto.h"
#include "registers/tfautor.h"
#include "registers/tfeditora.h"
#include "registers/tfgrupo.h"
#include "registers/tfhistorico.h"
#include "scriptedmessages.h"
#include "testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace velto;
using velto::test::ScriptedMessages;
using velto::test::TestDatabase;

namespace {

struct Registro
{
    QString tabela;
    QString titulo;
    int base;
    std::function<TfCadastroSimples *()> criar;
    DataSet &(*cds)(TdmA &);
};

QList<Registro> registros()
{
    return {
        {"ASSUNTO", "Assunto", 650, [] { return new TfAssunto; }, [](TdmA &d) -> DataSet & { return d.cdsAssunto; }},
        {"GRUPO", "Grupo", 690, [] { return new TfGrupo; }, [](TdmA &d) -> DataSet & { return d.cdsGrupo; }},
        {"HISTORICO", "Histórico", 710, [] { return new TfHistorico; },
         [](TdmA &d) -> DataSet & { return d.cdsHistorico; }},
        {"EDITORA", "Editora", 670, [] { return new TfEditora; }, [](TdmA &d) -> DataSet & { return d.cdsEditora; }},
        {"AUTOR", "Autor", 610, [] { return new TfAutor; }, [](TdmA &d) -> DataSet & { return d.cdsAutor; }},
    };
}

int tagDe(QAction *a)
{
    return a->property("Tag").toInt();
}

QList<int> codigos(DataSet &cds)
{
    QList<int> out;
    for (int i = 0; cds.isActive() && i < cds.rowCount(); ++i)
        out << cds.valueAt(i, cds.fieldByName(QStringLiteral("CODIGO")).index()).toInt();
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

class TestSimpleRegisters : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TdmA> m_dm;
    std::unique_ptr<ScriptedMessages> m_caixas;
    QTemporaryDir m_dir;

    void exec(const QString &sql, const QVariantList &values = {}) { m_dm->sqlcPrincipal.execute(sql, values); }

    // CODIGO:NOME of the stored rows above code 100 (the seeded movement kinds stay out).
    QStringList noBanco(const QString &tabela)
    {
        QStringList out;
        const auto r = m_dm->sqlcPrincipal.query(
            QStringLiteral("SELECT CODIGO, NOME FROM %1 WHERE CODIGO > 100 ORDER BY CODIGO").arg(tabela));
        for (const auto &row : r.rows)
            out << row.at(0).toString() + u':' + row.at(1).toString();
        return out;
    }

    QStringList erros() const
    {
        QStringList out;
        for (const auto &s : m_caixas->shown)
            if (s.icon == Messages::Icon::Error)
                out << s.text;
        return out;
    }

    static void acionar(TfCadastro &w, QAction *a)
    {
        w.AtualizarAcoes();
        a->trigger();
    }

    void dadosRegistros()
    {
        QTest::addColumn<int>("qual");
        const auto rs = registros();
        for (int i = 0; i < rs.size(); ++i)
            QTest::newRow(qPrintable(rs[i].tabela)) << i;
    }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("config")));
        m_db = std::make_unique<TestDatabase>();
        m_dm = std::make_unique<TdmA>();
        m_dm->sqlcPrincipal.setParams(m_db->params());
        m_dm->sqlcPrincipal.attach();
        m_dm->Usuario = QStringLiteral("SYSDBA");
        sessaoJanelas().configurarPermissao = [this](QObject *w) { m_dm->ConfigurarPermissao(w); };
    }

    void cleanupTestCase()
    {
        sessaoJanelas() = {};
        m_dm.reset();
        m_db.reset();
    }

    void init()
    {
        for (const Registro &r : registros()) {
            r.cds(*m_dm).close();
            exec(QStringLiteral("DELETE FROM %1 WHERE CODIGO > 100").arg(r.tabela));
            for (const auto &[codigo, nome] : QList<std::pair<int, QString>>{{101, "PRIMEIRO"}, {102, "SEGUNDO"}, {105, "TERCEIRO"}})
                exec(QStringLiteral("INSERT INTO %1 (CODIGO, NOME) VALUES (:C, :N)").arg(r.tabela), {codigo, nome});
        }
        m_caixas = std::make_unique<ScriptedMessages>();
    }

    void cleanup() { m_caixas.reset(); }

    void janela_data() { dadosRegistros(); }
    void janela()
    {
        QFETCH(int, qual);
        const Registro r = registros().at(qual);
        std::unique_ptr<TfCadastroSimples> w(r.criar());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(w->windowTitle(), r.titulo);
        QCOMPARE(w->dsCadastro(), &r.cds(*m_dm));
        QVERIFY(r.cds(*m_dm).isActive() && r.cds(*m_dm).isEmpty());   // opens on no row
        QCOMPARE(w->HelpContext(), r.base);
        QCOMPARE(tagDe(w->aInsert), r.base + 1);
        QCOMPARE(tagDe(w->aDelete), r.base + 3);
        QCOMPARE(tagDe(w->aClonar), r.base + 4);
        QCOMPARE(tagDe(w->aRelatorio), r.base + 9);
        QCOMPARE(tagDe(w->aPesquisa), 630);
    }

    void pesquisarEditar_data() { dadosRegistros(); }
    void pesquisarEditar()
    {
        QFETCH(int, qual);
        const Registro r = registros().at(qual);
        DataSet &cds = r.cds(*m_dm);
        std::unique_ptr<TfCadastroSimples> w(r.criar());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));

        // filters: code range and name part together
        w->eCodigoDe->setText(QStringLiteral("102"));
        w->eNome->setText(QStringLiteral("EIRO"));
        acionar(*w, w->aPesquisar);
        QCOMPARE(codigos(cds), QList<int>{105});
        w->rbTodos->setChecked(true);
        acionar(*w, w->aPesquisar);
        QVERIFY(codigos(cds).contains(101) && codigos(cds).contains(105));

        // insert without a code: the database gives the next one
        cds.append();
        QTest::keyClicks(w->dbeNome, QStringLiteral("NOVO"));
        acionar(*w, w->aAplicar);
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join('\n')));
        QCOMPARE(noBanco(r.tabela), (QStringList{"101:PRIMEIRO", "102:SEGUNDO", "105:TERCEIRO", "106:NOVO"}));

        // edit and delete
        QVERIFY(cds.locate(QStringLiteral("CODIGO"), {101}));
        cds.edit();
        cds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("ALTERADO"));
        cds.post();
        QVERIFY(cds.locate(QStringLiteral("CODIGO"), {102}));
        cds.deleteRecord();
        acionar(*w, w->aAplicar);
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join('\n')));
        QCOMPARE(noBanco(r.tabela), (QStringList{"101:ALTERADO", "105:TERCEIRO", "106:NOVO"}));

        // a name is required; nothing reaches the database
        cds.append();
        QVERIFY_THROWS_EXCEPTION(std::exception, cds.post());
        cds.cancel();
        QCOMPARE(noBanco(r.tabela).size(), 3);
    }

    void consulta_data()
    {
        QTest::addColumn<int>("qual");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QList<int>>("mostrados");
        const auto rs = registros();
        for (int i = 0; i < rs.size(); ++i) {
            QTest::addRow("%s preset", qPrintable(rs[i].tabela)) << i << 105 << QList<int>{105};
            QTest::addRow("%s unknown code", qPrintable(rs[i].tabela)) << i << 999 << QList<int>{};
        }
    }

    // The modal lookup a caller runs: the register opens on the code and, once closed, leaves
    // the chosen row current in its dataset.
    void consulta()
    {
        QFETCH(int, qual);
        QFETCH(int, codigo);
        QFETCH(QList<int>, mostrados);
        const Registro r = registros().at(qual);
        QList<int> vistos{-1};
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *c = qobject_cast<TfCadastroSimples *>(w); c && c->isModal() && c->isVisible()) {
                    vistos = codigos(r.cds(*m_dm));
                    c->close();
                }
        });
        TfCadastro::Consultar(r.criar(), codigo);
        QCOMPARE(vistos, mostrados);
        if (!mostrados.isEmpty())
            QCOMPARE(r.cds(*m_dm).fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("TERCEIRO"));
    }

    void creditoDebito_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("fica");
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
        DataSet &cds = m_dm->cdsHistorico;
        TfHistorico w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        cds.append();
        Field &flag = cds.fieldByName(QStringLiteral("CREDITO_DEBITO"));
        QCOMPARE(flag.asString(), QStringLiteral("C"));   // new kinds start as credit
        flag.setValue(QStringLiteral("D"));
        flag.setEditText(texto);
        QCOMPARE(flag.asString(), fica);
        cds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("TIPO"));
        cds.post();
        QCOMPARE(w.dbcbCreditoDebito->currentText(), fica);
        acionar(w, w.aAplicar);
        QVERIFY2(erros().isEmpty(), qPrintable(erros().join('\n')));
        const auto db = m_dm->sqlcPrincipal.query(QStringLiteral("SELECT CREDITO_DEBITO FROM HISTORICO WHERE NOME = 'TIPO'"));
        QCOMPARE(db.rows.first().first().toString(), fica);
        exec(QStringLiteral("DELETE FROM HISTORICO WHERE NOME = 'TIPO'"));
    }

    // The form's drop-down writes the flag of the row being edited.
    void creditoDebitoPelaLista()
    {
        TfHistorico w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.rbTodos->setChecked(true);
        acionar(w, w.aPesquisar);
        QVERIFY(m_dm->cdsHistorico.locate(QStringLiteral("CODIGO"), {101}));
        m_dm->cdsHistorico.edit();
        QCOMPARE(w.dbcbCreditoDebito->currentText(), QStringLiteral("C"));
        QTest::keyClick(w.dbcbCreditoDebito, Qt::Key_Down);
        m_dm->cdsHistorico.post();
        acionar(w, w.aAplicar);
        const auto db = m_dm->sqlcPrincipal.query(QStringLiteral("SELECT CREDITO_DEBITO FROM HISTORICO WHERE CODIGO = 101"));
        QCOMPARE(db.rows.first().first().toString(), QStringLiteral("D"));
    }
};

QTEST_MAIN(TestSimpleRegisters)
#include "tst_simple_registers.moc"
