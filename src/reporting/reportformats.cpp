/*
 * Maps report output formats to their file-dialog names and extension patterns, and writes a
 * document to a file in any of them. reportFormats is the one table; reportFormat looks a row up,
 * reportOutputFileName and reportFormatOfName translate between file names and formats through the
 * patterns, and renderToFile picks the writer for a format and commits what it wrote.
 */
#include "reporting/reportrenderers.h"

#include "common/error.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace velto {

const QList<ReportFormatInfo> &reportFormats()
{
    // Function-local static, built on the first call and shared by every caller, so returned
    // references stay valid for the rest of the program. Extensions are semicolon-separated glob
    // patterns; the first one is the extension given to bare names.
    static const QList<ReportFormatInfo> formats = {
        {ReportFormat::Native, QStringLiteral("Formato Velto (*.vrd)"), QStringLiteral("*.vrd")},
        {ReportFormat::Pdf, QStringLiteral("Adobe Acrobat (*.pdf)"), QStringLiteral("*.pdf")},
        {ReportFormat::Html, QStringLiteral("Página Web (*.html; *.htm)"), QStringLiteral("*.html;*.htm")},
        {ReportFormat::Rtf, QStringLiteral("Rich Text Format (*.rtf)"), QStringLiteral("*.rtf")},
        {ReportFormat::Text, QStringLiteral("Texto (*.txt)"), QStringLiteral("*.txt")},
        {ReportFormat::Csv, QStringLiteral("Texto (*.csv)"), QStringLiteral("*.csv")},
    };
    return formats;
}

const ReportFormatInfo &reportFormat(ReportFormat format)
{
    // Linear scan of the table; the Q_UNREACHABLE below relies on every format passed in having a
    // row here.
    for (const ReportFormatInfo &info : reportFormats())
        if (info.format == format)
            return info;
    Q_UNREACHABLE();
}

QString reportOutputFileName(const QString &name, ReportFormat format)
{
    // Any dot counts as an extension, including one in a folder part of a path, so callers that
    // want only the file's own name judged pass that part alone.
    if (name.contains(QLatin1Char('.')))
        return name;
    // "*.html;*.htm" gives ".html": from the "." on, cut before any ";".
    const QString &extensions = reportFormat(format).extensions;
    QString extension = extensions.mid(extensions.indexOf(QLatin1Char('.')));
    return name + extension.section(QLatin1Char(';'), 0, 0);
}

std::optional<ReportFormat> reportFormatOfName(const QString &name)
{
    // Example: "saida.HTM" gives suffix "HTM" and pattern "*.HTM", which matches "*.htm" ignoring
    // case, so the result is Html; a name without a suffix, or with an unknown one, gives nullopt.
    const QString suffix = QFileInfo(name).suffix();
    if (suffix.isEmpty())
        return std::nullopt;
    const QString pattern = QStringLiteral("*.") + suffix;
    for (const ReportFormatInfo &info : reportFormats())
        for (const QString &extension : info.extensions.split(QLatin1Char(';')))
            if (extension.compare(pattern, Qt::CaseInsensitive) == 0)
                return info.format;
    return std::nullopt;
}

QString renderToFile(const ReportDocument &document, ReportFormat format, const QString &fileName,
                     const PageProgress &progress)
{
    const QString name = reportOutputFileName(fileName, format);
    if (format == ReportFormat::Native) {
        document.save(name);
        return name;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a writer
    // that throws leaves any existing file at that name as it was.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Não foi possível criar o arquivo %1").arg(QDir::toNativeSeparators(name)));
    switch (format) {
    case ReportFormat::Pdf: writePdf(document, file, progress); break;
    case ReportFormat::Html: writeHtml(document, file, progress); break;
    case ReportFormat::Rtf: writeRtf(document, file, progress); break;
    case ReportFormat::Text: writeText(document, file, progress); break;
    case ReportFormat::Csv: writeCsv(document, file, progress); break;
    case ReportFormat::Native: break;
    }
    // Commit is where failed writes and the final replacement are reported, so a full disk
    // surfaces here rather than inside the writers.
    if (!file.commit())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1").arg(QDir::toNativeSeparators(name)));
    return name;
}

} // namespace velto
