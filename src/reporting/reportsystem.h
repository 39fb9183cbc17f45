#pragma once

#include "reporting/reportcanvas.h"
#include "reporting/reportrenderers.h"

#include <functional>
#include <memory>

namespace velto {

// Where a run's pages go, with the choices of the setup window.
struct ReportOutput
{
    enum class Destination { Preview, Printer, File };
    Destination destination = Destination::Preview;
    ReportFormat format = ReportFormat::Pdf;   // file destination
    QString fileName;                          // file destination
    int copies = 1;
    bool collate = false;
    bool duplex = false;
    QList<int> pages;                          // printer; empty = every page
};

// The paper of the current printer, A4 when there is none, with 10 mm margins.
PageLayout defaultPageLayout();

// One report run: its title, paper and margins, page handlers, and where the pages go.
// The pages are generated once (with the status window and "Cancelar") and replayed to the
// destination.
class ReportSystem
{
public:
    using Handler = std::function<void(ReportCanvas &)>;

    ReportSystem();

    QString title = QStringLiteral("ReportPrinter Report");
    PageLayout layout;        // millimetres
    ReportFont font;          // the canvas's font until a handler sets another
    Handler onPrintHeader;    // at the start of every page
    Handler onPrint;          // the body; starts new pages itself
    bool allowSetup = false;  // show "Opções de Saída" before the run
    ReportOutput output;      // used as it stands when the setup window is not shown

    // Runs the report: the setup window when allowed, then the destination. False when the
    // user cancelled; errors propagate as Error.
    bool execute();

    // The pages alone, without any window but the status one. Throws ReportCancelled.
    std::shared_ptr<ReportDocument> generate();

    // Sends finished pages to a destination.
    void deliver(const std::shared_ptr<ReportDocument> &document, const ReportOutput &output);

    // The canvas of the run in progress (nullptr outside a run).
    ReportCanvas *canvas() const { return m_canvas; }

private:
    ReportCanvas *m_canvas = nullptr;
};

} // namespace velto
