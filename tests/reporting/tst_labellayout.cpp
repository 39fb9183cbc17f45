// Address labels: the layout over a table of sheets (positions in millimetres, labels per
// page, page breaks, lines cut at the label's width), the sheets refused, and one run through
// the report engine read back from the ";"-separated renderer and from the PDF.
#include "data/dataset/dataset.h"
#include "reporting/labellayout.h"
#include "reporting/reportenvironment.h"
#include "reporting/reportrenderers.h"
#include "reporting/tdmr.h"
#include "reportreadback.h"

#include "common/error.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace velto;
using velto::test::csvLines;
using velto::test::pdfText;

namespace {

// A font whose every letter is 2 mm wide, 3 mm above the baseline, lines 4 mm apart.
LabelFont testFont()
{
    // The cut keeps width / 2 letters, truncated, so a 40 mm line keeps 20 letters and a 41 mm
    // line also keeps 20.
    return LabelFont{3, 4, [](const QString &text, double width) { return text.left(qsizetype(width / 2)); }};
}

// Builds numbered addresses: name "N1", code "1", street "Rua 1", and the same district, postal
// code, city and state on every row.
QList<LabelAddress> addresses(int count)
{
    QList<LabelAddress> rows;
    for (int i = 1; i <= count; ++i)
        rows.append(LabelAddress{QStringLiteral("N%1").arg(i), QString::number(i), QStringLiteral("Rua %1").arg(i),
                                 QStringLiteral("Centro"), QStringLiteral("01234567"), QStringLiteral("Recife"),
                                 QStringLiteral("PE")});
    return rows;
}

// "page:x,y" of each label's top-left corner, in order.
QStringList corners(const QList<LabelPage> &pages, const LabelFont &font)
{
    // Each label fills four consecutive entries of its page, one per line, so a step of 4 lands on
    // each label's first line. Subtracting the ascent turns that line's baseline back into the
    // label's top.
    QStringList out;
    for (qsizetype p = 0; p < pages.size(); ++p)
        for (qsizetype i = 0; i < pages[p].size(); i += 4)
            out << QStringLiteral("%1:%2,%3").arg(p + 1).arg(pages[p][i].x).arg(pages[p][i].y - font.ascent);
    return out;
}

// The rows a label run reads, as the person registers hold them.
std::unique_ptr<DataSet> labelRows(const QList<LabelAddress> &rows)
{
    // Fills a DataSet with one integer code field and six string fields of width 60, one row per
    // address, in the same order as the list.
    auto ds = std::make_unique<DataSet>(QStringLiteral("cdsRelatorio"));
    ds->addField(QStringLiteral("CODIGO"), FieldType::Integer);
    for (const char *name : {"NOME", "ENDERECO", "BAIRRO", "CEP", "CIDADE", "UF"})
        ds->addField(QLatin1StringView(name), FieldType::String, 60);
    ds->createDataSet();
    for (const LabelAddress &a : rows) {
        ds->append();
        ds->fieldByName(QStringLiteral("CODIGO")).setValue(a.codigo.toInt());
        ds->fieldByName(QStringLiteral("NOME")).setValue(a.nome);
        ds->fieldByName(QStringLiteral("ENDERECO")).setValue(a.endereco);
        ds->fieldByName(QStringLiteral("BAIRRO")).setValue(a.bairro);
        ds->fieldByName(QStringLiteral("CEP")).setValue(a.cep);
        ds->fieldByName(QStringLiteral("CIDADE")).setValue(a.cidade);
        ds->fieldByName(QStringLiteral("UF")).setValue(a.uf);
        ds->post();
    }
    ds->last();   // the run starts from the first row wherever the cursor is
    return ds;
}

// Copies each geometry value into the matching TdmR member. It fixes the page at 210 × 297 so
// positions do not depend on the installed printer.
void setGeometry(TdmR &r, const LabelGeometry &g)
{
    r.MargemEsquerda = g.marginLeft;
    r.MargemDireita = g.marginRight;
    r.MargemSuperior = g.marginTop;
    r.MargemInferior = g.marginBottom;
    r.Largura = g.width;
    r.Altura = g.height;
    r.Espaco = g.gap;
    r.Fonte = g.fontSize;
    r.rvsRelatorio.layout.width = 210;   // A4 whatever printer the machine has
    r.rvsRelatorio.layout.height = 297;
}

} // namespace

