/*
 * Writes a report document as HTML or as RTF, streaming one page at a time to the output device
 * after a header built from the document's fonts. HTML keeps the printed layout by absolute
 * positioning in millimetres, each text lifted by its font ascent measured through FontMeasure.
 * RTF rebuilds each page as paragraphs from pageLines, with line spacing and tab stops converted
 * to twips. Every chunk goes through write, which turns a short write into an Error.
 */
#include "reporting/reportfonts.h"
#include "reporting/reportlines.h"
#include "reporting/reportrenderers.h"

#include "common/error.h"

#include <QIODevice>

namespace velto {

namespace {

// A short write counts as failure; nothing is retried, and the Error carries the message shown to
// the user.
void write(QIODevice &out, const QByteArray &bytes)
{
    if (out.write(bytes) != bytes.size())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo."));
}

// Two decimals keep positions to a hundredth of a millimetre.
QString mm(double v)
{
    return QString::number(v, 'f', 2) + QLatin1String("mm");
}

QString number(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

// One positioned block per page; texts placed absolutely at their anchors, rules drawn by
// an SVG overlay in millimetres.
void writeHtml(const ReportDocument &document, QIODevice &out, const PageProgress &progress)
{
    // One measure for the whole document, so the metrics it caches are reused on every page.
    FontMeasure measure;
    QString head = QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n<style>\n"
        "body{background:#888;margin:0}\n"
        ".p{position:relative;background:#fff;margin:4mm auto;overflow:hidden}\n"
        ".p span{position:absolute;white-space:pre;line-height:1}\n"
        ".p svg{position:absolute;left:0;top:0}\n"
        ".c{transform:translateX(-50%)}\n");
    head = head.arg(document.title().toHtmlEscaped());
    // Font index f becomes CSS class .f<f>, and spans name their font by the same index. The
    // installed family follows as a CSS fallback for readers lacking the report's own face.
    for (int f = 0; f < document.fonts().size(); ++f) {
        const ReportFont &font = document.fonts().at(f);
        head += QStringLiteral(".f%1{font-family:'%2','%3';font-size:%4pt}\n")
                    .arg(f)
                    .arg(font.family.toHtmlEscaped(), installedFontFamily(font.family).toHtmlEscaped(),
                         QString::number(font.pointSize));
    }
    head += QLatin1String("</style></head><body>\n");
    write(out, head.toUtf8());

    for (int i = 0; i < document.pageCount(); ++i) {
        if (progress)
            progress(i + 1);
        const ReportPage page = document.page(i);
        QString html = QStringLiteral("<div class=\"p\" style=\"width:%1;height:%2\">\n")
                           .arg(mm(page.width), mm(page.height));
        for (const ReportText &t : page.texts) {
            const ReportFont &font = document.fonts().at(t.font);
            // Report Y is a baseline while CSS places the span's top, so the font ascent is
            // subtracted: y 50 with ascent 3.2 gives top:46.80mm.
            const double top = t.y - measure.ascent(font);
            QString where;
            // Right-anchored texts are pinned by their right edge, measured from the page's right
            // side: x 190 on a 210 mm page gives right:20.00mm. Centred ones keep left at x, and
            // the .c class shifts them back by half their own width.
            if (t.anchor == TextAnchor::Right)
                where = QStringLiteral("right:%1;top:%2").arg(mm(page.width - t.x), mm(top));
            else
                where = QStringLiteral("left:%1;top:%2").arg(mm(t.x), mm(top));
            html += QStringLiteral("<span class=\"f%1%2\" style=\"%3\">%4</span>\n")
                        .arg(t.font)
                        .arg(t.anchor == TextAnchor::Center ? QStringLiteral(" c") : QString(), where,
                             t.text.toHtmlEscaped());
        }
        if (!page.rules.isEmpty()) {
            // The viewBox in page millimetres lets line coordinates and stroke widths be written
            // in millimetres unscaled, while width and height size the overlay to the page.
            html += QStringLiteral("<svg width=\"%1\" height=\"%2\" viewBox=\"0 0 %3 %4\">\n")
                        .arg(mm(page.width), mm(page.height), number(page.width), number(page.height));
            for (const ReportRule &r : page.rules)
                html += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"#000\" stroke-width=\"%5\"/>\n")
                            .arg(number(r.x1), number(r.y1), number(r.x2), number(r.y2), number(r.width));
            html += QLatin1String("</svg>\n");
        }
        html += QLatin1String("</div>\n");
        write(out, html.toUtf8());
    }
    write(out, "</body></html>\n");
}

namespace {

// 1440 twips per inch over 25.4 mm per inch, about 56.69 twips per millimetre.
constexpr double kTwipsPerMm = 1440 / 25.4;

int twips(double v)
{
    return qRound(v * kTwipsPerMm);
}

QString rtfEscaped(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\') + c;
        else if (u >= 0x20 && u < 0x80)
            out += c;
        else if (u >= 0x20)
            out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
    }
    return out;
}

} // namespace

