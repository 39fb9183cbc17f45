// The return-call report over a return call with partial and total recalls, different
// discounts and prices whose net value falls on a half (1,2345 and 1,2355 less 10%), an
// edition with an invoice and one item with no copies at all: the page in its options and as
// the blank form, the roll's bytes, the PDF mailed to a supplier and the presets of its
// launchers.
#include "data/tdma/tdma.h"
#include "fakesmtpserver.h"
#include "reportdialogfixture.h"
#include "reporting/bobina/bobinatxt.h"
#include "reporting/reportenvironment.h"
#include "reporting/reportpreview.h"
#include "reportreadback.h"
#include "reports/returncallreport.h"
#include "reports/tfrelatorioce.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(std::optional<QString>)

using namespace velto;
using velto::test::FakeSmtpServer;
using velto::test::ReportDialogFixture;
using velto::test::crlf;

namespace {

// Return call 1 (own number 777): Almanaque 27,5% partial, Gibi 20% partial with nothing
// returned, two Revista Semanal editions 10% total (the first delivered by invoice 12345), and
// an item with no copies. Return call 2 (778): one Almanaque item. Return call 3: only an item
// with no copies. Return call 4 shares the own number 777 with return call 1.
const char *const Fixture =
    "INSERT INTO FORNECEDOR (ID, CODIGO, NOME, EMAIL) VALUES (10, 10, 'Distribuidora Sul', 'acerto@sul.com.br');\n"
    "INSERT INTO FORNECEDOR (ID, CODIGO, NOME) VALUES (11, 11, 'Distribuidora Norte');\n"
    "INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID, DESCONTO)"
    " VALUES (100, 100, 'Revista Semanal', 10, 1, 1, 1, 1, 10);\n"
    "INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID, DESCONTO)"
    " VALUES (101, 101, 'Almanaque', 10, 1, 1, 1, 1, 27.5);\n"
    "INSERT INTO PRODUTO (ID, CODIGO, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID, DESCONTO)"
    " VALUES (102, 102, 'Gibi', 10, 1, 1, 1, 1, 20);\n"
    "INSERT INTO NOTA (ID, CODIGO, CODIGOF) VALUES (50, 50, 12345);\n"
    "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, TITULO_CAPA, PRECO, LANCAMENTO, TIPO_RECOLHIMENTO, NOTA_ID)"
    " VALUES (200, 200, 9001, 100, '12', 'O GOL', 1.2345, '2026-11-02', 'T', 50);\n"
    "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, LANCAMENTO, TIPO_RECOLHIMENTO)"
    " VALUES (201, 201, 9002, 101, '7', 10, '2026-11-03', 'P');\n"
    "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, LANCAMENTO, TIPO_RECOLHIMENTO)"
    " VALUES (202, 202, 9003, 102, '8', 3.3333, '2026-11-04', 'P');\n"
    "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, LANCAMENTO, TIPO_RECOLHIMENTO)"
    " VALUES (203, 203, 9000, 100, '11', 5, '2026-10-26', 'T');\n"
    "INSERT INTO EDICAO (ID, CODIGO, CODIGOF, PRODUTO_ID, EDICAO_CAPA, PRECO, LANCAMENTO, TIPO_RECOLHIMENTO)"
    " VALUES (204, 204, 9004, 100, '13', 1.2355, '2026-11-05', 'T');\n"
    "INSERT INTO CE (ID, CODIGO, CODIGOF) VALUES (4, 4, 777);\n"
    "INSERT INTO CE (ID, CODIGO, CODIGOF) VALUES (1, 1, 777);\n"
    "INSERT INTO CE (ID, CODIGO, CODIGOF) VALUES (2, 2, 778);\n"
    "INSERT INTO CE (ID, CODIGO, CODIGOF) VALUES (3, 3, 779);\n"
    "INSERT INTO CE_ITEM (ID, ITEM, CE_ID, EDICAO_ID, REMESSA, ENCALHE, VENDA) VALUES (1, 1, 1, 200, 10, 4, 6);\n"
    "INSERT INTO CE_ITEM (ID, ITEM, CE_ID, EDICAO_ID, REMESSA, ENCALHE, VENDA) VALUES (2, 2, 1, 201, 5, 2, 3);\n"
    "INSERT INTO CE_ITEM (ID, ITEM, CE_ID, EDICAO_ID, REMESSA, ENCALHE, VENDA) VALUES (3, 3, 1, 202, 3, 0, 3);\n"
    "INSERT INTO CE_ITEM (ID, ITEM, CE_ID, EDICAO_ID, REMESSA, ENCALHE, VENDA) VALUES (4, 4, 1, 203, 0, 0, 0);\n"
    "INSERT INTO CE_ITEM (ID, ITEM, CE_ID, EDICAO_ID, REMESSA, ENCALHE, VENDA) VALUES (5, 5, 1, 204, 2, 1, 1);\n"
    "INSERT INTO CE_ITEM (ID, ITEM, CE_ID, EDICAO_ID, REMESSA, ENCALHE, VENDA) VALUES (6, 1, 2, 201, 4, 1, 3);\n"
    "INSERT INTO CE_ITEM (ID, ITEM, CE_ID, EDICAO_ID, REMESSA, ENCALHE, VENDA) VALUES (7, 1, 3, 203, 0, 0, 0);\n"
    "COMMIT;\n";

} // namespace

