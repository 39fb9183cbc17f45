// The page model: what the canvas records, where pages break, the spool and our file format.
#include "reporting/reportsystem.h"

#include "common/error.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace velto;

namespace {

// A run of `rows` body lines that advances the way the reports do: a new line while more
// than one line is left, else a new page.
std::shared_ptr<ReportDocument> listing(int rows, bool header = false)
{
    ReportSystem run;
    run.font = ReportFont{QStringLiteral("Arial"), 9};
    if (header)
        run.onPrintHeader = [](ReportCanvas &c) {
            c.printLeft(c.marginLeft(), QStringLiteral("Cabeçalho %1").arg(c.pageNumber()));
            c.newLine();
        };
    run.onPrint = [rows](ReportCanvas &c) {
        for (int i = 0; i < rows; ++i) {
            c.printLeft(c.marginLeft(), QStringLiteral("linha %1").arg(i));
            if (i + 1 < rows) {
                if (c.linesLeft() > 1)
                    c.newLine();
                else
                    c.newPage();
            }
        }
    };
    return run.generate();
}

QByteArray saved(const ReportDocument &doc)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    doc.save(buffer);
    return buffer.data();
}

QString loadError(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        ReportDocument::load(buffer);
    } catch (const Error &e) {
        return e.message();
    }
    return QString();
}

void putU32(QByteArray &b, qsizetype at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

// Offset of the first page block in a file of one font named "Arial" and title "T".
constexpr qsizetype kFirstBlock = 8 + 4 + (4 + 1) + 4 + (4 + 5 + 8) + 4;

} // namespace

class TestReportDocument : public QObject
{
    Q_OBJECT
private slots:
    void anchorsArePositionsAsPrinted();
    void pagesBreakAtTheLastLineThatFits();
    void headerStartsEveryPage();
    void firstLineFollowsTheFontItIsPrintedIn();
    void cutToWidthKeepsTheLongestFittingStart();
    void spoolKeepsEveryPage();
    void nativeFileRoundTrip();
    void damagedFileIsRefused_data();
    void damagedFileIsRefused();
    void hostilePageIsRefused();
    void missingFileIsRefused();
};

// The expected x values are the arguments as passed, margin included: 7 + 66 = 73 and 7 + 153 =
// 160. The anchor is stored beside x instead of being folded into it.
void TestReportDocument::anchorsArePositionsAsPrinted()
{
    ReportSystem run;
    run.layout.marginLeft = 7;
    run.onPrint = [](ReportCanvas &c) {
        c.printLeft(c.marginLeft() + 66, QStringLiteral("Produto"));
        c.printRight(c.marginLeft() + 153, QStringLiteral("Rem"));
        c.printCenter(105, QStringLiteral("meio"));
        // The expected 200 means pageWidth() - marginRight() comes to 200 with the default layout
        // apart from the changed left margin.
        c.printRight(c.pageWidth() - c.marginRight(), QStringLiteral("Total"));
        c.rule();
    };
    const auto doc = run.generate();
    QCOMPARE(doc->pageCount(), 1);
    const ReportPage page = doc->page(0);
    QCOMPARE(page.texts.size(), 4);
    QCOMPARE(page.texts[0].x, 73.0);
    QCOMPARE(page.texts[0].anchor, TextAnchor::Left);
    QCOMPARE(page.texts[1].x, 160.0);
    QCOMPARE(page.texts[1].anchor, TextAnchor::Right);
    // The centred text's x is not checked, only that it keeps the Center anchor.
    QCOMPARE(page.texts[2].anchor, TextAnchor::Center);
    QCOMPARE(page.texts[3].x, 200.0);
    // All on the first line, whose baseline lies one ascent below the top margin.
    for (const ReportText &t : page.texts)
        QCOMPARE(t.y, page.texts[0].y);
    // The bounds are loose on purpose, so any reasonable ascent for Arial 9 passes.
    QVERIFY(page.texts[0].y > 10 && page.texts[0].y < 15);
    QCOMPARE(page.rules.size(), 1);
    // The rule spans from the left margin (7) to the right edge of the print area (200).
    QCOMPARE(page.rules[0].x1, 7.0);
    QCOMPARE(page.rules[0].x2, 200.0);
    // The rule is drawn 0.7 below the baseline of the current line, not on it.
    QCOMPARE(page.rules[0].y1, page.texts[0].y + 0.7);
}

