#pragma once

#include "reporting/reportdocument.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;
class QPainter;
class QPrinter;

namespace velto {

// The file formats a report can be written in, in the order the setup window lists them.
enum class ReportFormat { Native, Pdf, Html, Rtf, Text, Csv };

struct ReportFormatInfo
{
    ReportFormat format;
    QString displayName;   // "Adobe Acrobat (*.pdf)"
    QString extensions;    // "*.pdf", "*.html;*.htm"
};

const QList<ReportFormatInfo> &reportFormats();
const ReportFormatInfo &reportFormat(ReportFormat format);

// `name` with the format's extension appended when it holds no "." anywhere (folders
// included), the way the file destination always named its output.
QString reportOutputFileName(const QString &name, ReportFormat format);

// The format whose extension ends the file's own name (in any case), when it is one of these.
std::optional<ReportFormat> reportFormatOfName(const QString &name);

// Called before each page is replayed, with its 1-based number; may throw to cancel.
using PageProgress = std::function<void(int page)>;

// Writes the whole document to `fileName` in `format` (its name completed as above).
// Returns the name written; throws Error when the file cannot be written.
QString renderToFile(const ReportDocument &document, ReportFormat format,
                     const QString &fileName, const PageProgress &progress = {});

// The single renderers, over an open device.
void writeCsv(const ReportDocument &document, QIODevice &out, const PageProgress &progress = {});
void writeText(const ReportDocument &document, QIODevice &out, const PageProgress &progress = {});
void writeHtml(const ReportDocument &document, QIODevice &out, const PageProgress &progress = {});
void writeRtf(const ReportDocument &document, QIODevice &out, const PageProgress &progress = {});
void writePdf(const ReportDocument &document, QIODevice &out, const PageProgress &progress = {});

// Draws one page with its top-left corner at the painter's origin, `pxPerMm` device pixels
// to the millimetre.
void paintPage(QPainter &painter, const ReportDocument &document, const ReportPage &page,
               double pxPerMm);

// Prints `pages` (1-based numbers; empty = every page) honouring the printer's copies,
// collation and duplex. Throws Error when no printer is installed.
void printDocument(const ReportDocument &document, QPrinter &printer, const QList<int> &pages,
                   const PageProgress &progress = {});

// The pages a selection such as "1,3-5" names, within 1..pageCount, in order and without
// repeats; nullopt when the text is not a selection.
std::optional<QList<int>> parsePageSelection(const QString &selection, int pageCount);

// A text found by the search: the printed text as a whole and its page (1-based).
struct SearchHit
{
    QString text;
    int page = 0;
    QString label() const { return text + QStringLiteral(", ") + QString::number(page); }
};

// Every printed text holding `text`, compared in upper case, in replay order.
QList<SearchHit> searchDocument(const ReportDocument &document, const QString &text);

} // namespace velto
