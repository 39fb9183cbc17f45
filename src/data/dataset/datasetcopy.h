#pragma once

namespace velto {

class DataSet;

// `target` takes the fields of `source` and a copy of every posted row it holds, changes not
// yet applied included and deleted rows left out, in the source's current order. The copy's
// values are plain stored values (calculated ones as they stand) with no change log; the
// source is left as it was.
void copyRows(const DataSet &source, DataSet &target);

} // namespace velto