void TestReportDocument::pagesBreakAtTheLastLineThatFits()
{
    FontMeasure measure;
    const ReportFont font{QStringLiteral("Arial"), 9};
    const double lineHeight = measure.lineHeight(font);
    // This is the lowest baseline allowed: the line's descent must still end above the 10 bottom
    // margin of a 297-high page.
    const double bottom = 297 - 10 - measure.descent(font);

    const auto doc = listing(200);
    QVERIFY(doc->pageCount() > 1);
    int total = 0;
    for (int i = 0; i < doc->pageCount(); ++i) {
        const ReportPage page = doc->page(i);
        total += int(page.texts.size());
        const double last = page.texts.last().y;
        // The 1e-9 tolerance keeps a line that lands exactly on the limit, after floating-point
        // steps, from counting as overflow.
        QVERIFY2(last <= bottom + 1e-9, qPrintable(QStringLiteral("page %1 overflows").arg(i + 1)));
        if (i + 1 < doc->pageCount())   // full: one more line would cross the bottom margin
            QVERIFY2(last + lineHeight > bottom, qPrintable(QStringLiteral("page %1 broke early").arg(i + 1)));
    }
    QCOMPARE(total, 200);
    // Lines per page follow from the font alone.
    const int perPage = int(doc->page(0).texts.size());
    // The lines per page are the whole line steps from the first baseline to the limit, plus the
    // first line. For example, a first baseline at 13, a limit at 285 and a line height of 4 give
    // floor(272 / 4) + 1 = 69.
    QCOMPARE(perPage, int(std::floor((bottom - doc->page(0).texts.first().y) / lineHeight + 1e-9)) + 1);

    // Exactly one page's worth of lines fills one page, one more starts a second.
    QCOMPARE(listing(perPage)->pageCount(), 1);
    QCOMPARE(listing(perPage + 1)->pageCount(), 2);
}

void TestReportDocument::headerStartsEveryPage()
{
    // 150 rows is enough to give at least two pages, which the next check requires.
    const auto doc = listing(150, true);
    QVERIFY(doc->pageCount() >= 2);
    for (int i = 0; i < doc->pageCount(); ++i) {
        const ReportPage page = doc->page(i);
        // The header callback reads pageNumber() when it prints, so each page carries its own
        // number, counted from 1.
        QCOMPARE(page.texts.first().text, QStringLiteral("Cabeçalho %1").arg(i + 1));
        // The header's newLine() puts the first body line below the header, not on the same
        // baseline.
        QVERIFY(page.texts.at(1).y > page.texts.first().y);
    }
}

void TestReportDocument::firstLineFollowsTheFontItIsPrintedIn()
{
    FontMeasure measure;
    ReportSystem run;
    run.font = ReportFont{QStringLiteral("Arial"), 9};
    run.onPrintHeader = [](ReportCanvas &c) {
        c.setFont(QStringLiteral("Arial"), 20);
        c.printLeft(10, QStringLiteral("Título"));
        c.setFont(QStringLiteral("Arial"), 9);   // mid-line: the line stays where it is
        c.printLeft(100, QStringLiteral("resto"));
    };
    const ReportPage page = run.generate()->page(0);
    // The first line's baseline is the top margin (10) plus the ascent of the 20-point font
    // printed first on it, not of the run's 9-point font.
    QCOMPARE(page.texts[0].y, 10 + measure.ascent(ReportFont{QStringLiteral("Arial"), 20}));
    QCOMPARE(page.texts[1].y, page.texts[0].y);
}

