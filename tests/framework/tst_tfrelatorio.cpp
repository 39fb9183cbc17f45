// The generic list report's dialog: its field list, the refusal without fields, and a run
// through the report engine's preview over a register sorted and trimmed in its grid, and the
// keyboard on the field list from the start.
#include "clerk.h"
#include "data/dataset/dataset.h"
#include "data/dataset/provider.h"
#include "data/firebird/connection.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/relatorio/tfrelatorio.h"
#include "framework/sessaojanelas.h"
#include "reporting/reportenvironment.h"
#include "reporting/reportpreview.h"
#include "reporting/reportrenderers.h"
#include "scriptedmessages.h"
#include "testdatabase.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace velto;
using velto::test::Clerk;
using velto::test::ScriptedMessages;
using velto::test::TestDatabase;

namespace {

// A supplier-like register; ID has no grid column.
std::unique_ptr<DataSet> makeRegister()
{
    // An in-memory register, so the dialog tests need no database.
    auto ds = std::make_unique<DataSet>(QStringLiteral("cdsFornecedor"));
    // Hidden from the grid but still offered in the report's field list, as fieldListAndItsMoves
    // checks.
    ds->addField(FieldDef(QStringLiteral("ID"), FieldType::Integer).asHidden());
    ds->addField(FieldDef(QStringLiteral("CODIGO"), FieldType::Integer, 0, QStringLiteral("Código")));
    ds->addField(FieldDef(QStringLiteral("NOME"), FieldType::String, 20, QStringLiteral("Nome")));
    ds->addField(FieldDef(QStringLiteral("CNPJ"), FieldType::String, 14, QStringLiteral("CNPJ/CPF")));
    ds->addField(FieldDef(QStringLiteral("DESCONTO"), FieldType::Money, 0, QStringLiteral("Desconto"))
                     .withDisplayFormat(QStringLiteral(",##0.00")));
    ds->createDataSet();
    // Read as ten-thousandths, as the expected reports show: 125000 prints 12,50, 1 rounds to 0,00
    // and 99999 rounds to 10,00. Their exact total is 22,5000.
    const struct { int codigo; const char *nome; const char *cnpj; qint64 desconto; } rows[] = {
        {1, "Distribuidora Sul", "12345678000195", 125000},
        {2, "Banca Norte", "12345678909", 1},
        {3, "Central Revistas", "", 99999},
    };
    for (const auto &r : rows) {
        ds->append();
        // ID is the code times 100, so a mix-up between the two fields would show in the results.
        ds->field(0).setValue(r.codigo * 100);
        ds->field(1).setValue(r.codigo);
        ds->field(2).setValue(QString::fromUtf8(r.nome));
        ds->field(3).setValue(QString::fromUtf8(r.cnpj));
        ds->field(4).setValue(QVariant::fromValue(Money::fromRaw(r.desconto)));
        ds->post();
    }
    // The appended rows count as already saved, and first() puts the cursor on row 0, which
    // noFieldCheckedKeepsTheDialogOpen checks has not moved.
    ds->mergeChangeLog();
    ds->first();
    return ds;
}

QStringList entries(const TfRelatorio &d)
{
    QStringList out;
    for (int i = 0; i < d.clbCampo->count(); ++i) {
        const QListWidgetItem *item = d.clbCampo->item(i);
        // A ticked entry is marked with a trailing "*", so order and ticks can be compared in one
        // list.
        out << item->text() + (item->checkState() == Qt::Checked ? "*" : "");
    }
    return out;
}

void check(TfRelatorio &d, const QString &label)
{
    // The label must match exactly one entry before it is ticked.
    const QList<QListWidgetItem *> found = d.clbCampo->findItems(label, Qt::MatchExactly);
    QVERIFY(found.size() == 1);
    found[0]->setCheckState(Qt::Checked);
}

// Presses OK and returns the report the preview showed, as the ";"-separated renderer writes it.
QStringList runToCsv(TfRelatorio &d)
{
    QStringList csv;
    // OK opens the preview as a modal window, and click() does not return until it closes. The
    // timer fires inside that modal loop, copies the document as text, then rejects the preview so
    // click() can return.
    QTimer::singleShot(100, [&] {
        auto *preview = qobject_cast<ReportPreview *>(QApplication::activeModalWidget());
        QVERIFY(preview);
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        writeCsv(preview->document(), b);
        // Lines end in CRLF, so the split leaves an empty string after the last line.
        csv = QString::fromLatin1(b.data()).split(QStringLiteral("\r\n"));
        preview->reject();
    });
    d.bOK->click();
    return csv;
}

} // namespace

