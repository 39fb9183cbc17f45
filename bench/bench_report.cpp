// A 1,000-page report of tabular text through the report engine to PDF and to CSV, against
// the same texts drawn straight onto a QPdfWriter (the floor). The engine's runs and the
// floor's alternate, the first of each pair in turn, so a drift of a shared machine falls on
// both alike. Prints the medians of wall time and of this process's user CPU, their ratios,
// and memory as "name: value" lines.
//
// Usage: bench_report [runs, default 5]
#include "reporting/reportfonts.h"
#include "reporting/reportrenderers.h"
#include "reporting/reportsystem.h"
#include "spread.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <vector>

using namespace velto;

namespace {

// Page counts fix the workload: 1,000 pages of 60 rows, and with row(0)'s nine cells the printed
// text count is 1000 × 60 × 9 = 540,000.
constexpr int kPages = 1000;
constexpr int kRowsPerPage = 60;
// Positions are in millimetres: the floor multiplies them by its dots per millimetre, and the
// engine's canvas takes them as given.
constexpr double kLeft = 10;
constexpr double kRight = 200;
constexpr double kTop = 10;

// One row of the listing: left-aligned texts and right-aligned numbers, like the reports.
struct Cell
{
    // For a right-aligned cell, x is the right edge where the text ends; otherwise it is the left
    // edge.
    double x;
    bool right;
    QString text;
};

// Texts vary with n but repeat through small moduli, so every page has the same shape. For
// example, n = 5 gives "06/06", "5", "100035" and "REVISTA SEMANAL DE NOTICIAS 5".
QList<Cell> row(int n)
{
    return {
        {kLeft, false, QStringLiteral("%1/%2").arg(n % 28 + 1, 2, 10, QLatin1Char('0')).arg(n % 12 + 1, 2, 10, QLatin1Char('0'))},
        {kLeft + 17, true, QString::number(n)},
        {kLeft + 41, true, QString::number(100000 + n * 7)},
        {kLeft + 45, false, QStringLiteral("REVISTA SEMANAL DE NOTICIAS %1").arg(n % 97)},
        {kLeft + 133, true, QString::number(n % 50)},
        {kLeft + 143, true, QString::number(n % 13)},
        {kLeft + 153, true, QString::number(n % 37)},
        {kLeft + 170, true, QStringLiteral("%1,%2").arg(n % 90 + 1).arg(n % 100, 2, 10, QLatin1Char('0'))},
        {kRight, true, QStringLiteral("1.%1,%2").arg(n % 900 + 100).arg(n % 100, 2, 10, QLatin1Char('0'))},
    };
}

// Takes the first number after the colon of the first status line starting with field, e.g.
// "VmRSS:  123456 kB" gives 123456. It returns -1 when the file cannot be opened or no line
// matches, so the output shows -1 on a system without /proc.
long memoryKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(status.readAll());
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String(field)))
            return line.section(QLatin1Char(':'), 1).trimmed().section(QLatin1Char(' '), 0, 0).toLong();
    return -1;
}

void print(const char *name, double value, const char *unit = "")
{
    std::printf("%s: %.3f%s\n", name, value, unit);
}

using bench::measure;
using bench::Sample;
using bench::Series;

// Seconds from the milliseconds of the medians.
double seconds(const std::vector<double> &ms)
{
    // This is the median of the runs, not the mean, so one slow run does not move the figure.
    return bench::median(ms) / 1000;
}

// The floor: each page's texts measured and drawn directly, no recording.
void floorPdf(const QString &fileName)
{
    QPdfWriter writer(fileName);
    // At 1200 dpi, k below is device dots per millimetre, about 47.24. Every coordinate is in
    // millimetres times k.
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    const double k = 1200 / 25.4;
    const QFont font = deviceFont(ReportFont{QStringLiteral("Arial"), 9}, writer, k);
    painter.setFont(font);
    const QFontMetricsF metrics(font, &writer);
    const double lineHeight = metrics.lineSpacing() / k;
    int n = 0;
    for (int p = 0; p < kPages; ++p) {
        if (p > 0)
            writer.newPage();
        // drawText places text by its baseline, so the first row starts one ascent below the top
        // margin.
        double y = kTop + metrics.ascent() / k;
        for (int r = 0; r < kRowsPerPage; ++r, ++n, y += lineHeight)
            for (const Cell &c : row(n)) {
                // A right-aligned text starts its own advance to the left of the cell's edge,
                // measured in device units, before it is drawn.
                const double x = c.right ? c.x * k - metrics.horizontalAdvance(c.text) : c.x * k;
                painter.drawText(QPointF(x, y * k), c.text);
            }
    }
    painter.end();
}