void TestReportDocument::cutToWidthKeepsTheLongestFittingStart()
{
    ReportDocument doc;
    // A bare canvas over an empty document is enough for measuring. Nothing is printed, so begin()
    // is never called.
    ReportCanvas c(doc, PageLayout{}, ReportFont{QStringLiteral("Arial"), 9});
    const QString text = QStringLiteral("REVISTA SEMANAL,edição especial de colecionador número um");
    const QString cut = c.cutToWidth(text, 40);
    QVERIFY(text.startsWith(cut));
    QVERIFY(cut.size() < text.size());
    QVERIFY(c.textWidth(cut) <= 40);
    // Adding one more character goes over 40, so the cut is the longest prefix that fits, not just
    // any prefix that fits.
    QVERIFY(c.textWidth(text.left(cut.size() + 1)) > 40);
    QCOMPARE(c.cutToWidth(QStringLiteral("curto"), 40), QStringLiteral("curto"));
    // A zero width yields an empty string, not the first character.
    QCOMPARE(c.cutToWidth(text, 0), QString());
}

void TestReportDocument::spoolKeepsEveryPage()
{
    // 2000 rows makes many pages, enough to exercise the spool that holds them.
    const auto doc = listing(2000);
    // Read back out of order: every page holds its own lines.
    int expected = 0;
    QList<int> firstLine;
    for (int i = 0; i < doc->pageCount(); ++i) {
        // The index of each page's first row is the sum of the row counts of the pages before it.
        firstLine.append(expected);
        expected += int(doc->page(i).texts.size());
    }
    QCOMPARE(expected, 2000);
    // Pages are read back from the last one, stepping down by three, so they are fetched out of
    // the order they were written.
    for (int i = doc->pageCount() - 1; i >= 0; i -= 3)
        QCOMPARE(doc->page(i).texts.first().text, QStringLiteral("linha %1").arg(firstLine[i]));
}

void TestReportDocument::nativeFileRoundTrip()
{
    ReportSystem run;
    run.title = QStringLiteral("Extrato Cliente");
    run.onPrint = [](ReportCanvas &c) {
        // The text mixes accented letters, an ampersand, a semicolon and quotes, so any escaping
        // or encoding in the file format has to survive it.
        c.printLeft(10, QStringLiteral("Açúcar & café; \"aspas\""));
        // Switching font adds a second entry to the document's font table.
        c.setFont(QStringLiteral("Draft 12cpi"), 10);
        c.printRight(200, QStringLiteral("1.234,50"));
        c.rule();
        c.newPage();
        c.printCenter(105, QStringLiteral("fim"));
    };
    const auto doc = run.generate();
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("relatorio.vrd"));
    doc->save(name);
    const auto back = ReportDocument::load(name);
    QCOMPARE(back->title(), QStringLiteral("Extrato Cliente"));
    QCOMPARE(back->fonts(), doc->fonts());
    QCOMPARE(back->pageCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const ReportPage a = doc->page(i), b = back->page(i);
        QCOMPARE(b.texts.size(), a.texts.size());
        for (int t = 0; t < a.texts.size(); ++t) {
            QCOMPARE(b.texts[t].text, a.texts[t].text);
            QCOMPARE(b.texts[t].x, a.texts[t].x);
            QCOMPARE(b.texts[t].y, a.texts[t].y);
            QCOMPARE(b.texts[t].anchor, a.texts[t].anchor);
            // Fonts are compared by value through each document's table, so the check does not
            // depend on raw index numbers.
            QCOMPARE(back->fonts()[b.texts[t].font], doc->fonts()[a.texts[t].font]);
        }
        // Rules are only counted here; their coordinates are not compared.
        QCOMPARE(b.rules.size(), a.rules.size());
    }
}

