// The renderers replay recorded pages: CSV, text grid, search, PDF (no printer needed),
// printing through a PDF printer, HTML and RTF.
#include "reporting/reportrenderers.h"
#include "reporting/reportsystem.h"

#include "common/error.h"

#include <QBuffer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace velto;

namespace {

// Builds a fresh ReportSystem with a fixed title and the given body as its print handler, then
// returns the recorded document. No run state is shared between tests.
std::shared_ptr<ReportDocument> generate(const ReportSystem::Handler &body)
{
    ReportSystem run;
    run.title = QStringLiteral("Relatório de Teste");
    run.onPrint = body;
    return run.generate();
}

// Writes the CSV into an in-memory buffer and returns the raw bytes, so tests compare exact
// encoding and line endings.
QByteArray csv(const ReportDocument &doc)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    writeCsv(doc, b);
    return b.data();
}

// Same as csv() but through the text renderer. Its pages come back separated by form feeds.
QByteArray text(const ReportDocument &doc)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    writeText(doc, b);
    return b.data();
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    // A timeout or a non-zero exit does not throw. It returns a marker text holding the tool's
    // stderr, so a missing or failing pdftotext shows up inside the failed check's message.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A few rows over three pages, the way a listing prints them.
std::shared_ptr<ReportDocument> threePages()
{
    // Each page holds two lines: a heading with "Total" at the right, then a name with an amount.
    // Pages 1 and 2 take names 0 and 1 and page 3 takes name 2, the upper-case one, so the last
    // name is never printed. The amounts are page*11, giving 11, 22 and 33.
    return generate([](ReportCanvas &c) {
        const QStringList names = {QStringLiteral("Mariana"), QStringLiteral("José"), QStringLiteral("ANA PAULA"),
                                   QStringLiteral("Pedro")};
        for (int page = 1; page <= 3; ++page) {
            // Only pages 2 and 3 open a new page, so the document ends with exactly three pages
            // rather than four.
            if (page > 1)
                c.newPage();
            c.printLeft(10, QStringLiteral("Página do teste %1").arg(page));
            c.printRight(200, QStringLiteral("Total"));
            c.newLine();
            c.printLeft(10, names.at(page == 3 ? 2 : page - 1));
            c.printRight(200, QStringLiteral("1.234,%1").arg(page * 11));
        }
    });
}

} // namespace

class TestReportRenderers : public QObject
{
    Q_OBJECT
private slots:
    void csvWritesLinesByPosition();
    void csvFileName_data();
    void csvFileName();
    void textKeepsTheGrid();
    void searchFindsTextsAcrossPages();
    void pdfWithoutAPrinter();
    void printingHonoursCopiesAndRange_data();
    void printingHonoursCopiesAndRange();
    void paperNeedsAPrinter();
    void htmlAndRtfHoldTheTexts();
    void pageSelection_data();
    void pageSelection();
};

// Rows are ordered by Y, not by print order. Within a row, cells sort by the X passed with them,
// also for right-aligned text, and equal X keeps print order. Every line ends in ";\r\n", and
// every page is closed by an extra empty line.
void TestReportRenderers::csvWritesLinesByPosition()
{
    const auto doc = generate([](ReportCanvas &c) {
        const double y = c.yPos();
        c.setYPos(y + 10);                           // printed first, lies lower
        c.printLeft(30, QStringLiteral("baixo"));
        c.setYPos(y);
        c.printRight(200, QStringLiteral("Título"));  // sorts by the X passed with it
        c.printLeft(50, QStringLiteral("b"));
        c.printLeft(10, QStringLiteral("primeiro"));
        c.printLeft(50, QStringLiteral("a"));        // same X as "b": after it
        c.printLeft(120, QStringLiteral("x;y"));      // no quoting: two cells
        c.newPage();
        c.printLeft(10, QStringLiteral("€ 5"));
    });
    // Traced: the top row is x=10 "primeiro", x=50 "b" then "a", x=120 "x;y", which reads as two
    // cells, and x=200 the title. "baixo" follows on the lower row. í and € come out as the single
    // bytes 0xED and 0x80, as in Windows-1252.
    const QByteArray expected = QByteArray("primeiro;b;a;x;y;T\xEDtulo;\r\n"
                                           "baixo;\r\n"
                                           "\r\n"
                                           "\x80 5;\r\n"
                                           "\r\n");
    QCOMPARE(csv(*doc), expected);
}