// These are filled only while they are still zero, so both come from the first generate() to reach
// them. In every run that is the warm-up-free first measured run.
long g_rssAt100 = 0;
long g_rssAtEnd = 0;

std::shared_ptr<ReportDocument> generate()
{
    ReportSystem run;
    run.title = QStringLiteral("Benchmark");
    run.font = ReportFont{QStringLiteral("Arial"), 9};
    run.layout.marginTop = kTop;
    run.onPrint = [](ReportCanvas &c) {
        int n = 0;
        for (int p = 0; p < kPages; ++p) {
            if (p > 0)
                c.newPage();
            // The page-100 sample is taken as page 100 begins, before its rows are recorded, so it
            // shows memory after 100 recorded pages.
            if (p == 100 && g_rssAt100 == 0)
                g_rssAt100 = memoryKb("VmRSS");
            for (int r = 0; r < kRowsPerPage; ++r, ++n) {
                for (const Cell &cell : row(n)) {
                    if (cell.right)
                        c.printRight(cell.x, cell.text);
                    else
                        c.printLeft(cell.x, cell.text);
                }
                c.newLine();
            }
        }
        if (g_rssAtEnd == 0)
            g_rssAtEnd = memoryKb("VmRSS");
    };
    // The document is returned so the PDF and CSV renders can be timed apart from the recording.
    return run.generate();
}

} // namespace

int main(int argc, char **argv)
{
    // A platform already set in the environment is kept; offscreen is only the fallback.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;

    // A non-numeric or non-positive argument gives atoi's 0 or less, which is raised to one run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    // This run is untimed, so the first measured floor does not pay for font loading and cache
    // setup.
    floorPdf(dir.filePath(QStringLiteral("warm.pdf")));   // fonts and caches warm
    Series floor, record, pdf, csv, enginePdf, engineCsv;
    for (int run = 0; run < runs; ++run) {
        const auto floorRun = [&] { floor.add(measure([&] { floorPdf(dir.filePath(QStringLiteral("floor.pdf"))); })); };
        // Even runs time the engine first and odd runs time the floor first, so each side leads in
        // half the runs.
        if (run % 2 == 1)
            floorRun();
        std::shared_ptr<ReportDocument> document;
        const Sample r = measure([&] { document = generate(); });
        const Sample p = measure([&] { renderToFile(*document, ReportFormat::Pdf, dir.filePath(QStringLiteral("engine.pdf"))); });
        const Sample c = measure([&] { renderToFile(*document, ReportFormat::Csv, dir.filePath(QStringLiteral("engine.csv"))); });
        record.add(r);
        pdf.add(p);
        csv.add(c);
        // Each combined sample adds the recording's fields to the render's, field by field, giving
        // the engine's end-to-end cost for that format.
        enginePdf.add({r.cpu + p.cpu, r.wall + p.wall, r.user + p.user});
        engineCsv.add({r.cpu + c.cpu, r.wall + c.wall, r.user + c.user});
        if (run % 2 == 0)
            floorRun();
    }

    std::printf("pages: %d\ntexts: %d\nruns: %d (medians)\n", kPages, kPages * kRowsPerPage * int(row(0).size()), runs);
    print("floor_pdf_seconds", seconds(floor.wall));
    print("record_seconds", seconds(record.wall));
    print("render_pdf_seconds", seconds(pdf.wall));
    print("render_csv_seconds", seconds(csv.wall));
    print("engine_pdf_seconds", seconds(enginePdf.wall));
    print("engine_csv_seconds", seconds(engineCsv.wall));
    // These ratios are of medians, not medians of per-run ratios.
    print("ratio_pdf_to_floor", seconds(enginePdf.wall) / seconds(floor.wall));
    print("ratio_csv_to_floor", seconds(engineCsv.wall) / seconds(floor.wall));
    print("floor_pdf_user_cpu_seconds", seconds(floor.user));
    print("engine_pdf_user_cpu_seconds", seconds(enginePdf.user));
    print("engine_csv_user_cpu_seconds", seconds(engineCsv.user));
    print("user_cpu_ratio_pdf_to_floor", seconds(enginePdf.user) / seconds(floor.user));
    print("user_cpu_ratio_csv_to_floor", seconds(engineCsv.user) / seconds(floor.user));
    std::printf("rss_kb_at_page_100: %ld\n", g_rssAt100);
    std::printf("rss_kb_at_page_1000: %ld\n", g_rssAtEnd);
    // VmHWM is the process's peak resident size over the whole run, floor and warm-up included.
    std::printf("peak_rss_kb: %ld\n", memoryKb("VmHWM"));
    return 0;
}