void TestReportDocument::damagedFileIsRefused_data()
{
    ReportDocument doc;
    doc.setTitle(QStringLiteral("T"));
    // The document is built by hand with title "T" and a single Arial font, so its header has
    // exactly the byte layout that kFirstBlock adds up.
    ReportCanvas c(doc, PageLayout{}, ReportFont{QStringLiteral("Arial"), 9});
    // The canvas is driven directly, with begin() before printing and finish() after, so the saved
    // file holds one page.
    c.begin();
    c.printLeft(10, QStringLiteral("texto"));
    c.rule();
    c.finish();
    const QByteArray good = saved(doc);
    QCOMPARE(loadError(good), QString());
    // Offsets used below follow kFirstBlock's sum: the version at 8, the title length at 12 (the
    // one-byte title "T" follows), the font count at 17, the page count at 38 and the first page
    // block at 42.
    QCOMPARE(good.mid(kFirstBlock - 4, 4), QByteArray("\x01\x00\x00\x00", 4));   // page count 1

    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    // The first 9 bytes are replaced by the 9 characters of a PDF header, so the file length stays
    // the same.
    QTest::newRow("not ours") << QByteArray("%PDF-1.4\n").append(good.mid(9));
    // Ten bytes end inside the version field.
    QTest::newRow("cut in the header") << good.left(10);
    QTest::newRow("cut in a page") << good.left(good.size() - 7);
    QTest::newRow("trailing bytes") << QByteArray(good).append("x");
    QByteArray flipped = good;
    // This flips one bit of a byte 20 from the end, inside the page payload. The block's checksum,
    // built as in hostilePageIsRefused, no longer matches.
    flipped[good.size() - 20] = char(flipped[good.size() - 20] ^ 0x40);
    QTest::newRow("changed byte") << flipped;
    QByteArray version = good;
    putU32(version, 8, 99);
    QTest::newRow("unknown version") << version;
    QByteArray title = good;
    // The title length claims almost 4 GiB while the file holds one byte of title.
    putU32(title, 12, 0xFFFFFFF0u);
    QTest::newRow("huge title") << title;
    QByteArray fonts = good;
    putU32(fonts, 17, 0x7FFFFFFFu);
    QTest::newRow("huge font count") << fonts;
    QByteArray pages = good;
    putU32(pages, kFirstBlock - 4, 0xFFFFFFFFu);
    QTest::newRow("huge page count") << pages;
    QByteArray more = good;
    // The page count says 2, but only one page block follows.
    putU32(more, kFirstBlock - 4, 2);
    QTest::newRow("missing page") << more;
    QByteArray block = good;
    // The size field of the first page block claims far more bytes than remain in the file.
    putU32(block, kFirstBlock, 0x7FFFFFFFu);
    QTest::newRow("huge page block") << block;
}

void TestReportDocument::damagedFileIsRefused()
{
    QFETCH(QByteArray, bytes);
    // Every kind of damage gives the same message, with no detail about what was wrong.
    QCOMPARE(loadError(bytes), QStringLiteral("O arquivo não é um relatório válido ou está danificado."));
}

