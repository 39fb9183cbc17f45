#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace velto {

// A sheet of address labels, in whole millimetres (the font size in points).
struct LabelGeometry
{
    int marginLeft = 0;     // X of the first label of each row
    int marginRight = 0;    // kept free at the right edge of the page
    int marginTop = 0;      // Y of the first row of each page
    int marginBottom = 0;   // kept free at the bottom edge of the page
    int width = 0;          // of one label
    int height = 0;
    int gap = 0;            // between labels, across and down
    int fontSize = 0;
};

// One addressee, each value as the register holds it.
struct LabelAddress
{
    QString nome, codigo, endereco, bairro, cep, cidade, uf;
};

// The four lines of a label: name and code, street, district, postal code with city and state.
QStringList labelLines(const LabelAddress &address);

// What the layout needs of the label font, in millimetres.
struct LabelFont
{
    double ascent = 0;
    double lineHeight = 0;
    std::function<QString(const QString &text, double width)> cut;   // the longest start that fits
};

// A text placed on a page: its left edge and its baseline, in millimetres from the page's
// top-left corner.
struct PlacedText
{
    double x = 0;
    double y = 0;
    QString text;
};
using LabelPage = QList<PlacedText>;

// Throws Error with the message to show when a page of that size cannot hold one label of the
// geometry, or the label has no size or font: such a sheet would print nothing useful.
void checkLabelGeometry(const LabelGeometry &geometry, double pageWidth, double pageHeight);

// The labels left to right, then down, a new page when the next row does not fit; the first
// line's top at the label's top edge, every line cut at the label's width. Checks the geometry
// first (above); no rows give no pages.
QList<LabelPage> layoutLabels(const LabelGeometry &geometry, double pageWidth, double pageHeight,
                              const LabelFont &font, const QList<LabelAddress> &rows);

} // namespace velto