void TestReportRenderers::csvFileName_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("written");
    // renderToFile appends ".csv" only when the path has no dot. A dot in the folder name is
    // enough for the path to be written unchanged, as the third row expects.
    QTest::newRow("bare name") << "relatorio" << "relatorio.csv";
    QTest::newRow("with extension") << "relatorio.txt" << "relatorio.txt";
    QTest::newRow("folder with a dot") << "pasta.2024/relatorio" << "pasta.2024/relatorio";
}

void TestReportRenderers::csvFileName()
{
    QFETCH(QString, given);
    QFETCH(QString, written);
    QTemporaryDir dir;
    // The folder must exist for the third row's file to be created.
    QDir(dir.path()).mkpath(QStringLiteral("pasta.2024"));
    const auto doc = generate([](ReportCanvas &c) { c.printLeft(10, QStringLiteral("um")); });
    const QString name = renderToFile(*doc, ReportFormat::Csv, dir.filePath(given));
    QCOMPARE(name, dir.filePath(written));
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // One text gives one row, "um;", then the blank line that closes the page.
    QCOMPARE(file.readAll(), QByteArray("um;\r\n\r\n"));
}

void TestReportRenderers::textKeepsTheGrid()
{
    // A grid row is a sixth of an inch, 25.4/6 mm, and a column is a tenth of an inch, 2.54 mm, so
    // 25.4 mm lands on column 10.
    const double row = 25.4 / 6;
    const auto doc = generate([&](ReportCanvas &c) {
        c.setYPos(5 * row + 1);                      // row 5
        c.printLeft(25.4, QStringLiteral("Nome"));   // one inch: column 10
        c.printRight(50.8, QStringLiteral("12,50")); // ends at column 20
        // Cells are placed in X order and pushed right past any cell they would overlap, leaving
        // one blank. Traced: "Nome" fills columns 10-13. "junto", asked for column 11, starts at
        // 15. "12,50", which would fill 15-19, moves to 21.
        c.printLeft(25.4 + 2.54, QStringLiteral("junto"));  // would overwrite "Nome": moves on
        c.setYPos(5 * row + 2);                      // same grid row, another line: next row
        // Being on a different Y, this line takes grid row 6 even though its Y falls in row 5. The
        // four-letter text centred on column 10 starts at column 8.
        c.printCenter(25.4, QStringLiteral("meio"));
        c.newPage();
        c.setYPos(1);
        c.printLeft(0, QStringLiteral("p2"));
    });
    // There is one form feed between pages and none after the last. Lines end in "\r\n", so each
    // piece split on '\n' keeps its '\r'.
    const QList<QByteArray> pages = text(*doc).split('\f');
    QCOMPARE(pages.size(), 2);
    const QList<QByteArray> lines = pages[0].split('\n');
    QCOMPARE(lines.size(), 8);   // rows 0-6 and the empty end
    for (int i = 0; i < 5; ++i)
        QCOMPARE(lines[i], QByteArray("\r"));
    QCOMPARE(lines[5], QByteArray("          Nome junto 12,50\r"));
    QCOMPARE(lines[6], QByteArray("        meio\r"));
    // Y=1 mm falls in grid row 0 and X=0 in column 0, so page 2 starts with the text itself.
    QCOMPARE(pages[1], QByteArray("p2\r\n"));
}

void TestReportRenderers::searchFindsTextsAcrossPages()
{
    const auto doc = threePages();
    // The match is a case-insensitive substring test. "ana" finds the lowercase ending on page 1
    // and the upper-case name on page 3. Labels read "text, page", and hits come in page order.
    const QList<SearchHit> hits = searchDocument(*doc, QStringLiteral("ana"));
    QCOMPARE(hits.size(), 2);
    QCOMPARE(hits[0].label(), QStringLiteral("Mariana, 1"));
    QCOMPARE(hits[1].label(), QStringLiteral("ANA PAULA, 3"));
    QCOMPARE(searchDocument(*doc, QStringLiteral("josé")).size(), 1);
    // Case folding also covers accented capitals, so "PÁGINA DO" matches each page's heading.
    QCOMPARE(searchDocument(*doc, QStringLiteral("PÁGINA DO")).size(), 3);   // one per page, in order
    QCOMPARE(searchDocument(*doc, QStringLiteral("PÁGINA DO"))[2].page, 3);
    QVERIFY(searchDocument(*doc, QStringLiteral("inexistente")).isEmpty());
}

