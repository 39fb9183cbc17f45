#pragma once

// A report's pages read back as a person would get them: the ";"-separated file's lines and
// the text of a PDF (by pdftotext). Header-only, so only the report test programs pull in
// the reporting layer.

#include "reporting/reportrenderers.h"

#include <QBuffer>
#include <QProcess>
#include <QStringList>

namespace velto::test {

// Every line of the ";"-separated renderer's output, the empty ones closing each page included.
inline QStringList csvLines(const ReportDocument &doc)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    writeCsv(doc, b);
    return QString::fromLatin1(b.data()).split(QStringLiteral("\r\n"));
}

// The PDF's text laid out as on the page.
inline QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace velto::test