// Well-formed blocks whose content lies: the checksum matches, the values do not.
void TestReportDocument::hostilePageIsRefused()
{
    ReportDocument doc;
    doc.setTitle(QStringLiteral("T"));
    // Registering the font makes index 0 valid in the page records built below.
    doc.fontIndex(ReportFont{QStringLiteral("Arial"), 9});
    // The head keeps everything up to, but not including, the page count.
    const QByteArray head = saved(doc).left(kFirstBlock - 4);

    // A page block is written here as a 4-byte payload size, a 2-byte qChecksum of the payload,
    // then the payload itself. The page count in front is 1.
    auto fileWithPage = [&](const QByteArray &payload) {
        QByteArray file = head;
        file.append("\x01\x00\x00\x00", 4);
        QByteArray size(4, 0), sum(2, 0);
        qToLittleEndian(quint32(payload.size()), size.data());
        qToLittleEndian(qChecksum(payload), sum.data());
        return file + size + sum + payload;
    };
    auto f64 = [](double v) { QByteArray b(8, 0); qToLittleEndian(v, b.data()); return b; };
    auto u32 = [](quint32 v) { QByteArray b(4, 0); qToLittleEndian(v, b.data()); return b; };
    // The page size is two doubles, 210 wide and 297 high.
    const QByteArray a4 = f64(210) + f64(297);
    // A text record is x and y as doubles (y fixed at 20), a one-byte anchor, a 16-bit font index,
    // a 32-bit length, then the bytes.
    auto text = [&](double x, quint8 anchor, quint16 font, quint32 length, const QByteArray &bytes) {
        QByteArray t = f64(x) + f64(20) + QByteArray(1, char(anchor));
        QByteArray f(2, 0);
        qToLittleEndian(font, f.data());
        return t + f + u32(length) + bytes;
    };

    const QString refused = QStringLiteral("O arquivo não é um relatório válido ou está danificado.");
    // This is the control case: one valid text and zero rules load without error. Each line below
    // changes a single value.
    QCOMPARE(loadError(fileWithPage(a4 + u32(1) + text(10, 0, 0, 2, "ok") + u32(0))), QString());
    QCOMPARE(loadError(fileWithPage(a4 + u32(0x7FFFFFFF) + u32(0))), refused);          // text count
    // The declared text length is far beyond the two bytes present in the payload.
    QCOMPARE(loadError(fileWithPage(a4 + u32(1) + text(10, 0, 0, 0xFFFFFF00u, "ok") + u32(0))), refused);
    QCOMPARE(loadError(fileWithPage(a4 + u32(1) + text(10, 0, 7, 2, "ok") + u32(0))), refused);  // font
    QCOMPARE(loadError(fileWithPage(a4 + u32(1) + text(10, 9, 0, 2, "ok") + u32(0))), refused);  // anchor
    // A NaN x is refused. So is an x of 1e300 on the next line, although both are valid doubles.
    QCOMPARE(loadError(fileWithPage(a4 + u32(1) + text(qQNaN(), 0, 0, 2, "ok") + u32(0))), refused);
    QCOMPARE(loadError(fileWithPage(a4 + u32(1) + text(1e300, 0, 0, 2, "ok") + u32(0))), refused);
    // A page width of zero is refused.
    QCOMPARE(loadError(fileWithPage(f64(0) + f64(297) + u32(0) + u32(0))), refused);     // page size
    // The rule count is declared with no rule records following it.
    QCOMPARE(loadError(fileWithPage(a4 + u32(0) + u32(0x10000000))), refused);            // rule count

    // A page holds at most 20,000 texts and 20,000 rules: far beyond a real report's page,
    // far below what makes the exports crawl.
    auto texts = [&](quint32 n) {
        QByteArray page = a4 + u32(n);
        const QByteArray one = text(10, 0, 0, 2, "ok");
        for (quint32 i = 0; i < n; ++i)
            page += one;
        return page;
    };
    // A rule record is five doubles.
    const QByteArray rule = f64(10) + f64(20) + f64(200) + f64(20) + f64(0.2);
    auto rules = [&](quint32 n) {
        QByteArray page = a4 + u32(0) + u32(n);
        for (quint32 i = 0; i < n; ++i)
            page += rule;
        return page;
    };
    // Exactly 20,000 texts or rules still load, and one more is refused, which pins both the limit
    // and which side of it is inclusive.
    QCOMPARE(loadError(fileWithPage(texts(20000) + u32(0))), QString());
    QCOMPARE(loadError(fileWithPage(texts(20001) + u32(0))), refused);
    QCOMPARE(loadError(fileWithPage(rules(20000))), QString());
    QCOMPARE(loadError(fileWithPage(rules(20001))), refused);
}

void TestReportDocument::missingFileIsRefused()
{
    QTemporaryDir dir;
    try {
        // Opening a missing path raises an error with its own message, distinct from the
        // damaged-file one.
        ReportDocument::load(dir.filePath(QStringLiteral("nada.vrd")));
        QFAIL("loaded a missing file");
    } catch (const Error &e) {
        QVERIFY(e.message().startsWith(QStringLiteral("Não foi possível abrir o arquivo")));
    }
}

QTEST_MAIN(TestReportDocument)
#include "tst_reportdocument.moc"
