/*
 * Installs or removes a grid cell style that colours each row's text from its REMESSA and VENDA
 * integers.
 */
#include "framework/grid/sellthroughstyle.h"

#include "common/sellthrough.h"
#include "data/dataset/dataset.h"
#include "data/dataset/fieldhandle.h"
#include "framework/grid/tmdbgrid.h"

#include <QColor>

namespace velto {

void paintSellThrough(TMDBGrid &grid, bool on)
{
    if (!on) {
        grid.setCellStyle({});
        return;
    }
    // The field argument is ignored, so every cell of a row gets the same colour.
    grid.setCellStyle([remessa = FieldHandle(QLatin1StringView("REMESSA")), venda = FieldHandle(QLatin1StringView("VENDA"))](
                          const DataSet &ds, const Field &, DataSetModel::CellStyle &style) {
        style.foreground = QColor::fromRgb(sellThroughColour(remessa.get(ds).asInteger(), venda.get(ds).asInteger()));
    });
}

} // namespace velto
