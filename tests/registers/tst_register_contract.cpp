// What every register window does, one table row per register: it opens on no row with its
// caption and rights codes, its query texts and count prepare against the real schema, it
// searches in the three modes, searches by Enter from its last filter edit with what was typed,
// opens on a preset code as a lookup, and a row inserted, changed and deleted through it
// reaches the database. A new register adds one row here and
// tests only its own special cases elsewhere.
#include "clerk.h"
#include "common/error.h"
#include "data/firebird/statement.h"
#include "framework/tfpesquisa.h"
#include "registerfixture.h"
#include "registers/tfassunto.h"
#include "registers/tfautor.h"
#include "registers/tfcliente.h"
#include "registers/tfeditora.h"
#include "registers/tffornecedor.h"
#include "registers/tfgrupo.h"
#include "registers/tfhistorico.h"
#include "stock/tfce.h"
#include "stock/tfnota.h"
#include "stock/tfceitem.h"
#include "stock/tfnotaitem.h"
#include "registers/tfvendedor.h"
#include "registers/tfproduto.h"
#include "registers/tfencomenda.h"
#include "registers/tfedicao.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

using namespace velto;
using velto::test::Clerk;
using velto::test::RegisterCase;
using velto::test::RegisterFixture;

namespace {

void named(DataSet &cds, const QString &name)
{
    cds.fieldByName(QStringLiteral("NOME")).setValue(name);
}

QList<RegisterCase> registers()
{
    const auto nameOnly = [](DataSet &cds) { named(cds, QStringLiteral("CONTRATO")); };
    // a header takes its dates from the new row; only a note is typed
    const auto noted = [](DataSet &cds) {
        cds.fieldByName(QStringLiteral("OBSERVACAO")).setValue(QStringLiteral("CONTRATO"));
    };
    return {
        {QStringLiteral("TfAssunto"), [] { return new TfAssunto; }, 650, nameOnly},
        {QStringLiteral("TfGrupo"), [] { return new TfGrupo; }, 690, nameOnly},
        {QStringLiteral("TfHistorico"), [] { return new TfHistorico; }, 710, nameOnly},
        {QStringLiteral("TfEditora"), [] { return new TfEditora; }, 670, nameOnly},
        {QStringLiteral("TfAutor"), [] { return new TfAutor; }, 610, nameOnly},
        {QStringLiteral("TfFornecedor"), [] { return new TfFornecedor; }, 550, nameOnly},
        {QStringLiteral("TfCliente"), [] { return new TfCliente; }, 510, nameOnly},
        {QStringLiteral("TfVendedor"), [] { return new TfVendedor; }, 530, nameOnly},
        {QStringLiteral("TfProduto"), [] { return new TfProduto; }, 570,
         [](DataSet &cds) {
             named(cds, QStringLiteral("CONTRATO"));
             dmA->sqlcPrincipal.execute(QStringLiteral("UPDATE OR INSERT INTO FORNECEDOR (ID, CODIGO, NOME) "
                                                       "VALUES (1, 1, 'CONTRATO') MATCHING (ID)"));
             for (const char *f : {"FORNECEDOR_ID", "EDITORA_ID", "AUTOR_ID", "ASSUNTO_ID", "GRUPO_ID"})
                 cds.fieldByName(QLatin1String(f)).setValue(1);
         },
         true, QStringLiteral("NOME"), true},
        {QStringLiteral("TfEncomenda"), [] { return new TfEncomenda; }, 750,
         [](DataSet &cds) {
             dmA->sqlcPrincipal.execute(QStringLiteral("UPDATE OR INSERT INTO FORNECEDOR (ID, CODIGO, NOME) "
                                                       "VALUES (1, 1, 'CONTRATO') MATCHING (ID)"));
             dmA->sqlcPrincipal.execute(QStringLiteral(
                 "UPDATE OR INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, "
                 "GRUPO_ID) VALUES (1, 1, 'CONTRATO', 1, 1, 1, 1, 1) MATCHING (ID)"));
             // the seeded customer and seller
             for (const char *f : {"PRODUTO_ID", "CLIENTE_ID", "VENDEDOR_ID"})
                 cds.fieldByName(QLatin1String(f)).setValue(1);
         },
         true, QStringLiteral("OBSERVACAO")},
        {QStringLiteral("TfEdicao"), [] { return new TfEdicao; }, 590,
         [](DataSet &cds) {
             dmA->sqlcPrincipal.execute(QStringLiteral("UPDATE OR INSERT INTO FORNECEDOR (ID, CODIGO, NOME) "
                                                       "VALUES (1, 1, 'CONTRATO') MATCHING (ID)"));
             dmA->sqlcPrincipal.execute(QStringLiteral(
                 "UPDATE OR INSERT INTO PRODUTO (ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, "
                 "ASSUNTO_ID, GRUPO_ID) VALUES (1, 1, 1, 'CONTRATO', 1, 1, 1, 1, 1) MATCHING (ID)"));
             for (const char *f : {"PRODUTO_ID", "PRODUTO_CODIGO", "PRODUTO_CODIGOF"})
                 cds.fieldByName(QLatin1String(f)).setValue(1);
             cds.fieldByName(QStringLiteral("PRODUTO_NOME")).setValue(QStringLiteral("CONTRATO"));
             cds.fieldByName(QStringLiteral("EDICAO_CAPA")).setValue(QStringLiteral("1"));
             cds.fieldByName(QStringLiteral("OBSERVACAO")).setValue(QStringLiteral("CONTRATO"));
         },
         true, QStringLiteral("OBSERVACAO"), true},
        {QStringLiteral("TfPesquisa"), [] { return new TfPesquisa; }, 630,
         [](DataSet &cds) {
             named(cds, QStringLiteral("CONTRATO"));
             cds.fieldByName(QStringLiteral("JANELA")).setValue(QStringLiteral("Assunto"));
             cds.fieldByName(QStringLiteral("SQL")).setValue(QStringLiteral("WHERE 1 = 1"));
         }},
        {QStringLiteral("TfNota"), [] { return new TfNota; }, 210, noted, true, QStringLiteral("OBSERVACAO")},
        {QStringLiteral("TfCE"), [] { return new TfCE; }, 310, noted, true, QStringLiteral("OBSERVACAO")},
        // items have no code of their own: their edits are their window's own tests
        {QStringLiteral("TfNotaItem"), [] { return new TfNotaItem; }, 250, {}, false, {}, false, false},
        {QStringLiteral("TfCEItem"), [] { return new TfCEItem; }, 350, {}, false, {}, false, false},
    };
}

int tagOf(QAction *a)
{
    return a->property("Tag").toInt();
}

} // namespace

