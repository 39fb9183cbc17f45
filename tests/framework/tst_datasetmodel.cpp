/*
 * Tests the dataset model, the table view tied to it, the field binder and the navigator against
 * an in-memory supplier dataset built by makeSuppliers. Each slot builds its own dataset and
 * drives it both from code and through real widgets and key presses. The checks show that cursor,
 * edit state and widgets stay in step. They also show that a refused value or post comes back as
 * an errorOccurred signal, an exception or kept focus, never a lost edit.
 */
#include "common/abort.h"
#include "data/dataset/dataerror.h"
#include "data/dataset/dataset.h"
#include "framework/datasetmodel.h"
#include "framework/datasetnavigator.h"
#include "framework/fieldbinder.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace velto;

namespace {

// ID, NOME (required), ATIVO with the S/N rule, PRECO money shown ",##0.00", CADASTRO date
std::unique_ptr<DataSet> makeSuppliers(int rows)
{
    // Columns are addressed by position below: 0 ID, 1 NOME, 2 ATIVO, 3 PRECO, 4 CADASTRO.
    auto ds = std::make_unique<DataSet>(QStringLiteral("cdsFornecedor"));
    // Read-only, which is why the model reports column 0 as not editable.
    ds->addField(FieldDef(QStringLiteral("ID"), FieldType::Integer).asServerFilled().asReadOnly());
    ds->addField(FieldDef(QStringLiteral("NOME"), FieldType::String, 30, QStringLiteral("Nome")).asRequired());
    Field &ativo = ds->addField(FieldDef(QStringLiteral("ATIVO"), FieldType::FixedChar, 1, QStringLiteral("Ativo")));
    // Text is upper-cased and only S or N is stored; any other text is dropped without a value
    // change or an error, so typing "n" yields "N".
    ativo.setText = [](Field &f, const QString &text) {
        const QString up = text.toUpper();
        if (up == QLatin1String("S") || up == QLatin1String("N"))
            f.setValue(up);
    };
    ds->addField(FieldDef(QStringLiteral("PRECO"), FieldType::Money, 0, QStringLiteral("Preço")).withDisplayFormat(QStringLiteral(",##0.00")));
    ds->addField(FieldDef(QStringLiteral("CADASTRO"), FieldType::Date, 0, QStringLiteral("Cadastro")).withEditMask(QStringLiteral("99/99/9999;1; ")));
    ds->createDataSet();
    for (int i = 1; i <= rows; ++i) {
        ds->append();
        ds->field(0).setValue(i);
        ds->field(1).setValue(QStringLiteral("Fornecedor %1").arg(i));
        ds->field(2).setValue(QStringLiteral("S"));
        // Raw values carry four decimals: row 3 gets 37037034, which the tests expect as 3703,7034
        // when edited and 3.703,70 when shown.
        ds->field(3).setValue(QVariant::fromValue(Money::fromRaw(i * 12345678)));
        ds->post();
    }
    // The generated rows become the saved baseline, so changeCount starts at zero and
    // cancelUpdates returns to exactly these rows.
    ds->mergeChangeLog();
    // Tests rely on the cursor starting on row 0.
    ds->first();
    return ds;
}

// A table view over the dataset, its current row bound to the cursor, shown and active.
struct BoundView
{
    explicit BoundView(DataSet &ds)
    {
        // setModel must run before bindSelection, because the view creates its selection model
        // only once a model is set.
        model.setDataSet(&ds);
        view.setModel(&model);
        model.bindSelection(view.selectionModel());
        view.show();
        view.activateWindow();
        // Key-driven tests need an active window; the result is kept so the test slot can QVERIFY
        // it, since the constructor cannot fail the test.
        up = QTest::qWaitForWindowActive(&view);
    }

    // Declared before the view, so the view is destroyed first and never outlives its model.
    DataSetModel model;
    QTableView view;
    bool up = false;
};

} // namespace

