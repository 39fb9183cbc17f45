/*
 * Prints the body of a label run. Each row's address fields are read into a list. layoutLabels
 * places them on pages using the run's geometry and the canvas's font measures. Each placed text
 * is then printed at its position, one canvas page per layout page.
 */
#include "reporting/tdmr.h"

#include "data/dataset/dataset.h"
#include "reporting/labellayout.h"

using namespace velto;

namespace {

LabelAddress address(const DataSet &rows)
{
    const auto text = [&](const char *name) { return rows.fieldByName(QLatin1StringView(name)).asString(); };
    return LabelAddress{text("NOME"), text("CODIGO"), text("ENDERECO"), text("BAIRRO"),
                        text("CEP"), text("CIDADE"), text("UF")};
}

} // namespace

void TdmR::EtiquetaPrint(ReportCanvas &canvas, DataSet &rows)
{
    const LabelGeometry geometry{MargemEsquerda, MargemDireita, MargemSuperior, MargemInferior,
                                 Largura, Altura, Espaco, Fonte};
    // The geometry is checked against the canvas's page size before any font is set or any text is
    // printed.
    checkLabelGeometry(geometry, canvas.pageWidth(), canvas.pageHeight());
    // Preview and files need no printer; printing on paper checks for one itself.
    const ReportFont font{ImpressoraMatricial() ? QStringLiteral("Draft 12cpi") : QStringLiteral("Arial"),
                          double(Fonte)};
    canvas.setFont(font.family, font.pointSize);

    QList<LabelAddress> addresses;
    for (rows.first(); !rows.eof(); rows.next())
        addresses.append(address(rows));

    FontMeasure measure;
    // Ascent and line height come from the same font set on the canvas, and cutting to a width
    // goes through the canvas itself, so the layout measures text as it will print.
    const LabelFont labelFont{measure.ascent(font), measure.lineHeight(font),
                              [&](const QString &text, double width) { return canvas.cutToWidth(text, width); }};
    const QList<LabelPage> pages = layoutLabels(geometry, canvas.pageWidth(), canvas.pageHeight(), labelFont, addresses);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // The first page is already open, so a new page starts only between layout pages.
        if (i > 0)
            canvas.newPage();
        for (const PlacedText &t : pages[i]) {
            // The position sets the line's vertical place; printLeft then starts the text at the
            // same x.
            canvas.gotoXY(t.x, t.y);
            canvas.printLeft(t.x, t.text);
        }
    }
}
