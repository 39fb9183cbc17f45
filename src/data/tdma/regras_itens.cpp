#include "data/tdma/tdma.h"

using namespace velto;

// The return-call-item rules. Until they are written an item is posted with its declared
// defaults and the required-field check, and applied by the window's command.

void TdmA::cdsCEItemNewRecord(DataSet &)
{
}

void TdmA::cdsCEItemBeforePost(DataSet &DataSet)
{
    ValidarCampos(DataSet);
}

void TdmA::cdsCEItemAfterPost(DataSet &)
{
}
