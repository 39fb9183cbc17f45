// The movement totals report over a small set of movements (cash and credit sales, a kind
// above 8 with an edition, a payment on account): the query of each grouping and its rows,
// the filters, the seller lookups, the totals on paper and on the roll, and the roll's bytes.
#include "data/tdma/tdma.h"
#include "framework/fields/datepicker.h"
#include "framework/fields/radiogroup.h"
#include "framework/lookuptargets.h"
#include "reporting/bobina/bobinatxt.h"
#include "reporting/reportenvironment.h"
#include "reporting/reportpreview.h"
#include "reports/tfrelatoriototalmovimento.h"
#include "reportdialogfixture.h"
#include "registers/codeandnameregister.h"
#include "reportreadback.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace velto;
using velto::test::crlf;
using velto::test::ReportDialogFixture;

namespace {

// Sellers 2 "ANA MARIA" and 3 "ANA"; products 100 (subject 2, discount 25 %) and 101
// (subject 1, discount 30 %) with editions 200 and 201; kind 9 "Ajuste" a debit; customer 5.
const char *const Fixture =
    "INSERT INTO VENDEDOR (ID, CODIGO, NOME) VALUES (2, 2, 'ANA MARIA');\n"
    "INSERT INTO VENDEDOR (ID, CODIGO, NOME) VALUES (3, 3, 'ANA');\n"
    "INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (2, 2, 'Esportes');\n"
    "INSERT INTO FORNECEDOR (ID, CODIGO, NOME) VALUES (10, 10, 'Distribuidora Sul');\n"
    "INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID, DESCONTO)"
    " VALUES (100, 100, 'Revista Semanal', 10, 1, 1, 2, 1, 25);\n"
    "INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID, DESCONTO)"
    " VALUES (101, 101, 'Jornal Diario', 10, 1, 1, 1, 1, 30);\n"
    "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA) VALUES (200, 200, 100, '1');\n"
    "INSERT INTO EDICAO (ID, CODIGO, PRODUTO_ID, EDICAO_CAPA) VALUES (201, 201, 101, '1');\n"
    "INSERT INTO HISTORICO (ID, CODIGO, NOME, CREDITO_DEBITO) VALUES (9, 9, 'Ajuste', 'D');\n"
    "INSERT INTO CLIENTE (ID, CODIGO, NOME) VALUES (5, 5, 'Joao Silva');\n"
    // cash sale: 2 x 10,00
    "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA)"
    " VALUES (2, 1, 200, 1, 2, 10, '2026-11-10');\n"
    // credit sale: 3 x 10,00
    "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA)"
    " VALUES (2, 5, 201, 8, 3, 10, '2026-11-12');\n"
    // a kind above 8 with an edition
    "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA)"
    " VALUES (3, 5, 200, 9, 1, 4, '2026-11-15');\n"
    // a payment on account, no edition
    "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA)"
    " VALUES (2, 5, NULL, 1, 1, 50, '2026-11-20');\n"
    // next month, another seller
    "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA)"
    " VALUES (1, 1, 201, 2, 1, 5, '2026-12-01');\n"
    "COMMIT;\n";

// Aggregate columns shared by every grouping's query. They end in the FROM so the joins can
// follow. CAIXA adds a movement when its kind is 'C' and subtracts it otherwise. FIADO takes kind
// 8 alone. FORNECEDOR and LUCRO split quantity times value by the product discount, only for kinds
// below 9 that have an edition, so a NULL edition falls to 0. Example: the cash sale of 2 x 10,00
// on product 100 (25 %) gives FORNECEDOR 20 * 0.75 = 15,00 and LUCRO 20 * 0.25 = 5,00.
const QString Sums = QStringLiteral(
    "COUNT(M.ID) AS LANCAMENTO, SUM(M.QUANTIDADE) AS QUANTIDADE, "
    "SUM(M.QUANTIDADE * M.VALOR * IIF(H.CREDITO_DEBITO = 'C', 1, -1)) AS CAIXA, "
    "SUM(IIF(M.HISTORICO_ID = 8, M.QUANTIDADE * M.VALOR, 0)) AS FIADO, "
    "SUM(IIF(M.HISTORICO_ID < 9 AND M.EDICAO_ID > 0, M.QUANTIDADE * M.VALOR * (1 - (P.DESCONTO / 100.00)), 0)) AS FORNECEDOR, "
    "SUM(IIF(M.HISTORICO_ID < 9 AND M.EDICAO_ID > 0, M.QUANTIDADE * M.VALOR * (P.DESCONTO / 100.00), 0)) AS LUCRO "
    "FROM MOVIMENTO M ");
// Join fragments appended after Sums; H is joined in every query because CAIXA reads
// H.CREDITO_DEBITO.
const QString H = QStringLiteral("JOIN HISTORICO H ON H.ID = M.HISTORICO_ID ");
// Inner join: a movement without an edition has no E row, so groupings built on E and P leave the
// payment on account out.
const QString E = QStringLiteral("JOIN EDICAO E ON E.ID = M.EDICAO_ID ");
const QString P = QStringLiteral("JOIN PRODUTO P ON P.ID = E.PRODUTO_ID ");
const QString V = QStringLiteral("JOIN VENDEDOR V ON V.ID = M.VENDEDOR_ID ");
// Left joins for the groupings that do not key on the product (customer, kind, seller). The
// payment on account keeps its row with P.DESCONTO NULL, and its IIF conditions fail, so it adds
// nothing to FORNECEDOR or LUCRO.
const QString LEP = QStringLiteral("LEFT JOIN EDICAO E ON E.ID = M.EDICAO_ID LEFT JOIN PRODUTO P ON P.ID = E.PRODUTO_ID ");

// "CODIGO|NOME|LANCAMENTO|QUANTIDADE|CAIXA|FIADO|FORNECEDOR|LUCRO" per row, in CODIGO order.
QStringList rows(const DataSet &cds)
{
    QStringList out;
    for (int i = 0; i < cds.rowCount(); ++i) {
        QStringList cells;
        for (int f = 0; f < cds.fieldCount(); ++f) {
            const QVariant v = cds.valueAt(i, f);
            // Money cells go through the "0.00" pattern so two decimals show, as in "-9,00"; codes
            // and names use toString.
            cells << (v.metaType() == QMetaType::fromType<Money>() ? v.value<Money>().format(u"0.00") : v.toString());
        }
        // Cells are joined with '|' so one string comparison checks a whole row.
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

// Runs the report dialog against one database fixture built once for the whole class; each test
// opens its own dialog through dialog().
class TestTfRelatorioTotalMovimento : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReportDialogFixture> m_fx;

    TdmA &dm() { return m_fx->dm(); }

    // A dialog shown as the user gets it, on a grouping, over every date unless given.
    std::unique_ptr<TfRelatorioTotalMovimento> dialog(int agrupar = 7)
    {
        auto d = std::make_unique<TfRelatorioTotalMovimento>();
        d->show();
        // On failure QVERIFY returns from the function it sits in, and dialog() must return a
        // value, so the check is wrapped in a lambda; a failure is still recorded.
        [&] { QVERIFY(QTest::qWaitForWindowActive(d.get())); }();
        // The radio index picks the grouping; the default 7 is the "Histórico" row in
        // groupings_data.
        d->rgAgrupar->setItemIndex(agrupar);
        // Both date bounds are unchecked, so the query gets no period condition unless a test sets
        // one.
        d->dtpInicio->setChecked(false);
        d->dtpFim->setChecked(false);
        // The roll is off, so OK goes to the paper preview unless a test turns it back on.
        d->cbBobina->setChecked(false);
        return d;
    }

    // Presses OK with the preview answering; the report's pages as the preview has them.
    QList<ReportPage> runOnPaper(TfRelatorioTotalMovimento &d)
    {
        QList<ReportPage> pages;
        // The preview is modal and blocks inside bOK->click(), so the reading is queued on a timer
        // that fires within that modal loop. The timer copies every page and rejects the preview
        // so that click() returns.
        QTimer::singleShot(100, [&] {
            auto *preview = qobject_cast<ReportPreview *>(QApplication::activeModalWidget());
            QVERIFY(preview);
            for (int i = 0; i < preview->document().pageCount(); ++i)
                pages << preview->document().page(i);
            preview->reject();
        });
        d.bOK->click();
        // The pages are filled by the time click() returns, since the timer ran inside it.
        return pages;
    }

    // The texts of one printed line, left to right, each with its anchor position.
    static QStringList lineAt(const ReportPage &page, double y)
    {
        QList<ReportText> texts;
        for (const ReportText &t : page.texts)
            if (qAbs(t.y - y) < 0.01)
                texts << t;
        // Sorted by x so the list reads left to right, whatever order the page holds the texts in.
        std::sort(texts.begin(), texts.end(), [](const ReportText &a, const ReportText &b) { return a.x < b.x; });
        QStringList out;
        for (const ReportText &t : texts)
            out << QStringLiteral("%1@%2").arg(t.text).arg(t.x - 10, 0, 'f', 0);
        return out;
    }

private slots:
    // The fixture is built once from the Fixture script, and every test reads the data it inserts.
    void initTestCase() { m_fx = std::make_unique<ReportDialogFixture>(Fixture); }

    // Called before every test function; the tests compare m_fx->errors() to exactly their own
    // messages.
    void init() { m_fx->reset(); }
    // Drops any register window factory a test added, so aVendedor starts disabled in the next
    // test, as sellerRegisterOpensOnTheTypedCode checks.
    void cleanup() { registerWindows().clear(); }

    void cleanupTestCase() { m_fx.reset(); }

    // Each row gives a grouping index, the exact SQL the dialog must build and the rows it must
    // return, with no seller and no period.
    void groupings_data()
    {
        QTest::addColumn<int>("agrupar");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("expected");
        // Grouped by the two selected columns, code and name.
        const QString tail = QStringLiteral("GROUP BY 1, 2");
        // Every product has 1 as author, publisher and group, so those groupings give one row of
        // the four movements with an edition. CAIXA is 20 - 30 - 4 + 5 = -9,00, FORNECEDOR 15 + 21
        // + 0 + 3,50 = 39,50 and LUCRO 5 + 9 + 1,50 = 15,50.
        const QStringList todos = {"1|Diversos|4|7|-9,00|30,00|39,50|15,50"};
        // Subject 1 holds product 101: the credit sale and December's movement give CAIXA -30 + 5
        // = -25,00. Subject 2 holds product 100: the cash sale and kind 9 give CAIXA 20 - 4 =
        // 16,00, and kind 9 adds no margin.
        QTest::newRow("Assunto") << 0
            << "SELECT A.CODIGO, A.NOME, " + Sums + H + E + P + "JOIN ASSUNTO A ON A.ID = P.ASSUNTO_ID " + V + tail
            << QStringList{"1|Diversos|2|4|-25,00|30,00|24,50|10,50", "2|Esportes|2|3|16,00|0,00|15,00|5,00"};
        QTest::newRow("Autor") << 1
            << "SELECT U.CODIGO, U.NOME, " + Sums + H + E + P + "JOIN AUTOR U ON U.ID = P.AUTOR_ID " + V + tail
            << todos;
        // payments on account count by customer, with no supplier share or margin
        QTest::newRow("Cliente") << 2
            << "SELECT L.CODIGO, L.NOME, " + Sums + H + "JOIN CLIENTE L ON L.ID = M.CLIENTE_ID " + V + LEP + tail
            << QStringList{"1|Consumidor|2|3|25,00|0,00|18,50|6,50", "5|Joao Silva|3|5|16,00|30,00|21,00|9,00"};
        // the edition's code and the product's name; the payment is left out
        QTest::newRow("Edição") << 3 << "SELECT E.CODIGO, P.NOME, " + Sums + H + E + P + V + tail
            << QStringList{"200|Revista Semanal|2|3|16,00|0,00|15,00|5,00", "201|Jornal Diario|2|4|-25,00|30,00|24,50|10,50"};
        QTest::newRow("Editora") << 4
            << "SELECT D.CODIGO, D.NOME, " + Sums + H + E + P + "JOIN EDITORA D ON D.ID = P.EDITORA_ID " + V + tail
            << todos;
        QTest::newRow("Fornecedor") << 5
            << "SELECT F.CODIGO, F.NOME, " + Sums + H + E + P + "JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID " + V + tail
            << QStringList{"10|Distribuidora Sul|4|7|-9,00|30,00|39,50|15,50"};
        QTest::newRow("Grupo") << 6
            << "SELECT G.CODIGO, G.NOME, " + Sums + H + E + P + "JOIN GRUPO G ON G.ID = P.GRUPO_ID " + V + tail
            << todos;
        // the credit sale: 30,00 in FIADO and -30,00 in CAIXA (kind 8 is a debit); the kind
        // above 8 counts in the cash and nowhere in the supplier share or the margin
        QTest::newRow("Histórico") << 7 << "SELECT H.CODIGO, H.NOME, " + Sums + H + V + LEP + tail
            << QStringList{"1|Dinheiro|2|3|70,00|0,00|15,00|5,00", "2|Cheque|1|1|5,00|0,00|3,50|1,50",
                           "8|Fiado|1|3|-30,00|30,00|21,00|9,00", "9|Ajuste|1|1|-4,00|0,00|0,00|0,00"};
        // The product rows match the edition rows because each product has one edition here: 100
        // with 200, and 101 with 201.
        QTest::newRow("Produto") << 8 << "SELECT P.CODIGO, P.NOME, " + Sums + H + E + P + V + tail
            << QStringList{"100|Revista Semanal|2|3|16,00|0,00|15,00|5,00", "101|Jornal Diario|2|4|-25,00|30,00|24,50|10,50"};
        // Seller 1 is not in the script and holds only December's movement. Seller 2 has the cash
        // sale, the credit sale and the payment: CAIXA 20 - 30 + 50 = 40,00 and FORNECEDOR 15 + 21
        // = 36,00. Seller 3 has only kind 9.
        QTest::newRow("Vendedor") << 9 << "SELECT V.CODIGO, V.NOME, " + Sums + H + V + LEP + tail
            << QStringList{"1|SYSDBA|1|1|5,00|0,00|3,50|1,50", "2|ANA MARIA|3|6|40,00|30,00|36,00|14,00",
                           "3|ANA|1|1|-4,00|0,00|0,00|0,00"};
    }

    void groupings()
    {
        QFETCH(int, agrupar);
        QFETCH(QString, sql);
        QFETCH(QStringList, expected);
        auto d = dialog(agrupar);
        // AbrirRelatorio opens the report query on its own, without OK; the provider's SQL and the
        // dataset are read below.
        QVERIFY(d->AbrirRelatorio());
        QCOMPARE(dm().dspRelatorio.sql(), sql);   // neither seller nor period: no WHERE
        // The dataset is indexed on CODIGO, which gives the order of the expected rows.
        QCOMPARE(dm().cdsRelatorio.indexFieldNames(), QStringLiteral("CODIGO"));
        QCOMPARE(rows(dm().cdsRelatorio).join(QLatin1Char('\n')), expected.join(QLatin1Char('\n')));
    }

    // Filters under the default "Histórico" grouping; the WHERE text must sit between the joins
    // and GROUP BY.
    void conditions_data()
    {
        QTest::addColumn<QString>("vendedor");
        QTest::addColumn<QDate>("inicio");
        QTest::addColumn<QDate>("fim");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QStringList>("expected");
        // The end bound is inclusive: the credit sale dated 2026-11-12 still counts, beside the
        // cash sale of the 10th.
        QTest::newRow("end only") << QString() << QDate() << QDate(2026, 11, 12)
            << "WHERE M.DATA <= :FIM "
            << QStringList{"1|Dinheiro|1|2|20,00|0,00|15,00|5,00", "8|Fiado|1|3|-30,00|30,00|21,00|9,00"};
        // The start bound is inclusive: kind 9 of the 15th counts. The Dinheiro row is the payment
        // alone, 50,00 with no edition, so it has no supplier share.
        QTest::newRow("start only") << QString() << QDate(2026, 11, 15) << QDate()
            << "WHERE M.DATA >= :INICIO "
            << QStringList{"1|Dinheiro|1|1|50,00|0,00|0,00|0,00", "2|Cheque|1|1|5,00|0,00|3,50|1,50",
                           "9|Ajuste|1|1|-4,00|0,00|0,00|0,00"};
        // In seller 2's November, the cash sale and the payment make Dinheiro 20 + 50 = 70,00. The
        // seller condition comes first, then the start, then the end.
        QTest::newRow("one seller's month") << "2" << QDate(2026, 11, 1) << QDate(2026, 11, 30)
            << "WHERE V.CODIGO = :VENDEDOR_CODIGO AND M.DATA >= :INICIO AND M.DATA <= :FIM "
            << QStringList{"1|Dinheiro|2|3|70,00|0,00|15,00|5,00", "8|Fiado|1|3|-30,00|30,00|21,00|9,00"};
    }

    void conditions()
    {
        QFETCH(QString, vendedor);
        QFETCH(QDate, inicio);
        QFETCH(QDate, fim);
        QFETCH(QString, where);
        QFETCH(QStringList, expected);
        auto d = dialog();
        d->eVendedorCodigo->setText(vendedor);
        // Each picker is checked only when its row gives a valid date, so an empty QDate leaves
        // that bound off.
        for (auto [picker, date] : {std::pair{d->dtpInicio, inicio}, std::pair{d->dtpFim, fim}}) {
            picker->setChecked(date.isValid());
            picker->setDate(date);
        }
        QVERIFY(d->AbrirRelatorio());
        // The default grouping ends in the left joins, so the WHERE follows them directly.
        QVERIFY(dm().dspRelatorio.sql().endsWith("LEFT JOIN PRODUTO P ON P.ID = E.PRODUTO_ID " + where + "GROUP BY 1, 2"));
        QCOMPARE(rows(dm().cdsRelatorio).join(QLatin1Char('\n')), expected.join(QLatin1Char('\n')));
    }

    void noMovementKeepsTheDialogOpen()
    {
        auto d = dialog();
        // A start after every movement leaves the query empty.
        d->dtpInicio->setChecked(true);
        d->dtpInicio->setDate(QDate(2030, 1, 1));
        d->bOK->click();
        // The empty result is reported, the dialog gets no modal result and the dataset is closed
        // again.
        QCOMPARE(m_fx->errors(), QStringList{"Não encontrou registro"});
        QCOMPARE(d->modalResult(), int(TfBase::mrNone));
        QVERIFY(!dm().cdsRelatorio.isActive());
        QVERIFY(d->dtpInicio->isChecked());   // the choices stay
        QCOMPARE(d->rgAgrupar->itemIndex(), 7);
    }

    void showStartsOnTodayWithTheStoredChoices()
    {
        {
            // This dialog's choices are stored on close and taken up by the next dialog when it is
            // shown.
            auto d = dialog(3);
            QCOMPARE(d->windowTitle(), QStringLiteral("Relatório Total Movimento"));
            d->dtpFim->setChecked(true);
            d->dtpFim->setDate(QDate(2026, 1, 5));
            d->cbBobina->setChecked(true);
            // Closing is what stores the grouping, the checked bounds and the roll choice.
            d->close();
        }
        // Built only after the block above has destroyed the first dialog.
        auto d = std::make_unique<TfRelatorioTotalMovimento>();
        QCOMPARE(d->rgAgrupar->itemIndex(), 7);   // before any show: "Histórico"
        d->show();
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        // On show, the stored grouping 3 replaces the default.
        QCOMPARE(d->rgAgrupar->itemIndex(), 3);
        QVERIFY(d->dtpFim->isChecked());
        QVERIFY(!d->dtpInicio->isChecked());
        QVERIFY(d->cbBobina->isChecked());
        // The end date itself is not kept: show sets it to today, while its checked state is
        // restored.
        QCOMPARE(d->dtpFim->date(), QDate::currentDate());
        QCOMPARE(QApplication::focusWidget(), d->eVendedorCodigo);
        // Unchecked before closing so the roll is not stored as chosen.
        d->cbBobina->setChecked(false);
        d->close();
    }

    // Leaving a seller edit for the next control looks the seller up.
    void sellerLookups()
    {
        auto d = dialog();
        // Selects the edit's text and replaces it with the typed text, or deletes it when none is
        // given, then moves focus away as Tab would; the lookup runs on leaving.
        const auto leave = [&](QLineEdit *e, const QString &typed) {
            e->setFocus();
            e->selectAll();
            if (typed.isEmpty())
                QTest::keyClick(e, Qt::Key_Delete);
            else
                QTest::keyClicks(e, typed);
            d->dtpInicio->setFocus(Qt::TabFocusReason);
        };
        // A code fills the name.
        leave(d->eVendedorCodigo, QStringLiteral("2"));
        QCOMPARE(d->eVendedorNome->text(), QStringLiteral("ANA MARIA"));
        leave(d->eVendedorNome, QStringLiteral("MARIA"));   // the first 28 characters, anywhere in the name
        QCOMPARE(d->eVendedorCodigo->text(), QStringLiteral("2"));
        QCOMPARE(d->eVendedorNome->text(), QStringLiteral("ANA MARIA"));
        // An emptied code empties the name too.
        leave(d->eVendedorCodigo, QString());
        QCOMPARE(d->eVendedorNome->text(), QString());
        leave(d->eVendedorCodigo, QStringLiteral("3"));
        QCOMPARE(d->eVendedorNome->text(), QStringLiteral("ANA"));
        QVERIFY(m_fx->errors().isEmpty());

        // A name filled by the lookup is not looked up again: "ANA" would also find "ANA MARIA".
        d->eVendedorNome->setFocus();
        d->dtpInicio->setFocus(Qt::TabFocusReason);
        QCOMPARE(d->eVendedorCodigo->text(), QStringLiteral("3"));
        QCOMPARE(d->eVendedorNome->text(), QStringLiteral("ANA"));

        // A name of spaces only clears the code.
        leave(d->eVendedorNome, QStringLiteral("   "));
        QCOMPARE(d->eVendedorCodigo->text(), QString());
    }

    // Each row names the edit by its object name, so findChild can fetch it, and gives the text
    // typed into it.
    void sellerNotFound_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::newRow("code") << "eVendedorCodigo" << "99";
        // 9999999999 is above the largest 32-bit signed integer, 2147483647.
        QTest::newRow("code beyond any seller") << "eVendedorCodigo" << "9999999999";
        QTest::newRow("name") << "eVendedorNome" << "ZULMIRA";
    }

    void sellerNotFound()
    {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        auto d = dialog();
        auto *e = d->findChild<QLineEdit *>(edit);
        e->setFocus();
        QTest::keyClicks(e, typed);
        d->dtpInicio->setFocus(Qt::TabFocusReason);
        // On a miss the message shows, focus goes back to the edit and the typed text stays for
        // correcting.
        QCOMPARE(m_fx->errors(), QStringList{"Não encontrou"});
        QCOMPARE(QApplication::focusWidget(), e);
        QCOMPARE(e->text(), typed);
    }

    // Enter moves on from the code edit; with a code not found it stops there and runs nothing.
    void enterAfterASellerNotFoundRunsNothing()
    {
        auto d = dialog();
        d->eVendedorCodigo->setFocus();
        QTest::keyClicks(d->eVendedorCodigo, QStringLiteral("77"));
        QTest::keyClick(d->eVendedorCodigo, Qt::Key_Return);
        QCOMPARE(m_fx->errors(), QStringList{"Não encontrou"});
        // No modal result and a closed dataset show that the report was not run.
        QCOMPARE(d->modalResult(), int(TfBase::mrNone));
        QVERIFY(!dm().cdsRelatorio.isActive());
        QCOMPARE(QApplication::focusWidget(), d->eVendedorCodigo);
    }

    // OK pressed while the code edit still has the focus: leaving it for OK looks it up first.
    void okLeavingACodeNotFoundRunsNothing()
    {
        auto d = dialog();
        d->eVendedorCodigo->setFocus();
        QTest::keyClicks(d->eVendedorCodigo, QStringLiteral("77"));
        // The action is triggered with focus still in the code edit, so the code is looked up
        // before anything runs.
        d->aOK->trigger();
        QCOMPARE(m_fx->errors(), QStringList{"Não encontrou"});
        QCOMPARE(d->modalResult(), int(TfBase::mrNone));
        QVERIFY(!dm().cdsRelatorio.isActive());
        QCOMPARE(QApplication::focusWidget(), d->eVendedorCodigo);
    }

    void pasteTakesTheSellerRegistersRow()
    {
        // The seller register dataset is opened on seller 3 only, so its current row is that
        // seller.
        Provider &dsp = dm().provedor(dm().cdsVendedor);
        const QString design = dsp.sql();
        dsp.setSql(QStringLiteral("SELECT * FROM VENDEDOR WHERE CODIGO = 3"));
        dm().Abrir(dm().cdsVendedor);
        // The provider's SQL is put back right after opening: the dataset keeps its one row, while
        // later opens use the design query.
        dsp.setSql(design);
        auto d = dialog();
        d->dtpFim->setFocus();
        d->aColar->trigger();   // only into the seller edits
        QCOMPARE(d->eVendedorCodigo->text(), QString());
        d->eVendedorNome->setFocus();
        // With the name edit focused, paste copies the code and the name from the register's
        // current row.
        d->aColar->trigger();
        QCOMPARE(d->eVendedorCodigo->text(), QStringLiteral("3"));
        QCOMPARE(d->eVendedorNome->text(), QStringLiteral("ANA"));
        // Closed so that the next test does not find the register open.
        dm().cdsVendedor.close();
    }

    void sellerRegisterOpensOnTheTypedCode()
    {
        auto d = dialog();
        QVERIFY(!d->aVendedor->isEnabled());   // no seller register yet: F4 stays off
        // Destroyed so that the next dialog is built after the factory is registered.
        d.reset();

        // A QPointer turns null when its window is deleted, which lets the test check below that
        // closing the window disposed of it.
        QPointer<TfCadastro> opened;
        registerWindows().insert(QStringLiteral("aVendedor"), [&] {
            RegisterDefinition def = codeAndNameDefinition(QStringLiteral("VENDEDOR"), QStringLiteral("Vendedor"),
                                                           Image::SearchPage, dm().cdsVendedor);
            def.setQueries(QStringLiteral("* "), QStringLiteral("VENDEDOR "));
            opened = new TfCadastro(nullptr, def);
            return opened.data();
        });
        d = dialog();
        QVERIFY(d->aVendedor->isEnabled());
        d->eVendedorCodigo->setText(QStringLiteral("2"));
        // The sbtVendedor click blocks while the register window is up; the timer checks that it
        // opened on the typed code 2, then closes it.
        QTimer::singleShot(100, [&] {
            QVERIFY(opened && opened->isVisible());
            QCOMPARE(opened->Codigo, 2);
            opened->close();
        });
        d->sbtVendedor->click();
        registerWindows().clear();
        // The register window is gone once click() returns.
        QVERIFY(!opened);
        QCOMPARE(d->eVendedorCodigo->text(), QStringLiteral("2"));
        // Back in the dialog, the name is filled from code 2.
        QCOMPARE(d->eVendedorNome->text(), QStringLiteral("ANA MARIA"));
        dm().cdsVendedor.close();
    }

    // The paper's rows, rules and totals; under "Caixa" the paper adds the credit sales.
    void onPaper()
    {
        // Separating rules are on, so rules are drawn between data rows.
        dm().LinhaSeparadora = true;
        // Grouped by seller: rows 1, 2 and 3, then the totals line.
        auto d = dialog(9);
        const QList<ReportPage> pages = runOnPaper(*d);
        QCOMPARE(pages.size(), 1);
        const ReportPage &page = pages.first();
        QCOMPARE(d->modalResult(), int(TfBase::mrOk));   // OK closes the dialog
        QVERIFY(!dm().cdsRelatorio.isActive());

        // The titles line is found through the "Lançamento" text; everything lower belongs to the
        // rows and the totals.
        double titles = -1;
        for (const ReportText &t : page.texts)
            if (t.text == QStringLiteral("Lançamento"))
                titles = t.y;
        // The paper has no Fiado column.
        QCOMPARE(lineAt(page, titles), (QStringList{"Código@20", "Vendedor@22", "Lançamento@102", "Qtde@117",
                                                     "Caixa@144", "Fornecedor@171", "Lucro@190"}));
        QList<double> ys;
        for (const ReportText &t : page.texts)
            if (t.y > titles && !ys.contains(t.y))
                ys << t.y;
        // Three seller rows and one totals line.
        QCOMPARE(ys.size(), 4);
        QCOMPARE(lineAt(page, ys[0]), (QStringList{"1@20", "SYSDBA@22", "1@102", "1@117", "5,00@144", "3,50@171", "1,50@190"}));
        QCOMPARE(lineAt(page, ys[1]), (QStringList{"2@20", "ANA MARIA@22", "3@102", "6@117", "40,00@144", "36,00@171", "14,00@190"}));
        // rows CAIXA 5 + 40 - 4 = 41,00, plus FIADO 30,00
        QCOMPARE(lineAt(page, ys[3]), (QStringList{"3@20", "5@102", "8@117", "71,00@144", "39,50@171", "15,50@190"}));

        // the separating rule under the 2nd row only: none under the last row before the totals rule
        int under2nd = 0, beforeTotals = 0;
        // Rules are placed between text lines by their y1.
        for (const ReportRule &r : page.rules) {
            if (r.y1 > ys[1] && r.y1 < ys[2])
                ++under2nd;
            if (r.y1 > ys[2] && r.y1 < ys[3])
                ++beforeTotals;
            // No rule lies between the first and second rows.
            QVERIFY(!(r.y1 > ys[0] && r.y1 < ys[1]));
        }
        QCOMPARE(under2nd, 1);
        QCOMPARE(beforeTotals, 1);
    }

    void sellerLineOnPaper()
    {
        auto d = dialog();
        d->eVendedorCodigo->setText(QStringLiteral("2"));
        d->eVendedorNome->setText(QStringLiteral("ANA MARIA"));
        const QList<ReportPage> pages = runOnPaper(*d);
        QCOMPARE(pages.size(), 1);
        double y = -1;
        // The seller line is told apart by the name's x of 40; lineAt shows it as "ANA MARIA@30".
        for (const ReportText &t : pages.first().texts)
            if (t.text == QStringLiteral("ANA MARIA") && qAbs(t.x - 40) < 0.01)
                y = t.y;
        QCOMPARE(lineAt(pages.first(), y), (QStringList{"Vendedor@0", "2@25", "ANA MARIA@30"}));
    }

    // The roll in the full framing, byte for byte; its "Caixa" total is the rows' cash alone.
    void onTheRoll()
    {
        // Grouped by customer with seller 2: customer 1 has the cash sale (20,00), and customer 5
        // has the credit sale and the payment, -30 + 50 = 20,00 in cash.
        auto d = dialog(2);
        d->cbBobina->setChecked(true);
        d->eVendedorCodigo->setText(QStringLiteral("2"));
        d->eVendedorNome->setText(QStringLiteral("ANA MARIA"));
        // With the roll checked, OK writes the fixture's bobina.txt, and no preview is opened.
        d->bOK->click();
        QVERIFY(m_fx->errors().isEmpty());
        QVERIFY(dm().cdsRelatorio.isActive());   // left open; the next run closes it
        QFile file(m_fx->file(QStringLiteral("bobina.txt")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();

        const QList<QByteArray> lines = written.split('\n');
        // The 10th line holds the run's date, time and user, which the test cannot foresee, so it
        // is taken from the file; chopped(1) drops the '\r' left by splitting on '\n'.
        const QString stamp = QString::fromLatin1(lines.value(9)).chopped(1);
        // The widths add up: 19 characters of date and time, 23 spaces and SYSDBA make 48, the
        // rule's width.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d {23}SYSDBA$"))
                     .match(stamp).hasMatch(), qPrintable(stamp));
        // 48 dashes, the roll's line width.
        const QString rule(48, QLatin1Char('-'));
        // Header lines fill the 48-character width: the phone line is 12 characters plus 36
        // spaces. Customer names are cut, so "Consumidor" becomes "Consumido".
        const QByteArray expected = QByteArray("\x1d\xf9\x20\x00\r\n", 6)
            + crlf({"Banca Central", "Rua A, 10", "Centro", "Santos - SP 11010-000",
                    "13 3234 5678" + QString(36, QLatin1Char(' ')), "123.456.789-09", "banca.com.br",
                    "banca@banca.com.br", stamp, rule,
                    "Vendedor 2 ANA MARIA", rule,
                    "Cod Cliente   Lan Qde    Caixa   Fornec    Lucro", rule,
                    "  1 Consumido   1   2    20,00    15,00     5,00",
                    "  5 Joao Silv   2   4    20,00    21,00     9,00", rule,
                    "  2             3   6    40,00    36,00    14,00", rule,
                    " ", " "})
            + QByteArray("\x1b\x6d\r\n", 4) + crlf({" ", " ", " ", " ", " ", " "});
        QCOMPARE(written, expected);
        // OK closes the dialog after writing the roll.
        QCOMPARE(d->modalResult(), int(TfBase::mrOk));
        dm().cdsRelatorio.close();
    }

    void theRollIsRefusedWhereItCannotBeWritten()
    {
        // The destination is in a folder that does not exist, so opening the roll file fails.
        BobinaTxt::saveDestination(m_fx->file(QStringLiteral("missing/bobina.txt")));
        auto d = dialog();
        d->cbBobina->setChecked(true);
        d->bOK->click();
        // Put back straight after the click, before any check can end the test, so later tests
        // write bobina.txt again.
        BobinaTxt::saveDestination(m_fx->file(QStringLiteral("bobina.txt")));
        QCOMPARE(m_fx->errors().size(), 1);
        QVERIFY(m_fx->errors().first().startsWith(QStringLiteral("Erro de E/S ao abrir a impressora bobina")));
        QCOMPARE(d->modalResult(), int(TfBase::mrNone));
        // The failed open leaves no file behind.
        QVERIFY(!QFile::exists(m_fx->file(QStringLiteral("missing/bobina.txt"))));
        // Unchecked before closing so the roll choice is not stored.
        d->cbBobina->setChecked(false);
        d->close();
    }
};

// Creates the application that the dialogs need and runs every private slot in declaration order.
QTEST_MAIN(TestTfRelatorioTotalMovimento)
#include "tst_tfrelatoriototalmovimento.moc"
