/*
 * Works out where address labels fall on sheets of a given page size. The geometry is checked
 * first. The labels are then placed left to right, wrapping to a new row when the next one does
 * not fit across, and to a new page when the row does not fit down. Each label gets the four
 * labelLines, one line height apart, from its top-left corner.
 */
#include "reporting/labellayout.h"

#include "common/error.h"
#include "common/masks.h"

#include <QLocale>

namespace velto {

namespace {

// Brazilian Portuguese formatting with up to 6 significant digits: 215.9 gives "215,9 mm".
QString millimetres(double value)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value, 'g', 6) + QStringLiteral(" mm");
}

} // namespace

QStringList labelLines(const LabelAddress &a)
{
    return {a.nome + QLatin1Char(' ') + a.codigo, a.endereco, a.bairro,
            masks::formatCep(a.cep) + QLatin1Char(' ') + a.cidade + QStringLiteral(" - ") + a.uf};
}

void checkLabelGeometry(const LabelGeometry &g, double pageWidth, double pageHeight)
{
    if (g.width <= 0 || g.height <= 0)
        throw Error(QStringLiteral("A largura e a altura da etiqueta devem ser maiores que zero."));
    if (g.fontSize <= 0)
        throw Error(QStringLiteral("O tamanho da fonte deve ser maior que zero."));
    // In doubles: the edits take ten digits, whose sums overflow an int.
    if (double(g.marginLeft) + g.width + g.marginRight > pageWidth)
        throw Error(QStringLiteral("A etiqueta não cabe na largura da página (%1): "
                                   "Margem Esquerda + Largura + Margem Direita passam dela.")
                        .arg(millimetres(pageWidth)));
    if (double(g.marginTop) + g.height + g.marginBottom > pageHeight)
        throw Error(QStringLiteral("A etiqueta não cabe na altura da página (%1): "
                                   "Margem Superior + Altura + Margem Inferior passam dela.")
                        .arg(millimetres(pageHeight)));
}

QList<LabelPage> layoutLabels(const LabelGeometry &g, double pageWidth, double pageHeight,
                              const LabelFont &font, const QList<LabelAddress> &rows)
{
    checkLabelGeometry(g, pageWidth, pageHeight);
    QList<LabelPage> pages;
    if (rows.isEmpty())
        return pages;
    // The first page is created before the loop, because the loop only adds pages on overflow.
    pages.append(LabelPage{});
    double x = g.marginLeft;
    double y = g.marginTop;
    for (const LabelAddress &row : rows) {
        // Width before height, before every label: the checked geometry keeps the first one
        // on the first row of the first page.
        if (g.width > pageWidth - x - g.marginRight) {
            x = g.marginLeft;
            y += double(g.height) + g.gap;
        }
        if (g.height > pageHeight - y - g.marginBottom) {
            pages.append(LabelPage{});
            y = g.marginTop;
        }
        double baseline = y + font.ascent;
        for (const QString &line : labelLines(row)) {
            // An unset cut keeps each line whole.
            pages.last().append(PlacedText{x, baseline, font.cut ? font.cut(line, g.width) : line});
            baseline += font.lineHeight;
        }
        x += double(g.width) + g.gap;
    }
    return pages;
}

} // namespace velto