void TestReportRenderers::pdfWithoutAPrinter()
{
    const auto doc = threePages();
    QTemporaryDir dir;
    // The PDF format appends ".pdf" to a name without suffix, and no printer is involved.
    const QString name = renderToFile(*doc, ReportFormat::Pdf, dir.filePath(QStringLiteral("teste")));
    QCOMPARE(name, dir.filePath(QStringLiteral("teste.pdf")));
    const QStringList pages = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), name, QStringLiteral("-")})
                                  .split(QLatin1Char('\f'));
    // The check asks for at least three pieces, since pdftotext's output may end with a form feed
    // after the last page.
    QVERIFY2(pages.size() >= 3, qPrintable(pages.join(QLatin1Char('|'))));
    QVERIFY(pages[0].contains(QStringLiteral("Página do teste 1")));
    QVERIFY(pages[0].contains(QStringLiteral("Mariana")));
    QVERIFY(pages[2].contains(QStringLiteral("ANA PAULA")));
    QVERIFY(pages[2].contains(QStringLiteral("1.234,33")));

    // A right-aligned text ends exactly at its anchor: 200 mm is 566.93 pt.
    const QString boxes = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"),
                                                             QStringLiteral("1"), QStringLiteral("-l"),
                                                             QStringLiteral("1"), name, QStringLiteral("-")});
    // pdftotext -bbox writes each word with xMin/xMax attributes in points. This picks the box of
    // the word "Total" on page 1.
    const QRegularExpression total(QStringLiteral("xMin=\"([0-9.]+)\"[^>]*xMax=\"([0-9.]+)\"[^>]*>Total<"));
    const QRegularExpressionMatch m = total.match(boxes);
    QVERIFY2(m.hasMatch(), qPrintable(boxes));
    // 200 mm / 25.4 * 72 = 566.93 pt. The tolerance is half a point.
    QVERIFY2(std::abs(m.captured(2).toDouble() - 200 / 25.4 * 72) < 0.5, qPrintable(m.captured(2)));
    const QRegularExpression left(QStringLiteral("xMin=\"([0-9.]+)\"[^>]*>Mariana<"));
    // Left-aligned text starts at its anchor: 10 mm is 28.35 pt.
    QVERIFY(std::abs(left.match(boxes).captured(1).toDouble() - 10 / 25.4 * 72) < 0.5);
}

void TestReportRenderers::printingHonoursCopiesAndRange_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QList<int>>("pages");
    QTest::addColumn<QString>("order");
    // An empty page list means every page. Collated copies repeat the whole selection (1212), and
    // uncollated copies repeat each page in turn (2233). Pages past the last one (4 and 5) are
    // dropped.
    QTest::newRow("all") << 1 << false << QList<int>{} << "123";
    QTest::newRow("collated") << 2 << true << QList<int>{1, 2} << "1212";
    QTest::newRow("uncollated") << 2 << false << QList<int>{2, 3} << "2233";
    QTest::newRow("beyond the end") << 1 << false << QList<int>{3, 4, 5} << "3";
}

// A PDF printer stands in for paper: it prints the copies the program makes itself.
void TestReportRenderers::printingHonoursCopiesAndRange()
{
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(QList<int>, pages);
    QFETCH(QString, order);
    const auto doc = threePages();
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("impresso.pdf")));
    // The copy count and collation are set on the printer. The expected orders show printDocument
    // writing every copy into the PDF itself.
    printer.setCopyCount(copies);
    printer.setCollateCopies(collate);
    printDocument(*doc, printer, pages);
    const QString out = run(QStringLiteral("pdftotext"), {printer.outputFileName(), QStringLiteral("-")});
    QString printed;
    // The digit after each heading, read in output order, rebuilds the sequence of printed pages.
    for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("Página do teste (\\d)")).globalMatch(out))
        printed += m.captured(1);
    QCOMPARE(printed, order);
}

