#pragma once

#include <QtGlobal>

namespace velto {

// The colour of a row by how much of what was delivered sold, as 0xRRGGBB: blue when all
// sold (also nothing of nothing), black when nothing sold, then by the sold share rounded to
// hundredths of a percent: red up to 20 %, chocolate up to 40 %, medium sea green up to 60 %,
// dark green up to 80 %, dodger blue above. Nothing delivered counts as a share of 0.
quint32 sellThroughColour(qint64 delivered, qint64 sold);

} // namespace velto
