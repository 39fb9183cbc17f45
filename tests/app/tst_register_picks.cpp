// Every register another window picks from, opened from the main window's catalog as a pick
// and ended the three ways a clerk ends it: Esc, Enter on a list row, a double click on a
// list row. Each time the clerk searches "Todos", goes to a row with the mouse and ends the
// pick; the register's dataset then holds that row as the choice, as the picking window
// reads it. Keys and clicks only.
#include "app/windowregistry.h"
#include "clerk.h"
#include "data/tdma/tdma.h"
#include "framework/grid/tmdbgrid.h"
#include "framework/lookuptargets.h"
#include "registerfixture.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

using namespace velto;
using velto::test::Clerk;
using velto::test::RegisterFixture;

class TestRegisterPicks : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;

    // "Todos" searched from the keyboard: the search page, its mode and Pesquisar.
    static void searchAll()
    {
        Clerk::press(Qt::Key_P, Qt::AltModifier);   // "&Pesquisa"
        Clerk::press(Qt::Key_T, Qt::AltModifier);   // "&Todos"
        Clerk::press(Qt::Key_S, Qt::AltModifier);   // "Pe&squisar"
    }

    // The grid row of the register's row whose CODIGO is `code`, or -1.
    static int rowOf(DataSet &cds, int code)
    {
        const QList<int> codes = RegisterFixture::codes(cds);
        return int(codes.indexOf(code));
    }

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RegisterFixture>();
        // two rows in each register, so the choice is one of them
        QString sql;
        for (const char *t : {"ASSUNTO", "GRUPO", "HISTORICO", "EDITORA", "AUTOR", "CLIENTE", "VENDEDOR", "FORNECEDOR"})
            for (int code : {21, 22})
                sql += QStringLiteral("INSERT INTO %1 (ID, CODIGO, NOME) VALUES (%2, %2, '%1 %2');\n")
                           .arg(QLatin1String(t)).arg(code);
        for (int code : {21, 22}) {
            sql += QStringLiteral("INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID,"
                                  " ASSUNTO_ID, GRUPO_ID) VALUES (%1, %1, 'PRODUTO %1', 21, 1, 1, 1, 1);\n"
                                  "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA, LANCAMENTO, RECOLHIMENTO)"
                                  " VALUES (%1, %1, %1, '%1', '2026-03-01', '2026-03-31');\n"
                                  "INSERT INTO NOTA (ID, CODIGO, EMISSAO) VALUES (%1, %1, '2026-03-01');\n"
                                  "INSERT INTO CE (ID, CODIGO, EMISSAO, ALTERACAO, VENCIMENTO)"
                                  " VALUES (%1, %1, '2026-03-01', '2026-03-01', '2026-03-31');\n")
                       .arg(code);
        }
        m_fx->db().isql(sql + QStringLiteral("COMMIT;\n"));
        registerWindows().clear();
        offerRegisterWindows(windowCatalog());
    }
    void cleanupTestCase()
    {
        registerWindows().clear();
        m_fx.reset();
    }
    void init() { m_fx->resetMessages(); }

    void endedByTheClerk_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("ending");
        for (const PickedRegister &p : pickedRegisters()) {
            QVERIFY2(registerWindows().contains(p.action.name), qPrintable(p.action.name));
            for (const char *ending : {"Esc", "Enter", "double click"})
                QTest::addRow("%s, %s", qPrintable(p.action.name), ending) << p.action.name << QString::fromLatin1(ending);
        }
    }
    void endedByTheClerk()
    {
        QFETCH(QString, command);
        QFETCH(QString, ending);
        const PickedRegister *picked = nullptr;
        for (const PickedRegister &p : pickedRegisters())
            if (p.action.name == command)
                picked = &p;
        DataSet &cds = m_fx->dm().*(picked->source);
        cds.close();

        TfCadastro *window = registerWindows().value(command)();
        QPointer<TfCadastro> alive(window);
        bool stillOpen = false;
        Clerk::whenModal([&](QWidget *) {
            // whatever fails, the pick is closed so the test goes on
            const auto closeIt = qScopeGuard([&] {
                stillOpen = alive && alive->isVisible();
                if (stillOpen)
                    alive->close();   // the X
            });
            searchAll();
            QCOMPARE(window->pcCadastro->currentWidget(), window->tsLista);
            const int row = rowOf(cds, 22);
            QVERIFY(row >= 0);
            if (ending == u"double click") {
                Clerk::doubleClickCell(window->dbgCadastro, row, 1);
            } else {
                Clerk::clickCell(window->dbgCadastro, row, 1);
                QCOMPARE(Clerk::focused(), window->dbgCadastro);
                Clerk::press(ending == u"Esc" ? Qt::Key_Escape : Qt::Key_Return);
            }
        });
        TfCadastro::showAsLookup(window, 0);

        QVERIFY2(!stillOpen, "the pick stayed open");
        QVERIFY(!alive);
        QVERIFY2(m_fx->errors().isEmpty(), qPrintable(m_fx->errors().join(u'\n')));
        QVERIFY(m_fx->messages().shown.isEmpty());   // nothing pending, nothing asked
        QCOMPARE(cds.fieldByName(QStringLiteral("CODIGO")).asInteger(), 22);
        QCOMPARE(cds.changeCount(), 0);
        QVERIFY(!cds.isEditing());
    }

    // Esc ends the pick only when nothing else takes it: a row being inserted in the list is
    // dropped by the first Esc, the second ends the pick on the row that was current.
    void escDropsANewRowFirst()
    {
        DataSet &cds = m_fx->dm().cdsAssunto;
        cds.close();
        TfCadastro *window = registerWindows().value(QStringLiteral("aAssunto"))();
        QPointer<TfCadastro> alive(window);
        bool openAfterFirst = false;
        Clerk::whenModal([&](QWidget *) {
            const auto closeIt = qScopeGuard([&] {
                if (alive && alive->isVisible())
                    alive->close();
            });
            searchAll();
            Clerk::clickCell(window->dbgCadastro, rowOf(cds, 21), 1);
            Clerk::press(Qt::Key_Insert);
            QCOMPARE(cds.state(), DataSetState::Insert);
            Clerk::press(Qt::Key_Escape);
            openAfterFirst = alive && alive->isVisible();
            if (alive && alive->isVisible())
                Clerk::press(Qt::Key_Escape);
        });
        TfCadastro::showAsLookup(window, 0);
        QVERIFY(openAfterFirst);
        QVERIFY(!cds.isEditing());
        QCOMPARE(cds.fieldByName(QStringLiteral("CODIGO")).asInteger(), 21);
        QVERIFY(m_fx->messages().shown.isEmpty());
    }

    // A register shown from the main window is no pick: Esc and Enter leave it open.
    void modelessStaysOpen()
    {
        TfCadastro *window = registerWindows().value(QStringLiteral("aGrupo"))();
        std::unique_ptr<TfCadastro> owner(window);
        QVERIFY(Clerk::bringUp(window));
        searchAll();
        QCOMPARE(window->pcCadastro->currentWidget(), window->tsLista);
        Clerk::clickCell(window->dbgCadastro, 0, 1);
        Clerk::press(Qt::Key_Return);
        Clerk::press(Qt::Key_Escape);
        QVERIFY(window->isVisible());
    }
};

QTEST_MAIN(TestRegisterPicks)
#include "tst_register_picks.moc"