Q_DECLARE_METATYPE(velto::LabelGeometry)

class TestLabelLayout : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test. It clears the dot-matrix flag and the shared report environment so
    // one test's settings never reach the next.
    void init()
    {
        setDotMatrixPrinter(false);
        reportEnvironment() = ReportEnvironment{};
    }

    void placesLabels_data()
    {
        QTest::addColumn<LabelGeometry>("geometry");
        QTest::addColumn<int>("rows");
        // Corners read "page:x,y". In the first row x advances by width + gap, giving 5 and 5 + 99
        // + 2 = 106. A third label at 207 would end past 210, so it wraps to y = 10 + 30 + 2 = 42.
        QTest::addColumn<QStringList>("expected");
        //                                       L  R   T  B   W    H   gap font
        QTest::newRow("two across, third on the next row")
            << LabelGeometry{5, 0, 10, 0, 99, 30, 2, 9} << 3 << QStringList{"1:5,10", "1:106,10", "1:5,42"};
        // 105 + 105 fills the 210 width exactly. A second row of 297 cannot fit below the first,
        // so the third label opens page 2 at 0,0.
        QTest::newRow("a sheet of exactly two, then a new page")
            << LabelGeometry{0, 0, 0, 0, 105, 297, 0, 9} << 3 << QStringList{"1:0,0", "1:105,0", "2:0,0"};
        // rows at 5, 58, 111, 164, 217: a sixth at 270 would end past 297 - 5
        QTest::newRow("one column, five rows a page")
            << LabelGeometry{5, 5, 5, 5, 200, 50, 3, 9} << 7
            << QStringList{"1:5,5", "1:5,58", "1:5,111", "1:5,164", "1:5,217", "2:5,5", "2:5,58"};
        // 3 across (7 + 3 * 64 + 2 * 2 = 203 <= 210), rows of 27 + 2 from 12: the tenth at 273
        // would end past 297, so 27 labels a page and the 28th opens page 2
        QTest::newRow("a 3 x 9 sheet")
            << LabelGeometry{7, 0, 12, 0, 64, 27, 2, 8} << 31
            << [] {
                   // Page 1 holds 9 rows of 3, with x stepping 64 + 2 = 66 and y stepping 27 + 2 =
                   // 29. The remaining 31 − 27 = 4 labels restart page 2 from its top-left corner.
                   QStringList out;
                   for (int row = 0; row < 9; ++row)
                       for (int col = 0; col < 3; ++col)
                           out << QStringLiteral("1:%1,%2").arg(7 + 66 * col).arg(12 + 29 * row);
                   out << QStringLiteral("2:7,12") << QStringLiteral("2:73,12") << QStringLiteral("2:139,12")
                       << QStringLiteral("2:7,41");
                   return out;
               }();
        // Zero rows must give an empty page list, not one empty page.
        QTest::newRow("no rows, no pages") << LabelGeometry{5, 5, 5, 5, 50, 20, 0, 9} << 0 << QStringList{};
    }

    void placesLabels()
    {
        QFETCH(LabelGeometry, geometry);
        QFETCH(int, rows);
        QFETCH(QStringList, expected);
        const LabelFont font = testFont();
        // Lays out on the same 210 × 297 page for every row and checks corners, pages and the
        // total line count.
        const QList<LabelPage> pages = layoutLabels(geometry, 210, 297, font, addresses(rows));
        QCOMPARE(corners(pages, font), expected);
        int count = 0;
        for (const LabelPage &p : pages) {
            QVERIFY(!p.isEmpty());   // never an empty page
            count += int(p.size());
        }
        // Every label contributes four lines, so the count is the number of rows times 4.
        QCOMPARE(count, rows * 4);
    }

    // One label 40 mm wide checks how each line is built, where it is cut and where its baseline
    // falls.
    void fourLinesCutAtTheLabelsWidth()
    {
        const LabelFont font = testFont();
        LabelAddress a{QStringLiteral("Maria Aparecida da Silva Santos"), QStringLiteral("1234"),
                       QStringLiteral("Av. Brasil"), QStringLiteral("Boa Vista"), QStringLiteral("50050000"),
                       QStringLiteral("Recife"), QStringLiteral("PE")};
        const LabelGeometry sheet{10, 0, 20, 0, 40, 30, 0, 9};   // 40 mm: 20 letters
        const QList<LabelPage> pages = layoutLabels(sheet, 210, 297, font, {a});
        QCOMPARE(pages.size(), 1);
        const LabelPage &p = pages[0];
        QCOMPARE(p.size(), 4);
        // The name is joined to the code and cut to 20 letters. "Maria Aparecida da Silva Santos
        // 1234" keeps "Maria Aparecida da S".
        QCOMPARE(p[0].text, QStringLiteral("Maria Aparecida da S"));
        QCOMPARE(p[1].text, QStringLiteral("Av. Brasil"));
        QCOMPARE(p[2].text, QStringLiteral("Boa Vista"));
        // The postal code is printed as 5 + 3 digits with a dash, followed by the city and " - "
        // and the state. At 21 letters the line loses its last one.
        QCOMPARE(p[3].text, QStringLiteral("50050-000 Recife - P"));
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(p[i].x, 10.0);
            // The baselines sit at 20 + 3 = 23, then 27, 31 and 35: the ascent below the label's
            // top, then 4 mm per line.
            QCOMPARE(p[i].y, 20 + 3 + 4.0 * i);   // the first line's top at the label's top
        }
        // The lines as they stand, cut or not.
        QCOMPARE(labelLines(a), (QStringList{"Maria Aparecida da Silva Santos 1234", "Av. Brasil", "Boa Vista",
                                             "50050-000 Recife - PE"}));
    }

    // Each row gives a sheet and the message expected from layoutLabels. An empty message means
    // the sheet is accepted.
    void refusesSheetsThatHoldNoLabel_data()
    {
        QTest::addColumn<LabelGeometry>("geometry");
        QTest::addColumn<QString>("message");
        const QString across = QStringLiteral("A etiqueta não cabe na largura da página (210 mm): "
                                              "Margem Esquerda + Largura + Margem Direita passam dela.");
        const QString down = QStringLiteral("A etiqueta não cabe na altura da página (297 mm): "
                                            "Margem Superior + Altura + Margem Inferior passam dela.");
        const QString size = QStringLiteral("A largura e a altura da etiqueta devem ser maiores que zero.");
        QTest::newRow("wider than the page") << LabelGeometry{0, 0, 0, 0, 211, 30, 0, 9} << across;
        // 150 + 50 + 11 = 211, one past the page width.
        QTest::newRow("margins take the width") << LabelGeometry{150, 11, 0, 0, 50, 30, 0, 9} << across;
        QTest::newRow("taller than the page") << LabelGeometry{0, 0, 0, 0, 50, 298, 0, 9} << down;
        // 100 + 98 + 100 = 298, one past the page height.
        QTest::newRow("margins take the height") << LabelGeometry{0, 0, 100, 100, 50, 98, 0, 9} << down;
        // Three int maxima added together pass the int range, and the sheet must still be refused
        // with the width message.
        QTest::newRow("ten digits do not overflow")
            << LabelGeometry{2147483647, 2147483647, 0, 0, 2147483647, 30, 0, 9} << across;
        // A zero width fits across the page, so only the size rule can refuse it.
        QTest::newRow("no width") << LabelGeometry{0, 0, 0, 0, 0, 30, 0, 9} << size;
        QTest::newRow("no height") << LabelGeometry{0, 0, 0, 0, 50, 0, 0, 9} << size;
        QTest::newRow("no font") << LabelGeometry{0, 0, 0, 0, 50, 30, 0, 0}
                                 << QStringLiteral("O tamanho da fonte deve ser maior que zero.");
        // 5 + 200 + 5 = 210 and 10 + 277 + 10 = 297 exactly, so nothing is thrown.
        QTest::newRow("exactly the page") << LabelGeometry{5, 5, 10, 10, 200, 277, 9, 9} << QString();
    }

    // thrown stays empty when layoutLabels returns normally, so the accepted sheet compares equal
    // to the empty expected message.
    void refusesSheetsThatHoldNoLabel()
    {
        QFETCH(LabelGeometry, geometry);
        QFETCH(QString, message);
        QString thrown;
        try {
            layoutLabels(geometry, 210, 297, testFont(), addresses(3));
        } catch (const Error &e) {
            thrown = e.message();
        }
        QCOMPARE(thrown, message);
    }

    // The report module's label body: no page header, the rows from the first one, in "Arial"
    // at the label font's size, the same pages in the CSV and in the PDF.
    void runThroughTheReportEngine()
    {
        // Five labels on a 2 × 2 sheet: 5 + 99 + 2 + 99 = 205 fits across and 10 + 140 + 2 + 140 =
        // 292 fits down, so four land on page 1 and one on page 2.
        const auto rows = labelRows(addresses(5));
        TdmRScope run;
        setGeometry(*run, LabelGeometry{5, 0, 10, 0, 99, 140, 2, 11});   // 2 x 2 a page
        run->rvsRelatorio.title = QStringLiteral("Etiqueta");
        run->rvsRelatorio.onPrint = [&](ReportCanvas &c) { dmR->EtiquetaPrint(c, *rows); };
        const auto doc = run->rvsRelatorio.generate();
        QCOMPARE(doc->pageCount(), 2);
        QCOMPARE(run->iPaginaCorrente, 0);   // no page header was printed
        // The last font used is Arial at the geometry's font size, 11.
        QCOMPARE(doc->fonts().last(), (ReportFont{QStringLiteral("Arial"), 11}));

        const QStringList csv = csvLines(*doc);
        // Labels side by side share each CSV line, four lines per label row. Each page ends with
        // an empty entry, and the list ends with one more.
        const QStringList expected{
            "N1 1;N2 2;", "Rua 1;Rua 2;", "Centro;Centro;", "01234-567 Recife - PE;01234-567 Recife - PE;",
            "N3 3;N4 4;", "Rua 3;Rua 4;", "Centro;Centro;", "01234-567 Recife - PE;01234-567 Recife - PE;", "",
            "N5 5;", "Rua 5;", "Centro;", "01234-567 Recife - PE;", "", ""};
        QCOMPARE(csv, expected);
        const ReportPage first = doc->page(0);
        // The texts run label by label, four per label, so index 4 is the second label's first
        // line at 5 + 99 + 2 = 106.
        QCOMPARE(first.texts[0].x, 5.0);
        QCOMPARE(first.texts[4].x, 106.0);
        // Index 8 is the third label's first line. Its top is at 10 + 140 + 2 = 152, and its
        // baseline lies below that by less than one 11 pt em in millimetres (11 × 25.4 / 72 ≈
        // 3.9).
        QVERIFY(first.texts[8].y > 10 + 142);   // the second row, one label and a gap lower
        QVERIFY(first.texts[8].y < 10 + 142 + 11 * 25.4 / 72);

        // No printer is needed for a PDF.
        QTemporaryDir dir;
        // The PDF is written into a temporary directory and its text is read back, so the same
        // labels must appear there.
        const QString file = renderToFile(*doc, ReportFormat::Pdf, dir.filePath(QStringLiteral("etiqueta.pdf")));
        const QString text = pdfText(file);
        QVERIFY2(text.contains(QStringLiteral("N1 1")) && text.contains(QStringLiteral("N5 5")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("01234-567 Recife - PE")));
        // No page header text appears in the PDF.
        QVERIFY(!text.contains(QStringLiteral("Emissão")));
    }

    // With the dot-matrix flag on, the labels use the "Draft 12cpi" face at the geometry's size,
    // 14.
    void dotMatrixPrintsTheDraftFaceAtTheLabelSize()
    {
        setDotMatrixPrinter(true);
        const auto rows = labelRows(addresses(1));
        TdmRScope run;
        setGeometry(*run, LabelGeometry{5, 0, 10, 0, 99, 36, 2, 14});
        run->rvsRelatorio.onPrint = [&](ReportCanvas &c) { dmR->EtiquetaPrint(c, *rows); };
        const auto doc = run->rvsRelatorio.generate();
        // The flag is cleared before the compare, so a failing QCOMPARE returning early does not
        // leave it on.
        setDotMatrixPrinter(false);
        QCOMPARE(doc->fonts().last(), (ReportFont{QStringLiteral("Draft 12cpi"), 14}));
    }

    // 10 + 300 is past 297, so the layout's Error must leave generate() rather than produce pages.
    void aSheetWithoutRoomStopsTheRun()
    {
        const auto rows = labelRows(addresses(2));
        TdmRScope run;
        setGeometry(*run, LabelGeometry{5, 0, 10, 0, 99, 300, 2, 9});
        run->rvsRelatorio.onPrint = [&](ReportCanvas &c) { dmR->EtiquetaPrint(c, *rows); };
        QVERIFY_THROWS_EXCEPTION(Error, run->rvsRelatorio.generate());
    }
};

QTEST_MAIN(TestLabelLayout)
#include "tst_labellayout.moc"
