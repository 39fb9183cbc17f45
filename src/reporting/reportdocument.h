#pragma once

#include <QList>
#include <QString>
#include <QTemporaryFile>

#include <memory>

class QIODevice;

namespace velto {

// A report font as the handlers name it ("Arial" 9); mapped to an installed face when drawn.
struct ReportFont
{
    QString family;
    double pointSize = 9;
    bool operator==(const ReportFont &) const = default;
};

// How a text stands to the X position it was printed at.
enum class TextAnchor : quint8 { Left = 0, Right = 1, Center = 2 };

// One printed text: X is the position passed with it (left edge, right edge or centre),
// Y its baseline, both in millimetres from the page's top-left corner.
struct ReportText
{
    double x = 0;
    double y = 0;
    TextAnchor anchor = TextAnchor::Left;
    int font = 0;   // index into ReportDocument::fonts()
    QString text;
};

// A straight line from (x1, y1) to (x2, y2), `width` thick, in millimetres.
struct ReportRule
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double width = 0.2;
};

struct ReportPage
{
    double width = 210;    // millimetres
    double height = 297;
    QList<ReportText> texts;   // in the order they were printed
    QList<ReportRule> rules;
};

// The recorded pages of one report, kept in a temporary file so a long report costs disk,
// not memory; every destination replays them. Also saved to and loaded from our own file
// format, whose reader refuses anything damaged or hostile with a Portuguese message.
class ReportDocument
{
public:
    ReportDocument();
    ~ReportDocument();
    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    const QList<ReportFont> &fonts() const { return m_fonts; }
    int fontIndex(const ReportFont &font);   // adds the font when new

    void appendPage(const ReportPage &page);
    int pageCount() const { return int(m_offsets.size()); }
    ReportPage page(int index) const;   // 0-based; throws Error when the spool fails

    // Our native file. Both throw Error with the text to show.
    void save(const QString &fileName) const;
    static std::unique_ptr<ReportDocument> load(const QString &fileName);
    void save(QIODevice &out) const;
    static std::unique_ptr<ReportDocument> load(QIODevice &in);

    static QString fileExtension() { return QStringLiteral("vrd"); }

private:
    void spoolBlock(const QByteArray &block);
    QByteArray readBlock(int index) const;

    QString m_title;
    QList<ReportFont> m_fonts;
    mutable QTemporaryFile m_spool;
    QList<qint64> m_offsets;   // start of each page's block in the spool
    QList<qint32> m_sizes;
    mutable int m_cachedIndex = -1;
    mutable ReportPage m_cached;
};

} // namespace velto
