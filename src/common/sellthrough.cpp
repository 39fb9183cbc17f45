/*
 * Picks a row colour from delivered and sold counts, testing the equal and nothing-sold cases
 * first.
 */
#include "common/sellthrough.h"

#include <cmath>

namespace velto {

quint32 sellThroughColour(qint64 delivered, qint64 sold)
{
    if (delivered == sold)
        return 0x0000FF;
    if (sold == 0)
        return 0x000000;
    // The share is in hundredths of a percent: 1 sold of 3 gives 3333, the band up to 4000.
    const qint64 share = delivered > 0 ? qint64(std::llround(10000.0 * double(sold) / double(delivered))) : 0;
    if (share <= 2000)
        return 0xFF0000;
    if (share <= 4000)
        return 0xD2691E;
    if (share <= 6000)
        return 0x3CB371;
    if (share <= 8000)
        return 0x006400;
    return 0x1E90FF;
}

} // namespace velto
