// The return-call items window over a fresh database: the search's command text for the
// return-call conditions, the scan box in the bottom bar posting a scanned return, a settling
// command bound to its routine, F12 into a new item refused for a closed return call, and the
// closing question that closes the current return call only; the settled return-call export.
#include "clerk.h"
#include "data/dataset/provider.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/lookuptargets.h"
#include "returncallfixture.h"
#include "stock/returncallscan.h"
#include "stock/tfceitem.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace velto;
using velto::test::Clerk;
using velto::test::FixtureItem;
using velto::test::RegisterFixture;
using velto::test::ReturnCallFixture;

namespace {

// 1: total recall of 10 with 10 sold; 2: partial recall; 3: the book, total recall of 6.
const QList<FixtureItem> kItems{{1, 301, 10, 0, 10}, {2, 302, 10, 0, 4}, {3, 303, 6, 2, 4}};

// Stands in for the return-call register F12 opens: shows cdsCE as the test left it, so its
// current row is the choice.
class StandIn : public TfCadastro
{
public:
    StandIn() : TfCadastro(nullptr, definition()) {}

protected:
    void FormShow() override {}

private:
    static RegisterDefinition definition()
    {
        RegisterDefinition d;
        d.table = QStringLiteral("CE");
        d.caption = QStringLiteral("CE");
        d.dataSet = &dmA->cdsCE;
        d.setQueries(QStringLiteral("* "), QStringLiteral("CE "));
        return d;
    }
};

} // namespace

class TestTfCEItem : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReturnCallFixture> m_rc;

    RegisterFixture &fx() { return m_rc->fx(); }
    TdmA &dm() { return m_rc->dm(); }
    DataSet &cds() { return m_rc->items(); }
    QString fechada()
    {
        QString out;
        for (int id : {400, 401})
            out += fx().scalar(QStringLiteral("SELECT FECHADA FROM CE WHERE ID = :ID"), {id}).toString();
        return out;
    }
    // The return-call register's current row left on `code`, as its own window would leave it.
    void leaveCurrent(int code)
    {
        DataSet &ce = dm().cdsCE;
        ce.close();
        dm().provedor(ce).clearParams();
        dm().provedor(ce).setSql(dm().sqldsCE.selecao);
        dm().Abrir(ce);
        QVERIFY(ce.locate(QStringLiteral("CODIGO"), {code}));
    }

