// The invoice and return-call header registers over a real database: their query texts and
// filters, the search enabling, the preset code, F9 on the saved searches, closing a header
// through FECHADA, and a code another workstation took while a header was written.
#include "data/dataset/provider.h"
#include "data/firebird/statement.h"
#include "data/firebird/transaction.h"
#include "framework/tfpesquisa.h"
#include "registerfixture.h"
#include "stock/tfce.h"
#include "stock/tfnota.h"
#include "anotherworkstation.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <chrono>
#include <thread>

using namespace velto;
using velto::test::RegisterFixture;

namespace {

std::unique_ptr<HeaderRegister> make(const QString &which)
{
    if (which == QLatin1String("CE"))
        return std::make_unique<TfCE>();
    return std::make_unique<TfNota>();
}

QDate d(int month, int day)
{
    return QDate(2026, month, day);
}

// The top-level modal register shown now, if any.
template<typename T>
T *modalWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *w = qobject_cast<T *>(top); w && w->isModal() && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

class TestTfNotaCE : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;

    TdmA &dm() { return m_fx->dm(); }

    static void tables()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("Nota") << QStringLiteral("Nota");
        QTest::newRow("CE") << QStringLiteral("CE");
    }

    static QString table(const QString &which) { return which == QLatin1String("CE") ? which : QStringLiteral("NOTA"); }

    void show(TfCadastro &w)
    {
        QVERIFY(RegisterFixture::show(w));
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
    }

    static QList<int> sorted(QList<int> codes)
    {
        std::sort(codes.begin(), codes.end());
        return codes;
    }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        TfCadastro::savedSearchFactory() = [] { return new TfPesquisa(nullptr); };
    }
    void cleanupTestCase()
    {
        TfCadastro::savedSearchFactory() = {};
        m_fx.reset();
    }

    // Three headers of each kind with known codes, own numbers and dates.
    void init()
    {
        m_fx->resetMessages();
        dm().cdsNota.close();
        dm().cdsCE.close();
        dm().NomePesquisa.clear();
        m_fx->exec(QStringLiteral("DELETE FROM PESQUISA"));
        for (const char *t : {"NOTA", "CE"}) {
            const QString tabela = QLatin1String(t);
            m_fx->exec(QStringLiteral("DELETE FROM %1").arg(tabela));
            const QString vencimento = tabela == QLatin1String("CE") ? QStringLiteral(", VENCIMENTO") : QString();
            const QString valor = tabela == QLatin1String("CE") ? QStringLiteral(", :E") : QString();
            const QString sql = QStringLiteral("INSERT INTO %1 (CODIGO, CODIGOF, EMISSAO, ALTERACAO%2) "
                                               "VALUES (:C, :F, :E, :A%3)").arg(tabela, vencimento, valor);
            m_fx->exec(sql, {10, 1000, d(1, 10), d(2, 1)});
            m_fx->exec(sql, {11, 1100, d(3, 15), d(3, 20)});
            m_fx->exec(sql, {12, 1200, d(6, 1), d(6, 2)});
        }
    }

    void queryTexts_data() { tables(); }
    void queryTexts()
    {
        QFETCH(QString, which);
        const auto w = make(which);
        const RegisterDefinition &def = w->definition();
        const QString t = table(which);
        const QString columns = which == QLatin1String("CE")
                                    ? QStringLiteral("ID, CODIGO, CODIGOF, EMISSAO, ALTERACAO, VENCIMENTO, FECHADA, USUARIO, OBSERVACAO ")
                                    : QStringLiteral("ID, CODIGO, CODIGOF, EMISSAO, ALTERACAO, FECHADA, USUARIO, OBSERVACAO ");
        QCOMPARE(def.SelectNenhum, QStringLiteral("SELECT ") + columns + QStringLiteral("FROM ") + t + QStringLiteral(" WHERE ID = 0"));
        QCOMPARE(def.SelectPesquisa, QStringLiteral("SELECT ") + columns + QStringLiteral("FROM ") + t
                                         + QStringLiteral(" WHERE CODIGO = :CODIGO"));
        QCOMPARE(def.SelectTodos, QStringLiteral("SELECT ") + columns + QStringLiteral("FROM ") + t + u' ');
        QCOMPARE(def.windowName(), which == QLatin1String("CE") ? QStringLiteral("Chamada Encalhe") : QStringLiteral("Nota"));
        QCOMPARE(w->windowTitle(), def.windowName());
        QCOMPARE(w->HelpContext(), which == QLatin1String("CE") ? 310 : 210);
        // the due date is on the return call's form and grid only, and never a filter
        QCOMPARE(w->dbeVencimento != nullptr, which == QLatin1String("CE"));
        QVERIFY(!w->control(QStringLiteral("dtpVencimentoDe")));
        QCOMPARE(w->dbeAlteracao->isReadOnly(), which == QLatin1String("CE"));
        QVERIFY(w->dbeCodigo->isReadOnly() && w->dbeUsuario->isReadOnly());
        QCOMPARE(w->dbeCodigof->toolTip(),
                 QStringLiteral("Códigof ") + def.windowName() + QStringLiteral("\r\nDefinido pelo fornecedor"));
    }

    // The eight conditions in order, each only while its control is set, with its parameter;
    // and the rows they find.
    void filterCommand_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QStringList>("codes");      // eCodigoDe, eCodigoAte, eCodigofDe, eCodigofAte
        QTest::addColumn<QList<QDate>>("dates");     // the four pickers; an invalid date: unchecked
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QList<int>>("found");
        const QDate none;
        for (const QString &which : {QStringLiteral("Nota"), QStringLiteral("CE")}) {
            const auto row = [&which](const char *name) -> QTestData & {
                return QTest::newRow(qPrintable(which + u' ' + QLatin1String(name))) << which;
            };
            row("codes") << QStringList{"10", "11", "", ""} << QList<QDate>{none, none, none, none}
                         << "WHERE CODIGO >= :CODIGO_DE AND CODIGO <= :CODIGO_ATE "
                         << QVariantMap{{"CODIGO_DE", 10}, {"CODIGO_ATE", 11}} << QList<int>{10, 11};
            row("own numbers") << QStringList{"", "", "1100", "1200"} << QList<QDate>{none, none, none, none}
                               << "WHERE CODIGOF >= :CODIGOF_DE AND CODIGOF <= :CODIGOF_ATE "
                               << QVariantMap{{"CODIGOF_DE", 1100}, {"CODIGOF_ATE", 1200}} << QList<int>{11, 12};
            row("issued up to") << QStringList{"", "", "", ""} << QList<QDate>{none, d(3, 15), none, none}
                                << "WHERE EMISSAO <= :EMISSAO_ATE " << QVariantMap{{"EMISSAO_ATE", d(3, 15)}}
                                << QList<int>{10, 11};
            row("changed from") << QStringList{"", "", "", ""} << QList<QDate>{none, none, d(3, 20), none}
                                << "WHERE ALTERACAO >= :ALTERACAO_DE " << QVariantMap{{"ALTERACAO_DE", d(3, 20)}}
                                << QList<int>{11, 12};
            row("all eight") << QStringList{"10", "12", "1000", "1200"}
                             << QList<QDate>{d(1, 1), d(12, 31), d(2, 1), d(3, 20)}
                             << "WHERE CODIGO >= :CODIGO_DE AND CODIGO <= :CODIGO_ATE AND CODIGOF >= :CODIGOF_DE "
                                "AND CODIGOF <= :CODIGOF_ATE AND EMISSAO >= :EMISSAO_DE AND EMISSAO <= :EMISSAO_ATE "
                                "AND ALTERACAO >= :ALTERACAO_DE AND ALTERACAO <= :ALTERACAO_ATE "
                             << QVariantMap{{"CODIGO_DE", 10}, {"CODIGO_ATE", 12}, {"CODIGOF_DE", 1000},
                                            {"CODIGOF_ATE", 1200}, {"EMISSAO_DE", d(1, 1)}, {"EMISSAO_ATE", d(12, 31)},
                                            {"ALTERACAO_DE", d(2, 1)}, {"ALTERACAO_ATE", d(3, 20)}}
                             << QList<int>{10, 11};
        }
    }

    void filterCommand()
    {
        QFETCH(QString, which);
        QFETCH(QStringList, codes);
        QFETCH(QList<QDate>, dates);
        QFETCH(QString, condition);
        QFETCH(QVariantMap, parameters);
        QFETCH(QList<int>, found);
        const auto w = make(which);
        show(*w);
        const QList<QLineEdit *> edits{w->eCodigoDe, w->eCodigoAte, w->eCodigofDe, w->eCodigofAte};
        for (int i = 0; i < edits.size(); ++i)
            edits[i]->setText(codes[i]);
        const QList<DatePicker *> pickers{w->dtpEmissaoDe, w->dtpEmissaoAte, w->dtpAlteracaoDe, w->dtpAlteracaoAte};
        for (int i = 0; i < pickers.size(); ++i)
            if (dates[i].isValid()) {
                pickers[i]->setDate(dates[i]);
                pickers[i]->setChecked(true);
            }
        RegisterFixture::trigger(*w, w->aPesquisar);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        const Provider &dsp = dm().provedor(*w->dsCadastro());
        QCOMPARE(dsp.sql(), w->definition().SelectTodos + condition);
        QCOMPARE(dsp.params(), parameters);
        QCOMPARE(sorted(RegisterFixture::codes(*w->dsCadastro())), found);
        QCOMPARE(w->pcCadastro->currentWidget(), w->tsLista);
    }

    // Leaving the first code edit copies it into the second, so one code finds exactly it.
    void oneCodeTypedFindsIt_data() { tables(); }
    void oneCodeTypedFindsIt()
    {
        QFETCH(QString, which);
        const auto w = make(which);
        show(*w);
        for (auto [from, to, next, code] : {std::tuple{w->eCodigoDe, w->eCodigoAte, w->eCodigofDe, 11},
                                            std::tuple{w->eCodigofDe, w->eCodigofAte, w->eCodigoDe, 1100}}) {
            to->setText(QStringLiteral("99999"));
            from->setFocus();
            QTest::keyClicks(from, QString::number(code));
            next->setFocus();
            QCOMPARE(to->text(), QString::number(code));
            RegisterFixture::trigger(*w, w->aPesquisar);
            QCOMPARE(RegisterFixture::codes(*w->dsCadastro()), QList<int>{11});
            w->rbTodos->click();   // a click on another mode empties the filters
            w->rbFiltro->click();
        }
        // leaving it empty empties the other one too
        w->eCodigoAte->setText(QStringLiteral("12"));
        w->eCodigoDe->setFocus();
        w->eCodigofDe->setFocus();
        QVERIFY(w->eCodigoAte->text().isEmpty());
    }

    // A code beyond a 32-bit integer is refused when the search runs; no rows stay listed.
    void codeBeyondIntegerIsRefused()
    {
        TfNota w;
        show(w);
        w.eCodigoDe->setText(QStringLiteral("2147483648"));
        RegisterFixture::trigger(w, w.aPesquisar);
        QCOMPARE(m_fx->errors().size(), 1);
        QVERIFY(!w.dsCadastro()->isActive());
    }

    // Filtro needs a code typed or a date checked; Personalizada a saved search chosen;
    // Todos nothing. A click on another mode empties the codes and puts the pickers back.
    void searchEnabling_data() { tables(); }
    void searchEnabling()
    {
        QFETCH(QString, which);
        const auto w = make(which);
        m_fx->exec(QStringLiteral("INSERT INTO PESQUISA (NOME, JANELA, SQL) VALUES ('Abertas', :J, 'WHERE FECHADA = ''N''')"),
                   {w->definition().windowName()});
        show(*w);
        const auto enabled = [&w] {
            w->updateActions();
            return w->aPesquisar->isEnabled();
        };
        QVERIFY(w->rbFiltro->isChecked());
        QVERIFY(!enabled());
        for (QLineEdit *e : {w->eCodigoDe, w->eCodigoAte, w->eCodigofDe, w->eCodigofAte}) {
            e->setText(QStringLiteral("1"));
            QVERIFY2(enabled(), qPrintable(e->objectName()));
            e->clear();
        }
        for (DatePicker *p : {w->dtpEmissaoDe, w->dtpEmissaoAte, w->dtpAlteracaoDe, w->dtpAlteracaoAte}) {
            p->setDate(d(5, 5));
            p->setChecked(true);
            QVERIFY2(enabled(), qPrintable(p->objectName()));
        }
        w->eCodigofDe->setText(QStringLiteral("7"));

        w->rbPersonalizada->click();
        for (DatePicker *p : {w->dtpEmissaoDe, w->dtpEmissaoAte, w->dtpAlteracaoDe, w->dtpAlteracaoAte}) {
            QVERIFY(!p->isChecked());
            QCOMPARE(p->date(), QDate::currentDate());
        }
        QVERIFY(w->eCodigofDe->text().isEmpty());
        QVERIFY(!enabled());
        w->cbPersonalizada->showPopup();   // the first drop-down fills the list
        w->cbPersonalizada->hidePopup();
        QCOMPARE(w->cbPersonalizada->count(), 1);
        w->cbPersonalizada->setCurrentIndex(0);
        QVERIFY(enabled());
        w->dbeCodigo->setFocus();
        w->bContar->setFocus();   // entering the count button chooses Todos
        QVERIFY(w->rbTodos->isChecked());
        QVERIFY(enabled());
        w->dtpEmissaoAte->setFocus();   // entering a filter chooses Filtro
        QVERIFY(w->rbFiltro->isChecked());
        QVERIFY(!enabled());
    }

    // The count is of the whole table, whatever was searched, and chooses Todos; the filters
    // typed stay, as no mode's button was clicked.
    void countsTheWholeTable_data() { tables(); }
    void countsTheWholeTable()
    {
        QFETCH(QString, which);
        const auto w = make(which);
        show(*w);
        w->eCodigoDe->setText(QStringLiteral("12"));
        w->eCodigoAte->setText(QStringLiteral("12"));
        RegisterFixture::trigger(*w, w->aPesquisar);
        QCOMPARE(w->dsCadastro()->recordCount(), 1);
        w->eCodigoDe->setText(QStringLiteral("12"));
        RegisterFixture::trigger(*w, w->aContar);
        const auto &box = m_fx->messages().shown.last();
        QCOMPARE(box.caption, QStringLiteral("Total Registro"));
        QCOMPARE(box.text, QStringLiteral("3"));
        QVERIFY(w->rbTodos->isChecked());
        QCOMPARE(w->eCodigoDe->text(), QStringLiteral("12"));
    }

    // A preset code opens on that header alone (none when no header has it); 0 keeps the
    // rows an open dataset has.
    void presetCode_data() { tables(); }
    void presetCode()
    {
        QFETCH(QString, which);
        {
            const auto w = make(which);
            w->Codigo = 11;
            show(*w);
            QCOMPARE(RegisterFixture::codes(*w->dsCadastro()), QList<int>{11});
            QCOMPARE(dm().provedor(*w->dsCadastro()).sql(), w->definition().SelectPesquisa);
            w->close();
        }
        {
            const auto w = make(which);
            w->Codigo = 99;
            show(*w);
            QVERIFY(w->dsCadastro()->isActive() && w->dsCadastro()->isEmpty());
            w->rbTodos->setChecked(true);
            RegisterFixture::trigger(*w, w->aPesquisar);
            QCOMPARE(w->dsCadastro()->recordCount(), 3);
            w->dsCadastro()->locate(QStringLiteral("CODIGO"), {12});
            w->close();
        }
        // as the return-call report and the item windows use it: modal, then the current row
        QList<int> seen{-1};
        QTimer::singleShot(0, [&seen] {
            if (auto *w = modalWindow<HeaderRegister>()) {
                seen = RegisterFixture::codes(*w->dsCadastro());
                w->close();
            }
        });
        TfCadastro::showAsLookup(make(which).release(), 0);
        QCOMPARE(sorted(seen), (QList<int>{10, 11, 12}));
        const DataSet &cds = which == QLatin1String("CE") ? dm().cdsCE : dm().cdsNota;
        QCOMPARE(cds.fieldByName(QStringLiteral("CODIGO")).asInteger(), 12);
    }

    // F9 opens the saved searches on the one chosen here; on closing, the search current
    // there is chosen here, or the first one when there was none.
    void savedSearchesByF9_data() { tables(); }
    void savedSearchesByF9()
    {
        QFETCH(QString, which);
        const auto w = make(which);
        const QString janela = w->definition().windowName();
        for (const char *nome : {"Alfa", "Beta"})
            m_fx->exec(QStringLiteral("INSERT INTO PESQUISA (NOME, JANELA, SQL) VALUES (:N, :J, 'ORDER BY CODIGO')"),
                       {QLatin1String(nome), janela});
        m_fx->exec(QStringLiteral("INSERT INTO PESQUISA (NOME, JANELA, SQL) VALUES ('Outra', 'Assunto', 'ORDER BY 1')"));
        show(*w);
        w->cbPersonalizada->showPopup();
        w->cbPersonalizada->hidePopup();
        w->cbPersonalizada->setCurrentIndex(w->cbPersonalizada->findText(QStringLiteral("Beta")));
        QCOMPARE(w->aPesquisa->shortcut(), QKeySequence(Qt::Key_F9));

        // opened on Beta; a new search written there is the one chosen here afterwards
        QStringList opened;
        QTimer::singleShot(0, [&] {
            auto *p = modalWindow<TfPesquisa>();
            if (!p)
                return;
            DataSet &cds = *p->dsCadastro();
            for (cds.first(); !cds.eof(); cds.next())
                opened << cds.fieldByName(QStringLiteral("NOME")).asString();
            cds.append();
            cds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Gama"));
            cds.fieldByName(QStringLiteral("JANELA")).setValue(janela);
            cds.fieldByName(QStringLiteral("SQL")).setValue(QStringLiteral("WHERE CODIGO = 12"));
            cds.post();
            p->Aplicar();
            p->close();
        });
        RegisterFixture::trigger(*w, w->aPesquisa);
        QCOMPARE(opened, QStringList{QStringLiteral("Beta")});
        QCOMPARE(w->cbPersonalizada->count(), 3);
        QCOMPARE(w->cbPersonalizada->currentText(), QStringLiteral("Gama"));
        w->rbPersonalizada->setChecked(true);
        w->cbPersonalizada->setCurrentIndex(w->cbPersonalizada->findText(QStringLiteral("Gama")));
        RegisterFixture::trigger(*w, w->aPesquisar);
        QCOMPARE(RegisterFixture::codes(*w->dsCadastro()), QList<int>{12});

        // closed on an empty list: the first entry; nothing chosen: it opens without a preset
        w->cbPersonalizada->setCurrentIndex(-1);
        bool empty = false;
        QTimer::singleShot(0, [&] {
            if (auto *p = modalWindow<TfPesquisa>()) {
                empty = p->dsCadastro()->isActive() && p->dsCadastro()->isEmpty();
                p->close();
            }
        });
        RegisterFixture::trigger(*w, w->aPesquisa);
        QVERIFY(empty);
        QCOMPARE(w->cbPersonalizada->currentText(), QStringLiteral("Alfa"));
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
    }

    // Closing and reopening a header: FECHADA through its list and the shared "S"/"N" text,
    // the note typed, each applied and read back from the database.
    void closeAndNote_data() { tables(); }
    void closeAndNote()
    {
        QFETCH(QString, which);
        const auto w = make(which);
        w->Codigo = 10;
        show(*w);
        DataSet &cds = *w->dsCadastro();
        QCOMPARE(cds.fieldByName(QStringLiteral("FECHADA")).asString(), QStringLiteral("N"));
        QCOMPARE(w->dbcbFechada->currentText(), QStringLiteral("N"));
        w->pcCadastro->setCurrentWidget(w->tsFormulario);
        w->dbcbFechada->setCurrentIndex(w->dbcbFechada->findText(QStringLiteral("S")));
        emit w->dbcbFechada->textActivated(QStringLiteral("S"));
        w->dbeObservacao->setFocus();
        QTest::keyClicks(w->dbeObservacao, QStringLiteral("conferida"));
        RegisterFixture::trigger(*w, w->aAplicar);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        const QString lida = QStringLiteral("SELECT FECHADA || '|' || OBSERVACAO FROM %1 WHERE CODIGO = 10").arg(table(which));
        QCOMPARE(m_fx->scalar(lida).toString(), QStringLiteral("S|conferida"));

        // the shared text handler: lower case is taken, anything else leaves the flag alone
        cds.edit();
        cds.fieldByName(QStringLiteral("FECHADA")).setEditText(QStringLiteral("x"));
        QCOMPARE(cds.fieldByName(QStringLiteral("FECHADA")).asString(), QStringLiteral("S"));
        cds.fieldByName(QStringLiteral("FECHADA")).setEditText(QStringLiteral("n"));
        cds.fieldByName(QStringLiteral("OBSERVACAO")).setValue(QStringLiteral("reaberta"));
        RegisterFixture::trigger(*w, w->aAplicar);
        QCOMPARE(m_fx->scalar(lida).toString(), QStringLiteral("N|reaberta"));
        QVERIFY(!w->hasPendingChanges());
    }

    // A new header's code is the highest plus one; when another workstation stores that
    // number while this one writes, this header takes the next one instead of failing.
    void codeTakenMeanwhileIsTakenAgain_data() { tables(); }
    void codeTakenMeanwhileIsTakenAgain()
    {
        QFETCH(QString, which);
        const auto w = make(which);
        show(*w);
        const QString t = table(which);
        DataSet &cds = *w->dsCadastro();
        cds.append();
        cds.fieldByName(QStringLiteral("CODIGOF")).setValue(7777);
        cds.post();

        fb::Connection other;
        other.setParams(m_fx->db().params());
        other.attach();
        auto transaction = velto::test::writingTransaction(other);
        {
            fb::Statement st(other, QStringLiteral("INSERT INTO %1 (CODIGO, CODIGOF) VALUES (13, 9999)").arg(t));
            st.execute(*transaction);
        }
        std::thread commits([&transaction] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            transaction->commit();
        });
        RegisterFixture::trigger(*w, w->aAplicar);
        commits.join();

        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));
        QVERIFY(!w->hasPendingChanges());
        QCOMPARE(cds.fieldByName(QStringLiteral("CODIGO")).asInteger(), 14);
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT CODIGO FROM %1 WHERE CODIGOF = 7777").arg(t)).toInt(), 14);
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT CODIGO FROM %1 WHERE CODIGOF = 9999").arg(t)).toInt(), 13);
    }

    // A code typed by hand that is taken stays refused: only the database's number is
    // taken again.
    void typedCodeTakenIsRefused()
    {
        TfNota w;
        show(w);
        DataSet &cds = *w.dsCadastro();
        cds.append();
        cds.fieldByName(QStringLiteral("CODIGO")).setValue(11);
        cds.post();
        RegisterFixture::trigger(w, w.aAplicar);
        QCOMPARE(m_fx->errors().size(), 1);
        QVERIFY(m_fx->errors().first().startsWith(QStringLiteral("Registro com este código já existe")));
        QVERIFY(w.hasPendingChanges());
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT COUNT(*) FROM NOTA")).toInt(), 3);
        w.aCancelarExecute();
    }

    // The return-call report command: declared on Shift+F12 and in the popup menu, disabled
    // until the report is there; then it opens it on the current return call.
    void returnCallReportCommand()
    {
        TfCE w;
        QCOMPARE(w.aRelatorioCE->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F12));
        QCOMPARE(w.aRelatorioCE->text(), QStringLiteral("Relatório Chamada Encalhe..."));
        QCOMPARE(w.aRelatorioCE->toolTip(), QStringLiteral("Relatório Chamada Encalhe"));
        QVERIFY(w.pmBase->actions().contains(w.aRelatorioCE));
        w.Codigo = 11;
        show(w);
        QCOMPARE(w.aRelatorioCE->property("Tag").toInt(), 460);
        QVERIFY(!w.aRelatorioCE->isEnabled());

        QStringList asked;
        TfCE::returnCallReport() = [&asked](const QString &codigo, const QString &codigof) { asked << codigo << codigof; };
        const auto unset = qScopeGuard([] { TfCE::returnCallReport() = {}; });
        RegisterFixture::trigger(w, w.aRelatorioCE);
        QCOMPARE(asked, (QStringList{"11", "1100"}));
        w.Codigo = 99;
        w.close();
        show(w);
        w.updateActions();
        QVERIFY(!w.aRelatorioCE->isEnabled());   // no return call to report on
    }
};

QTEST_MAIN(TestTfNotaCE)
#include "tst_tfnota_ce.moc"
