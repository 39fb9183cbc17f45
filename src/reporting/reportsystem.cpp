/*
 * Runs a report in two phases. generate records every page into a ReportDocument through a canvas,
 * and deliver then replays that document to the preview, a printer or a file. execute joins the
 * two, with the optional setup window in front, and turns a user cancellation into false.
 */
#include "reporting/reportsystem.h"

#include "reporting/reportenvironment.h"

#include "reporting/reportpreview.h"
#include "reporting/reportsetupdialog.h"
#include "reporting/reportstatus.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

namespace velto {

// Keeps PageLayout's own defaults when there is no default printer or when its page size reports a
// side of zero.
PageLayout defaultPageLayout()
{
    PageLayout layout;
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull()) {
        const QSizeF size = printer.defaultPageSize().size(QPageSize::Millimeter);
        if (size.width() > 0 && size.height() > 0) {
            layout.width = size.width();
            layout.height = size.height();
        }
    }
    return layout;
}

ReportSystem::ReportSystem() : layout(defaultPageLayout())
{
}

std::shared_ptr<ReportDocument> ReportSystem::generate()
{
    auto document = std::make_shared<ReportDocument>();
    document->setTitle(title);
    ReportStatus status(QStringLiteral("Gerando página %p"));
    ReportCanvas canvas(*document, layout, font);
    // At each new page the status window is told first, and it may throw ReportCancelled before
    // the header is printed.
    canvas.setPageStartHandler([&](int page) {
        status.page(page);
        if (onPrintHeader)
            onPrintHeader(canvas);
    });
    // Clears m_canvas whenever generate leaves, normally or by an exception, so canvas() never
    // points at the destroyed local canvas.
    struct Reset { ReportCanvas *&c; ~Reset() { c = nullptr; } } reset{m_canvas};
    m_canvas = &canvas;
    canvas.begin();
    if (onPrint)
        onPrint(canvas);
    canvas.finish();
    return document;
}

void ReportSystem::deliver(const std::shared_ptr<ReportDocument> &document, const ReportOutput &out)
{
    switch (out.destination) {
    case ReportOutput::Destination::Preview: {
        ReportPreview preview(document);
        preview.exec();
        break;
    }
    case ReportOutput::Destination::Printer: {
        QPrinter printer(QPrinter::HighResolution);
        if (!reportEnvironment().impressora.isEmpty())
            printer.setPrinterName(reportEnvironment().impressora);
        printer.setDocName(title);
        printer.setCopyCount(out.copies);
        printer.setCollateCopies(out.collate);
        printer.setDuplex(out.duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
        ReportStatus status(QStringLiteral("Imprimindo página %p"));
        printDocument(*document, printer, out.pages, [&](int page) { status.page(page); });
        break;
    }
    case ReportOutput::Destination::File: {
        ReportStatus status(QStringLiteral("Gerando página %p"));
        renderToFile(*document, out.format, out.fileName, [&](int page) { status.page(page); });
        break;
    }
    }
}

bool ReportSystem::execute()
{
    // Working on a copy means the setup window's choices never overwrite the output member.
    ReportOutput chosen = output;
    if (allowSetup) {
        ReportSetupDialog setup(chosen);
        if (setup.exec() != QDialog::Accepted)
            return false;
        chosen = setup.output();
    }
    try {
        // Only cancellation is caught here; errors from generating or delivering reach the caller.
        deliver(generate(), chosen);
    } catch (const ReportCancelled &) {
        return false;
    }
    return true;
}

} // namespace velto
