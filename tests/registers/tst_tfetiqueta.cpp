// The label dialog over a fresh database: the settings row shown at every show and kept by
// "Salvar", the strict whole numbers and the sheets refused at OK, and the labels command over
// the customers' list with changes not yet applied, read back from the preview.
#include "data/tdma/tdma.h"
#include "clerk.h"
#include "registerfixture.h"
#include "reportreadback.h"
#include "tills.h"
#include "registers/tfcliente.h"
#include "registers/tfetiqueta.h"
#include "framework/grid/tmdbgrid.h"
#include "reporting/reportenvironment.h"
#include "reporting/reportpreview.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QTabBar>
#include <QTabWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace velto;
using velto::test::RegisterFixture;

namespace {

const char *const kEdits[] = {"eMargemEsquerda", "eMargemDireita", "eMargemSuperior", "eMargemInferior",
                              "eLargura", "eAltura", "eEspaco", "eFonte"};

QStringList texts(const TfEtiqueta &d)
{
    QStringList out;
    for (const char *name : kEdits)
        out << d.findChild<QLineEdit *>(QLatin1StringView(name))->text();
    return out;
}

void setTexts(TfEtiqueta &d, const QStringList &values)
{
    for (int i = 0; i < 8; ++i)
        d.findChild<QLineEdit *>(QLatin1StringView(kEdits[i]))->setText(values[i]);
}

// Runs `step` on the modal window of class T once it is up; the watch can be stopped before.
template <typename T>
QTimer *whenModal(std::function<void(T *)> step)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            step(w);
        }
    });
    timer->start();
    return timer;
}

// The report's lines, without the empty ones that close the pages.
QStringList csvOf(const ReportDocument &doc)
{
    QStringList lines = velto::test::csvLines(doc);
    lines.removeAll(QString());
    return lines;
}

} // namespace

