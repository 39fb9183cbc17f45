#include "data/tdma/tdma.h"

using namespace velto;

// The invoice-item rules. Until they are written an item is posted with
// its declared defaults and the required-field check, and applied by the window's command.

void TdmA::cdsNotaItemNewRecord(DataSet &)
{
}

void TdmA::cdsNotaItemBeforePost(DataSet &DataSet)
{
    ValidarCampos(DataSet);
}

void TdmA::cdsNotaItemAfterPost(DataSet &)
{
}

void TdmA::dspNotaItemBeforeUpdateRecord(const UpdateRecord &, fb::Transaction &)
{
}
