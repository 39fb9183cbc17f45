#include "framework/grid/sellthroughstyle.h"

#include "common/sellthrough.h"
#include "data/dataset/dataset.h"
#include "framework/grid/tmdbgrid.h"

#include <QColor>

namespace velto {

void paintSellThrough(TMDBGrid &grid, bool on)
{
    if (!on) {
        grid.setCellStyle({});
        return;
    }
    grid.setCellStyle([](const DataSet &ds, const Field &, DataSetModel::CellStyle &style) {
        style.foreground = QColor::fromRgb(sellThroughColour(ds.fieldByName(QStringLiteral("REMESSA")).asInteger(),
                                                             ds.fieldByName(QStringLiteral("VENDA")).asInteger()));
    });
}

} // namespace velto
