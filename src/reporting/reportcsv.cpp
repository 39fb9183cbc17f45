#include "reporting/reportlines.h"
#include "reporting/reportrenderers.h"

#include "common/cp1252.h"
#include "common/error.h"

#include <QIODevice>
#include <QLocale>

#include <cmath>

namespace velto {

namespace {

void write(QIODevice &out, const QByteArray &bytes)
{
    if (out.write(bytes) != bytes.size())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo."));
}

} // namespace

// Each line of a page becomes one row: its texts left to right, each followed by ";", as
// printed (no quoting); an empty row closes every page.
void writeCsv(const ReportDocument &document, QIODevice &out, const PageProgress &progress)
{
    for (int i = 0; i < document.pageCount(); ++i) {
        if (progress)
            progress(i + 1);
        const ReportPage page = document.page(i);
        QString text;
        for (const ReportLine &line : pageLines(page)) {
            for (const ReportText *item : line.items) {
                text += item->text;
                text += QLatin1Char(';');
            }
            text += QLatin1String("\r\n");
        }
        text += QLatin1String("\r\n");
        write(out, cp1252::encode(text));
    }
}

// Plain text on a grid of 10 characters per inch and 6 lines per inch. Texts keep their
// place on the grid; where a line or a text would land on one already taken, it moves on
// (down or right) instead of overwriting it, so no text is lost. Pages end with a form feed.
void writeText(const ReportDocument &document, QIODevice &out, const PageProgress &progress)
{
    constexpr double columnWidth = 25.4 / 10;
    constexpr double rowHeight = 25.4 / 6;
    for (int i = 0; i < document.pageCount(); ++i) {
        if (progress)
            progress(i + 1);
        const ReportPage page = document.page(i);
        QStringList rows;
        for (const ReportLine &line : pageLines(page)) {
            const int row = std::max(int(std::floor(line.y / rowHeight)), int(rows.size()));
            while (rows.size() < row)
                rows.append(QString());
            QString text;
            for (const ReportText *item : line.items) {
                const double length = item->text.size() * columnWidth;
                double left = item->x;
                if (item->anchor == TextAnchor::Right)
                    left -= length;
                else if (item->anchor == TextAnchor::Center)
                    left -= length / 2;
                qsizetype column = std::max<qsizetype>(0, qRound(left / columnWidth));
                if (!text.isEmpty() && column <= text.size())
                    column = text.size() + 1;
                // appended in place: a line of many texts costs its length, not its square
                if (column > text.size())
                    text.append(QString(column - text.size(), QLatin1Char(' ')));
                text += item->text;
            }
            rows.append(text);
        }
        QString pageText = rows.join(QLatin1String("\r\n"));
        pageText += QLatin1String("\r\n");
        if (i + 1 < document.pageCount())
            pageText += QLatin1Char('\f');
        write(out, cp1252::encode(pageText));
    }
}

QList<SearchHit> searchDocument(const ReportDocument &document, const QString &text)
{
    const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    const QString sought = locale.toUpper(text);
    QList<SearchHit> hits;
    for (int i = 0; i < document.pageCount(); ++i) {
        const ReportPage page = document.page(i);
        for (const ReportText &t : page.texts)
            if (locale.toUpper(t.text).contains(sought))
                hits.append(SearchHit{t.text, i + 1});
    }
    return hits;
}

} // namespace velto