class TestTfRelatorio : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        reportEnvironment().configurarImpressao = false;   // straight to the preview
        // Supplies the shop name that the report prints at the top.
        reportEnvironment().lerConfiguracao = [] {
            ReportSettings s;
            s.nomeBanca = QStringLiteral("Banca Teste");
            return s;
        };
        reportEnvironment().lerLoja = [] { return ShopIdentity{}; };
    }

    void fieldListAndItsMoves()
    {
        auto ds = makeRegister();
        TfRelatorio d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Relatório"));
        d.cdsRelatorio = ds.get();
        // Fills clbCampo from cdsRelatorio, so cdsRelatorio must be set first.
        d.CarregarCampos();
        // every field, the hidden one too, in field order, none checked, the first selected
        QCOMPARE(entries(d), (QStringList{"ID", "Código", "Nome", "CNPJ/CPF", "Desconto"}));
        QCOMPARE(d.clbCampo->currentRow(), 0);

        d.aMoverCima->trigger();   // the first cannot go up
        QCOMPARE(entries(d), (QStringList{"ID", "Código", "Nome", "CNPJ/CPF", "Desconto"}));
        d.clbCampo->setCurrentRow(2);
        check(d, QStringLiteral("Nome"));
        // Nome goes from row 2 to row 0, and the current row follows it.
        d.sbtMoverCima->click();
        d.sbtMoverCima->click();
        QCOMPARE(entries(d), (QStringList{"Nome*", "ID", "Código", "CNPJ/CPF", "Desconto"}));
        QCOMPARE(d.clbCampo->currentRow(), 0);
        d.clbCampo->setCurrentRow(3);
        // CNPJ/CPF at row 3 swaps with Desconto and becomes current at row 4.
        d.sbtMoverBaixo->click();
        QCOMPARE(entries(d), (QStringList{"Nome*", "ID", "Código", "Desconto", "CNPJ/CPF"}));
        QCOMPARE(d.clbCampo->currentRow(), 4);
        d.aMoverBaixo->trigger();   // the last cannot go down
        QCOMPARE(entries(d), (QStringList{"Nome*", "ID", "Código", "Desconto", "CNPJ/CPF"}));
        // Each entry stores its field's index, so Nome still refers to field 2 after its move.
        QCOMPARE(d.clbCampo->item(0)->data(Qt::UserRole).toInt(), 2);   // the entry keeps its field
    }

    // Opened as the launchers open it, the keys work on the field list without a click: Down
    // moves, Space ticks, Tab goes on to OK, Escape cancels.
    void keysWorkOnTheFieldListAtOnce()
    {
        ScriptedMessages box;
        auto ds = makeRegister();
        QStringList ticked;
        QString afterTab;
        bool closed = false;
        // Executar blocks while the dialog is modal, so the keys are sent from this callback.
        Clerk::whenModal([&](QWidget *modal) {
            auto *d = qobject_cast<TfRelatorio *>(modal);
            QVERIFY(d);
            // Down to Código, Space ticks it, two Downs to CNPJ/CPF, Space ticks that.
            for (int key : {Qt::Key_Down, Qt::Key_Space, Qt::Key_Down, Qt::Key_Down, Qt::Key_Space})
                QVERIFY(Clerk::press(key));
            ticked = entries(*d);
            QVERIFY(Clerk::press(Qt::Key_Tab));
            afterTab = Clerk::focused()->objectName();
            QVERIFY(Clerk::press(Qt::Key_Escape));
            // Whether Escape closed the dialog is recorded first, then the dialog is closed anyway
            // so Executar returns.
            closed = !d->isVisible();
            if (!closed)
                d->close();
        });
        TfRelatorio::Executar(*ds, QStringLiteral("Fornecedor"));
        QCOMPARE(ticked, (QStringList{"ID", "Código*", "Nome", "CNPJ/CPF*", "Desconto"}));
        QCOMPARE(afterTab, QStringLiteral("bOK"));
        QVERIFY(closed);
        QVERIFY(box.shown.isEmpty());
    }

    void noFieldCheckedKeepsTheDialogOpen()
    {
        auto ds = makeRegister();
        TfRelatorio d;
        d.cdsRelatorio = ds.get();
        d.CarregarCampos();
        d.show();
        ScriptedMessages box;
        d.bOK->click();
        // Refused with one message; the dialog stays open with no result, and the register's
        // cursor has not moved.
        QCOMPARE(box.shown.size(), 1);
        QCOMPARE(box.shown[0].text, QStringLiteral("Selecione o campo"));
        QVERIFY(d.isVisible());
        QCOMPARE(d.modalResult(), int(TfBase::mrNone));
        QCOMPARE(ds->recNo(), 0);
    }

    // The user sorted the list by name, descending, and hid a column in the grid; the report
    // prints the checked fields in the list's order and the rows in the grid's order.
    void printsTheChosenFieldsInTheGridsOrder()
    {
        auto ds = makeRegister();
        QWidget window;
        window.setObjectName(QStringLiteral("fFornecedor"));
        auto *grid = new TMDBGrid(&window);
        grid->setObjectName(QStringLiteral("dbgCadastro"));
        grid->setDataSet(ds.get());
        window.resize(800, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // After these two title sorts the grid lists names descending, the row order the report
        // must follow.
        grid->sortByTitle(grid->positionOfField(QStringLiteral("NOME")), false);
        grid->sortByTitle(grid->positionOfField(QStringLiteral("NOME")), false);
        // The hidden grid column does not stop CNPJ/CPF from printing: the checked list decides
        // the columns.
        grid->hideColumnAt(grid->positionOfField(QStringLiteral("CNPJ")));

        TfRelatorio d;
        d.cdsRelatorio = ds.get();
        d.setWindowTitle(QStringLiteral("Fornecedor"));
        d.CarregarCampos();
        check(d, QStringLiteral("Código"));
        check(d, QStringLiteral("Nome"));
        check(d, QStringLiteral("CNPJ/CPF"));
        check(d, QStringLiteral("Desconto"));
        // Row 2 is Nome, moved above Código, so the header starts "Nome;Código".
        d.clbCampo->setCurrentRow(2);
        d.aMoverCima->trigger();   // Nome before Código
        d.show();

        const QStringList csv = runToCsv(d);

        QVERIFY(csv.size() > 9);
        QVERIFY(csv[0].startsWith(QStringLiteral("Banca Teste;")));   // the shop's header first
        QVERIFY(csv[1].endsWith(QStringLiteral(";Fornecedor;")));     // the run is titled like the window
        // The 14-digit document is printed as a CNPJ, the 11-digit one as a CPF, and the empty one
        // as nothing. The totals line gives a row count of 3 under Nome and CNPJ/CPF, the sum
        // 1+2+3 = 6 under Código, and 22,50 under Desconto.
        QCOMPARE(csv.mid(4, 6), (QStringList{
                                    "Nome;Código;CNPJ/CPF;Desconto;",
                                    "Distribuidora Sul;1;12.345.678/0001-95;12,50;",
                                    "Central Revistas;3;;10,00;",
                                    "Banca Norte;2;123.456.789-09;0,00;",
                                    "3;6;3;22,50;",
                                    "",
                                }));
        QCOMPARE(d.modalResult(), int(TfBase::mrOk));
        // The run leaves the register on the last row printed, Banca Norte, code 2.
        QCOMPARE(ds->fieldByName(QStringLiteral("CODIGO")).asInteger(), 2);   // left on the last row
    }

    // Shift held while the totals are printed: money totals with four decimals.
    void shiftHeldGivesFourDecimalTotals()
    {
        auto ds = makeRegister();
        TfRelatorio d;
        d.cdsRelatorio = ds.get();
        d.CarregarCampos();
        check(d, QStringLiteral("Desconto"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Shift is held on the dialog's window for the whole run and released after it.
        QTest::keyPress(d.windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
        const QStringList csv = runToCsv(d);
        QTest::keyRelease(d.windowHandle(), Qt::Key_Shift, Qt::NoModifier);
        // Without a grid the rows come in data order. Only the total uses four decimals.
        QCOMPARE(csv.mid(5, 4), (QStringList{"12,50;", "0,00;", "10,00;", "22,5000;"}));
    }

    void staysOpenToRunAgainWithRetornarJanelaAnterior()
    {
        auto ds = makeRegister();
        // Keeps the dialog open after a run. It is reset below so later tests get the default
        // behavior.
        sessaoJanelas().retornarJanelaAnterior = [] { return true; };
        TfRelatorio d;
        d.cdsRelatorio = ds.get();
        d.CarregarCampos();
        check(d, QStringLiteral("Nome"));
        d.show();
        QCOMPARE(runToCsv(d).mid(4, 5), (QStringList{"Nome;", "Distribuidora Sul;", "Banca Norte;", "Central Revistas;", "3;"}));
        QVERIFY(d.isVisible());
        check(d, QStringLiteral("Código"));   // another run with one more column
        // Código is listed before Nome in field order, so the second run prints it first.
        QCOMPARE(runToCsv(d).mid(4, 2), (QStringList{"Código;Nome;", "1;Distribuidora Sul;"}));
        QVERIFY(d.isVisible());
        sessaoJanelas().retornarJanelaAnterior = {};
        d.bCancelar->click();
        QVERIFY(!d.isVisible());
    }

    // The supplier register as the program reads it from the database.
    void printsARegisterReadFromTheDatabase()
    {
        TestDatabase db;
        // The rows are committed here, so the separate connection below can see them.
        db.isql(QStringLiteral(
            "INSERT INTO FORNECEDOR (CODIGO, NOME, CNPJ, CADASTRO, PAGAMENTO, DESCONTO) "
            "VALUES (7, 'Zeta Distribuidora', '12345678000195', '2026-01-02', '2026-01-02', 12.3456);\n"
            "INSERT INTO FORNECEDOR (CODIGO, NOME, CNPJ, CADASTRO, PAGAMENTO, DESCONTO) "
            "VALUES (3, 'Alfa Revistas', '12345678909', '2026-03-04', '2026-03-04', 0.5);\n"
            "COMMIT;\n"));
        fb::Connection connection(db.params());
        connection.attach();
        Provider provider(connection, QStringLiteral("SELECT ID, CODIGO, NOME, CNPJ, CADASTRO, DESCONTO FROM FORNECEDOR ORDER BY NOME"));
        DataSet ds(QStringLiteral("cdsFornecedor"));
        provider.open(ds);
        // Only CNPJ gets a label; the other entries fall back to their field names.
        ds.fieldByName(QStringLiteral("CNPJ")).def().label = QStringLiteral("CNPJ/CPF");

        TfRelatorio d;
        d.cdsRelatorio = &ds;
        d.setWindowTitle(QStringLiteral("Fornecedor"));
        d.CarregarCampos();
        QCOMPARE(entries(d), (QStringList{"ID", "CODIGO", "NOME", "CNPJ/CPF", "CADASTRO", "DESCONTO"}));
        for (const QString &label : {QStringLiteral("NOME"), QStringLiteral("CODIGO"), QStringLiteral("CNPJ/CPF"),
                                     QStringLiteral("CADASTRO"), QStringLiteral("DESCONTO")})
            check(d, label);
        d.show();
        const QStringList csv = runToCsv(d);
        // Ordered by NOME, Alfa comes first. Dates print day first, and 12.3456 rounds to 12,35.
        // The totals line sums the codes to 3+7 = 10, counts 2 under the text and date columns,
        // and totals the discount as 12.8456, shown 12,85.
        QCOMPARE(csv.mid(4, 5), (QStringList{
                                    "CODIGO;NOME;CNPJ/CPF;CADASTRO;DESCONTO;",
                                    "3;Alfa Revistas;123.456.789-09;04/03/2026;0,50;",
                                    "7;Zeta Distribuidora;12.345.678/0001-95;02/01/2026;12,35;",
                                    "10;2;2;2;12,85;",
                                    "",
                                }));
    }
};

// Builds the application and runs the slots in order, beginning with initTestCase.
QTEST_MAIN(TestTfRelatorio)
#include "tst_tfrelatorio.moc"