class TestRegisterContract : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;

    RegisterCase current()
    {
        QFETCH(int, which);
        return registers().at(which);
    }

    void rows()
    {
        QTest::addColumn<int>("which");
        const auto all = registers();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(qPrintable(all[i].name)) << i;
    }

    // Searches in the window's current mode and checks the list page shows the result.
    void search(TfCadastro &w)
    {
        RegisterFixture::trigger(w, w.aPesquisar);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QVERIFY(w.dsCadastro()->isActive());
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsLista);
    }

private slots:
    void initTestCase() { m_fx = std::make_unique<RegisterFixture>(); }
    void cleanupTestCase() { m_fx.reset(); }
    void init() { m_fx->resetMessages(); }

    void opens_data() { rows(); }
    void opens()
    {
        const RegisterCase r = current();
        std::unique_ptr<TfCadastro> w(r.create());
        DataSet *cds = w->dsCadastro();
        QVERIFY(cds);
        cds->close();
        QVERIFY(RegisterFixture::show(*w));
        QCOMPARE(w->windowTitle(), w->definition().caption);
        QVERIFY(!w->windowIcon().isNull());
        QVERIFY(cds->isActive() && cds->isEmpty());   // opens on no row
        QVERIFY(w->rbFiltro->isChecked());
        QCOMPARE(w->HelpContext(), r.base);
        QCOMPARE(tagOf(w->aInsert), r.base + 1);
        QCOMPARE(tagOf(w->aUpdate), r.base + 2);
        QCOMPARE(tagOf(w->aDelete), r.base + 3);
        // every control the definition names exists, bound or placed
        for (const FormField &f : w->definition().fields)
            QVERIFY2(w->control(f.name), qPrintable(f.name));
        for (const SearchFilter &f : w->definition().filters)
            for (const QString &name : f.names)
                QVERIFY2(w->control(name), qPrintable(name));
    }

    void queriesPrepare_data() { rows(); }
    void queriesPrepare()
    {
        const RegisterCase r = current();
        std::unique_ptr<TfCadastro> w(r.create());
        const RegisterDefinition &d = w->definition();
        QStringList texts{d.SelectNenhum, d.SelectTodos, QStringLiteral("SELECT COUNT(ID) FROM ") + d.table};
        if (r.byCode)
            texts << d.SelectPesquisa;
        QVERIFY(d.SelectTodos.endsWith(u' '));
        for (const QString &sql : texts) {
            fb::Statement statement(m_fx->dm().sqlcPrincipal, sql);
            try {
                statement.prepare();
            } catch (const Error &e) {
                QFAIL(qPrintable(sql + QStringLiteral("\n") + e.message()));
            }
        }
    }

    // A value typed into the last filter edit of the search page and Enter pressed until the
    // list shows: Enter goes to "Pesquisar", Enter there searches, and the search is the
    // filter's, which still holds the value.
    void enterSearchesFromTheLastFilter_data() { rows(); }
    void enterSearchesFromTheLastFilter()
    {
        const RegisterCase r = current();
        std::unique_ptr<TfCadastro> w(r.create());
        QVERIFY(Clerk::bringUp(w.get()));
        QVERIFY(Clerk::press(Qt::Key_P, Qt::AltModifier));   // "&Pesquisa"
        QLineEdit *last = nullptr;
        for (QWidget *f = w->rbFiltro->nextInFocusChain(); f != w->bPesquisar; f = f->nextInFocusChain())
            if (w->tsPesquisa->isAncestorOf(f) && f->isVisible() && (f->focusPolicy() & Qt::TabFocus)
                && qstrcmp(f->metaObject()->className(), "QLineEdit") == 0
                && f->objectName() != QLatin1String("qt_spinbox_lineedit"))
                last = static_cast<QLineEdit *>(f);
        QVERIFY(last);
        Clerk::click(last);
        QVERIFY(Clerk::type(QStringLiteral("9")));
        int pressed = 0;
        while (w->pcCadastro->currentWidget() != w->tsLista && pressed < 15) {
            QVERIFY(Clerk::press(Qt::Key_Return));
            ++pressed;
        }
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QCOMPARE(w->pcCadastro->currentWidget(), w->tsLista);
        QCOMPARE(pressed, 2);
        QVERIFY(w->rbFiltro->isChecked());
        QCOMPARE(last->text(), QStringLiteral("9"));
        QVERIFY(m_fx->dm().provedor(*w->dsCadastro()).sql() != w->definition().SelectTodos);
        w->close();
        // the next window opens on no row, not on this search's
        w->dsCadastro()->close();
    }

    // Insert, search in every mode, open on the new code as a lookup, change, delete: each
    // step applied reaches the database.
    void editsAndSearches_data() { rows(); }
    void editsAndSearches()
    {
        const RegisterCase r = current();
        if (!r.coded)
            QSKIP("no code of its own");
        std::unique_ptr<TfCadastro> w(r.create());
        const RegisterDefinition &d = w->definition();
        DataSet &cds = *w->dsCadastro();
        QVERIFY(RegisterFixture::show(*w));

        cds.append();
        r.fill(cds);
        RegisterFixture::trigger(*w, w->aAplicar);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        const QVariant id = cds.fieldByName(QStringLiteral("ID")).value();
        const int codigo = int(cds.fieldByName(QStringLiteral("CODIGO")).asInteger());
        QVERIFY(codigo > 0);   // the database gave the code, and the row shows it
        const QString count = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = :ID").arg(d.table);
        QCOMPARE(m_fx->scalar(count, {id}).toInt(), 1);

        // Filtro with every filter filled: each condition and parameter is valid
        RegisterFixture::fillFilters(*w, QString::number(codigo), QString::number(codigo), QStringLiteral("CONTRATO"));
        QVERIFY(w->aPesquisarUpdate());
        search(*w);
        // Personalizada: a saved condition appended to SelectTodos
        m_fx->exec(QStringLiteral("INSERT INTO PESQUISA (NOME, JANELA, SQL) VALUES ('CONTRATO ORDEM', :J, 'ORDER BY 1')"),
                   {d.windowName()});
        w->cbPersonalizada->clear();
        w->cbPersonalizada->showPopup();
        w->cbPersonalizada->hidePopup();
        const int saved = w->cbPersonalizada->findText(QStringLiteral("CONTRATO ORDEM"));
        QVERIFY(saved >= 0);
        w->rbPersonalizada->setChecked(true);
        w->cbPersonalizada->setCurrentIndex(saved);
        search(*w);
        QVERIFY(RegisterFixture::codes(cds).contains(codigo));
        m_fx->exec(QStringLiteral("DELETE FROM PESQUISA WHERE NOME = 'CONTRATO ORDEM'"));
        // Todos
        w->rbTodos->setChecked(true);
        search(*w);
        QVERIFY(RegisterFixture::codes(cds).contains(codigo));

        if (r.byCode) {
            // the modal lookup on the new code shows that row alone and leaves it current
            QList<int> seen{-1};
            QTimer::singleShot(0, [&] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (auto *c = qobject_cast<TfCadastro *>(top); c && c->isModal() && c->isVisible()) {
                        seen = RegisterFixture::codes(*c->dsCadastro());
                        c->close();
                    }
            });
            TfCadastro::showAsLookup(r.create(), codigo);
            QCOMPARE(seen, QList<int>{codigo});
            if (cds.isActive())   // a register may close its dataset on closing
                QCOMPARE(cds.fieldByName(QStringLiteral("ID")).value(), id);
            w->rbTodos->setChecked(true);
            search(*w);
        }

        // change and delete, each applied
        QVERIFY(cds.locate(QStringLiteral("ID"), {id}));
        cds.edit();
        cds.fieldByName(r.textField).setValue(QStringLiteral("ALTERADO"));
        cds.post();
        RegisterFixture::trigger(*w, w->aAplicar);
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE ID = :ID").arg(r.textField, d.table), {id}).toString(),
                 QStringLiteral("ALTERADO"));
        QVERIFY(cds.locate(QStringLiteral("ID"), {id}));
        if (r.deleteWithShift)
            m_fx->dm().teclasModificadoras = [] { return Qt::KeyboardModifiers(Qt::ShiftModifier); };
        cds.deleteRecord();
        RegisterFixture::trigger(*w, w->aAplicar);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QCOMPARE(m_fx->scalar(count, {id}).toInt(), 0);
        QVERIFY(!w->hasPendingChanges());
    }
};

QTEST_MAIN(TestRegisterContract)
#include "tst_register_contract.moc"
