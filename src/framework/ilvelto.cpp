/*
 * Turns a numeric index into a toolbar icon. A fixed table gives each known index either a short
 * text mark or a standard style pixmap. ilVelto builds the icon on first request, drawing text
 * marks on a coloured rounded tile and taking the rest from the application style, then caches it.
 * Unknown indexes give an empty icon.
 */
#include "framework/ilvelto.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace {

struct Glyph
{
    const char *mark;          // drawn on a tile; empty: a standard icon
    QStyle::StandardPixmap standard;
};

// What each index shows (0 import, 1 export/clone, 3 search, 10 the program, 13 invoice...).
const QHash<int, Glyph> &glyphs()
{
    // Built once, on the first call. Indexes 23, 29, 31 and 32 have no entry. Entries with a mark
    // leave the standard pixmap value-initialised, and it is never read for them.
    static const QHash<int, Glyph> table = {
        {0, {"", QStyle::SP_ArrowDown}},             // import
        {1, {"", QStyle::SP_ArrowUp}},               // export, clone
        {2, {"", QStyle::SP_FileDialogNewFolder}},   // clone
        {3, {"", QStyle::SP_FileDialogContentsView}},// search
        {4, {"", QStyle::SP_FileDialogDetailedView}},// form page
        {5, {"", QStyle::SP_FileDialogListView}},    // list page
        {6, {"Fo", {}}},    {7, {"Pr", {}}},   {8, {"Cl", {}}},   {9, {"Hi", {}}},
        {10, {"V", {}}},    {11, {"As", {}}},  {12, {"Ed", {}}},  {13, {"NF", {}}},
        {14, {"NI", {}}},   {15, {"$", {}}},   {16, {"CE", {}}},  {17, {"CI", {}}},
        {18, {"En", {}}},   {19, {"", QStyle::SP_FileDialogStart}},  // printer setup
        {20, {"Ve", {}}},   {21, {"Mv", {}}},
        {22, {"", QStyle::SP_FileDialogInfoView}},   // settings
        {24, {"Au", {}}},   {25, {"Pe", {}}},
        {26, {"", QStyle::SP_DialogCloseButton}},    // leave
        {27, {"", QStyle::SP_DriveHDIcon}},          // database
        {28, {"", QStyle::SP_DriveNetIcon}},         // web
        {30, {"Ro", {}}},   {33, {"XC", {}}},  {34, {"Ge", {}}},
        {35, {"@", {}}},    {36, {"Et", {}}},  {37, {"XE", {}}},  {38, {"TM", {}}},
        {39, {"RC", {}}},   {40, {"A", {}}},
        {41, {"", QStyle::SP_DialogHelpButton}},
        {42, {"", QStyle::SP_ArrowUp}},   {43, {"", QStyle::SP_ArrowDown}},
        {44, {"Gr", {}}},   {45, {"Ca", {}}},  {46, {"Em", {}}},  {47, {"AE", {}}},
        {48, {"0", {}}},    {49, {"Bk", {}}},  {50, {"Rs", {}}},  {51, {"Va", {}}},
        {52, {"Cf", {}}},   {53, {"Es", {}}},  {54, {"RD", {}}},  {55, {"AD", {}}},
    };
    return table;
}

QIcon tile(int index, const QString &mark)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A hue of its own per index keeps neighbouring buttons apart.
    painter.setBrush(QColor::fromHsv((index * 47) % 360, 150, 190));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    QFont font = painter.font();
    font.setBold(true);
    // Two-letter marks get the smaller size so they fit inside the 30-pixel tile. Single
    // characters such as "$" or "V" are drawn larger.
    font.setPixelSize(mark.size() > 1 ? 14 : 18);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, mark);
    // Painting is finished before the pixmap is handed to QIcon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

QIcon ilVelto(int index)
{
    // Only successful lookups are stored. An index missing from the table is searched for again on
    // every call.
    static QHash<int, QIcon> cache;
    if (const auto found = cache.constFind(index); found != cache.cend())
        return *found;
    const auto glyph = glyphs().constFind(index);
    if (glyph == glyphs().cend())
        return {};
    const QString mark = QString::fromUtf8(glyph->mark);
    const QIcon icon = mark.isEmpty() ? QApplication::style()->standardIcon(glyph->standard)
                                      : tile(index, mark);
    cache.insert(index, icon);
    return icon;
}
