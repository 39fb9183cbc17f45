// The column list of a dataset: the layout by field widths, the cell formats by type, the
// totals line and the page breaks, read back through the ";"-separated renderer.
#include "data/dataset/dataset.h"
#include "reporting/columnlistreport.h"
#include "reporting/reportlines.h"
#include "reporting/reportrenderers.h"
#include "reporting/reportsystem.h"

#include <QBuffer>
#include <QtTest>

using namespace velto;

namespace {

// Pages as CSV lines, without the empty line that closes each page.
QList<QStringList> csvPages(const ReportDocument &doc)
{
    // Each page becomes one string per line, and each item's text is followed by ";". A line with
    // the items "Nome" and "Preço" therefore reads "Nome;Preço;", which is the form every expected
    // string in these tests has.
    QList<QStringList> pages;
    for (int i = 0; i < doc.pageCount(); ++i) {
        ReportPage page = doc.page(i);
        QStringList lines;
        for (const ReportLine &line : pageLines(page)) {
            QString text;
            // Every item gets its separator, even an empty one. A null integer cell therefore
            // still shows up as ";", which is why the expected cell "" turns into ";".
            for (const ReportText *t : line.items)
                text += t->text + QLatin1Char(';');
            lines << text;
        }
        pages << lines;
    }
    return pages;
}

// Runs the real file renderer into an in-memory buffer and splits its output on CRLF. The tests
// only count the empty entries, which mark where pages end.
QStringList csvFile(const ReportDocument &doc)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    writeCsv(doc, b);
    // Splitting on "\r\n" leaves one more empty entry after the final terminator. That is why the
    // page test expects one more empty entry than there are pages.
    return QString::fromLatin1(b.data()).split(QStringLiteral("\r\n"));
}

// Builds the report over the given field indexes and wires its header and body into a ReportSystem
// on a 210-wide page. The page height defaults to 297, and the test passes a shorter page to force
// breaks. The lambdas capture the report by reference, which holds because generate() runs before
// both locals go out of scope.
std::shared_ptr<ReportDocument> run(DataSet &ds, const QList<int> &fields, bool fourDecimals = false,
                                    double pageHeight = 297)
{
    ColumnListReport report(ds, fields);
    // The four-decimals switch is a callable the report reads when it prints. Each test fixes its
    // answer ahead of time.
    report.fourDecimals = [fourDecimals] { return fourDecimals; };
    ReportSystem system;
    system.layout.width = 210;
    system.layout.height = pageHeight;
    // A fixed font keeps the column edges computable. The layout test derives the letter width
    // from them and expects it to fall between 1 and 3.
    system.font = ReportFont{QStringLiteral("Arial"), 9};
    system.onPrintHeader = [&](ReportCanvas &c) { report.printHeader(c); };
    system.onPrint = [&](ReportCanvas &c) { report.print(c); };
    return system.generate();
}

// Turns a data-table text into the value the field stores, and "<null>" into an invalid QVariant
// so the field stays null. Money texts use a decimal comma ("1234,5"), float texts a decimal point
// ("1.5") and dates ISO form ("2026-02-01").
QVariant valueOf(FieldType type, const QString &text)
{
    if (text == QLatin1String("<null>"))
        return {};
    switch (type) {
    case FieldType::Money: return QVariant::fromValue(*Money::parse(text));
    case FieldType::Float: return text.toDouble();
    case FieldType::Integer: return text.toInt();
    case FieldType::Date: return QDate::fromString(text, Qt::ISODate);
    default: return text;
    }
}

} // namespace

// Each slot builds a DataSet, runs the column list over it and compares what the renderer would
// write, or the x positions of the items.
class TestColumnListReport : public QObject
{
    Q_OBJECT

private slots:
    // Every row describes one field of width 20 with its type, label, formats and alignment. It
    // then gives the raw values, the cells expected in order and the expected totals text.
    void cellsAndTotalsByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("format");     // display format
        QTest::addColumn<QString>("mask");       // edit mask
        QTest::addColumn<bool>("right");         // right-justified (numbers are by default)
        QTest::addColumn<bool>("fourDecimals");  // Shift held at the totals
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("total");      // empty: no totals line