private slots:
    void initTestCase()
    {
        m_rc = std::make_unique<ReturnCallFixture>();
        registerWindows().insert(pickedRegister(QStringLiteral("CE"))->action.name, [] { return new StandIn; });
    }
    void cleanupTestCase()
    {
        registerWindows().clear();
        m_rc.reset();
    }
    void init()
    {
        fx().resetMessages();
        dm().FecharCE = false;
        // the fixture's load keeps the last search's parameters
        dm().provedor(cds()).clearParams();
    }
    void cleanup()
    {
        if (cds().isActive()) {
            if (cds().isEditing())
                cds().cancel();
            cds().cancelUpdates();
        }
    }

    void searchCommand_data()
    {
        QTest::addColumn<QStringList>("filled");   // edit=text, or a date picker's name=yyyy-MM-dd
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QStringList>("led");   // joins the search starts its register by

        QTest::newRow("one return call") << QStringList{"eCECodigoDe=40", "eCECodigoAte=40"}
                                         << "WHERE C.CODIGO >= :CE_CODIGO_DE AND C.CODIGO <= :CE_CODIGO_ATE AND C.CODIGO = :CE_CODIGO_DE "
                                         << QVariantMap{{"CE_CODIGO_DE", 40}, {"CE_CODIGO_ATE", 40}}
            << QStringList{"JOIN CE C ON C.ID + 0 = I.CE_ID"};
        QTest::newRow("own number before a product")
            << QStringList{"eProdutoCodigoDe=50", "eCECodigofAte=4000"}
            << "WHERE C.CODIGOF <= :CE_CODIGOF_ATE AND P.CODIGO >= :PRODUTO_CODIGO_DE "
            << QVariantMap{{"CE_CODIGOF_ATE", 4000}, {"PRODUTO_CODIGO_DE", 50}}
            << QStringList{};
        QTest::newRow("issue date") << QStringList{"dtpCEEmissaoDe=2026-03-01"} << "WHERE C.EMISSAO >= :CE_EMISSAO_DE "
                                    << QVariantMap{{"CE_EMISSAO_DE", QDate(2026, 3, 1)}}
            << QStringList{"JOIN CE C ON C.ID + 0 = I.CE_ID"};
    }
    void searchCommand()
    {
        QFETCH(QStringList, filled);
        QFETCH(QString, condition);
        QFETCH(QStringList, led);
        QFETCH(QVariantMap, parameters);
        m_rc->load(kItems);
        TfCEItem w;
        QVERIFY(RegisterFixture::show(w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Chamada Encalhe Item"));
        QVERIFY(w.definition().SelectTodos.startsWith(
            QStringLiteral("SELECT I.ID, I.ITEM, I.REMESSA, I.ENCALHE, I.VENDA, I.CE_ID, C.CODIGO CE_CODIGO, "
                           "C.CODIGOF CE_CODIGOF, ")));
        QVERIFY(w.definition().SelectTodos.contains(QStringLiteral("FROM CE_ITEM I JOIN CE C ON C.ID = I.CE_ID ")));
        QVERIFY(!w.definition().SelectTodos.contains(QStringLiteral("MINIMO")));
        for (const QString &f : filled) {
            const QString name = f.section(u'=', 0, 0);
            const QString value = f.section(u'=', 1);
            if (auto *d = w.control<DatePicker>(name)) {
                d->setDate(QDate::fromString(value, Qt::ISODate));
                d->setChecked(true);
            } else {
                auto *e = w.control<QLineEdit>(name);
                QVERIFY2(e, qPrintable(name));
                e->setText(value);
            }
        }
        RegisterFixture::trigger(w, w.aPesquisar);
        QVERIFY2(fx().errors().isEmpty(), qPrintable(fx().errors().join('\n')));
        const Provider &dsp = dm().provedor(cds());
        QCOMPARE(dsp.sql(), RegisterFixture::led(w.definition().SelectTodos, led, condition));
        QCOMPARE(dsp.params(), parameters);
    }

    // The scan box sits in the bottom bar; a barcode scanned there posts the returned copy.
    void scanPostsTheReturn()
    {
        TfCEItem w;
        QVERIFY(RegisterFixture::show(w));
        QCOMPARE(w.scanBox->parentWidget(), w.pInferior);
        w.scanBox->beep = [] {};
        m_rc->load(kItems);
        w.scanBox->eCodigoBarras->setText(QStringLiteral("abc303"));
        w.scanBox->eCodigoBarrasExit();
        QVERIFY2(fx().errors().isEmpty(), qPrintable(fx().errors().join('\n')));
        QCOMPARE(w.windowTitle(), QStringLiteral("Encalhe: abc303"));
        QCOMPARE(m_rc->stored(3), QStringLiteral("3/3"));
        QCOMPARE(cds().changeCount(), 0);
    }

    // Two items of one edition: a barcode scanned counts the first the grid shows, also once
    // the clerk sorted the grid by a title after an earlier scan.
    void scanCountsTheFirstItemTheGridShows()
    {
        TfCEItem w;
        QVERIFY(RegisterFixture::show(w));
        w.scanBox->beep = [] {};
        m_rc->load(kItems + QList<FixtureItem>{{4, 303, 6, 0, 6}});
        QVERIFY(Clerk::bringUp(&w));
        w.pcCadastro->setCurrentWidget(w.tsLista);
        w.scanBox->eCodigoBarras->setFocus();
        QTRY_VERIFY(w.scanBox->eCodigoBarras->hasFocus());
        QVERIFY(Clerk::scan(QStringLiteral("abc303")));
        QCOMPARE(m_rc->stored(3), QStringLiteral("3/3"));

        // the ENCALHE title: item 4, none returned yet, comes before item 3
        QHeaderView *titles = w.dbgCadastro->horizontalHeader();
        const int encalhe = titles->logicalIndex(w.dbgCadastro->positionOfField(QStringLiteral("ENCALHE")));
        w.dbgCadastro->scrollTo(w.dbgCadastro->model()->index(0, encalhe));
        const QPoint at(titles->sectionViewportPosition(encalhe) + titles->sectionSize(encalhe) / 2, titles->height() / 2);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        Clerk::settle();
        QVERIFY(cds().findIndex(cds().indexName()));
        QCOMPARE(cds().findIndex(cds().indexName())->fields, QStringList{QStringLiteral("ENCALHE")});
        w.scanBox->eCodigoBarras->setFocus();
        QTRY_VERIFY(w.scanBox->eCodigoBarras->hasFocus());
        QVERIFY(Clerk::scan(QStringLiteral("abc303")));
        QVERIFY2(fx().errors().isEmpty(), qPrintable(fx().errors().join('\n')));
        QCOMPARE(w.windowTitle(), QStringLiteral("Encalhe: abc303"));
        QCOMPARE(m_rc->currentId(), 4);
        QCOMPARE(m_rc->stored(4), QStringLiteral("1/5"));
        QCOMPARE(m_rc->stored(3), QStringLiteral("3/3"));
        cds().setIndexFieldNames(QString());
    }

    // A settling command asks under its caption and writes every row.
    void settlingCommand()
    {
        TfCEItem w;
        QVERIFY(RegisterFixture::show(w));
        m_rc->load(kItems);
        QCOMPARE(w.aZerarVenda->text(), QStringLiteral("Zerar Venda"));
        w.updateActions();
        QVERIFY(w.aZerarVenda->isEnabled());
        fx().messages().answers = {Messages::Ok};
        RegisterFixture::trigger(w, w.aZerarVenda);
        QVERIFY2(fx().errors().isEmpty(), qPrintable(fx().errors().join('\n')));
        QCOMPARE(m_rc->stored(1), QStringLiteral("10/0"));
        QCOMPARE(m_rc->stored(2), QStringLiteral("0/4"));
        QCOMPARE(m_rc->stored(3), QStringLiteral("6/0"));
        // the painter is on by default and the report waits for its window
        QVERIFY(w.aPintarVenda->isCheckable() && w.aPintarVenda->isChecked());
        QVERIFY(!w.aRelatorioCE->isEnabled());
        QCOMPARE(w.pmBase->actions().value(0), w.aPintarVenda);
    }

    // A row that cannot be saved during a settling command: its message is shown, the window
    // and every row stay as they were.
    void settlingCommandWithAnUnsavableRow()
    {
        const auto devolver = m_rc->unsavable(303);
        TfCEItem w;
        QVERIFY(RegisterFixture::show(w));
        m_rc->load(kItems);
        fx().messages().answers = {Messages::Ok};
        RegisterFixture::trigger(w, w.aZerarVenda);
        QCOMPARE(fx().errors(), QStringList{QStringLiteral("O campo 'Fornecedor Códigof' deve ter um valor")});
        QVERIFY(w.isVisible());
        for (int id : {1, 2, 3})
            QCOMPARE(m_rc->stored(id), m_rc->inList(id));
        QCOMPARE(m_rc->stored(1), QStringLiteral("0/10"));
        QCOMPARE(m_rc->stored(3), QStringLiteral("2/4"));
        QCOMPARE(cds().state(), DataSetState::Browse);
        QVERIFY(!cds().controlsDisabled());
    }

    // Shift+F12 opens the report on the current item's return call, once the report is there.
    void returnCallReport()
    {
        QString ran;
        TfCEItem::returnCallReport() = [&ran](const QString &codigo, const QString &codigof) {
            ran = codigo + u'/' + codigof;
        };
        {
            TfCEItem w;
            QVERIFY(RegisterFixture::show(w));
            m_rc->load(kItems);
            QCOMPARE(w.aRelatorioCE->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F12));
            w.updateActions();
            QVERIFY(w.aRelatorioCE->isEnabled());
            RegisterFixture::trigger(w, w.aRelatorioCE);
        }
        TfCEItem::returnCallReport() = {};
        QCOMPARE(ran, QStringLiteral("40/4000"));
    }

    // Each row reads in its sell-through colour while "Pintar Venda" is checked; the choice
    // holds for the next opening.
    void sellThroughColours()
    {
        const auto colour = [this](TfCEItem &w, int id, const char *field) {
            const int idCol = cds().fieldByName(QStringLiteral("ID")).index();
            int row = -1;
            for (int i = 0; i < cds().rowCount(); ++i)
                if (cds().valueAt(i, idCol).toInt() == id)
                    row = i;
            const int column = w.dbgCadastro->horizontalHeader()->logicalIndex(
                w.dbgCadastro->positionOfField(QLatin1String(field)));
            return w.dbgCadastro->model()->data(w.dbgCadastro->model()->index(row, column), Qt::ForegroundRole)
                .value<QColor>();
        };
        {
            TfCEItem w;
            QVERIFY(RegisterFixture::show(w));
            w.rbTodos->setChecked(true);
            RegisterFixture::trigger(w, w.aPesquisar);
            m_rc->load(kItems);
            QCOMPARE(colour(w, 1, "PRODUTO_NOME"), QColor(0, 0, 255));      // all sold
            QCOMPARE(colour(w, 2, "OBSERVACAO"), QColor(210, 105, 30));      // 4 of 10
            QCOMPARE(colour(w, 3, "CE_CODIGO"), QColor(0, 100, 0));          // 4 of 6
            w.aPintarVenda->trigger();
            QVERIFY(!w.aPintarVenda->isChecked());
            QVERIFY(!colour(w, 2, "OBSERVACAO").isValid());
            QVERIFY(w.close());
        }
        TfCEItem again;
        QVERIFY(RegisterFixture::show(again));
        QVERIFY(!again.aPintarVenda->isChecked());
        again.aPintarVenda->trigger();
        QVERIFY(again.close());
    }

    // F12 from the return call's code edit takes an open return call into a new item only;
    // a closed one leaves the item as the new-row values made it.
    void pickIntoTheRow_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("open") << false;
        QTest::newRow("closed") << true;
    }
    void pickIntoTheRow()
    {
        QFETCH(bool, closed);
        fx().exec(QStringLiteral("UPDATE CE SET FECHADA = :F WHERE ID = 401"), {closed ? "S" : "N"});
        leaveCurrent(41);
        TfCEItem w;
        QVERIFY(RegisterFixture::show(w));
        w.activateWindow();
        cds().append();
        const auto header = [this] {
            return cds().fieldByName(QStringLiteral("CE_ID")).asString() + u'/'
                   + cds().fieldByName(QStringLiteral("CE_CODIGO")).asString() + u'/'
                   + cds().fieldByName(QStringLiteral("CE_CODIGOF")).asString();
        };
        const QString before = header();
        w.pcCadastro->setCurrentWidget(w.tsFormulario);
        w.control(QStringLiteral("dbeCECodigo"))->setFocus();
        RegisterFixture::closeRegisterWhenShown();
        auto *aCE = w.findChild<QAction *>(QStringLiteral("aCE"));
        QCOMPARE(aCE->shortcut(), QKeySequence(Qt::Key_F12));
        w.updateActions();
        QVERIFY(aCE->isEnabled());
        RegisterFixture::trigger(w, aCE);
        QVERIFY2(fx().errors().isEmpty(), qPrintable(fx().errors().join('\n')));
        QVERIFY(cds().isEditing());
        QCOMPARE(header(), closed ? before : QStringLiteral("401/41/4100"));
        QVERIFY(before != QStringLiteral("401/41/4100"));
    }

    // F12 from a return-call filter edit takes the code, also of a closed return call.
    void pickIntoAFilter()
    {
        fx().exec(QStringLiteral("UPDATE CE SET FECHADA = IIF(ID = 401, 'S', 'N')"));
        leaveCurrent(41);
        TfCEItem w;
        QVERIFY(RegisterFixture::show(w));
        w.activateWindow();
        w.pcCadastro->setCurrentWidget(w.tsPesquisa);
        auto *e = w.control<QLineEdit>(QStringLiteral("eCECodigofDe"));
        e->setFocus();
        RegisterFixture::closeRegisterWhenShown();
        RegisterFixture::trigger(w, w.findChild<QAction *>(QStringLiteral("aCE")));
        QVERIFY2(fx().errors().isEmpty(), qPrintable(fx().errors().join('\n')));
        QCOMPARE(e->text(), QStringLiteral("4100"));
    }

    // With the setting on, OK closes the current item's return call and no other.
    void closingClosesTheCurrentReturnCall()
    {
        m_rc->load(kItems);
        dm().FecharCE = true;
        auto *w = new TfCEItem;
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<TfCEItem> alive(w);
        QVERIFY(RegisterFixture::show(*w));
        w->rbTodos->setChecked(true);
        RegisterFixture::trigger(*w, w->aPesquisar);
        QVERIFY(cds().locate(QStringLiteral("ID"), {2}));
        fx().messages().answers = {Messages::Ok};
        QVERIFY(w->close());
        QStringList seen;
        for (const auto &s : fx().messages().shown)
            seen << s.caption + u'|' + s.text;
        QCOMPARE(seen, QStringList{"Fechar Chamada Encalhe|Fechar Chamada Encalhe?"});
        QCOMPARE(fechada(), QStringLiteral("SN"));
        if (alive)
            delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // "Importar..." is the distributor-file import, not the register's own: its dialog opens
    // in the return-calls folder with the four formats; each format has its command.
    void importCommand()
    {
        TfCEItem w;
        QVERIFY(RegisterFixture::show(w));
        m_rc->load(kItems);
        QTemporaryDir dir;
        dm().PastaCE = dir.path();
        QStringList filtros;
        QString pasta;
        auto *timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
            QFileDialog &d = *w.odCadastro;
            if (!d.isVisible())
                return;
            filtros = d.nameFilters();
            pasta = d.directory().absolutePath();
            timer->deleteLater();
            static_cast<QDialog &>(d).done(QDialog::Rejected);
        });
        timer->start();
        RegisterFixture::trigger(w, w.aImportar);
        QVERIFY2(fx().errors().isEmpty(), qPrintable(fx().errors().join('\n')));
        QCOMPARE(filtros, QStringList({"Morvinta (*.csv *.txt)", "Distrib (*.txt)", "SIC (*.rtx)", "Transbanca (*.rcl)"}));
        QCOMPARE(pasta, QDir(dir.path()).absolutePath());
        for (QAction *a : {w.aImportarMorvinta, w.aImportarDistrib, w.aImportarSIC, w.aImportarTransbanca}) {
            QVERIFY(a);
            QCOMPARE(a->text(), a->objectName());
            QVERIFY(a->isEnabled());
        }
    }

    // "Exportar..." with the fifth entry writes the settled return call: a header line and one
    // line per item, Windows-1252 with CR LF, ";" inside a text turned into a blank. Chosen
    // and then cancelled, nothing is written. Runs last: it renames the fixture's product.
    void zSettledExport()
    {
        fx().exec(QStringLiteral("UPDATE PRODUTO SET NOME = 'Revista Ação; Extra', DESCONTO = 25.5 WHERE ID = 200"));
        fx().exec(QStringLiteral("UPDATE EDICAO SET LANCAMENTO = '2026-12-01', RECOLHIMENTO = '2026-12-31', "
                                 "TITULO_CAPA = 'Capa', CAPA = 'c301.jpg' WHERE ID = 301"));
        TfCEItem w;
        QVERIFY(RegisterFixture::show(w));
        m_rc->load({kItems.first()});
        QTemporaryDir dir;
        w.sdCadastro->setDirectory(dir.path());
        const QString path = dir.filePath(QStringLiteral("baixada.csv"));

        QStringList filtros;
        const auto salvar = [&](bool aceitar) {
            auto *timer = new QTimer;
            timer->setInterval(5);
            QObject::connect(timer, &QTimer::timeout, timer, [&, timer, aceitar] {
                QFileDialog &d = *w.sdCadastro;
                if (!d.isVisible())
                    return;
                filtros = d.nameFilters();
                d.selectNameFilter(QStringLiteral("Chamada Encalhe Baixada (*.csv)"));
                if (aceitar && d.selectedFiles().value(0) != dir.filePath(QStringLiteral("baixada"))) {
                    if (auto *e = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                        e->setText(QStringLiteral("baixada"));
                    return;
                }
                timer->deleteLater();
                static_cast<QDialog &>(d).done(aceitar ? QDialog::Accepted : QDialog::Rejected);
            });
            timer->start();
            RegisterFixture::trigger(w, w.aExportar);
        };

        salvar(true);
        QVERIFY2(fx().errors().isEmpty(), qPrintable(fx().errors().join('\n')));
        QCOMPARE(filtros, QStringList({"Texto (*.csv)", "Texto (*.txt)", "XML (*.xml)", "Binário (*.cds)",
                                       "Chamada Encalhe Baixada (*.csv)"}));
        const QString cabecalho =
            QStringLiteral("R;     Ponto;Fornecedor;      Nota;        CE;      CodigoBarras;   Produto;  ProdutoF;"
                           "NomeProduto                   ;    Edicao;   EdicaoF;TituloCapa                    ;"
                           "E.Capa;   Remessa; Devolucao;     Venda;             Preco;  Desconto;Lancamento;"
                           "Recolhimet;R;FD ;    Padrao;   Assunto;Nome Assunto                  ;      Item;"
                           "Capa                          ;");
        const QString linha =
            QStringLiteral("3;       700;         7;      4000;      4000;7891000000301     ;      5000;        50;"
                           "Revista Ação  Extra           ;      3010;       301;Capa                          ;"
                           "1     ;        10;         0;        10;              5,00;     25,50;01/12/2026;"
                           "31/12/2026;T;I  ;         0;         7;Assunto                       ;         1;"
                           "c301.jpg                      ;");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), (cabecalho + QStringLiteral("\r\n") + linha + QStringLiteral("\r\n")).toLatin1());
        f.close();
        // written through a temporary file, none of which is left behind
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("baixada.csv")});

        QVERIFY(QFile::remove(path));
        salvar(false);
        QVERIFY(!QFile::exists(path));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
};

QTEST_MAIN(TestTfCEItem)
#include "tst_tfceitem.moc"