class TestTfRelatorioCE : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReportDialogFixture> m_fx;

    TdmA &dm() { return m_fx->dm(); }

    // A dialog shown as the user gets it, on return call `codigo`, every option off.
    std::unique_ptr<TfRelatorioCE> dialog(const QString &codigo = QStringLiteral("1"),
                                          const QString &codigof = QStringLiteral("777"))
    {
        auto d = std::make_unique<TfRelatorioCE>();
        d->show();
        [&] { QVERIFY(QTest::qWaitForWindowActive(d.get())); }();
        d->eCECodigo->setText(codigo);
        d->eCECodigof->setText(codigof);
        for (QCheckBox *box : {d->cbEspaco, d->cbPrecoLiquido, d->cbTotalLiquido, d->cbMensagem, d->cbRecibo,
                               d->cbBobina, d->cbEmail, d->cbLancamento, d->cbTituloCapa})
            box->setChecked(false);
        d->rbPrecoLiquidoDecimal2->setChecked(true);
        d->rbTotalLiquidoDecimal2->setChecked(true);
        d->cbMensagem->setFocus();
        TfBase::requestActionUpdate();
        [&] { QTRY_VERIFY(d->aOK->isEnabled()); }();
        return d;
    }

    QStringList runOnPaper(TfRelatorioCE &d) { return velto::test::previewLines(*d.bOK); }

    // The roll's lines after its header block (printer-mode line and ten header lines).
    QStringList rollBody()
    {
        QStringList lines = QString::fromLatin1(m_fx->rollWritten()).split(QStringLiteral("\r\n"));
        return lines.mid(11);
    }

    static void expectLines(const QStringList &got, const QStringList &wanted)
    {
        const QString all = got.join(QLatin1Char('\n'));
        for (const QString &line : wanted)
            QVERIFY2(got.contains(line), qPrintable(line + QStringLiteral("\n---\n") + all));
    }

    // Opens `cds` with `sql` (the provider's text is put back).
    void openWith(DataSet &cds, const QString &sql)
    {
        Provider &dsp = dm().provedor(cds);
        const QString design = dsp.sql();
        dsp.setSql(sql);
        dm().Abrir(cds);
        dsp.setSql(design);
    }

    // The dialog a launcher shows, read while it is up: its two edits, after tabbing through
    // them when asked.
    template <typename Launch>
    QStringList presetsOf(Launch launch, bool tabThrough = false)
    {
        QStringList seen;
        QTimer::singleShot(100, [&] {
            auto *d = qobject_cast<TfRelatorioCE *>(QApplication::activeModalWidget());
            QVERIFY(d);
            if (tabThrough) {
                d->eCECodigo->setFocus();
                d->eCECodigof->setFocus(Qt::TabFocusReason);
                d->cbEspaco->setFocus(Qt::TabFocusReason);
            }
            seen << d->eCECodigo->text() << d->eCECodigof->text();
            d->close();
        });
        launch();
        return seen;
    }