class TestDataSetModel : public QObject
{
    Q_OBJECT

private slots:
    void modelShowsTextHeadersAndStyles()
    {
        auto ds = makeSuppliers(3);
        DataSetModel model;
        model.setDataSet(ds.get());
        // The hook reads ID through the dataset, so the model must expose each drawn row's values
        // to it; only row 1 (ID 2) turns red.
        model.setStyleHook([](const DataSet &d, const Field &, DataSetModel::CellStyle &style) {
            if (d.fieldByName(QStringLiteral("ID")).asInteger() == 2)
                style.foreground = QColor(Qt::red);
        });
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 5);
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Preço"));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID"));
        // 3703.7034 under ",##0.00" gives grouping and two decimals, shown with a dot for
        // thousands and a comma for decimals.
        QCOMPARE(model.data(model.index(2, 3)).toString(), QStringLiteral("3.703,70"));
        QCOMPARE(model.data(model.index(2, 3), Qt::EditRole).toString(), QStringLiteral("3703,7034"));
        QCOMPARE(model.data(model.index(1, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        // Money cells are right-aligned.
        QVERIFY(model.data(model.index(0, 3), Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
        QVERIFY(!model.data(model.index(0, 1), Qt::ForegroundRole).isValid());
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));   // read-only ID
        QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
        QCOMPARE(ds->recNo(), 0);   // drawing never moved the cursor
    }

    void modelKeepsItsContractThroughEveryChange()
    {
        auto ds = makeSuppliers(5);
        DataSetModel model;
        // Created before setDataSet so the tester also checks the signals sent when the dataset is
        // attached.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setDataSet(ds.get());
        // Sorting by NOME is what puts the posted "AAA" at row 0.
        ds->setIndexFieldNames(QStringLiteral("NOME"));
        ds->insert();
        QCOMPARE(model.rowCount(), 6);   // the row being typed is shown
        ds->field(1).setValue(QStringLiteral("AAA"));
        ds->post();
        QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("AAA"));
        ds->last();
        ds->deleteRecord();
        ds->append();
        ds->cancel();
        QCOMPARE(model.rowCount(), 5);
        // With controls disabled the bulk delete sends no per-row notice, so the model must resync
        // as a whole on enableControls.
        ds->disableControls();
        while (!ds->isEmpty())
            ds->deleteRecord();
        ds->enableControls();
        QCOMPARE(model.rowCount(), 0);
        ds->cancelUpdates();
        QCOMPARE(model.rowCount(), 5);
        // Rows posted through a clone show up in the model over the original, as the count of 6
        // asserts.
        auto clone = ds->clone();
        clone->append();
        clone->field(1).setValue(QStringLiteral("Pelo clone"));
        clone->post();
        QCOMPARE(model.rowCount(), 6);
        ds->close();
        QCOMPARE(model.rowCount(), 0);
    }

    void editingInTheViewGoesThroughTheFieldRules()
    {
        auto ds = makeSuppliers(3);
        BoundView shown(*ds);
        QVERIFY(shown.up);
        DataSetModel &model = shown.model;
        QTableView &view = shown.view;
        QSignalSpy errors(&model, &DataSetModel::errorOccurred);

        // typing "n" into ATIVO of the second row, through the view's own editor
        const QModelIndex ativo = model.index(1, 2);
        // Through bindSelection, changing the view's row moves the dataset cursor.
        view.setCurrentIndex(ativo);
        QCOMPARE(ds->recNo(), 1);
        view.edit(ativo);
        auto *editor = view.findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("n"));
        // Emitting the delegate's commitData pushes the editor text into the model via setData
        // without closing the editor, and that puts the dataset in Edit.
        emit view.itemDelegate()->commitData(editor);
        QCOMPARE(ds->state(), DataSetState::Edit);
        QCOMPARE(ds->fieldByName(QStringLiteral("ATIVO")).asString(), QStringLiteral("N"));

        // moving to another row posts the edit
        view.setCurrentIndex(model.index(2, 1));
        QCOMPARE(ds->state(), DataSetState::Browse);
        QCOMPARE(ds->changeCount(), 1);

        // a value the field refuses is reported, not thrown into the view
        QVERIFY(!model.setData(model.index(2, 3), QStringLiteral("doze")));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("'doze' não é um valor numérico válido"));

        // the cursor moved by code moves the view
        ds->first();
        QCOMPARE(view.currentIndex().row(), 0);
    }

    // A row whose post is refused cannot be left by the arrow keys: the view stays on it and
    // nothing escapes into the event loop; a refusal with a reason is reported, a silent one not.
    void rowThatCannotBePostedKeepsTheView_data()
    {
        // The silent case throws Abort, the other a DataError with a message; only the second
        // should emit errorOccurred.
        QTest::addColumn<bool>("silent");
        QTest::addRow("with a reason") << false;
        QTest::addRow("silent") << true;
    }

    void rowThatCannotBePostedKeepsTheView()
    {
        QFETCH(bool, silent);
        auto ds = makeSuppliers(3);
        ds->beforePost = [silent](DataSet &) {
            if (silent)
                throw Abort();
            throw DataError(QStringLiteral("Recusado"));
        };
        BoundView shown(*ds);
        QVERIFY(shown.up);
        DataSetModel &model = shown.model;
        QTableView &view = shown.view;
        QSignalSpy errors(&model, &DataSetModel::errorOccurred);

        view.setCurrentIndex(model.index(1, 1));
        QTest::keyClicks(&view, QStringLiteral("x"));   // opens the editor on NOME
        // Return closes the editor and stores the text but does not post, so the dataset stays in
        // Edit.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(ds->state(), DataSetState::Edit);
        // Leaving the row tries to post; beforePost throws, so the cursor, the view row and the
        // typed "x" all stay put.
        QTest::keyClick(&view, Qt::Key_Up);
        QCOMPARE(ds->recNo(), 1);
        QCOMPARE(view.currentIndex().row(), 1);
        QCOMPARE(ds->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("x"));
        QCOMPARE(errors.size(), silent ? 0 : 1);
    }

    void binderWritesTypedTextAndFocusesTheMissingField()
    {
        auto ds = makeSuppliers(2);
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *nome = new QLineEdit;
        auto *ativo = new QLineEdit;
        auto *cadastro = new QLineEdit;
        auto *check = new QCheckBox;
        auto *combo = new QComboBox;
        combo->addItems({QStringLiteral("S"), QStringLiteral("N")});
        // The casts give the braced list one element type; mixed widget pointer types cannot form
        // an initializer_list.
        for (QWidget *w : {static_cast<QWidget *>(nome), static_cast<QWidget *>(ativo), static_cast<QWidget *>(cadastro),
                           static_cast<QWidget *>(check), static_cast<QWidget *>(combo)})
            layout->addWidget(w);
        FieldBinder binder(ds.get());
        binder.bind(nome, QStringLiteral("NOME"));
        binder.bind(ativo, QStringLiteral("ATIVO"));
        binder.bind(cadastro, QStringLiteral("CADASTRO"));
        binder.bind(check, QStringLiteral("ATIVO"));
        // Three widgets share ATIVO, so a change made through any one of them must show in the
        // others.
        binder.bind(combo, QStringLiteral("ATIVO"));
        QSignalSpy errors(&binder, &FieldBinder::errorOccurred);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QCOMPARE(nome->text(), QStringLiteral("Fornecedor 1"));
        QVERIFY(check->isChecked());
        // The field's edit mask is applied to the line edit as this input mask.
        QCOMPARE(cadastro->inputMask(), QStringLiteral("00/00/0000"));
        ds->next();
        QCOMPARE(nome->text(), QStringLiteral("Fornecedor 2"));

        // typing starts editing; leaving the edit writes through the set-text hook
        nome->setFocus();
        nome->selectAll();
        // Typing alone enters Edit, but the field keeps its old value until focus leaves the edit.
        QTest::keyClicks(nome, QStringLiteral("Novo Nome"));
        QCOMPARE(ds->state(), DataSetState::Edit);
        ativo->setFocus();
        QCOMPARE(ds->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Novo Nome"));
        ativo->selectAll();
        QTest::keyClicks(ativo, QStringLiteral("n"));
        cadastro->setFocus();
        QCOMPARE(ds->fieldByName(QStringLiteral("ATIVO")).asString(), QStringLiteral("N"));
        QVERIFY(!check->isChecked());
        QCOMPARE(combo->currentText(), QStringLiteral("N"));
        cadastro->setCursorPosition(0);
        // Digits fill the mask as day, month and year, so 05032024 becomes 5 March 2024.
        QTest::keyClicks(cadastro, QStringLiteral("05032024"));
        // posting writes what is still being typed
        ds->post();
        QCOMPARE(ds->fieldByName(QStringLiteral("CADASTRO")).asDate(), QDate(2024, 3, 5));

        // The box was unchecked by "N"; checking it writes S back to the field.
        check->click();
        QCOMPARE(ds->fieldByName(QStringLiteral("ATIVO")).asString(), QStringLiteral("S"));
        ds->post();

        // a blank required field refuses the post and its edit takes the focus
        ds->append();
        cadastro->setFocus();
        // NOME is required, so the blank name makes post throw; the binder then moves focus to the
        // NOME edit, which may happen after the throw, hence QTRY_VERIFY.
        nome->setText(QString());
        QVERIFY_THROWS_EXCEPTION(DataError, ds->post());
        QTRY_VERIFY(nome->hasFocus());

        // a refused text keeps the focus in its edit and is reported
        ds->cancel();
        cadastro->setFocus();
        cadastro->setCursorPosition(0);
        // 31/02/2024 is no real date; leaving the edit reports it once and returns focus to it.
        QTest::keyClicks(cadastro, QStringLiteral("31022024"));
        nome->setFocus();
        // The earlier refused post arrived as an exception, not a signal, so this is the only
        // error.
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("'31/02/2024' não é uma data válida"));
        QTRY_VERIFY(cadastro->hasFocus());
    }

    void navigatorFollowsStateAndRights()
    {
        auto ds = makeSuppliers(3);
        DataSetNavigator nav;
        int refreshed = 0;
        nav.refresh = [&] { ++refreshed; };
        bool answer = false;
        // The delete question is answered by this hook, so the test controls it through answer.
        nav.confirmDelete = [&] { return answer; };
        nav.setDataSet(ds.get());
        const auto enabled = [&](DataSetNavigator::Button b) { return nav.button(b)->isEnabled(); };

        // On row 0 First is greyed and Next is live; in Browse there is nothing to post, yet
        // Refresh is allowed.
        QVERIFY(!enabled(DataSetNavigator::First) && enabled(DataSetNavigator::Next));
        QVERIFY(!enabled(DataSetNavigator::Post) && enabled(DataSetNavigator::Refresh));
        nav.button(DataSetNavigator::Last)->click();
        QCOMPARE(ds->recNo(), 2);
        QVERIFY(enabled(DataSetNavigator::Prior) && !enabled(DataSetNavigator::Last));

        nav.button(DataSetNavigator::Insert)->click();
        QCOMPARE(ds->state(), DataSetState::Insert);
        // While inserting, Post and Cancel become available and Refresh is greyed.
        QVERIFY(enabled(DataSetNavigator::Post) && enabled(DataSetNavigator::Cancel) && !enabled(DataSetNavigator::Refresh));
        nav.button(DataSetNavigator::Cancel)->click();
        QCOMPARE(ds->recordCount(), 3);

        // With answer false the confirm hook vetoes the delete and the count stays at 3.
        nav.button(DataSetNavigator::Delete)->click();   // the question says no
        QCOMPARE(ds->recordCount(), 3);
        answer = true;
        nav.button(DataSetNavigator::Delete)->click();
        QCOMPARE(ds->recordCount(), 2);
        nav.button(DataSetNavigator::Refresh)->click();
        QCOMPARE(refreshed, 1);

        // refusals are reported
        QSignalSpy errors(&nav, &DataSetNavigator::errorOccurred);
        nav.button(DataSetNavigator::Insert)->click();
        ds->field(1).setValue(QString());
        ds->field(0).setValue(9);
        // The blank required NOME makes the post fail; the navigator emits errorOccurred and
        // leaves the dataset in Insert.
        nav.button(DataSetNavigator::Post)->click();
        QCOMPARE(errors.size(), 1);
        QCOMPARE(ds->state(), DataSetState::Insert);
        nav.button(DataSetNavigator::Cancel)->click();

        // a denied right greys its button
        ds->setAllowedChanges(false, true, false);
        nav.updateButtons();
        QVERIFY(!enabled(DataSetNavigator::Insert) && !enabled(DataSetNavigator::Delete));
    }
};

// Widgets and windows need a full QApplication, unlike the GUI-less database test.
QTEST_MAIN(TestDataSetModel)
#include "tst_datasetmodel.moc"