void TestReportRenderers::paperNeedsAPrinter()
{
    // The test only holds on a machine without printers, since a default QPrinter is used.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("this machine has a printer installed");
    const auto doc = threePages();
    QPrinter printer;
    try {
        printDocument(*doc, printer, {});
        QFAIL("printed without a printer");
    } catch (const Error &e) {
        // printDocument reports the missing printer by throwing Error with this message instead of
        // printing.
        QCOMPARE(e.message(), QStringLiteral("Não tem impressora instalada.\n\n"
                                             "Instalar o driver de uma impressora para visualizar o relatório"));
    }
}

void TestReportRenderers::htmlAndRtfHoldTheTexts()
{
    const auto doc = generate([](ReportCanvas &c) {
        c.printLeft(10, QStringLiteral("<b>Açaí</b> {x}"));
        c.printRight(200, QStringLiteral("Total"));
        c.rule();
        c.newPage();
        c.printCenter(105, QStringLiteral("fim"));
    });
    QBuffer html;
    html.open(QIODevice::WriteOnly);
    writeHtml(*doc, html);
    const QString h = QString::fromUtf8(html.data());
    // HTML escapes the markup characters, while braces pass through unchanged.
    QVERIFY(h.contains(QStringLiteral("&lt;b&gt;Açaí&lt;/b&gt; {x}")));
    QVERIFY(h.contains(QStringLiteral("right:10.00mm")));   // anchored at 200 of 210 mm
    // One element with class "p" per page: two pages give 2.
    QCOMPARE(h.count(QStringLiteral("class=\"p\"")), 2);
    // The rule is drawn as an SVG line starting at the left margin, 10 mm.
    QVERIFY(h.contains(QStringLiteral("<line x1=\"10.00\"")));
    QVERIFY(!h.contains(QStringLiteral("&nbsp;")));

    QBuffer rtf;
    rtf.open(QIODevice::WriteOnly);
    writeRtf(*doc, rtf);
    const QString r = QString::fromLatin1(rtf.data());
    QVERIFY(r.startsWith(QStringLiteral("{\\rtf1")));
    QVERIFY(r.contains(QStringLiteral("<b>A\\u231?a\\u237?</b> \\{x\\}")));
    // 200 mm * 1440 / 25.4 = 11338.6, rounded to 11339 twips, set as a right-aligned tab stop.
    QVERIFY(r.contains(QStringLiteral("\\tqr\\tx11339")));   // 200 mm in twips
    // \page separates pages, so two pages give one.
    QCOMPARE(r.count(QStringLiteral("\\page")), 1);
    QVERIFY(r.trimmed().endsWith(QLatin1Char('}')));
}

void TestReportRenderers::pageSelection_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QList<int>>("pages");
    QTest::newRow("single") << "2" << true << QList<int>{2};
    // The result is sorted with duplicates removed. Pages past the count (6 here) are dropped,
    // leaving an empty but valid selection. A reversed range, zero, words and empty text yield no
    // value.
    QTest::newRow("list and range") << "5,1-3" << true << QList<int>{1, 2, 3, 5};
    QTest::newRow("repeats") << "2,1-2" << true << QList<int>{1, 2};
    QTest::newRow("beyond the end") << "9-12" << true << QList<int>{};
    QTest::newRow("reversed") << "3-1" << false << QList<int>{};
    QTest::newRow("zero") << "0" << false << QList<int>{};
    QTest::newRow("words") << "um" << false << QList<int>{};
    QTest::newRow("empty") << "" << false << QList<int>{};
}

void TestReportRenderers::pageSelection()
{
    QFETCH(QString, selection);
    QFETCH(bool, valid);
    QFETCH(QList<int>, pages);
    // 6 is the document's page count, which bounds the selection.
    const std::optional<QList<int>> parsed = parsePageSelection(selection, 6);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QCOMPARE(*parsed, pages);
}

QTEST_MAIN(TestReportRenderers)
#include "tst_reportrenderers.moc"
