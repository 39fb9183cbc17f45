// One page of 100,000 texts exported as plain text, in the two shapes a hostile report file
// can take: every text on a line of its own, and every text on one line. The floor is the
// texts alone written as Windows-1252 lines, without placing them. Prints the median of
// several runs, the floor and their ratio as "name: value" lines.
#include "common/cp1252.h"
#include "reporting/reportrenderers.h"
#include "spread.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace velto;

namespace {

constexpr int kTexts = 100'000;
constexpr int kRuns = 5;

std::unique_ptr<ReportDocument> page(bool oneLine)
{
    auto doc = std::make_unique<ReportDocument>();
    const int font = doc->fontIndex(ReportFont{QStringLiteral("Arial"), 9});
    ReportPage p;
    p.texts.reserve(kTexts);
    for (int i = 0; i < kTexts; ++i) {
        ReportText t;
        t.font = font;
        t.text = QStringLiteral("texto %1").arg(i);
        // Lines listed bottom to top and texts right to left: the worst order for grouping.
        t.y = oneLine ? 20 : 290 - i * (280.0 / kTexts);
        t.x = oneLine ? 200 - i * (190.0 / kTexts) : 10;
        p.texts.append(std::move(t));
    }
    doc->appendPage(p);
    return doc;
}

// Seconds `work` takes, the median of the runs.
double median(const std::function<void()> &work)
{
    std::vector<double> seconds;
    for (int i = 0; i < kRuns; ++i)
        seconds.push_back(bench::elapsedMs(work) / 1000);
    return bench::median(seconds);
}

double exportText(const ReportDocument &doc)
{
    return median([&] {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        writeText(doc, out);
    });
}

double floorText(const ReportDocument &doc)
{
    return median([&] {
        const ReportPage p = doc.page(0);
        QString text;
        for (const ReportText &t : p.texts) {
            text += t.text;
            text += QLatin1String("\r\n");
        }
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        out.write(cp1252::encode(text));
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::printf("texts_per_page: %d\nruns: %d\n", kTexts, kRuns);
    for (const bool oneLine : {false, true}) {
        const auto doc = page(oneLine);
        const char *shape = oneLine ? "one_line" : "own_lines";
        const double time = exportText(*doc);
        const double floor = floorText(*doc);
        std::printf("%s_text_export_median_seconds: %.4f\n", shape, time);
        std::printf("%s_floor_seconds: %.4f\n", shape, floor);
        std::printf("%s_ratio_to_floor: %.1f\n", shape, time / floor);
    }
    return 0;
}
