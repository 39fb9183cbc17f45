// A register's form and filters built from its definition, on real widgets over a dataset of
// its own: every field kind shows and writes its field, the layout keeps columns and rows,
// read-only info fields and speed buttons; date pickers and radio groups keep their control
// states; date-range and drop-down filters add their conditions only while set.
#include "common/registry.h"
#include "data/dataset/dataset.h"
#include "framework/controlstates.h"
#include "framework/fields/datepicker.h"
#include "framework/fields/radiogroup.h"
#include "framework/tfcadastro.h"
#include "scriptedmessages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace velto;

namespace {

// Holds the dataset the register's definition points at. Both form classes list it as a private
// base before TfCadastro, so C++ constructs it first and the dataset and its fields already exist
// when TfCadastro's constructor takes the definition.
struct Rows
{
    DataSet cds{QStringLiteral("cdsFicha")};

    Rows()
    {
        // Each name here is one that a control, a filter or a fieldByName call in the tests refers
        // to.
        cds.addField(QStringLiteral("CODIGO"), FieldType::Integer);
        cds.addField(QStringLiteral("NOME"), FieldType::String, 30);
        // Eight characters hold the postal code's digits alone: the mask shows nine with the
        // hyphen, but only the eight digits are written back (see the check after the post in
        // kindsShowAndWrite).
        cds.addField(QStringLiteral("CEP"), FieldType::String, 8);
        cds.addField(QStringLiteral("UF"), FieldType::String, 2);
        cds.addField(QStringLiteral("OBSERVACAO"), FieldType::String, 100);
        cds.addField(QStringLiteral("ATIVO"), FieldType::String, 1);
        cds.addField(QStringLiteral("NASCIMENTO"), FieldType::Date);
        cds.addField(QStringLiteral("TIPO"), FieldType::String, 1);
        cds.addField(QStringLiteral("SALDO"), FieldType::Integer);
        cds.createDataSet();
    }

    // Builds the register shared by both forms. Unplaced fields fill the first column, while
    // inColumn(1) sends the check box, date picker, radio group and info edit to the second.
    RegisterDefinition makeDefinition()
    {
        RegisterDefinition d;
        d.caption = QStringLiteral("Ficha");
        d.icon = Image::Customer;
        d.dataSet = &cds;
        // The trailing space matters because the built command is this text followed directly by
        // "WHERE …" or a join, as the expected commands in the tests show.
        d.SelectTodos = QStringLiteral("SELECT * FROM FICHA ");
        // besidePrevious puts dbeNome on dbeCodigo's row, and code() gives dbeCodigo the code
        // colour; the layout and kindsShowAndWrite tests check both.
        d.fields = {
            edit(QStringLiteral("dbeCodigo"), QStringLiteral("CODIGO"), QStringLiteral("&Código")).code(),
            edit(QStringLiteral("dbeNome"), QStringLiteral("NOME")).besidePrevious(),
            edit(QStringLiteral("dbeCEP"), QStringLiteral("CEP"), QStringLiteral("C&EP"))
                .withMask(QStringLiteral("99999-999;0; "))
                .withButton(QStringLiteral("sbtCEP"), QStringLiteral("aCEP")),
            combo(QStringLiteral("dbcbUF"), QStringLiteral("UF"), QStringLiteral("&UF"),
                  {QStringLiteral("RJ"), QStringLiteral("SP")}),
            memo(QStringLiteral("dbmObservacao"), QStringLiteral("OBSERVACAO"), QStringLiteral("Obs")).withRows(3),
            check(QStringLiteral("dbckAtivo"), QStringLiteral("ATIVO"), QStringLiteral("Ativo")).inColumn(1),
            datePicker(QStringLiteral("dtpNascimento"), QStringLiteral("NASCIMENTO"), QStringLiteral("Nascimento"))
                .inColumn(1),
            radioGroup(QStringLiteral("rgTipo"), QStringLiteral("TIPO"), QStringLiteral("Tipo"),
                       {QStringLiteral("Parcial"), QStringLiteral("Total")}, {QStringLiteral("P"), QStringLiteral("T")})
                .inColumn(1),
            edit(QStringLiteral("dbeSaldo"), QStringLiteral("SALDO"), QStringLiteral("Saldo")).info().inColumn(1),
        };
        // The date range's names become the parameters NASCIMENTO_DE and NASCIMENTO_ATE. The
        // drop-down's items are the values bound to :ATIVO, so item 1 gives "S".
        d.filters << dateRange(QStringLiteral("Nascimento"), QStringLiteral("dtpNascimentoDe"),
                               QStringLiteral("dtpNascimentoAte"), QStringLiteral("NASCIMENTO"),
                               QStringLiteral("NASCIMENTO"))
                  << comboFilter(QStringLiteral("Ativo"), QStringLiteral("cbAtivo"), {QStringLiteral("N"), QStringLiteral("S")},
                                 QStringLiteral("ATIVO = :ATIVO "));
        // The control named here becomes the form's focus proxy.
        d.activeControl = QStringLiteral("dbeNome");
        return d;
    }
};

// Rows is private, so cds is made public again, and buildCommand is brought into public access so
// the tests can call it.
class TfFicha : private Rows, public TfCadastro
{
public:
    using Rows::cds;
    // makeDefinition runs on the already constructed Rows base, so the definition's dataset
    // pointer is valid.
    TfFicha() : TfCadastro(nullptr, makeDefinition()) {}
    using TfCadastro::buildCommand;
};

// The same register with filters over a joined table and a choice of two conditions.
class TfFichaGrupo : private Rows, public TfCadastro
{
public:
    TfFichaGrupo() : TfCadastro(nullptr, definition()) {}
    using TfCadastro::buildCommand;

private:
    // Extends the base definition with two filters over one joined table and a choice with no
    // parameter.
    RegisterDefinition definition()
    {
        RegisterDefinition d = makeDefinition();
        // Both group filters carry this same join text. The tests expect it only once in the
        // command, even when both filters are filled.
        const QString grupo = QStringLiteral("JOIN GRUPO G ON G.ID = FICHA.GRUPO_ID ");
        // codeRange with base GRUPO yields GRUPO_DE and GRUPO_ATE, and namePart a LIKE on
        // GRUPO_NOME. choiceFilter maps item N to "SALDO <= 0 " and item S to "SALDO > 0 ".
        d.filters << codeRange(QStringLiteral("Grupo"), QStringLiteral("eGrupoDe"), QStringLiteral("eGrupoAte"),
                               QStringLiteral("G.CODIGO"), QStringLiteral("GRUPO")).withJoin(grupo)
                  << namePart(QStringLiteral("Nome Grupo"), QStringLiteral("eGrupoNome"), QStringLiteral("G.NOME"),
                              QStringLiteral("GRUPO_NOME")).withJoin(grupo)
                  << choiceFilter(QStringLiteral("Saldo"), QStringLiteral("cbSaldo"),
                                  {QStringLiteral("N"), QStringLiteral("S")},
                                  {QStringLiteral("SALDO <= 0 "), QStringLiteral("SALDO > 0 ")});
        return d;
    }
};

} // namespace