// Word processors do not place text freely, so each printed line becomes a paragraph at its
// distance from the line above, with a tab stop of the printed alignment at each text.
void writeRtf(const ReportDocument &document, QIODevice &out, const PageProgress &progress)
{
    // The font table lists each family once and a run gives its size separately, so report fonts
    // differing only in size or style share one entry, found again by indexOf below.
    QString head = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
    QStringList families;
    for (const ReportFont &f : document.fonts())
        if (!families.contains(f.family))
            families.append(f.family);
    for (int i = 0; i < families.size(); ++i)
        head += QStringLiteral("{\\f%1 %2;}").arg(i).arg(rtfEscaped(families.at(i)));
    head += QLatin1String("}\n");
    // Paper size comes from the first page alone; with no pages the reader's default paper
    // applies.
    if (document.pageCount() > 0) {
        const ReportPage first = document.page(0);
        head += QStringLiteral("\\paperw%1\\paperh%2").arg(twips(first.width)).arg(twips(first.height));
    }
    head += QLatin1String("\\margl0\\margr0\\margt0\\margb0\n");
    // Everything that could hold non-ASCII text passes through rtfEscaped, so Latin-1 encoding
    // loses nothing.
    write(out, head.toLatin1());

    for (int i = 0; i < document.pageCount(); ++i) {
        if (progress)
            progress(i + 1);
        const ReportPage page = document.page(i);
        QString rtf;
        if (i > 0)
            rtf += QLatin1String("\\page\n");
        // Each paragraph gets an exact spacing (negative \sl) equal to its distance from the
        // previous line, the first measured from the page top: lines at 20 mm and 25 mm give
        // \sl-1134 then \sl-283, never less than 1 twip.
        double previous = 0;
        for (const ReportLine &line : pageLines(page)) {
            rtf += QStringLiteral("\\pard\\plain\\sl-%1\\slmult0").arg(std::max(1, twips(line.y - previous)));
            previous = line.y;
            // One tab stop per text, aligned as the text is anchored; a stop at a negative X is
            // clamped to 0.
            for (const ReportText *t : line.items) {
                if (t->anchor == TextAnchor::Right)
                    rtf += QLatin1String("\\tqr");
                else if (t->anchor == TextAnchor::Center)
                    rtf += QLatin1String("\\tqc");
                rtf += QStringLiteral("\\tx%1").arg(std::max(0, twips(t->x)));
            }
            // Texts are written in the same order as their stops, each preceded by a tab to reach
            // its own stop; \fs counts half-points, so 10 pt gives \fs20.
            for (const ReportText *t : line.items) {
                const ReportFont &font = document.fonts().at(t->font);
                rtf += QStringLiteral("\\tab\\f%1\\fs%2 %3")
                           .arg(families.indexOf(font.family))
                           .arg(qRound(font.pointSize * 2))
                           .arg(rtfEscaped(t->text));
            }
            rtf += QLatin1String("\\par\n");
        }
        write(out, rtf.toLatin1());
    }
    write(out, "}\n");
}

} // namespace velto
