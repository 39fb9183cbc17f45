#include "reporting/reportrenderers.h"

#include "common/usererror.h"

#include <QDir>
#include <QSaveFile>

namespace velto {

const QList<ReportFormatInfo> &reportFormats()
{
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
    for (const ReportFormatInfo &info : reportFormats())
        if (info.format == format)
            return info;
    Q_UNREACHABLE();
}

QString reportOutputFileName(const QString &name, ReportFormat format)
{
    if (name.contains(QLatin1Char('.')))
        return name;
    // "*.html;*.htm" gives ".html": from the "." on, cut before any ";".
    const QString &extensions = reportFormat(format).extensions;
    QString extension = extensions.mid(extensions.indexOf(QLatin1Char('.')));
    return name + extension.section(QLatin1Char(';'), 0, 0);
}

QString renderToFile(const ReportDocument &document, ReportFormat format, const QString &fileName,
                     const PageProgress &progress)
{
    const QString name = reportOutputFileName(fileName, format);
    if (format == ReportFormat::Native) {
        document.save(name);
        return name;
    }
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        throw UserError(QStringLiteral("Não foi possível criar o arquivo %1").arg(QDir::toNativeSeparators(name)));
    switch (format) {
    case ReportFormat::Pdf: writePdf(document, file, progress); break;
    case ReportFormat::Html: writeHtml(document, file, progress); break;
    case ReportFormat::Rtf: writeRtf(document, file, progress); break;
    case ReportFormat::Text: writeText(document, file, progress); break;
    case ReportFormat::Csv: writeCsv(document, file, progress); break;
    case ReportFormat::Native: break;
    }
    if (!file.commit())
        throw UserError(QStringLiteral("Não foi possível gravar o arquivo %1").arg(QDir::toNativeSeparators(name)));
    return name;
}

QByteArray toAnsi(const QString &text)
{
    // Windows-1252 differs from Latin-1 only in 0x80-0x9F.
    static const char16_t high[32] = {
        0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
        0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        char byte = '?';
        for (int i = 0; i < 32; ++i)
            if (high[i] && high[i] == u)
                byte = char(0x80 + i);
        out.append(byte);
    }
    return out;
}

} // namespace velto