class TestRegisterForm : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Native user-scope settings are pointed into the temporary directory, so states saved by the
    // tests stay out of the user's own settings.
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("config")));
    }

    // Each kind shows the current row and writes what the user chose.
    void kindsShowAndWrite()
    {
        TfFicha w;
        DataSet &cds = w.cds;
        // The posted row becomes the current one, and every control below reads its value from it.
        cds.append();
        cds.fieldByName(QStringLiteral("UF")).setValue(QStringLiteral("SP"));
        cds.fieldByName(QStringLiteral("ATIVO")).setValue(QStringLiteral("S"));
        cds.fieldByName(QStringLiteral("NASCIMENTO")).setValue(QDate(1990, 5, 17));
        cds.fieldByName(QStringLiteral("TIPO")).setValue(QStringLiteral("T"));
        cds.fieldByName(QStringLiteral("SALDO")).setValue(42);
        cds.post();

        auto *uf = w.control<QComboBox>(QStringLiteral("dbcbUF"));
        auto *ativo = w.control<QCheckBox>(QStringLiteral("dbckAtivo"));
        auto *nascimento = w.control<DatePicker>(QStringLiteral("dtpNascimento"));
        auto *tipo = w.control<RadioGroup>(QStringLiteral("rgTipo"));
        auto *saldo = w.control<QLineEdit>(QStringLiteral("dbeSaldo"));
        auto *cep = w.control<QLineEdit>(QStringLiteral("dbeCEP"));
        QVERIFY(uf && ativo && nascimento && tipo && saldo && cep);
        QVERIFY(w.control<QPlainTextEdit>(QStringLiteral("dbmObservacao")));
        QCOMPARE(uf->currentText(), QStringLiteral("SP"));
        QVERIFY(ativo->isChecked());
        QVERIFY(nascimento->isChecked());
        QCOMPARE(nascimento->date(), QDate(1990, 5, 17));
        // Index 1 because "T" is the second of the group's values {"P", "T"}.
        QCOMPARE(tipo->itemIndex(), 1);
        QCOMPARE(saldo->text(), QStringLiteral("42"));
        // An info field is read-only and carries the info colour in its style sheet; the code
        // field carries CodeColor.
        QVERIFY(saldo->isReadOnly());
        QVERIFY(saldo->styleSheet().contains(TfCadastro::infoColor().name()));
        QVERIFY(w.control<QLineEdit>(QStringLiteral("dbeCodigo"))->styleSheet().contains(TfCadastro::CodeColor.name()));
        QVERIFY(!cep->inputMask().isEmpty());   // the definition's: the field has none
        // withButton created the tool button and gave it the form's aCEP action.
        QCOMPARE(w.control<QToolButton>(QStringLiteral("sbtCEP"))->defaultAction(), w.aCEP);
        QCOMPARE(w.focusProxy(), w.control(QStringLiteral("dbeNome")));

        // the user's choices reach the fields
        tipo->findChildren<QRadioButton *>().at(0)->click();
        QCOMPARE(cds.fieldByName(QStringLiteral("TIPO")).asString(), QStringLiteral("P"));
        // The box was checked from "S", so clicking it clears it and writes "N".
        ativo->click();
        QCOMPARE(cds.fieldByName(QStringLiteral("ATIVO")).asString(), QStringLiteral("N"));
        // Clearing the picker's check box nulls the date field instead of keeping 1990-05-17.
        nascimento->findChild<QCheckBox *>()->click();   // unchecked: no date
        QVERIFY(cds.fieldByName(QStringLiteral("NASCIMENTO")).isNull());
        // Typing starts at the mask's first position, so the eight digits fill it around the fixed
        // hyphen.
        cep->setCursorPosition(0);
        QTest::keyClicks(cep, QStringLiteral("01001000"));
        cds.post();   // what was typed is written when the row is posted
        QCOMPARE(cds.fieldByName(QStringLiteral("CEP")).asString(), QStringLiteral("01001000"));   // no hyphen kept
    }

    // Two form columns side by side; a field beside another shares its row.
    void layout()
    {
        TfFicha w;
        w.resize(800, 600);
        // Geometry is only meaningful once the window is exposed, the form tab is current and
        // pending layout events have run.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.pcCadastro->setCurrentWidget(w.tsFormulario);
        QApplication::processEvents();
        QWidget *codigo = w.control(QStringLiteral("dbeCodigo"));
        QWidget *nome = w.control(QStringLiteral("dbeNome"));
        QWidget *cep = w.control(QStringLiteral("dbeCEP"));
        QWidget *saldo = w.control(QStringLiteral("dbeSaldo"));
        QCOMPARE(nome->y(), codigo->y());
        QVERIFY(nome->x() > codigo->x());
        QVERIFY(cep->y() > codigo->y());
        // Positions are mapped to the window because the two columns may sit in different parents.
        // Saldo, in column 1, must start right of CEP's right edge.
        QVERIFY(saldo->mapTo(&w, QPoint()).x() > cep->mapTo(&w, QPoint()).x() + cep->width());
    }

    // Radio groups keep their item, date pickers their check; a restored item beyond the
    // group's items is left alone.
    void controlStates()
    {
        {
            // Each block builds and destroys its own form, so the restore reads only what the save
            // wrote under "fFicha".
            TfFicha w;
            w.control<RadioGroup>(QStringLiteral("rgTipo"))->setItemIndex(1);
            w.control<DatePicker>(QStringLiteral("dtpNascimentoAte"))->setChecked(true);
            saveControls(&w, QStringLiteral("fFicha"));
        }
        {
            TfFicha w;
            restoreControls(&w, QStringLiteral("fFicha"));
            QCOMPARE(w.control<RadioGroup>(QStringLiteral("rgTipo"))->itemIndex(), 1);
            QVERIFY(w.control<DatePicker>(QStringLiteral("dtpNascimentoAte"))->isChecked());
            // The unchecked lower bound is restored unchecked, not left in whatever state the
            // other picker had.
            QVERIFY(!w.control<DatePicker>(QStringLiteral("dtpNascimentoDe"))->isChecked());
        }
        // Writes an index of 7 straight under the form's key; the group has only items 0 and 1.
        RegistryKey(QString(ProgramKey) + QStringLiteral("\\fFicha")).setValue(QStringLiteral("rgTipo"), 7);
        TfFicha w;
        w.control<RadioGroup>(QStringLiteral("rgTipo"))->setItemIndex(0);
        // The warning must appear, or the test fails, and the out-of-range value leaves index 0
        // untouched.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("control state not restored.*rgTipo")));
        restoreControls(&w, QStringLiteral("fFicha"));
        QCOMPARE(w.control<RadioGroup>(QStringLiteral("rgTipo"))->itemIndex(), 0);
        // Removes the saved states so a later run starts without them.
        forgetControls(QStringLiteral("fFicha"));
    }

    // Date bounds apply only while checked, the drop-down only with an item chosen; a mode
    // switch resets both.
    void dateAndComboFilters()
    {
        TfFicha w;
        auto *de = w.control<DatePicker>(QStringLiteral("dtpNascimentoDe"));
        auto *ativo = w.control<QComboBox>(QStringLiteral("cbAtivo"));
        // In filter mode with nothing set, the search action stays disabled.
        w.rbFiltro->setChecked(true);
        QVERIFY(!w.aPesquisarUpdate());
        de->setChecked(true);
        de->setDate(QDate(2020, 1, 2));
        ativo->setCurrentIndex(1);
        QVERIFY(w.aPesquisarUpdate());
        QVariantMap parameters;
        // The upper bound is unchecked, so only the lower one appears. Conditions follow the
        // definition's filter order, joined by AND.
        QCOMPARE(w.buildCommand(parameters),
                 QStringLiteral("SELECT * FROM FICHA WHERE NASCIMENTO >= :NASCIMENTO_DE AND ATIVO = :ATIVO "));
        QCOMPARE(parameters.value(QStringLiteral("NASCIMENTO_DE")).toDate(), QDate(2020, 1, 2));
        QCOMPARE(parameters.value(QStringLiteral("ATIVO")).toString(), QStringLiteral("S"));
        QVERIFY(!parameters.contains(QStringLiteral("NASCIMENTO_ATE")));

        // Switching mode unchecks the date, resets it to today and clears the drop-down's choice.
        w.rbTodos->click();   // another mode chosen empties the filters
        QVERIFY(!de->isChecked());
        QCOMPARE(de->date(), QDate::currentDate());
        QCOMPARE(ativo->currentIndex(), -1);
    }

    // A joined table comes after the query's own FROM, once, only while a filter over it is
    // used; a choice joins the selected item's condition, without a parameter.
    void joinsAndChoices_data()
    {
        // Each entry names a control and what to put in it, e.g. "eGrupoDe=1" or "cbSaldo=N".
        QTest::addColumn<QStringList>("filled");   // edit=text, or cbSaldo=item
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("parameters");
        const QString select = QStringLiteral("SELECT * FROM FICHA ");
        const QString join = QStringLiteral("JOIN GRUPO G ON G.ID = FICHA.GRUPO_ID ");
        // With no group filter used, no join is added.
        QTest::newRow("none") << QStringList{"cbSaldo=S"} << select + "WHERE SALDO > 0 " << QStringList{};
        QTest::newRow("other item") << QStringList{"cbSaldo=N"} << select + "WHERE SALDO <= 0 " << QStringList{};
        // Only the filled bound adds a condition and a parameter.
        QTest::newRow("upper bound alone") << QStringList{"eGrupoAte=3"} << select + join + "WHERE G.CODIGO <= :GRUPO_ATE "
                                           << QStringList{"GRUPO_ATE"};
        QTest::newRow("two filters, one join")
            << QStringList{"eGrupoDe=1", "eGrupoNome=A", "cbSaldo=N"}
            << select + join + "WHERE G.CODIGO >= :GRUPO_DE AND G.NOME LIKE :GRUPO_NOME AND SALDO <= 0 "
            << QStringList{"GRUPO_DE", "GRUPO_NOME"};
    }

    void joinsAndChoices()
    {
        QFETCH(QStringList, filled);
        QFETCH(QString, command);
        QFETCH(QStringList, parameters);
        TfFichaGrupo w;
        auto *saldo = w.control<QComboBox>(QStringLiteral("cbSaldo"));
        w.rbFiltro->setChecked(true);
        QVERIFY(!w.aPesquisarUpdate());
        for (const QString &f : filled) {
            // Splits at the first '=', and the value keeps anything after it.
            const QString name = f.section(u'=', 0, 0);
            const QString value = f.section(u'=', 1);
            if (name == u"cbSaldo")
                saldo->setCurrentIndex(saldo->findText(value));
            else
                w.control<QLineEdit>(name)->setText(value);
        }
        QVERIFY(w.aPesquisarUpdate());
        QVariantMap built;
        QCOMPARE(w.buildCommand(built), command);
        // QVariantMap returns its keys sorted, so the expected lists are written in alphabetical
        // order.
        QCOMPARE(built.keys(), parameters);
        // Going back to "all" clears the choice, and the next build has neither conditions nor the
        // join.
        w.rbTodos->click();
        QCOMPARE(saldo->currentIndex(), -1);
        QCOMPARE(w.buildCommand(built), QStringLiteral("SELECT * FROM FICHA "));
    }
};

QTEST_MAIN(TestRegisterForm)
#include "tst_registerform.moc"
