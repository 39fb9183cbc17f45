// The main window's "Extrato Edição...": the edition register shown as a picker, then the
// statement of the edition picked, or "Não selecionou edição" and no report when none was.
#include "app/principal.h"
#include "data/tdma/tdma.h"
#include "framework/tfbase.h"
#include "registerfixture.h"
#include "reporting/reportenvironment.h"
#include "reporting/reportpreview.h"
#include "reportreadback.h"
#include "reports/editionstatement.h"

#include <QApplication>
#include <QtTest>

using namespace velto;
using velto::test::RegisterFixture;

// Both rows drive the same path: the main window's command asks the factory below for a picker,
// and the outcome depends only on which edition the picker leaves current in the data module's
// edition dataset.
class TestEditionStatementPicker : public QObject
{
    Q_OBJECT

    std::unique_ptr<RegisterFixture> m_fx;

private slots:
    void initTestCase()
    {
        // The fixture is built once and shared by every data row, so the rows rely on init()
        // clearing the recorded message boxes between them.
        m_fx = std::make_unique<RegisterFixture>();
        // One edition (code 200) with a single movement of quantity 2 at value 10 gives the
        // "picked" row its expected total line: one movement, quantity 2, and 2 × 10 = 20,00.
        m_fx->db().isql(QStringLiteral(
            "INSERT INTO FORNECEDOR (ID, CODIGO, NOME) VALUES (10, 10, 'Distribuidora Sul');\n"
            "INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID)"
            " VALUES (100, 100, 'Revista Semanal', 10, 1, 1, 1, 1);\n"
            "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA, PRECO) VALUES (200, 200, 100, '12', 10);\n"
            "INSERT INTO MOVIMENTO (VENDEDOR_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA, HORA)"
            " VALUES (1, 200, 1, 2, 10, '2026-11-03', '09:30');\n"
            "COMMIT;\n"));
        m_fx->dm().NomeBanca = QStringLiteral("Banca Central");
        reportEnvironment().configurarImpressao = false;   // straight to the preview
    }

    void init() { m_fx->resetMessages(); }

    void cleanupTestCase() { m_fx.reset(); }

    void pickedOrNot_data()
    {
        QTest::addColumn<QString>("condition");   // the edition the register is left on
        QTest::addColumn<QStringList>("report");  // the statement's movement lines
        QTest::addColumn<QStringList>("boxes");
        // This condition selects the edition inserted above by its code, so the register is left
        // positioned on it and the statement is previewed.
        QTest::newRow("picked") << "WHERE E.CODIGO = 200"
                                << QStringList{"03/11/2026;09:30;Dinheiro;SYSDBA;2;10,00;20,00", "Total;1;2;20,00"}
                                << QStringList{};
        // This row expects no preview at all, only the message box, so `report` stays empty and
        // `previewed` must stay false.
        QTest::newRow("cancelled") << "WHERE E.ID = 0" << QStringList{}
                                   << QStringList{"Não selecionou edição"};
    }

    void pickedOrNot()
    {
        QFETCH(QString, condition);
        QFETCH(QStringList, report);
        QFETCH(QStringList, boxes);
        TdmA &dm = m_fx->dm();
        QPointer<TfBase> picker;
        // A non-null sentinel that is never dereferenced, so the later comparison with nullptr
        // proves the factory was called with a null owner rather than never called.
        QWidget *owner = reinterpret_cast<QWidget *>(1);
        WindowRegistry windows;
        addEditionStatement(windows, [&](QWidget *o) -> QWidget * {
            owner = o;
            // Stands for the edition register: the user searches and closes it on a row or on none.
            picker = new TfBase;
            picker->newAction(QStringLiteral("aRelatorioExtratoEdicao"), QStringLiteral("Relatório Extrato Edição"),
                              QKeySequence(Qt::SHIFT | Qt::Key_F7), [] { showEditionStatement(); });
            // The zero-delay timer runs only once the event loop resumes after the picker is
            // returned and shown. Because the picker is the context object, the call is dropped if
            // the picker goes away first. The timer reopens the edition dataset with the row's
            // condition, then closes the picker, just as a user would close it.
            QTimer::singleShot(0, picker, [&dm, condition, p = picker] {
                // The dataset is closed first so that Abrir opens it afresh with the new
                // statement.
                dm.cdsEdicao.close();
                dm.provedor(dm.cdsEdicao).setSql(dm.sqldsEdicao.selecao + condition);
                dm.Abrir(dm.cdsEdicao);
                p->close();
            });
            return picker;
        });

        QStringList lines;
        bool previewed = false;
        // The report preview is modal and runs inside trigger(). Polling every 10 ms catches it
        // while it is up: the timer reads its lines, then rejects it so trigger() can return. The
        // timer is deleted by the scope guard below once the test function ends.
        auto *watch = new QTimer;
        watch->setInterval(10);
        QObject::connect(watch, &QTimer::timeout, [&] {
            if (auto *preview = qobject_cast<ReportPreview *>(QApplication::activeModalWidget())) {
                previewed = true;
                // A failing QCOMPARE here returns only from the lambda, but the failure is still
                // recorded against the test.
                QCOMPARE(preview->document().title(), QStringLiteral("Extrato Edição"));
                for (const QString &line : velto::test::csvLines(preview->document()))
                    lines << line.split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(';'));
                preview->reject();
            }
        });
        watch->start();
        const auto stop = qScopeGuard([watch] { delete watch; });

        // The registry holds only the edition statement, so this is the only command the window is
        // given.
        TfPrincipal principal(windows);
        principal.show();
        // This returns only after the picker has closed and, in the picked row, after the preview
        // has been rejected by the watch timer.
        principal.action("aRelatorioExtratoEdicao")->trigger();

        QCOMPARE(owner, nullptr);   // the picker has no owner
        QVERIFY(!picker);           // and is freed
        QStringList shown;
        for (const auto &s : m_fx->messages().shown)
            shown << s.text;
        QCOMPARE(shown, boxes);
        // A preview must appear exactly when the row expects statement lines.
        QCOMPARE(previewed, !report.isEmpty());
        // Containment is checked rather than equality, so heading and other lines of the statement
        // do not matter.
        for (const QString &line : report)
            QVERIFY2(lines.contains(line), qPrintable(line + QStringLiteral("\n---\n") + lines.join(QLatin1Char('\n'))));
        // In both rows the report dataset must be closed again once the command is done.
        QVERIFY(!dm.cdsRelatorio.isActive());
    }
};

QTEST_MAIN(TestEditionStatementPicker)
#include "tst_edition_statement_picker.moc"
