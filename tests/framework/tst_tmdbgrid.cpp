// The data grid over a real dataset and real widgets: title clicks with their keys, the
// column commands, the saved layouts and the row colours.
#include "data/dataset/dataerror.h"
#include "data/dataset/dataset.h"
#include "framework/grid/gridlayout.h"
#include "framework/grid/tmdbgrid.h"
#include "clerk.h"
#include "scriptedmessages.h"

#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace velto;
using velto::grid::SortMark;
using velto::test::Clerk;
using velto::test::ScriptedMessages;

namespace {

struct Row
{
    int id;
    int codigo;
    QString nome;
    int produtoCodigo;
    qint64 precoRaw;
    QString erro;
};

// A small register: the names mix case and repeat, the codes tie, so every sort shows.
const QList<Row> rows = {
    {1, 30, QStringLiteral("banana"), 2, 15000, QString()},
    {2, 10, QStringLiteral("Abacaxi"), 1, 123456, QStringLiteral("   ")},
    {3, 20, QStringLiteral("cereja"), 2, 99900, QStringLiteral("Código inválido")},
    {4, 10, QStringLiteral("Damasco"), 1, 5, QString()},
    {5, 20, QStringLiteral("abacate"), 1, 10000, QString()},
};

std::unique_ptr<DataSet> makeRegister()
{
    auto ds = std::make_unique<DataSet>(QStringLiteral("cdsProduto"));
    ds->addField(FieldDef(QStringLiteral("ID"), FieldType::Integer).asHidden());
    ds->addField(FieldDef(QStringLiteral("CODIGO"), FieldType::Integer, 0, QStringLiteral("Código")));
    ds->addField(FieldDef(QStringLiteral("NOME"), FieldType::String, 30, QStringLiteral("Nome")));
    ds->addField(FieldDef(QStringLiteral("PRODUTO_CODIGO"), FieldType::Integer, 0, QStringLiteral("Produto")));
    ds->addField(FieldDef(QStringLiteral("PRECO"), FieldType::Money, 0, QStringLiteral("Preço"))
                     .withDisplayFormat(QStringLiteral(",##0.00")).withEditFormat(QStringLiteral("0.00")));
    ds->addField(FieldDef(QStringLiteral("ERRO"), FieldType::String, 40, QStringLiteral("Erro")));
    ds->createDataSet();
    for (const Row &r : rows) {
        ds->append();
        ds->field(0).setValue(r.id);
        ds->field(1).setValue(r.codigo);
        ds->field(2).setValue(r.nome);
        ds->field(3).setValue(r.produtoCodigo);
        ds->field(4).setValue(QVariant::fromValue(Money::fromRaw(r.precoRaw)));
        ds->field(5).setValue(r.erro.isNull() ? QVariant() : QVariant(r.erro));
        ds->post();
    }
    ds->mergeChangeLog();
    ds->first();
    return ds;
}

// Every row of a walk over the dataset, as its IDs.
QList<int> walk(DataSet &ds)
{
    QList<int> ids;
    for (ds.first(); !ds.eof(); ds.next())
        ids << int(ds.fieldByName(QStringLiteral("ID")).asInteger());
    return ids;
}

// Every row's value as text; money as its exact ten-thousandths.
QStringList values(DataSet &ds, const QString &field)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next()) {
        const Field &f = ds.fieldByName(field);
        out << (f.type() == FieldType::Money ? QString::number(f.asMoney().raw()) : f.editText());
    }
    return out;
}

// A window "fTeste" holding the grid "dbgCadastro" over a fresh register.
struct Window
{
    Window()
    {
        window.setObjectName(QStringLiteral("fTeste"));
        other = new QLineEdit(&window);
        grid = new TMDBGrid(&window);
        grid->setObjectName(QStringLiteral("dbgCadastro"));
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(other);
        layout->addWidget(grid);
        window.resize(900, 400);
        grid->setDataSet(ds.get());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    void click(const QString &field, Qt::KeyboardModifiers mods = {}, Qt::Key held = Qt::Key_unknown)
    {
        QHeaderView *titles = grid->horizontalHeader();
        const int logical = ds->fieldByName(field).index();
        const QPoint at(titles->sectionViewportPosition(logical) + titles->sectionSize(logical) / 2, titles->height() / 2);
        if (held != Qt::Key_unknown)
            QTest::keyPress(grid, held, mods);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, mods, at);
        if (held != Qt::Key_unknown)
            QTest::keyRelease(grid, held, mods);
    }

    QColor titleColour(const QString &field) const
    {
        return grid->model()->headerData(ds->fieldByName(field).index(), Qt::Horizontal, Qt::ForegroundRole).value<QColor>();
    }

    QStringList columnOrder() const
    {
        QStringList names;
        for (int p = 0; p < grid->gridColumnCount(); ++p)
            names << grid->fieldAtPosition(p)->name();
        return names;
    }

    std::unique_ptr<DataSet> ds = makeRegister();
    QWidget window;
    QLineEdit *other;
    TMDBGrid *grid;
};

const QString LayoutName = QStringLiteral("fTeste.dbgCadastro");

QString savedLayout()
{
    return grid::readLayout(LayoutName).value_or(QStringLiteral("<none>"));
}

} // namespace

class TestTMDBGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    }
    void init() { grid::deleteLayout(LayoutName); }

    void titleClicksSortThroughTheDataSet_data()
    {
        QTest::addColumn<QStringList>("clicks");   // "+" before a field: Shift held
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<QStringList>("marks");   // field=A|D of every marked title

        QTest::newRow("one click, ascending, case folded")
            << QStringList{"NOME"} << QList<int>{5, 2, 1, 3, 4} << QStringList{"NOME=A"};
        QTest::newRow("two clicks, descending")
            << QStringList{"NOME", "NOME"} << QList<int>{4, 3, 1, 2, 5} << QStringList{"NOME=D"};
        QTest::newRow("three clicks, ascending again")
            << QStringList{"NOME", "NOME", "NOME"} << QList<int>{5, 2, 1, 3, 4} << QStringList{"NOME=A"};
        QTest::newRow("another title starts over")
            << QStringList{"NOME", "CODIGO"} << QList<int>{2, 4, 3, 5, 1} << QStringList{"CODIGO=A"};
        QTest::newRow("shift adds a column ascending")
            << QStringList{"CODIGO", "+NOME"} << QList<int>{2, 4, 5, 3, 1} << QStringList{"CODIGO=A", "NOME=A"};
        QTest::newRow("shift again turns it descending")
            << QStringList{"CODIGO", "+NOME", "+NOME"} << QList<int>{4, 2, 3, 5, 1} << QStringList{"CODIGO=A", "NOME=D"};
        QTest::newRow("a third shift back ascending, the first keeps its direction")
            << QStringList{"CODIGO", "CODIGO", "+NOME", "+NOME", "+NOME"} << QList<int>{1, 5, 3, 2, 4}
            << QStringList{"CODIGO=D", "NOME=A"};
        QTest::newRow("shift before any sort is a plain click")
            << QStringList{"+NOME"} << QList<int>{5, 2, 1, 3, 4} << QStringList{"NOME=A"};
        QTest::newRow("CODIGO told apart from PRODUTO_CODIGO")
            << QStringList{"PRODUTO_CODIGO", "+CODIGO"} << QList<int>{2, 4, 5, 3, 1}
            << QStringList{"PRODUTO_CODIGO=A", "CODIGO=A"};
    }

    void titleClicksSortThroughTheDataSet()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QList<int>, order);
        QFETCH(QStringList, marks);
        Window w;
        for (const QString &c : clicks)
            w.click(c.startsWith('+') ? c.mid(1) : c, c.startsWith('+') ? Qt::ShiftModifier : Qt::NoModifier);

        // the order is the dataset's own: every later walk, a clone's included, sees it
        QCOMPARE(w.ds->indexName(), QStringLiteral("INDEX"));
        QCOMPARE(walk(*w.ds), order);
        auto copy = w.ds->clone();
        QCOMPARE(walk(*copy), order);
        for (int row = 0; row < order.size(); ++row)
            QCOMPARE(w.grid->model()->index(row, 0).data().toInt(), order[row]);

        QStringList shown;
        for (const QString &f : QStringList{"CODIGO", "NOME", "PRODUTO_CODIGO", "PRECO"}) {
            const QColor c = w.titleColour(f);
            if (c == QColor(Qt::blue))
                shown << f + "=A";
            else if (c == QColor(Qt::red))
                shown << f + "=D";
            else
                QVERIFY2(!c.isValid(), qPrintable(f));
        }
        std::sort(shown.begin(), shown.end());
        std::sort(marks.begin(), marks.end());
        QCOMPARE(shown, marks);
    }

    void sortingLeavesAClosedDataSetAlone()
    {
        Window w;
        w.ds->close();
        w.click(QStringLiteral("NOME"));
        QVERIFY(!w.ds->findIndex(QStringLiteral("INDEX")));
        QVERIFY(!w.titleColour(QStringLiteral("NOME")).isValid());
    }

    void fillColumnWritesTheCurrentValueInEveryRow_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("currentId");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("written");

        QTest::newRow("text")
            << "NOME" << 3 << "Alterar a coluna Nome = cereja em todas as linhas.\r\rContinuar?" << "cereja";
        // an edit format of two decimals must not cut the value written
        QTest::newRow("money keeps four decimals")
            << "PRECO" << 2 << "Alterar a coluna Preço = 12,3456 em todas as linhas.\r\rContinuar?" << "123456";
        QTest::newRow("empty value")
            << "ERRO" << 1 << "Alterar a coluna Erro =  em todas as linhas.\r\rContinuar?" << "";
    }

    void fillColumnWritesTheCurrentValueInEveryRow()
    {
        QFETCH(QString, field);
        QFETCH(int, currentId);
        QFETCH(QString, question);
        QFETCH(QString, written);
        Window w;
        w.click(field);   // sorted by the very column filled: no row may be skipped
        QVERIFY(w.ds->locate(QStringLiteral("ID"), {currentId}));

        ScriptedMessages box;
        box.answers = {Messages::Ok};
        w.click(field, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(box.shown.size(), 1);
        QCOMPARE(box.shown[0].caption, QStringLiteral("Alterar Todos"));
        QCOMPARE(box.shown[0].text, question);
        QCOMPARE(box.shown[0].icon, Messages::Icon::Question);
        QCOMPARE(w.ds->fieldByName(QStringLiteral("ID")).asInteger(), currentId);   // back on the user's row
        QCOMPARE(values(*w.ds, field), QStringList(rows.size(), written));
        QCOMPARE(w.ds->indexName(), QStringLiteral("INDEX"));
    }

    // The dataset is shared by every window over it: whatever else orders its rows (another
    // window made over it puts them back in the query's order, another grid's title click
    // sorts them), the titles of each grid show the order the rows are in.
    void titlesFollowTheRowsOrder()
    {
        Window w;
        w.click(QStringLiteral("NOME"));
        QCOMPARE(w.titleColour(QStringLiteral("NOME")), QColor(Qt::blue));
        w.ds->setIndexName(QString());   // as a new window over the dataset leaves it
        QCOMPARE(walk(*w.ds), (QList<int>{1, 2, 3, 4, 5}));
        QVERIFY(!w.titleColour(QStringLiteral("NOME")).isValid());

        Window other;
        other.grid->setDataSet(w.ds.get());
        other.click(QStringLiteral("CODIGO"));
        other.click(QStringLiteral("CODIGO"));
        QCOMPARE(walk(*w.ds), (QList<int>{1, 3, 5, 2, 4}));
        QCOMPARE(w.titleColour(QStringLiteral("CODIGO")), QColor(Qt::red));
        // and a Shift click on the first grid goes on from that order
        w.click(QStringLiteral("NOME"), Qt::ShiftModifier);
        QCOMPARE(walk(*w.ds), (QList<int>{1, 5, 3, 2, 4}));
        QCOMPARE(w.titleColour(QStringLiteral("CODIGO")), QColor(Qt::red));
        QCOMPARE(w.titleColour(QStringLiteral("NOME")), QColor(Qt::blue));
        QCOMPARE(other.titleColour(QStringLiteral("NOME")), QColor(Qt::blue));
    }

    // A column filled or pasted from its title: the clerk's cell stays where it was, on the
    // same row and column, whatever order the rows come in after the walk.
    void columnCommandKeepsTheCurrentCell_data()
    {
        QTest::addColumn<QString>("sortedBy");   // empty: not sorted
        QTest::addColumn<QString>("command");    // "fill" or "paste" (of CODIGO)
        QTest::addColumn<QString>("target");
        QTest::newRow("fill, unsorted") << "" << "fill" << "PRECO";
        QTest::newRow("fill, sorted by another column") << "CODIGO" << "fill" << "PRECO";
        QTest::newRow("fill, sorted by the column filled") << "PRODUTO_CODIGO" << "fill" << "PRODUTO_CODIGO";
        QTest::newRow("paste, sorted by the column written") << "PRODUTO_CODIGO" << "paste" << "PRODUTO_CODIGO";
    }
    void columnCommandKeepsTheCurrentCell()
    {
        QFETCH(QString, sortedBy);
        QFETCH(QString, command);
        QFETCH(QString, target);
        Window w;
        if (!sortedBy.isEmpty())
            w.click(sortedBy);
        const int nome = w.ds->fieldByName(QStringLiteral("NOME")).index();
        Clerk::clickCell(w.grid, 3, nome);
        QCOMPARE(Clerk::focused(), w.grid);
        const qint64 id = w.ds->fieldByName(QStringLiteral("ID")).asInteger();
        if (command == u"paste")
            w.click(QStringLiteral("CODIGO"), Qt::ControlModifier, Qt::Key_C);
        ScriptedMessages box;
        box.answers = {Messages::Ok};
        if (command == u"paste")
            w.click(target, Qt::ControlModifier, Qt::Key_V);
        else
            w.click(target, Qt::ControlModifier | Qt::AltModifier);
        Clerk::settle();
        QCOMPARE(box.shown.size(), 1);
        QVERIFY(w.ds->changeCount() > 0);
        const QModelIndex current = w.grid->currentIndex();
        QCOMPARE(current.column(), nome);
        QCOMPARE(current.row(), w.ds->recNo());
        QCOMPARE(w.ds->fieldByName(QStringLiteral("ID")).asInteger(), id);
        QCOMPARE(Clerk::focused(), w.grid);
        // the keys go on from there: Right moves to the next column of that row
        QVERIFY(Clerk::press(Qt::Key_Right));
        QCOMPARE(w.grid->currentIndex().row(), current.row());
        QCOMPARE(w.grid->selectedField()->name(), QStringLiteral("PRODUTO_CODIGO"));
    }

    // A sort key retyped in a cell of a sorted list, then the clerk goes on to the row below,
    // by Down or a click: the row written takes its place in the order and the clerk lands on
    // the row he went to, the grid's cell and the dataset's row the same.
    void rowRetypedTakesItsPlaceAndTheClerkGoesOn_data()
    {
        QTest::addColumn<bool>("byClick");
        QTest::newRow("Down") << false;
        QTest::newRow("a click on the row below") << true;
    }
    void rowRetypedTakesItsPlaceAndTheClerkGoesOn()
    {
        QFETCH(bool, byClick);
        Window w;
        w.click(QStringLiteral("NOME"));   // abacate, Abacaxi, banana, cereja, Damasco
        const int nome = w.ds->fieldByName(QStringLiteral("NOME")).index();
        Clerk::clickCell(w.grid, 0, nome);
        QVERIFY(Clerk::press(Qt::Key_F2));
        QVERIFY(Clerk::retype(QStringLiteral("zimbro")));
        QVERIFY(Clerk::press(Qt::Key_Return));
        QCOMPARE(w.ds->state(), DataSetState::Edit);
        if (byClick)
            Clerk::clickCell(w.grid, 1, nome);
        else
            QVERIFY(Clerk::press(Qt::Key_Down));
        QCOMPARE(w.ds->state(), DataSetState::Browse);
        QCOMPARE(w.ds->fieldByName(QStringLiteral("ID")).asInteger(), 2);   // Abacaxi, below it
        QCOMPARE(w.ds->recNo(), 0);
        QCOMPARE(w.grid->currentIndex(), w.grid->model()->index(0, nome));
        const QList<int> order{2, 1, 3, 4, 5};
        for (int row = 0; row < 5; ++row)
            QCOMPARE(w.grid->model()->index(row, 0).data().toInt(), order.at(row));
        QCOMPARE(w.grid->model()->index(4, nome).data().toString(), QStringLiteral("zimbro"));
        QCOMPARE(walk(*w.ds), order);
    }

    // A sort key retyped so that the row moves up or down, past the row the clerk then clicks
    // or short of it, or a key moves him on: the record he went to is the current one, and the
    // grid highlights that record's row (the dark cell, the bold row number), so Ctrl+Del
    // deletes the record the clerk sees highlighted. Sorted: abacate, Abacaxi, banana, cereja,
    // Damasco.
    void highlightFollowsTheRecordAfterARowMoved_data()
    {
        QTest::addColumn<int>("edited");     // the row retyped
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("key");        // 0: a click on `clicked`
        QTest::addColumn<int>("clicked");
        QTest::addColumn<int>("id");         // the record gone to
        QTest::addColumn<int>("row");        // where it is after the post

        QTest::newRow("down past a click below") << 0 << "cacau" << 0 << 2 << 1 << 1;
        QTest::newRow("down past a click on the last row") << 0 << "zimbro" << 0 << 4 << 4 << 3;
        QTest::newRow("down short of a click below") << 0 << "bb" << 0 << 3 << 3 << 3;
        QTest::newRow("down, a click above") << 2 << "zimbro" << 0 << 0 << 5 << 0;
        QTest::newRow("up past a click above") << 4 << "aaa" << 0 << 2 << 1 << 3;
        QTest::newRow("up past a click on the first row") << 3 << "aaa" << 0 << 0 << 5 << 1;
        QTest::newRow("up short of a click above") << 4 << "bb" << 0 << 2 << 1 << 2;
        QTest::newRow("up, a click below") << 2 << "aaa" << 0 << 4 << 4 << 4;
        QTest::newRow("down, Down") << 0 << "zimbro" << int(Qt::Key_Down) << 0 << 2 << 0;
        QTest::newRow("up, Down") << 3 << "aaa" << int(Qt::Key_Down) << 0 << 4 << 4;
        QTest::newRow("up, Up") << 4 << "aaa" << int(Qt::Key_Up) << 0 << 3 << 4;
        QTest::newRow("down, Up") << 1 << "zimbro" << int(Qt::Key_Up) << 0 << 5 << 0;
    }
    void highlightFollowsTheRecordAfterARowMoved()
    {
        QFETCH(int, edited);
        QFETCH(QString, name);
        QFETCH(int, key);
        QFETCH(int, clicked);
        QFETCH(int, id);
        QFETCH(int, row);
        Window w;
        w.click(QStringLiteral("NOME"));
        const int nome = w.ds->fieldByName(QStringLiteral("NOME")).index();
        const Field &idField = w.ds->fieldByName(QStringLiteral("ID"));
        Clerk::clickCell(w.grid, edited, nome);
        QVERIFY(Clerk::press(Qt::Key_F2));
        QVERIFY(Clerk::retype(name));
        QVERIFY(Clerk::press(Qt::Key_Return));
        QCOMPARE(w.ds->state(), DataSetState::Edit);
        if (key)
            QVERIFY(Clerk::press(key));
        else
            Clerk::clickCell(w.grid, clicked, nome);
        QCOMPARE(w.ds->state(), DataSetState::Browse);
        QCOMPARE(idField.asInteger(), id);
        QCOMPARE(w.ds->recNo(), row);

        // the current cell alone is selected, on the current record's row, whose number is bold
        const QModelIndex current = w.grid->model()->index(row, nome);
        QItemSelectionModel *selection = w.grid->selectionModel();
        QCOMPARE(w.grid->currentIndex(), current);
        QCOMPARE(selection->selectedIndexes(), QModelIndexList{current});
        for (int r = 0; r < w.grid->model()->rowCount(); ++r)
            QCOMPARE(selection->rowIntersectsSelection(r, QModelIndex()), r == row);

        // Ctrl+Del deletes the record highlighted
        const int highlighted = w.grid->model()->index(selection->selectedIndexes().value(0).row(), idField.index()).data().toInt();
        QCOMPARE(highlighted, id);
        ScriptedMessages box;
        box.answers = {Messages::Ok};
        QVERIFY(Clerk::press(Qt::Key_Delete, Qt::ControlModifier));
        QCOMPARE(box.shown.size(), 1);
        const QList<int> left = walk(*w.ds);
        QCOMPARE(left.size(), rows.size() - 1);
        QVERIFY(!left.contains(highlighted));
    }

    // A double click on a row while the row being edited moves past it: the first click posts
    // the row and lands on the record clicked, the second hits the spot where another record
    // now shows; the cell editor opens on the record double-clicked all the same.
    void doubleClickAfterARowMovedEditsTheRecordClicked_data()
    {
        QTest::addColumn<int>("edited");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<int>("row");   // where the record clicked is after the post

        QTest::newRow("down past it") << 0 << "cacau" << 2 << 1;
        QTest::newRow("up past it") << 4 << "aaa" << 2 << 3;
        QTest::newRow("no move past it") << 0 << "bb" << 3 << 3;
    }
    void doubleClickAfterARowMovedEditsTheRecordClicked()
    {
        QFETCH(int, edited);
        QFETCH(QString, name);
        QFETCH(int, clicked);
        QFETCH(int, row);
        Window w;
        w.click(QStringLiteral("NOME"));   // abacate, Abacaxi, banana, cereja, Damasco
        const int nome = w.ds->fieldByName(QStringLiteral("NOME")).index();
        const int id = w.grid->model()->index(clicked, 0).data().toInt();
        Clerk::clickCell(w.grid, edited, nome);
        QVERIFY(Clerk::press(Qt::Key_F2));
        QVERIFY(Clerk::retype(name));
        QVERIFY(Clerk::press(Qt::Key_Return));
        Clerk::doubleClickCell(w.grid, clicked, nome);
        QCOMPARE(w.ds->fieldByName(QStringLiteral("ID")).asInteger(), id);
        QCOMPARE(w.ds->recNo(), row);
        QVERIFY(qobject_cast<QLineEdit *>(Clerk::focused()));   // the cell editor
        QCOMPARE(w.grid->currentIndex(), w.grid->model()->index(row, nome));
        QVERIFY(Clerk::retype(QStringLiteral("corrigido")));
        QVERIFY(Clerk::press(Qt::Key_Return));
        QVERIFY(Clerk::press(Qt::Key_Down));
        QVERIFY(w.ds->locate(QStringLiteral("ID"), {id}));
        QCOMPARE(w.ds->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("corrigido"));
    }

    // A click on another row while the row being edited cannot be posted: the clerk stays on
    // that row, and so does the highlight, whatever row the click hit.
    void refusedPostKeepsTheHighlightOnItsRow()
    {
        Window w;
        w.click(QStringLiteral("NOME"));
        w.ds->beforePost = [](DataSet &ds) {
            if (ds.fieldByName(QStringLiteral("NOME")).asString() == u"recusado")
                throw DataError(QStringLiteral("Nome recusado"));
        };
        const int nome = w.ds->fieldByName(QStringLiteral("NOME")).index();
        Clerk::clickCell(w.grid, 1, nome);
        QVERIFY(Clerk::press(Qt::Key_F2));
        QVERIFY(Clerk::retype(QStringLiteral("recusado")));
        QVERIFY(Clerk::press(Qt::Key_Return));
        ScriptedMessages box;
        Clerk::clickCell(w.grid, 3, nome);
        QCOMPARE(box.shown.size(), 1);
        QCOMPARE(box.shown[0].text, QStringLiteral("Nome recusado"));
        QCOMPARE(w.ds->state(), DataSetState::Edit);
        QCOMPARE(w.ds->recNo(), 1);
        const QModelIndex current = w.grid->model()->index(1, nome);
        QCOMPARE(w.grid->currentIndex(), current);
        QCOMPARE(w.grid->selectionModel()->selectedIndexes(), QModelIndexList{current});
    }

    void cancelledQuestionChangesNothing()
    {
        Window w;
        ScriptedMessages box;
        box.answers = {Messages::Cancel};
        w.click(QStringLiteral("NOME"), Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(box.shown.size(), 1);
        QCOMPARE(w.ds->changeCount(), 0);
    }

    void copyColumnFromTheClipboardPosition_data()
    {
        QTest::addColumn<QString>("clipboard");   // empty: Ctrl+C on the source title
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("expected");   // empty: nothing asked, nothing changed

        QTest::newRow("codes into product codes")
            << "" << "CODIGO" << "PRODUTO_CODIGO"
            << "Alterar a coluna Produto = Código em todas as linhas.\r\rContinuar?"
            << QStringList{"30", "10", "20", "10", "20"};
        QTest::newRow("money with four decimals into text")
            << "" << "PRECO" << "NOME"
            << "Alterar a coluna Nome = Preço em todas as linhas.\r\rContinuar?"
            << QStringList{"1,5", "12,3456", "9,99", "0,0005", "1"};
        QTest::newRow("clipboard without a number") << "abc" << "" << "NOME" << "" << QStringList{};
        QTest::newRow("position past the last column") << "7" << "" << "NOME" << "" << QStringList{};
        QTest::newRow("negative position") << "-1" << "" << "NOME" << "" << QStringList{};
    }

    void copyColumnFromTheClipboardPosition()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, question);
        QFETCH(QStringList, expected);
        Window w;
        QApplication::clipboard()->clear();
        if (clipboard.isEmpty()) {
            w.click(source, Qt::ControlModifier, Qt::Key_C);
            QCOMPARE(QApplication::clipboard()->text(), QString::number(w.grid->positionOfField(source)));
        } else {
            QApplication::clipboard()->setText(clipboard);
        }
        ScriptedMessages box;
        box.answers = {Messages::Ok};
        const QStringList before = values(*w.ds, target);
        w.click(target, Qt::ControlModifier, Qt::Key_V);
        if (expected.isEmpty()) {
            QVERIFY(box.shown.isEmpty());
            QCOMPARE(values(*w.ds, target), before);
            return;
        }
        QCOMPARE(box.shown.size(), 1);
        QCOMPARE(box.shown[0].text, question);
        QCOMPARE(values(*w.ds, target), expected);
    }

    void refusedValueLeavesItsRowUnchanged()
    {
        Window w;
        w.ds->beforePost = [](DataSet &d) {
            if (d.fieldByName(QStringLiteral("ID")).asInteger() == 3)
                throw DataError(QStringLiteral("Nome recusado"));
        };
        w.click(QStringLiteral("CODIGO"));
        QVERIFY(w.ds->locate(QStringLiteral("ID"), {4}));
        ScriptedMessages box;
        box.answers = {Messages::Ok};
        w.click(QStringLiteral("NOME"), Qt::ControlModifier | Qt::AltModifier);

        QCOMPARE(box.shown.size(), 2);
        QCOMPARE(box.shown[1].icon, Messages::Icon::Error);
        QCOMPARE(box.shown[1].text, QStringLiteral("Nome recusado"));
        // the rows before the refused one (in their natural order) changed, it and the later ones did not
        QCOMPARE(w.ds->state(), DataSetState::Browse);
        QCOMPARE(w.ds->fieldByName(QStringLiteral("ID")).asInteger(), 3);   // the user sees the refused row
        w.ds->setIndexName(QString());
        QCOMPARE(values(*w.ds, QStringLiteral("NOME")),
                 (QStringList{"Damasco", "Damasco", "cereja", "Damasco", "abacate"}));
        QCOMPARE(w.ds->changeCount(), 2);
    }

    void hiddenColumnComesBackOnlyFromASavedLayout()
    {
        Window w;
        w.grid->setFocus(Qt::TabFocusReason);
        w.click(QStringLiteral("NOME"), {}, Qt::Key_Escape);
        const int nome = w.grid->positionOfField(QStringLiteral("NOME"));
        QVERIFY(w.grid->isPositionHidden(nome));
        QVERIFY(!w.ds->findIndex(QStringLiteral("INDEX")));   // the click only hid it

        // nothing saved: leaving and entering again keeps it hidden
        w.other->setFocus(Qt::TabFocusReason);
        w.grid->setFocus(Qt::TabFocusReason);
        QVERIFY(w.grid->isPositionHidden(nome));

        grid::writeLayout(LayoutName, QStringLiteral("0;CODIGO;64;-1;1;NOME;200;-1;2;PRODUTO_CODIGO;64;-1;3;PRECO;64;-1;4;ERRO;64;-1;"));
        w.other->setFocus(Qt::TabFocusReason);
        w.grid->setFocus(Qt::TabFocusReason);
        QVERIFY(!w.grid->isPositionHidden(nome));
        QCOMPARE(w.grid->positionWidth(nome), 200);
    }

    void layoutSavedAndForgotten()
    {
        Window w;
        w.grid->horizontalHeader()->moveSection(w.grid->horizontalHeader()->visualIndex(w.ds->fieldByName("NOME").index()), 0);
        w.grid->horizontalHeader()->resizeSection(w.ds->fieldByName("PRECO").index(), 77);
        w.grid->horizontalHeader()->resizeSection(w.ds->fieldByName("ERRO").index(), 55);
        w.click(QStringLiteral("ERRO"), {}, Qt::Key_Escape);
        const int codigo = w.grid->positionWidth(1);
        const int produto = w.grid->positionWidth(2);
        w.click(QStringLiteral("PRECO"));   // re-sorting the rows keeps the columns as they are
        QCOMPARE(w.ds->indexName(), QStringLiteral("INDEX"));

        w.click(QStringLiteral("CODIGO"), Qt::AltModifier);
        QCOMPARE(savedLayout(), QStringLiteral("0;NOME;%1;-1;1;CODIGO;%2;-1;2;PRODUTO_CODIGO;%3;-1;3;PRECO;77;-1;4;ERRO;55;0;")
                                    .arg(w.grid->positionWidth(0)).arg(codigo).arg(produto));
        QCOMPARE(w.ds->findIndex(QStringLiteral("INDEX"))->fields, QStringList{QStringLiteral("PRECO")});

        w.click(QStringLiteral("CODIGO"), Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(savedLayout(), QStringLiteral("<none>"));
    }

    void layoutLoadedWhenTheGridTakesTheFocus_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<int>("nomeWidth");
        QTest::addColumn<bool>("kept");

        const QStringList natural{"CODIGO", "NOME", "PRODUTO_CODIGO", "PRECO", "ERRO"};
        QTest::newRow("whole layout")
            << "0;PRECO;90;-1;1;NOME;150;0;2;CODIGO;40;-1;3;ERRO;64;-1;4;PRODUTO_CODIGO;64;0;"
            << QStringList{"PRECO", "NOME", "CODIGO", "ERRO", "PRODUTO_CODIGO"} << QStringList{"NOME", "PRODUTO_CODIGO"}
            << 150 << true;
        // saved when the grid had four columns; now it has five: the four are applied, then it goes
        QTest::newRow("grid has a column more")
            << "0;NOME;150;-1;1;CODIGO;40;-1;2;PRECO;90;-1;3;PRODUTO_CODIGO;64;0;"
            << QStringList{"NOME", "CODIGO", "PRECO", "PRODUTO_CODIGO", "ERRO"} << QStringList{"PRODUTO_CODIGO"}
            << 150 << false;
        QTest::newRow("a field the grid no longer has is skipped")
            << "0;SUMIU;10;-1;1;NOME;150;-1;2;CODIGO;64;-1;3;PRODUTO_CODIGO;64;-1;4;PRECO;64;-1;"
            << QStringList{"NOME", "CODIGO", "PRODUTO_CODIGO", "ERRO", "PRECO"} << QStringList{} << 150 << true;
        QTest::newRow("unreadable number: applied up to it, then deleted")
            << "0;NOME;150;-1;1;CODIGO;x;-1;2;PRECO;90;-1;3;PRODUTO_CODIGO;64;0;4;ERRO;64;-1;"
            << QStringList{"NOME", "CODIGO", "PRODUTO_CODIGO", "PRECO", "ERRO"} << QStringList{} << 150 << false;
        QTest::newRow("empty value changes nothing") << "" << natural << QStringList{} << -1 << true;
    }

    void layoutLoadedWhenTheGridTakesTheFocus()
    {
        QFETCH(QString, saved);
        QFETCH(QStringList, order);
        QFETCH(QStringList, hidden);
        QFETCH(int, nomeWidth);
        QFETCH(bool, kept);
        Window w;
        const int designWidth = w.grid->positionWidth(1);
        grid::writeLayout(LayoutName, saved);
        w.grid->setFocus(Qt::TabFocusReason);

        QCOMPARE(w.columnOrder(), order);
        QStringList hiddenNow;
        for (int p = 0; p < w.grid->gridColumnCount(); ++p)
            if (w.grid->isPositionHidden(p))
                hiddenNow << w.grid->fieldAtPosition(p)->name();
        QCOMPARE(hiddenNow, hidden);
        QCOMPARE(w.grid->positionWidth(w.grid->positionOfField(QStringLiteral("NOME"))), nomeWidth < 0 ? designWidth : nomeWidth);
        QCOMPARE(savedLayout(), kept ? saved : QStringLiteral("<none>"));
    }

    void rowColours()
    {
        Window w;
        const int nome = w.ds->fieldByName(QStringLiteral("NOME")).index();
        const int codigo = w.ds->fieldByName(QStringLiteral("CODIGO")).index();
        QAbstractItemModel *m = w.grid->model();
        w.grid->setCurrentIndex(m->index(0, nome));
        QCOMPARE(w.ds->recNo(), 0);

        // only a non-blank ERRO is red; blanks are no error
        QCOMPARE(m->index(2, nome).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(!m->index(1, nome).data(Qt::ForegroundRole).isValid());
        QVERIFY(!m->index(0, nome).data(Qt::ForegroundRole).isValid());
        // the current row on light blue, but not its selected cell
        QCOMPARE(m->index(0, codigo).data(Qt::BackgroundRole).value<QColor>(), QColor(0xAD, 0xD8, 0xE6));
        QVERIFY(!m->index(0, nome).data(Qt::BackgroundRole).isValid());
        QVERIFY(!m->index(1, codigo).data(Qt::BackgroundRole).isValid());

        // the cursor moves the colour along
        w.ds->next();
        QCOMPARE(m->index(1, codigo).data(Qt::BackgroundRole).value<QColor>(), QColor(0xAD, 0xD8, 0xE6));
        QVERIFY(!m->index(0, codigo).data(Qt::BackgroundRole).isValid());

        // the window's own drawing comes last and may paint over
        w.grid->setCellStyle([](const DataSet &d, const Field &f, DataSetModel::CellStyle &s) {
            if (f.name() == QLatin1String("CODIGO") && d.fieldByName(QStringLiteral("ID")).asInteger() == 2)
                s.background = QColor(Qt::green);
        });
        QCOMPARE(m->index(1, codigo).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::green));
    }

    // Rows deleted, inserted or moved by the clerk's keys under a sort mark: the light blue row
    // is the current record's, whatever rows went away or came before it.
    void lightBlueRowFollowsTheRowsChanging_data()
    {
        QTest::addColumn<int>("start");   // the row the clerk is on, sorted by name
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("typed");   // retyped before the key, when not empty

        QTest::newRow("Ctrl+Del in the middle") << 1 << int(Qt::Key_Delete) << int(Qt::ControlModifier) << QString();
        QTest::newRow("Ctrl+Del on the first") << 0 << int(Qt::Key_Delete) << int(Qt::ControlModifier) << QString();
        QTest::newRow("Ctrl+Del on the last") << 4 << int(Qt::Key_Delete) << int(Qt::ControlModifier) << QString();
        QTest::newRow("Insert in the middle") << 2 << int(Qt::Key_Insert) << 0 << QString();
        QTest::newRow("Down past the end") << 4 << int(Qt::Key_Down) << 0 << QString();
        QTest::newRow("moved down, then Up") << 0 << int(Qt::Key_Up) << 0 << QStringLiteral("cacau");
        QTest::newRow("moved up, then Down") << 4 << int(Qt::Key_Down) << 0 << QStringLiteral("aaa");
    }
    void lightBlueRowFollowsTheRowsChanging()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, typed);
        Window w;
        w.click(QStringLiteral("NOME"));   // abacate, Abacaxi, banana, cereja, Damasco
        const int nome = w.ds->fieldByName(QStringLiteral("NOME")).index();
        const int codigo = w.ds->fieldByName(QStringLiteral("CODIGO")).index();
        Clerk::clickCell(w.grid, start, nome);
        if (!typed.isEmpty()) {
            QVERIFY(Clerk::press(Qt::Key_F2));
            QVERIFY(Clerk::retype(typed));
            QVERIFY(Clerk::press(Qt::Key_Return));
        }
        ScriptedMessages box;
        box.answers = {Messages::Ok};
        QVERIFY(Clerk::press(key, Qt::KeyboardModifiers(modifiers)));
        const QColor lightBlue(0xAD, 0xD8, 0xE6);
        QAbstractItemModel *m = w.grid->model();
        QCOMPARE(w.grid->currentIndex().row(), w.ds->recNo());
        for (int row = 0; row < m->rowCount(); ++row)
            QCOMPARE(m->index(row, codigo).data(Qt::BackgroundRole).value<QColor>() == lightBlue, row == w.ds->recNo());
    }

    // A paint asks each cell's style once, foreground, background and font together, and
    // draws what it gave.
    void paintAsksEachCellsStyleOnce()
    {
        Window w;
        QHash<QPair<qint64, QString>, int> asked;
        w.grid->setCellStyle([&asked](const DataSet &d, const Field &f, DataSetModel::CellStyle &s) {
            const qint64 id = d.fieldByName(QStringLiteral("ID")).asInteger();
            ++asked[{id, f.name()}];
            if (id == 4 && f.name() == QLatin1String("NOME"))
                s.background = QColor(Qt::green);
        });
        const QImage painted = w.grid->viewport()->grab().toImage();
        // five rows of five shown columns (the ID is hidden)
        QCOMPARE(asked.size(), 25);
        for (auto it = asked.cbegin(); it != asked.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("%1 %2: %3").arg(it.key().first).arg(it.key().second).arg(it.value())));
        const QRect cell = w.grid->visualRect(w.grid->model()->index(3, w.ds->fieldByName(QStringLiteral("NOME")).index()));
        QCOMPARE(painted.pixelColor(cell.right() - 2, cell.center().y()), QColor(Qt::green));
    }

    void titleMenuGivesTheSameCommands()
    {
        Window w;
        QVERIFY(w.ds->locate(QStringLiteral("ID"), {5}));
        ScriptedMessages box;
        box.answers = {Messages::Ok};
        QStringList captions;
        QTimer::singleShot(50, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction *a : menu->actions())
                if (!a->isSeparator())
                    captions << a->text();
            for (QAction *a : menu->actions())
                if (a->text() == QLatin1String("Preencher com o valor da linha atual"))
                    a->trigger();
            menu->close();
        });
        QHeaderView *titles = w.grid->horizontalHeader();
        const int logical = w.ds->fieldByName(QStringLiteral("NOME")).index();
        emit titles->customContextMenuRequested(QPoint(titles->sectionViewportPosition(logical) + 5, 5));
        QCOMPARE(captions, (QStringList{"Ordenar", "Acrescentar à ordenação", "Copiar posição da coluna",
                                        "Colar coluna copiada", "Preencher com o valor da linha atual",
                                        "Ocultar coluna", "Salvar colunas", "Apagar colunas salvas"}));
        QCOMPARE(values(*w.ds, QStringLiteral("NOME")), QStringList(rows.size(), QStringLiteral("abacate")));
    }

    void ctrlDeleteDeletesTheCurrentRow_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QList<int>>("left");

        QTest::newRow("asked, OK") << true << int(Messages::Ok) << 1 << QList<int>{1, 3, 4, 5};
        QTest::newRow("asked, Cancel") << true << int(Messages::Cancel) << 1 << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("without the question") << false << int(Messages::Ok) << 0 << QList<int>{1, 3, 4, 5};
    }

    void ctrlDeleteDeletesTheCurrentRow()
    {
        QFETCH(bool, confirm);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(QList<int>, left);
        Window w;
        w.grid->setConfirmDelete(confirm);
        QVERIFY(w.ds->locate(QStringLiteral("ID"), {2}));
        ScriptedMessages box;
        box.answers = {Messages::Button(answer)};
        QTest::keyClick(w.grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(box.shown.size(), questions);
        if (questions)
            QCOMPARE(box.shown[0].text, QStringLiteral("Excluir registro?"));
        QCOMPARE(walk(*w.ds), left);
    }

    void rowKeysInsertAppendAndCancel()
    {
        Window w;
        w.grid->setCancelOnExit(true);
        w.grid->setFocus(Qt::TabFocusReason);
        w.ds->last();
        QTest::keyClick(w.grid, Qt::Key_Down);
        QTest::keyClick(w.grid, Qt::Key_Down);   // an untouched new row is not followed by another
        QCOMPARE(w.ds->state(), DataSetState::Insert);
        QCOMPARE(w.ds->rowCount(), rows.size() + 1);
        QCOMPARE(w.ds->recNo(), int(rows.size()));

        w.other->setFocus(Qt::TabFocusReason);   // leaving drops the untouched row
        QCOMPARE(w.ds->state(), DataSetState::Browse);
        QCOMPARE(w.ds->rowCount(), rows.size());

        w.grid->setFocus(Qt::TabFocusReason);
        w.ds->first();
        QTest::keyClick(w.grid, Qt::Key_Insert);
        QCOMPARE(w.ds->state(), DataSetState::Insert);
        QCOMPARE(w.ds->recNo(), 0);
        QTest::keyClick(w.grid, Qt::Key_Escape);
        QCOMPARE(w.ds->state(), DataSetState::Browse);
        QCOMPARE(walk(*w.ds), (QList<int>{1, 2, 3, 4, 5}));   // only the new row went

        w.ds->first();
        w.ds->edit();
        w.ds->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Mudado"));
        QTest::keyClick(w.grid, Qt::Key_Escape);
        QCOMPARE(w.ds->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("banana"));
        QCOMPARE(w.ds->changeCount(), 0);
    }

    // The cell editor the grid opens as the user types into an untouched new row is no leaving
    // of the grid: the row stays and takes what is typed; leaving for another control while
    // the editor is open keeps the typed row too.
    void typingIntoTheNewRowKeepsIt()
    {
        Window w;
        w.grid->setCancelOnExit(true);
        w.grid->setFocus(Qt::TabFocusReason);
        w.ds->last();
        w.grid->setCurrentIndex(w.grid->model()->index(w.ds->recNo(), w.ds->fieldByName(QStringLiteral("NOME")).index()));
        QVERIFY(Clerk::press(Qt::Key_Down));
        QCOMPARE(w.ds->state(), DataSetState::Insert);
        QVERIFY(Clerk::type(QStringLiteral("k")));
        QVERIFY(w.grid->isAncestorOf(Clerk::focused()));
        QCOMPARE(w.ds->state(), DataSetState::Insert);
        QCOMPARE(w.ds->rowCount(), rows.size() + 1);
        QVERIFY(Clerk::type(QStringLiteral("iwi")));
        Clerk::click(w.other);
        QCOMPARE(w.ds->rowCount(), rows.size() + 1);
        QCOMPARE(w.ds->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("kiwi"));
    }

    // A user without the update, insert or delete right is offered none of those changes.
    void deniedRightsOfferNoChange()
    {
        Window w;
        w.ds->setAllowedChanges(false, false, false);
        ScriptedMessages box;
        box.answers = {Messages::Ok, Messages::Ok};
        w.click(QStringLiteral("NOME"), Qt::ControlModifier | Qt::AltModifier);
        QApplication::clipboard()->setText(QStringLiteral("0"));
        w.click(QStringLiteral("NOME"), Qt::ControlModifier, Qt::Key_V);
        w.ds->last();
        QTest::keyClick(w.grid, Qt::Key_Down);
        QTest::keyClick(w.grid, Qt::Key_Insert);
        QTest::keyClick(w.grid, Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(box.shown.isEmpty());
        QCOMPARE(w.ds->state(), DataSetState::Browse);
        QCOMPARE(walk(*w.ds), (QList<int>{1, 2, 3, 4, 5}));
        QCOMPARE(w.ds->changeCount(), 0);
    }

    void newFieldDefinitionsGetTheirColumns()
    {
        Window w;
        w.click(QStringLiteral("NOME"), {}, Qt::Key_Escape);
        w.click(QStringLiteral("NOME"));
        w.ds->close();
        w.ds->clearFields();
        w.ds->addField(FieldDef(QStringLiteral("LINHA"), FieldType::Integer));
        w.ds->addField(FieldDef(QStringLiteral("NOME"), FieldType::String, 10));
        w.ds->createDataSet();
        QCOMPARE(w.columnOrder(), (QStringList{"LINHA", "NOME"}));
        QVERIFY(!w.grid->isPositionHidden(1));
        QVERIFY(!w.titleColour(QStringLiteral("NOME")).isValid());
    }

private:
    QTemporaryDir m_settings;
};

QTEST_MAIN(TestTMDBGrid)
#include "tst_tmdbgrid.moc"