private slots:
    void initTestCase() { m_fx = std::make_unique<ReportDialogFixture>(Fixture); }

    void init() { m_fx->reset(); }

    void cleanupTestCase() { m_fx.reset(); }

    // The net unit price keeps four decimals, a half going to the even digit.
    void netPriceRoundsHalfToEven_data()
    {
        QTest::addColumn<QString>("preco");
        QTest::addColumn<QString>("desconto");
        QTest::addColumn<QString>("liquido");
        QTest::newRow("half, even below") << "1,2345" << "10" << "1,1110";
        QTest::newRow("half, even above") << "1,2355" << "10" << "1,1120";
        QTest::newRow("below half") << "3,3333" << "20" << "2,6666";
        QTest::newRow("fractional discount") << "10" << "27,5" << "7,2500";
        QTest::newRow("half at 50%, even") << "0,0005" << "50" << "0,0002";
        QTest::newRow("half at 50%, odd above") << "0,0003" << "50" << "0,0002";
        QTest::newRow("half at 50%, even below") << "0,0001" << "50" << "0,0000";
    }

    void netPriceRoundsHalfToEven()
    {
        QFETCH(QString, preco);
        QFETCH(QString, desconto);
        QFETCH(QString, liquido);
        QCOMPARE(netPrice(*Money::parse(preco), *Money::parse(desconto)).format(u"0.0000"), liquido);
    }

    // One line per item with copies, partial recalls first, then by product and edition; the
    // quantity and money totals under them; no common discount, as the discounts differ.
    void onPaper_data()
    {
        QTest::addColumn<bool>("precoLiquido");
        QTest::addColumn<bool>("quatroPreco");
        QTest::addColumn<bool>("totalLiquido");
        QTest::addColumn<bool>("quatroTotal");
        QTest::addColumn<QStringList>("lines");
        const QStringList totals2 = {"Total;Remessa;Encalhe;Venda", "Quantidade;4/20;7;13", "Bruto;74,82;26,17;48,64",
                                     "Desconto;17,23;6,12;11,11", "Líquido;57,58;20,06;37,53"};
        QTest::newRow("gross")
            << false << false << false << false
            << (QStringList{"03/11;2;27,50;0;9002;7;Almanaque;5;2;3;10,00;30,00",
                            "04/11;3;20;0;9003;8;Gibi;3;****;3;3,33;10,00",
                            "02/11;1;10;345;9001;12;Revista Semanal,o gol;10;4;6;1,23;7,41",
                            "05/11;5;10;0;9004;13;Revista Semanal;2;1;1;1,24;1,24"}
                + totals2);
        QTest::newRow("net, 2 decimals")
            << true << false << true << false
            << (QStringList{"03/11;2;27,50;0;9002;7;Almanaque;5;2;3;7,25;21,75",
                            "04/11;3;20;0;9003;8;Gibi;3;****;3;2,67;8,00",
                            "02/11;1;10;345;9001;12;Revista Semanal,o gol;10;4;6;1,11;6,67",
                            "05/11;5;10;0;9004;13;Revista Semanal;2;1;1;1,11;1,11"}
                + totals2);
        // The four decimals of the total switch every money total, gross and discount too.
        QTest::newRow("net, 4 decimals")
            << true << true << true << true
            << QStringList{"03/11;2;27,50;0;9002;7;Almanaque;5;2;3;7,2500;21,7500",
                           "04/11;3;20;0;9003;8;Gibi;3;****;3;2,6666;7,9998",
                           "02/11;1;10;345;9001;12;Revista Semanal,o gol;10;4;6;1,1110;6,6660",
                           "05/11;5;10;0;9004;13;Revista Semanal;2;1;1;1,1120;1,1120",
                           "Quantidade;4/20;7;13",
                           "Bruto;74,8159;26,1735;48,6424",
                           "Desconto;17,2321;6,1175;11,1146",
                           "Líquido;57,5838;20,0560;37,5278"};
        // A "9,9999" that is not in force: its box is off.
        QTest::newRow("4 decimals chosen, boxes off")
            << false << true << false << true
            << (QStringList{"03/11;2;27,50;0;9002;7;Almanaque;5;2;3;10,00;30,00"} + totals2);
    }

    void onPaper()
    {
        QFETCH(bool, precoLiquido);
        QFETCH(bool, quatroPreco);
        QFETCH(bool, totalLiquido);
        QFETCH(bool, quatroTotal);
        QFETCH(QStringList, lines);
        auto d = dialog();
        d->cbPrecoLiquido->setChecked(precoLiquido);
        (quatroPreco ? d->rbPrecoLiquidoDecimal4 : d->rbPrecoLiquidoDecimal2)->setChecked(true);
        d->cbTotalLiquido->setChecked(totalLiquido);
        (quatroTotal ? d->rbTotalLiquidoDecimal4 : d->rbTotalLiquidoDecimal2)->setChecked(true);
        d->cbLancamento->setChecked(true);   // the roll's second line: nothing on paper
        d->cbTituloCapa->setChecked(true);
        const QStringList csv = runOnPaper(*d);
        QCOMPARE(m_fx->errors(), QStringList());
        QCOMPARE(d->modalResult(), int(TfBase::mrOk));
        QVERIFY(!dm().cdsRelatorio.isActive());
        expectLines(csv, {"Lanç;Item;Des;Nota;Código;Edição;Produto;Rem;Enc;Ven;Preço;Total"});
        QVERIFY(csv.join(QLatin1Char('\n')).contains(QStringLiteral("Chamada Encalhe: Código 1 Códigof 777")));
        expectLines(csv, lines);
        // In order, and the item with no copies left out.
        QStringList items;
        for (const QString &line : csv)
            if (line.contains(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d;\\d;"))))
                items << line.section(QLatin1Char(';'), 1, 1);
        QCOMPARE(items, (QStringList{"2", "3", "1", "5"}));
        for (const QString &line : csv)
            QVERIFY2(!line.startsWith(QStringLiteral("Desconto;")) || !line.contains(QLatin1Char('%')), qPrintable(line));
        QVERIFY(!csv.join(QLatin1Char('\n')).contains(QStringLiteral("02/11/26")));
    }

    // The blank form: blanks to fill in for every total recall's returns, stars for the partial
    // ones, blanks for the sales and amounts; totals of the delivered copies only, then the
    // settlement's lines; the messages and the receipt appended.
    void blankFormOnPaper()
    {
        auto d = dialog();
        d->cbEspaco->setChecked(true);
        d->cbMensagem->setChecked(true);
        d->cbRecibo->setChecked(true);
        const QStringList csv = runOnPaper(*d);
        QCOMPARE(m_fx->errors(), QStringList());
        const QString line(16, QLatin1Char('_'));
        expectLines(csv, {"03/11;2;27,50;0;9002;7;Almanaque;5;****;____;10,00;______",
                          "04/11;3;20;0;9003;8;Gibi;3;****;____;3,33;______",
                          "02/11;1;10;345;9001;12;Revista Semanal,o gol;10;____;____;1,23;______",
                          "Total;4/20", "Bruto;74,82;Total;" + line, "Desconto;17,23;Desconto;" + line,
                          "Líquido;57,58;Total a Pagar;" + line, "Obrigado pela preferencia",
                          "Recibo:  Data __/__/____  Valor _________________  Assinatura ______________________"});
        const QString all = csv.join(QLatin1Char('\n'));
        QVERIFY2(!all.contains(QStringLiteral("Quantidade")) && !all.contains(QStringLiteral("26,17")), qPrintable(all));
    }

    // One discount on every item: printed on the "Desconto" lines; with "Total Líquido" the
    // blank form has no discount line to fill in.
    void commonDiscount_data()
    {
        QTest::addColumn<bool>("espaco");
        QTest::addColumn<bool>("totalLiquido");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("absent");
        QTest::newRow("totals") << false << false << "Desconto;27,50%;11,00;2,75;8,25" << "";
        QTest::newRow("form") << true << false << "Desconto;11,00;Desconto;27,50%;________________" << "";
        QTest::newRow("form, net total") << true << true << "Desconto;11,00" << "Desconto;11,00;Desconto";
    }

    void commonDiscount()
    {
        QFETCH(bool, espaco);
        QFETCH(bool, totalLiquido);
        QFETCH(QString, line);
        QFETCH(QString, absent);
        auto d = dialog(QStringLiteral("2"), QStringLiteral("778"));
        d->cbEspaco->setChecked(espaco);
        d->cbTotalLiquido->setChecked(totalLiquido);
        const QStringList csv = runOnPaper(*d);
        QCOMPARE(m_fx->errors(), QStringList());
        expectLines(csv, {line});
        if (!absent.isEmpty())
            QVERIFY(!csv.join(QLatin1Char('\n')).contains(absent));
    }

    // A return call whose only item has no copies: nothing is printed and the dialog stays
    // open with its inputs.
    void noItemWithCopies()
    {
        auto d = dialog(QStringLiteral("3"), QStringLiteral("779"));
        d->bOK->click();
        QCOMPARE(m_fx->errors(), QStringList{"Não encontrou registro"});
        QCOMPARE(d->modalResult(), int(TfBase::mrNone));
        QCOMPARE(d->eCECodigo->text(), QStringLiteral("3"));
        QVERIFY(!dm().cdsRelatorio.isActive());
    }

    void staysOpenWithRetornarJanelaAnterior()
    {
        sessaoJanelas().retornarJanelaAnterior = [] { return true; };
        const auto back = qScopeGuard([] { sessaoJanelas().retornarJanelaAnterior = {}; });
        auto d = dialog();
        d->cbPrecoLiquido->setChecked(true);
        QVERIFY(!runOnPaper(*d).isEmpty());
        QCOMPARE(d->modalResult(), int(TfBase::mrNone));
        QVERIFY(d->isVisible());
        QCOMPARE(d->eCECodigo->text(), QStringLiteral("1"));
        QVERIFY(d->cbPrecoLiquido->isChecked());
    }

    // The roll in the full framing, byte for byte: net prices and amounts in four decimals,
    // the second line with the release date and the cover title, the totals, messages and
    // receipt.
    void onTheRoll()
    {
        auto d = dialog();
        d->cbBobina->setChecked(true);
        d->cbEmail->setChecked(true);   // not consulted on the roll
        d->cbPrecoLiquido->setChecked(true);
        d->rbPrecoLiquidoDecimal4->setChecked(true);
        d->cbTotalLiquido->setChecked(true);
        d->rbTotalLiquidoDecimal4->setChecked(true);
        d->cbLancamento->setChecked(true);
        d->cbTituloCapa->setChecked(true);
        d->cbMensagem->setChecked(true);
        d->cbRecibo->setChecked(true);
        d->bOK->click();
        QCOMPARE(m_fx->errors(), QStringList());
        QCOMPARE(m_fx->messages().shown.size(), 0);
        QCOMPARE(m_fx->messages().prompts, QStringList());   // no supplier asked
        QCOMPARE(d->modalResult(), int(TfBase::mrOk));
        const QByteArray written = m_fx->rollWritten();

        const QList<QByteArray> lines = written.split('\n');
        const QString stamp = QString::fromLatin1(lines.value(9)).chopped(1);
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d {23}SYSDBA$"))
                     .match(stamp).hasMatch(), qPrintable(stamp));
        const QString rule(48, QLatin1Char('-'));
        QByteArray expected("\x1d\xf9\x20\x00\r\n", 6);
        expected += crlf({
            "Banca Central", "Rua A, 10", "Centro", "Santos - SP 11010-000",
            "13 3234 5678" + QString(36, QLatin1Char(' ')), "123.456.789-09", "banca.com.br",
            "banca@banca.com.br", stamp, rule,
            "Chamada Encalhe: Codigo 1 Codigof 777", rule,
            "Edicao Produto       Rem Enc Ven   Preco   Total", rule,
            "7      Almanaque       5   2   3  7,2500 21,7500", "03/11/26",
            "8      Gibi            3 ***   3  2,6666  7,9998", "04/11/26",
            "12     Revista Seman  10   4   6  1,1110  6,6660", "02/11/26 O GOL",
            "13     Revista Seman   2   1   1  1,1120  1,1120", "05/11/26",
            rule,
            "Total          Remessa      Encalhe        Venda",
            "Quantidade        4/20            7           13",
            "Bruto          74,8159      26,1735      48,6424",
            "Desconto       17,2321       6,1175      11,1146",
            "Liquido        57,5838      20,0560      37,5278",
            rule,
            "Obrigado pela preferencia", rule,
            "Recibo", "Valor ____________________", "Data __/__/____ Assinatura _____________________", rule,
            " ", " "});
        expected += QByteArray("\x1bm\r\n");
        expected += crlf({" ", " ", " ", " ", " ", " "});
        QCOMPARE(written, expected);
        dm().cdsRelatorio.close();
    }

    // The blank form on the roll, and the common discount under the totals; the title alone on
    // the second line.
    void blankFormOnTheRoll()
    {
        auto d = dialog();
        d->cbBobina->setChecked(true);
        d->cbEspaco->setChecked(true);
        d->cbTituloCapa->setChecked(true);
        d->bOK->click();
        QCOMPARE(m_fx->errors(), QStringList());
        const QStringList body = rollBody();
        const QString rule(48, QLatin1Char('-'));
        const QString blanks = QStringLiteral(" ____________ ____________");
        QCOMPARE(body.mid(4, 11), (QStringList{
            "7      Almanaque       5 *** ___   10,00 _______",
            "8      Gibi            3 *** ___    3,33 _______",
            "12     Revista Seman  10 ___ ___    1,23 _______", " O GOL",
            "13     Revista Seman   2 ___ ___    1,24 _______",
            rule,
            "Total          Remessa      Encalhe        Venda",
            "Quantidade        4/20" + blanks,
            "Bruto            74,82" + blanks,
            "Desconto         17,23" + blanks,
            "Liquido          57,58" + blanks}));
        QCOMPARE(body.value(15), rule);
        QCOMPARE(body.value(16), QStringLiteral(" "));   // no common discount: the ending follows
        dm().cdsRelatorio.close();

        d = dialog(QStringLiteral("2"), QStringLiteral("778"));
        d->cbBobina->setChecked(true);
        d->bOK->click();
        QCOMPARE(m_fx->errors(), QStringList());
        const QStringList one = rollBody();
        QCOMPARE(one.mid(4, 9), (QStringList{
            "7      Almanaque       4   1   3   10,00   30,00", rule,
            "Total          Remessa      Encalhe        Venda",
            "Quantidade         1/4            1            3",
            "Bruto            40,00        10,00        30,00",
            "Desconto         11,00         2,75         8,25",
            "Liquido          29,00         7,25        21,75", rule,
            "Desconto         27,50"}));
        QCOMPARE(one.value(13), rule);
        dm().cdsRelatorio.close();
    }

    void rollDestinationThatCannotBeWritten()
    {
        BobinaTxt::saveDestination(m_fx->file(QStringLiteral("no/such/folder/bobina.txt")));
        const auto back = qScopeGuard([this] { BobinaTxt::saveDestination(m_fx->file(QStringLiteral("bobina.txt"))); });
        auto d = dialog();
        d->cbBobina->setChecked(true);
        d->bOK->click();
        QCOMPARE(m_fx->errors().size(), 1);
        QCOMPARE(d->modalResult(), int(TfBase::mrNone));
        dm().cdsRelatorio.close();
    }

    // With "Email": the page, then the supplier typed is asked for, and the PDF named after
    // the return call's own number is mailed to that supplier.
    void mailsThePdfToTheSupplier()
    {
        FakeSmtpServer server;
        m_fx->mailThrough(server);
        m_fx->messages().inputs = {QStringLiteral("10")};
        m_fx->messages().answers = {Messages::Ok};   // "Enviar email?"

        auto d = dialog();
        d->cbEmail->setChecked(true);
        QVERIFY(!runOnPaper(*d).isEmpty());
        QCOMPARE(m_fx->errors(), QStringList());
        QCOMPARE(m_fx->messages().prompts,
                 QStringList{"Fornecedor|Informar o código do fornecedor que deseja enviar email.\n\nCódigo"});
        QStringList boxes;
        for (const auto &shown : m_fx->messages().shown)
            boxes << shown.text;
        QVERIFY2(boxes.contains(QStringLiteral("Email enviado: 1\n\n")), qPrintable(boxes.join(QLatin1Char('|'))));
        QVERIFY(!dm().cdsRelatorio.isActive());

        const QList<FakeSmtpServer::Session> sessions = server.sessions();
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions.first().recipients, QStringList{"<acerto@sul.com.br>"});
        QVERIFY(sessions.first().message.contains("filename=\"Chamada Encalhe 777.pdf\""));
        const QString text = velto::test::pdfText(m_fx->file(QStringLiteral("Chamada Encalhe 777.pdf")));
        QVERIFY2(text.contains(QStringLiteral("Chamada Encalhe: Código 1 Códigof 777")), qPrintable(text));
        QVERIFY2(QRegularExpression(QStringLiteral("Quantidade\\s+4/20\\s+7\\s+13")).match(text).hasMatch(), qPrintable(text));
        QVERIFY2(QRegularExpression(QStringLiteral("Gibi\\s+3\\s+\\*\\*\\*\\*\\s+3\\s+3,33\\s+10,00")).match(text).hasMatch(),
                 qPrintable(text));
    }

    // A supplier code that matches none: the page was output, no PDF is made; a cancelled
    // question ends the run quietly.
    void supplierNotFound_data()
    {
        QTest::addColumn<std::optional<QString>>("typed");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("unknown") << std::optional<QString>(QStringLiteral("55")) << QStringList{"Não encontrou fornecedor"};
        QTest::newRow("not a number") << std::optional<QString>(QStringLiteral("abc")) << QStringList{"Não encontrou fornecedor"};
        QTest::newRow("cancelled") << std::optional<QString>() << QStringList();
    }

    void supplierNotFound()
    {
        QFETCH(std::optional<QString>, typed);
        QFETCH(QStringList, errors);
        QFile::remove(m_fx->file(QStringLiteral("Chamada Encalhe 778.pdf")));
        m_fx->messages().inputs = {typed};
        auto d = dialog(QStringLiteral("2"), QStringLiteral("778"));
        d->cbEmail->setChecked(true);
        QVERIFY(!runOnPaper(*d).isEmpty());
        QCOMPARE(m_fx->errors(), errors);
        QVERIFY(!QFile::exists(m_fx->file(QStringLiteral("Chamada Encalhe 778.pdf"))));
        QVERIFY(!dm().cdsRelatorio.isActive());
    }

    // Leaving the code looks the return call up by CODIGO, leaving the own number by CODIGOF;
    // a miss clears the other edit and keeps the focus. An own number preset or written by a
    // lookup is not looked up again, so a number two return calls share keeps the one chosen.
    void returnCallLookups()
    {
        auto d = std::make_unique<TfRelatorioCE>();
        d->show();
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        QCOMPARE(d->windowTitle(), QStringLiteral("Relatório Chamada Encalhe"));
        QCOMPARE(d->HelpContext(), 460);
        QCOMPARE(d->aCE->property("Tag").toInt(), 310);
        QCOMPARE(d->aCE->shortcut(), QKeySequence(Qt::Key_F12));
        QVERIFY(!d->aCE->isEnabled());   // no return-call register to open here
        QCOMPARE(d->cbEmail->text(), QStringLiteral("Em&ail"));
        QCOMPARE(QApplication::focusWidget(), d->eCECodigo);
        TfBase::requestActionUpdate();
        QTRY_VERIFY(!d->aOK->isEnabled());

        QTest::keyClicks(d->eCECodigo, QStringLiteral("1"));
        d->eCECodigof->setFocus(Qt::TabFocusReason);
        QCOMPARE(d->eCECodigof->text(), QStringLiteral("777"));
        d->cbEspaco->setFocus(Qt::TabFocusReason);   // the number written by the lookup stays
        QCOMPARE(d->eCECodigo->text(), QStringLiteral("1"));
        QCOMPARE(m_fx->errors(), QStringList());
        TfBase::requestActionUpdate();
        QTRY_VERIFY(d->aOK->isEnabled());

        d->eCECodigof->setFocus();
        d->eCECodigof->selectAll();
        QTest::keyClicks(d->eCECodigof, QStringLiteral("778"));
        d->cbEspaco->setFocus(Qt::TabFocusReason);
        QCOMPARE(d->eCECodigo->text(), QStringLiteral("2"));

        d->eCECodigof->setFocus();
        d->eCECodigof->selectAll();
        QTest::keyClicks(d->eCECodigof, QStringLiteral("9999"));
        d->cbEspaco->setFocus(Qt::TabFocusReason);
        QCOMPARE(m_fx->errors(), QStringList{"Não encontrou"});
        QCOMPARE(QApplication::focusWidget(), d->eCECodigof);
        QCOMPARE(d->eCECodigo->text(), QString());

        d->eCECodigof->setText(QString());
        d->eCECodigo->setFocus();
        QTest::keyClicks(d->eCECodigo, QStringLiteral("42"));
        d->cbEspaco->setFocus(Qt::TabFocusReason);
        QCOMPARE(m_fx->errors(), (QStringList{"Não encontrou", "Não encontrou"}));
        QCOMPARE(QApplication::focusWidget(), d->eCECodigo);
        QCOMPARE(d->eCECodigof->text(), QString());

        d->eCECodigo->clear();
        d->cbEspaco->setFocus(Qt::TabFocusReason);
        QCOMPARE(m_fx->errors().size(), 2);

        // The paste takes the return-call register's current row.
        openWith(dm().cdsCE, QStringLiteral("SELECT * FROM CE WHERE CODIGO = 2"));
        d->eCECodigo->setFocus();
        d->aColar->trigger();
        QCOMPARE(d->eCECodigo->text(), QStringLiteral("2"));
        QCOMPARE(d->eCECodigof->text(), QStringLiteral("778"));
        dm().cdsCE.close();
        d->close();
    }

    // The options the net boxes and "Bobina" govern follow them, also when restored from the
    // saved states, which come back without their clicks.
    void dependentOptionsFollowTheirBoxes()
    {
        {
            auto d = dialog();
            QVERIFY(!d->rbPrecoLiquidoDecimal2->isEnabled() && !d->rbTotalLiquidoDecimal4->isEnabled());
            QVERIFY(!d->gbListarSegundaLinha->isVisible());
            d->cbPrecoLiquido->click();
            QVERIFY(d->rbPrecoLiquidoDecimal2->isEnabled() && d->rbPrecoLiquidoDecimal4->isEnabled());
            QVERIFY(!d->rbTotalLiquidoDecimal2->isEnabled());
            d->rbPrecoLiquidoDecimal4->setChecked(true);
            d->cbTotalLiquido->click();
            d->cbTotalLiquido->click();
            QVERIFY(!d->rbTotalLiquidoDecimal2->isEnabled());
            d->rbTotalLiquidoDecimal4->setChecked(true);
            QVERIFY(d->rbTotalLiquidoDecimal4->isChecked() && !d->rbPrecoLiquidoDecimal2->isChecked());   // two pairs
            d->cbBobina->click();
            QVERIFY(d->gbListarSegundaLinha->isVisible());
            d->cbLancamento->setChecked(true);
            d->close();   // saves the states
        }
        auto d = std::make_unique<TfRelatorioCE>();
        d->show();
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        QVERIFY(d->cbPrecoLiquido->isChecked() && d->rbPrecoLiquidoDecimal4->isChecked());
        QVERIFY(d->rbPrecoLiquidoDecimal2->isEnabled() && d->rbPrecoLiquidoDecimal4->isEnabled());
        QVERIFY(!d->cbTotalLiquido->isChecked() && d->rbTotalLiquidoDecimal4->isChecked());
        QVERIFY(!d->rbTotalLiquidoDecimal2->isEnabled() && !d->rbTotalLiquidoDecimal4->isEnabled());
        QVERIFY(d->cbBobina->isChecked() && d->gbListarSegundaLinha->isVisible() && d->cbLancamento->isChecked());
        // the saved net total's 9,9999 is not in force with its box off
        d->eCECodigo->setText(QStringLiteral("1"));
        d->cbBobina->setChecked(false);
        d->cbEspaco->setFocus();
        TfBase::requestActionUpdate();
        QTRY_VERIFY(d->aOK->isEnabled());
        QVERIFY(!runOnPaper(*d).isEmpty());
        QCOMPARE(d->sPrecoLiquido, QStringLiteral(",##0.0000"));
        QCOMPARE(d->sTotalLiquido, QStringLiteral(",##0.00"));
    }

    // Every launcher opens a new dialog through one entry point: nothing preset from the main
    // window; the current item's return call from the items window, as text, without lookups.
    void presetsOfTheLaunchers()
    {
        QCOMPARE(presetsOf([] { TfRelatorioCE::Executar(); }), (QStringList{"", ""}));

        dm().dspCEItem.setSql(dm().sqldsCEItem.selecao + QStringLiteral("WHERE I.ID = 6"));
        dm().Abrir(dm().cdsCEItem);
        const DataSet &item = dm().cdsCEItem;
        QCOMPARE(presetsOf([&item] {
                     TfRelatorioCE::Executar(item.fieldByName(QStringLiteral("CE_CODIGO")).asString(),
                                             item.fieldByName(QStringLiteral("CE_CODIGOF")).asString());
                 }),
                 (QStringList{"2", "778"}));
        dm().cdsCEItem.close();

        // Return call 1 shares its own number with return call 4, stored first: tabbing
        // through the presets keeps return call 1.
        QCOMPARE(presetsOf([] { TfRelatorioCE::Executar(QStringLiteral("1"), QStringLiteral("777")); }, true),
                 (QStringList{"1", "777"}));
        QCOMPARE(m_fx->errors(), QStringList());
    }
};

QTEST_MAIN(TestTfRelatorioCE)
#include "tst_tfrelatorioce.moc"