        // Three rows share these values. At two decimals "0,0001" shows as "0,00", but with Shift
        // held the total keeps it: 1234,5 + 0,0001 + 10 = 1244,5001, shown as "1.244,5001".
        const QStringList money{"1234,5", "0,0001", "10"};
        QTest::newRow("money, two decimals")
            << int(FieldType::Money) << "Preço" << "" << "" << true << false << money
            << QStringList{"1.234,50", "0,00", "10,00"} << "1.244,50";
        QTest::newRow("money total with Shift, four decimals")
            << int(FieldType::Money) << "Preço" << "" << "" << true << true << money
            << QStringList{"1.234,50", "0,00", "10,00"} << "1.244,5001";
        // The field's own format ",##0.000" changes only the row cells to three decimals. The
        // total stays at two decimals, "1.244,50".
        QTest::newRow("money rows by the field's own format, the total not")
            << int(FieldType::Money) << "Preço" << ",##0.000" << "" << true << false << money
            << QStringList{"1.234,500", "0,000", "10,000"} << "1.244,50";
        // The float field's format ",##0.00" is not used for the cells, which get four decimals,
        // so 0.00004 prints as "0,0000". The total of 1.5 + 2.25 + 0.00004 prints as "3,75".
        QTest::newRow("float rows always four decimals")
            << int(FieldType::Float) << "Desconto" << ",##0.00" << "" << true << false
            << QStringList{"1.5", "2.25", "0.00004"} << QStringList{"1,5000", "2,2500", "0,0000"} << "3,75";
        // The null row gives a blank cell and adds nothing: 1000 + 2345 = 3345. The cells carry no
        // thousands separator, while the total does ("3.345").
        QTest::newRow("integers add up")
            << int(FieldType::Integer) << "Quantidade" << "" << "" << true << false
            << QStringList{"1000", "2345", "<null>"} << QStringList{"1000", "2345", ""} << "3.345";
        // For text the totals line holds the number of rows, here 3.
        QTest::newRow("text counts its rows")
            << int(FieldType::String) << "Nome" << "" << "" << false << false
            << QStringList{"Ana", "Bia", "Caio"} << QStringList{"Ana", "Bia", "Caio"} << "3";
        // The mask follows the digit count: 14 digits get the "12.345.678/0001-95" form and 11
        // digits the "123.456.789-09" form. Any other length prints as stored and is still
        // counted.
        QTest::newRow("CNPJ/CPF masked by its length")
            << int(FieldType::String) << "CNPJ/CPF" << "" << "" << false << false
            << QStringList{"12345678000195", "12345678909", "123"}
            << QStringList{"12.345.678/0001-95", "123.456.789-09", "123"} << "3";
        // The edit mask places the ten digits into the "(11) 3333-4444" shape. The empty value
        // stays an empty cell but still counts toward the total of 2.
        QTest::newRow("text through its edit mask, empty left empty")
            << int(FieldType::String) << "Fone" << "" << "(99) 9999-9999;0; " << false << false
            << QStringList{"1133334444", ""} << QStringList{"(11) 3333-4444", ""} << "2";
        // Dates are stored from ISO text and print day first, as "01/02/2026".
        QTest::newRow("dates count their rows")
            << int(FieldType::Date) << "Cadastro" << "" << "" << false << false
            << QStringList{"2026-02-01", "2026-12-14"} << QStringList{"01/02/2026", "14/12/2026"} << "2";
        // An empty total means the expected list gets no totals line at all.
        QTest::newRow("memo has no total")
            << int(FieldType::Memo) << "Observação" << "" << "" << false << false
            << QStringList{"longa", "nota"} << QStringList{"longa", "nota"} << "";
        // a right-justified text has no number to add: it counts its rows, as the line says
        QTest::newRow("right-justified text counts")
            << int(FieldType::String) << "Número" << "" << "" << true << false
            << QStringList{"12A", "sem"} << QStringList{"12A", "sem"} << "2";
    }

    // Fills a one-field DataSet from the row, runs the report on field 0 alone and compares the
    // single page line by line.
    void cellsAndTotalsByType()
    {
        QFETCH(int, type);
        QFETCH(QString, label);
        QFETCH(QString, format);
        QFETCH(QString, mask);
        QFETCH(bool, right);
        QFETCH(bool, fourDecimals);
        QFETCH(QStringList, values);
        QFETCH(QStringList, cells);
        QFETCH(QString, total);

        DataSet ds;
        FieldDef def(QStringLiteral("CAMPO"), FieldType(type), 20, label);
        def.displayFormat = format;
        def.editMask = mask;
        def.alignment = right ? Qt::AlignRight : Qt::AlignLeft;
        ds.addField(def);
        ds.createDataSet();
        for (const QString &v : values) {
            ds.append();
            ds.field(0).setValue(valueOf(FieldType(type), v));
            ds.post();
        }

        const QList<QStringList> pages = csvPages(*run(ds, {0}, fourDecimals));
        QCOMPARE(pages.size(), 1);
        // The expected page is the title, then one line per cell, then the total if there is one,
        // each ending with ";".
        QStringList expected{label + ";"};
        for (const QString &c : cells)
            expected << c + ";";
        if (!total.isEmpty())
            expected << total + ";";
        QCOMPARE(pages[0], expected);
        // After the run the cursor sits on the last row, counted from zero: three values leave
        // recNo at 2.
        QCOMPARE(ds.recNo(), int(values.size()) - 1);   // left on the last row
    }

    // Four columns of different types on one row. The test checks every item's x and anchor on the
    // title, row and totals lines against edges computed from the column widths.
    void columnsLaidOutByTheirWidths()
    {
        DataSet ds;
        ds.addField(FieldDef(QStringLiteral("NOME"), FieldType::String, 20, QStringLiteral("Nome")));
        ds.addField(FieldDef(QStringLiteral("CODIGO"), FieldType::Integer, 0, QStringLiteral("Código")));
        // the label is longer than the field: the label's length is the width
        ds.addField(FieldDef(QStringLiteral("UF"), FieldType::FixedChar, 2, QStringLiteral("Estado")));
        ds.addField(FieldDef(QStringLiteral("PRECO"), FieldType::Money, 0, QStringLiteral("Preço")));
        ds.createDataSet();
        ds.append();
        ds.field(0).setValue(QStringLiteral("Ana"));
        ds.field(1).setValue(7);
        ds.field(2).setValue(QStringLiteral("SP"));
        ds.field(3).setValue(QVariant::fromValue(Money::fromUnits(3)));
        ds.post();
        // The "UF" field holds 2 characters, but its label "Estado" has 6, so its column is 6
        // letters wide.
        QCOMPARE(ColumnListReport::columnWidth(ds.field(2)), 6);

        const auto doc = run(ds, {0, 1, 2, 3});
        const ReportPage page = doc->page(0);
        const QList<ReportLine> lines = pageLines(page);
        // One data row means the page holds exactly three lines.
        QCOMPARE(lines.size(), 3);   // titles, the row, the totals
        // The report places the first column's left edge at x = 10.
        const double left = 10;
        const auto xs = [](const ReportLine &line) {
            QList<double> out;
            for (const ReportText *t : line.items)
                out << t->x;
            return out;
        };
        // the letter width from the first column, then every edge from the widths 20, 10, 6, 10
        const QList<double> titles = xs(lines[0]);
        // The second column is right-anchored at the end of 20 + 10 letters plus one unit of gap,
        // so letter = (x1 − 10 − 1) / 30. For example, x1 = 71 gives letter = 2.
        const double letter = (titles[1] - left - 1) / 30;
        QVERIFY(letter > 1 && letter < 3);
        // Each boundary adds one unit. The code column ends after 30 letters and 1 unit, and the
        // UF column starts one unit further. The money column ends after 20 + 10 + 6 + 10 = 46
        // letters and 3 units.
        const QList<double> expected{left, left + 30 * letter + 1, left + 30 * letter + 2,
                                     left + 46 * letter + 3};
        // titles, the row and the totals at the same edges: code and money right, the rest left
        for (const ReportLine &line : lines) {
            QCOMPARE(line.items.size(), 4);
            for (int i = 0; i < 4; ++i) {
                QVERIFY2(qAbs(xs(line)[i] - expected[i]) < 1e-6, qPrintable(QString::number(i)));
                // The odd indexes, code and money, are right-anchored; the name and UF columns are
                // left-anchored.
                QCOMPARE(line.items[i]->anchor, i % 2 ? TextAnchor::Right : TextAnchor::Left);
            }
        }
        // One rule sits under the titles and one under the rows.
        QCOMPARE(page.rules.size(), 2);   // under the titles and under the rows
    }

    // With no rows the page holds only the title line, with no totals line even for the money
    // column. Both rules are still drawn.
    void emptyDataSetPrintsTitlesAndRuleOnly()
    {
        DataSet ds;
        ds.addField(FieldDef(QStringLiteral("NOME"), FieldType::String, 20, QStringLiteral("Nome")));
        ds.addField(FieldDef(QStringLiteral("PRECO"), FieldType::Money, 0, QStringLiteral("Preço")));
        ds.createDataSet();
        const auto doc = run(ds, {0, 1});
        QCOMPARE(csvPages(*doc), (QList<QStringList>{{"Nome;Preço;"}}));
        QCOMPARE(doc->page(0).rules.size(), 2);
    }

    // Sixty rows on pages 100 high. Every row must appear exactly once, in order, each page must
    // repeat the titles, and the totals must close the last page.
    void longListBreaksPagesAndRepeatsTheTitles()
    {
        DataSet ds;
        ds.addField(FieldDef(QStringLiteral("NOME"), FieldType::String, 20, QStringLiteral("Nome")));
        ds.addField(FieldDef(QStringLiteral("QUANTIDADE"), FieldType::Integer, 0, QStringLiteral("Qtd")));
        ds.createDataSet();
        for (int i = 1; i <= 60; ++i) {
            ds.append();
            ds.field(0).setValue(QStringLiteral("Linha %1").arg(i));
            ds.field(1).setValue(i);
            ds.post();
        }
        // a short page, so the breaks come soon
        const auto doc = run(ds, {0, 1}, false, 100);
        const QList<QStringList> pages = csvPages(*doc);
        QVERIFY(pages.size() > 2);
        QStringList rowsSeen;
        for (int p = 0; p < pages.size(); ++p) {
            QCOMPARE(pages[p].first(), QStringLiteral("Nome;Qtd;"));
            const bool last = p + 1 == pages.size();
            // Drops the title line from every page, and on the last page the totals line as well,
            // leaving only data rows.
            const QStringList body = pages[p].mid(1, pages[p].size() - (last ? 2 : 1));
            // A page that holds only titles, or only titles and totals, would fail here.
            QVERIFY(!body.isEmpty());
            rowsSeen << body;
        }
        // No row may be lost or repeated across the breaks.
        QCOMPARE(rowsSeen.size(), 60);
        for (int i = 0; i < 60; ++i)
            QCOMPARE(rowsSeen[i], QStringLiteral("Linha %1;%1;").arg(i + 1));
        // The text column counts 60 rows. The quantity column sums 1..60 = 60 × 61 / 2 = 1830,
        // shown as "1.830".
        QCOMPARE(pages.last().last(), QStringLiteral("60;1.830;"));
        // the same pages as the file renderer writes them, each closed by an empty row
        const QStringList file = csvFile(*doc);
        // The file has one empty entry per page, where each page is closed, plus the empty piece
        // after the final line ending.
        QCOMPARE(file.count(QString()), pages.size() + 1);
        // As in the type test, the run leaves the cursor on the last row, index 59.
        QCOMPARE(ds.recNo(), 59);
    }
};

QTEST_MAIN(TestColumnListReport)
#include "tst_columnlistreport.moc"