class TestTfEtiqueta : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        reportEnvironment().configurarImpressao = false;   // straight to the preview
        reportEnvironment().lerLoja = [] { return ShopIdentity{}; };
        m_fx->exec(QStringLiteral("INSERT INTO CLIENTE (CODIGO, NOME, ENDERECO, BAIRRO, CEP, CIDADE, UF) "
                                  "VALUES (30, 'Carla', 'Rua C', 'Boa Vista', '50050000', 'Recife', 'PE')"));
        m_fx->exec(QStringLiteral("INSERT INTO CLIENTE (CODIGO, NOME, ENDERECO, BAIRRO, CEP, CIDADE, UF) "
                                  "VALUES (10, 'Ana', 'Rua A', 'Centro', '01001000', 'São Paulo', 'SP')"));
        m_fx->exec(QStringLiteral("INSERT INTO CLIENTE (CODIGO, NOME, ENDERECO, BAIRRO, CEP, CIDADE, UF) "
                                  "VALUES (20, 'Bruno', 'Rua B', 'Sé', '20020000', 'Rio', 'RJ')"));
    }
    void cleanupTestCase() { m_fx.reset(); }
    void init()
    {
        m_fx->resetMessages();
        m_fx->exec(QStringLiteral("UPDATE CONFIGURAR SET ETIQUETA_MARGEM_ESQUERDA = 5, ETIQUETA_MARGEM_DIREITA = 0, "
                                  "ETIQUETA_MARGEM_SUPERIOR = 10, ETIQUETA_MARGEM_INFERIOR = 0, ETIQUETA_LARGURA = 99, "
                                  "ETIQUETA_ALTURA = 36, ETIQUETA_ESPACO = 2, ETIQUETA_FONTE = 9 WHERE ID = 1"));
        sessaoJanelas().retornarJanelaAnterior = {};
    }

    void showsTheSettingsRow()
    {
        m_fx->exec(QStringLiteral("UPDATE CONFIGURAR SET ETIQUETA_ESPACO = NULL WHERE ID = 1"));
        TfEtiqueta d;
        QCOMPARE(texts(d), QStringList(8, QStringLiteral("0")));   // before the show
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.windowTitle(), QStringLiteral("Etiqueta"));
        QCOMPARE(d.HelpContext(), 6);
        QCOMPARE(texts(d), (QStringList{"5", "0", "10", "0", "99", "36", "", "9"}));   // NULL: empty
        QCOMPARE(d.focusWidget(), d.eMargemEsquerda);
        QCOMPARE(d.eLargura->maxLength(), 10);
        QCOMPARE(d.eAltura->toolTip(), QStringLiteral("Atura da etiqueta."));
        QCOMPARE(d.pmBase->actions(), QList<QAction *>{d.aSalvar});
        QCOMPARE(d.aSalvar->text(), QStringLiteral("Salvar"));
        // only digits get in by the keyboard
        d.eFonte->clear();
        QTest::keyClicks(d.eFonte, QStringLiteral("1a-2 "));
        QCOMPARE(d.eFonte->text(), QStringLiteral("12"));
    }

    void savedGeometryIsShownNextTime()
    {
        const QStringList geometry{"7", "1", "12", "3", "64", "27", "2", "10"};
        {
            TfEtiqueta d;
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            setTexts(d, geometry);
            d.aSalvar->trigger();
            QVERIFY(m_fx->errors().isEmpty());
            QVERIFY(d.isVisible());   // saving does not close
            setTexts(d, QStringList(8, QStringLiteral("1")));   // changed for the run, not saved
            d.bCancelar->click();
        }
        TfEtiqueta again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(texts(again), geometry);
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT ETIQUETA_LARGURA + ETIQUETA_FONTE FROM CONFIGURAR")).toInt(), 74);
    }

    void notAWholeNumber_data()
    {
        QTest::addColumn<int>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << 0 << "" << "Margem Esquerda: informe um número inteiro.";
        QTest::newRow("pasted letters") << 4 << "9x" << "Largura: informe um número inteiro.";
        QTest::newRow("sign") << 6 << "-2" << "Espaço: informe um número inteiro.";
        QTest::newRow("beyond an integer") << 7 << "9999999999" << "Fonte: informe um número inteiro.";
    }

    // Refused by OK and by "Salvar" alike: the dialog stays with what was typed, the bad edit
    // focused, and the settings row unchanged.
    void notAWholeNumber()
    {
        QFETCH(int, edit);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TfEtiqueta d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto *e = d.findChild<QLineEdit *>(QLatin1StringView(kEdits[edit]));
        e->setValidator(nullptr);   // as a drop would, past the key filter
        e->setText(text);
        d.bOK->click();
        d.aSalvar->trigger();
        QCOMPARE(m_fx->errors(), (QStringList{message, message}));
        QVERIFY(d.isVisible());
        QCOMPARE(d.modalResult(), int(TfBase::mrNone));
        QCOMPARE(d.focusWidget(), e);
        QCOMPARE(e->text(), text);
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT ETIQUETA_LARGURA FROM CONFIGURAR")).toInt(), 99);
    }

    void okRefusesASheetWithoutRoom()
    {
        TfEtiqueta d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.eLargura->setText(QStringLiteral("2000"));
        d.bOK->click();
        QCOMPARE(m_fx->errors().size(), 1);
        QVERIFY2(m_fx->errors()[0].startsWith(QStringLiteral("A etiqueta não cabe na largura da página")),
                 qPrintable(m_fx->errors()[0]));
        QVERIFY(d.isVisible());
        d.eLargura->setText(QStringLiteral("99"));
        d.eFonte->setText(QStringLiteral("0"));
        d.bOK->click();
        QCOMPARE(m_fx->errors().last(), QStringLiteral("O tamanho da fonte deve ser maior que zero."));
    }

    void okClosesEvenWhenReportDialogsStayOpen()
    {
        sessaoJanelas().retornarJanelaAnterior = [] { return true; };
        TfEtiqueta d;
        whenModal<TfEtiqueta>([](TfEtiqueta *w) { w->bOK->click(); });
        QCOMPARE(d.ShowModal(), int(TfBase::mrOk));
        QCOMPARE(d.geometry().width, 99);
    }

    void savingWithoutTheSettingsRowSaysSo()
    {
        m_fx->exec(QStringLiteral("DELETE FROM CONFIGURAR"));
        TfEtiqueta d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(texts(d), QStringList(8, QStringLiteral("0")));   // nothing to show
        d.aSalvar->trigger();
        m_fx->exec(QStringLiteral("INSERT INTO CONFIGURAR (ID, ETIQUETA_LARGURA) VALUES (1, 99)"));
        QCOMPARE(m_fx->errors(),
                 QStringList{QStringLiteral("Não salvou a etiqueta: a configuração do sistema não foi encontrada.")});
    }

    // Another workstation writing the settings row while the clerk saves the geometry: the
    // save runs again once the other commits and both changes stay; held past the retry
    // budget, the clerk reads in Portuguese that nothing was saved, and nothing was.
    void savingBesideAnotherWorkstation_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<int>("width");   // stored afterwards
        QTest::newRow("commits while the save waits") << 600 << 64;
        QTest::newRow("holds past the budget") << 9000 << 99;
    }

    void savingBesideAnotherWorkstation()
    {
        QFETCH(int, holdMs);
        QFETCH(int, width);
        TfEtiqueta d;
        QVERIFY(velto::test::Clerk::bringUp(&d));
        velto::test::Clerk::click(d.eLargura);
        QVERIFY(velto::test::Clerk::retype(QStringLiteral("64")));

        velto::test::OpenTransaction other(m_fx->db().params(),
                                           QStringLiteral("UPDATE CONFIGURAR SET NOME_BANCA = 'Outra estação' WHERE ID = 1"),
                                           std::chrono::milliseconds(holdMs), true);
        QVERIFY(other.holding());
        velto::test::Clerk::rightClick(&d, QPoint(2, 2));
        QVERIFY(velto::test::Clerk::chooseInMenu(QStringLiteral("Salvar")));
        other.end();

        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT ETIQUETA_LARGURA FROM CONFIGURAR")).toInt(), width);
        QCOMPARE(m_fx->scalar(QStringLiteral("SELECT NOME_BANCA FROM CONFIGURAR")).toString(), QStringLiteral("Outra estação"));
        const QStringList errors = m_fx->errors();
        if (width == 64) {
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        } else {
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors.first().startsWith(QStringLiteral("Outra estação")), qPrintable(errors.first()));
            QVERIFY2(errors.first().contains(QStringLiteral("Nada foi gravado")), qPrintable(errors.first()));
        }
    }

    // The customers' list as the register holds it: an edit and a new row not applied, a
    // deleted row, no order of its own. The labels take CODIGO order and the changes; the
    // list keeps its changes and is left ordered by code.
    void labelsOfTheListedCustomers()
    {
        TdmA &dm = m_fx->dm();
        DataSet &cds = dm.cdsCliente;
        dm.provedor(cds).setSql(QStringLiteral("SELECT * FROM CLIENTE WHERE CODIGO >= 10 ORDER BY NOME DESC"));
        dm.Abrir(cds);
        QCOMPARE(RegisterFixture::codes(cds), (QList<int>{30, 20, 10}));
        QVERIFY(cds.locate(QStringLiteral("CODIGO"), {20}));
        cds.deleteRecord();
        QVERIFY(cds.locate(QStringLiteral("CODIGO"), {30}));
        cds.edit();
        cds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Carla Maria de Albuquerque Cavalcanti Wanderley"));
        cds.post();
        cds.append();
        cds.fieldByName(QStringLiteral("CODIGO")).setValue(15);
        cds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Davi"));
        cds.fieldByName(QStringLiteral("CEP")).setValue(QStringLiteral("70070000"));
        cds.fieldByName(QStringLiteral("CIDADE")).setValue(QStringLiteral("Brasília"));
        cds.fieldByName(QStringLiteral("UF")).setValue(QStringLiteral("DF"));
        cds.post();
        const int changes = cds.changeCount();

        QStringList csv;
        QString title;
        int pages = 0;
        whenModal<TfEtiqueta>([](TfEtiqueta *w) {
            w->eLargura->setText(QStringLiteral("60"));   // for this run only: cuts the long name
            w->bOK->click();
        });
        whenModal<ReportPreview>([&](ReportPreview *preview) {
            title = preview->document().title();
            pages = preview->document().pageCount();
            csv = csvOf(preview->document());
            preview->reject();
        });
        TfEtiqueta::Executar(cds);

        QVERIFY(m_fx->errors().isEmpty());
        QCOMPARE(title, QStringLiteral("Etiqueta"));
        QCOMPARE(pages, 1);
        QCOMPARE(csv.size(), 4);   // one row of three labels, no page header
        QVERIFY2(csv[0].startsWith(QStringLiteral("Ana 10;Davi 15;Carla Maria de Albuquerque")), qPrintable(csv[0]));
        QVERIFY(!csv[0].contains(QStringLiteral("Wanderley 30")));   // cut at 60 mm
        QCOMPARE(csv[1], QStringLiteral("Rua A;;Rua C;"));
        QCOMPARE(csv[2], QStringLiteral("Centro;;Boa Vista;"));
        QCOMPARE(csv[3], QStringLiteral("01001-000 São Paulo - SP;70070-000 Brasília - DF;50050-000 Recife - PE;"));

        QCOMPARE(cds.indexFieldNames(), QStringLiteral("CODIGO"));
        QCOMPARE(RegisterFixture::codes(cds), (QList<int>{10, 15, 30}));
        QCOMPARE(cds.changeCount(), changes);
        QVERIFY(!dm.cdsRelatorio.isActive());
        dm.cdsCliente.close();
    }

    // A list sorted by the user prints in that order; a cancelled dialog prints nothing.
    void keepsTheListsOrderAndCancelPrintsNothing()
    {
        TdmA &dm = m_fx->dm();
        DataSet &cds = dm.cdsCliente;
        dm.provedor(cds).setSql(QStringLiteral("SELECT * FROM CLIENTE WHERE CODIGO >= 10"));
        dm.Abrir(cds);
        cds.setIndexFieldNames(QStringLiteral("NOME"));
        // a name being typed is part of the list
        QVERIFY(cds.locate(QStringLiteral("CODIGO"), {10}));
        cds.edit();
        cds.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Ana Paula"));

        bool previewed = false;
        whenModal<TfEtiqueta>([](TfEtiqueta *w) { w->bCancelar->click(); });
        QTimer *watch = whenModal<ReportPreview>([&](ReportPreview *preview) {
            previewed = true;
            preview->reject();
        });
        TfEtiqueta::Executar(cds);
        delete watch;
        QVERIFY(!previewed);

        QStringList csv;
        whenModal<TfEtiqueta>([](TfEtiqueta *w) { w->bOK->click(); });
        whenModal<ReportPreview>([&](ReportPreview *preview) {
            csv = csvOf(preview->document());
            preview->reject();
        });
        TfEtiqueta::Executar(cds);
        QVERIFY(m_fx->errors().isEmpty());
        QVERIFY2(csv.value(0).startsWith(QStringLiteral("Ana Paula 10;Bruno 20;")), qPrintable(csv.value(0)));
        QCOMPARE(cds.indexFieldNames(), QStringLiteral("NOME"));
        QCOMPARE(cds.state(), DataSetState::Browse);
        cds.close();
    }

    // The customers' list sorted by a click on a column title has no order of fields: the
    // labels go by code, and so does the list after them.
    void titleSortGivesWayToCode()
    {
        using velto::test::Clerk;
        PersonRegister::commands().aEtiqueta = [](PersonRegister &r) { TfEtiqueta::Executar(*r.dsCadastro()); };
        const auto desligar = qScopeGuard([] { PersonRegister::commands().aEtiqueta = nullptr; });
        TfCliente w;
        QVERIFY(Clerk::bringUp(&w));
        RegisterFixture::searchAll(w);
        DataSet &cds = *w.dsCadastro();
        QList<int> porCodigo = RegisterFixture::codes(cds);
        std::sort(porCodigo.begin(), porCodigo.end());

        // to the list page and a click on the city's title: Recife, Rio, São Paulo
        QTabBar *abas = w.pcCadastro->tabBar();
        QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(w.pcCadastro->indexOf(w.tsLista)).center());
        Clerk::settle();
        QCOMPARE(w.pcCadastro->currentWidget(), w.tsLista);
        QHeaderView *titulos = w.dbgCadastro->horizontalHeader();
        const int cidade = cds.fieldByName(QStringLiteral("CIDADE")).index();
        w.dbgCadastro->scrollTo(w.dbgCadastro->model()->index(0, cidade));
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                          QPoint(titulos->sectionViewportPosition(cidade) + titulos->sectionSize(cidade) / 2,
                                 titulos->height() / 2));
        Clerk::settle();
        const QList<int> porCidade = RegisterFixture::codes(cds);
        QCOMPARE(porCidade.mid(porCidade.indexOf(30), 3), (QList<int>{30, 20, 10}));
        QVERIFY(cds.indexFieldNames().isEmpty());

        QStringList csv;
        whenModal<TfEtiqueta>([](TfEtiqueta *d) {
            d->eLargura->setText(QStringLiteral("60"));   // three labels a row
            d->bOK->click();
        });
        whenModal<ReportPreview>([&](ReportPreview *preview) {
            csv = csvOf(preview->document());
            preview->reject();
        });
        RegisterFixture::trigger(w, w.aEtiqueta);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join('\n')));

        // the first line of each row of labels: "NOME CODIGO" of each label
        QList<int> impressos;
        for (int i = 0; i < csv.size(); i += 4)
            for (const QString &rotulo : csv[i].split(QLatin1Char(';'), Qt::SkipEmptyParts))
                impressos << rotulo.section(QLatin1Char(' '), -1).toInt();
        QCOMPARE(impressos, porCodigo);
        QCOMPARE(cds.indexFieldNames(), QStringLiteral("CODIGO"));
        QCOMPARE(RegisterFixture::codes(cds), porCodigo);
    }

private:
    std::unique_ptr<RegisterFixture> m_fx;
};

QTEST_MAIN(TestTfEtiqueta)
#include "tst_tfetiqueta.moc"
