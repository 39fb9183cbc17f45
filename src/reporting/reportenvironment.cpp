/*
 * Holds the one shared ReportEnvironment, the per-workstation dot-matrix flag kept under the
 * program's registry key, and helpers that size margins from the default printer.
 */
#include "reporting/reportenvironment.h"

#include "common/registry.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

namespace velto {

namespace {
const QString kDotMatrixValue = QStringLiteral("Matricial");

RegistryKey printerSettings()
{
    return RegistryKey(QStringLiteral("Software\\Velto\\Impressora"));
}
} // namespace

ReportEnvironment &reportEnvironment()
{
    // Built on first call and shared by every caller afterwards.
    static ReportEnvironment environment;
    return environment;
}

bool dotMatrixPrinter()
{
    // A missing value reads as false.
    return printerSettings().value(kDotMatrixValue, false).toBool();
}

void setDotMatrixPrinter(bool on)
{
    printerSettings().setValue(kDotMatrixValue, on);
}

QMarginsF printerUnprintableArea()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // With no default printer the margins are zero.
    if (info.isNull())
        return {};
    QPrinter printer(info, QPrinter::HighResolution);
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);   // converts the minimum margins too
    return layout.minimumMargins();
}

double adaptedMargin(double unprintableMm)
{
    // An unprintable 3.2 mm gives 5 mm; 7 mm stays 7 mm.
    return std::max(5.0, unprintableMm);
}

} // namespace velto
