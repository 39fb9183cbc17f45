#include "reporting/reportenvironment.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>

namespace velto {

namespace {
const QString kDotMatrixKey = QStringLiteral("Impressora/Matricial");

QSettings workstationSettings()
{
    return QSettings(QStringLiteral("Velto"), QStringLiteral("Velto"));
}
} // namespace

ReportEnvironment &reportEnvironment()
{
    static ReportEnvironment environment;
    return environment;
}

bool dotMatrixPrinter()
{
    return workstationSettings().value(kDotMatrixKey, false).toBool();
}

void setDotMatrixPrinter(bool on)
{
    workstationSettings().setValue(kDotMatrixKey, on);
}

QMarginsF printerUnprintableArea()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return {};
    QPrinter printer(info, QPrinter::HighResolution);
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);   // converts the minimum margins too
    return layout.minimumMargins();
}

double adaptedMargin(double unprintableMm)
{
    return std::max(5.0, unprintableMm);
}

} // namespace velto
