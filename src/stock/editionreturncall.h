#pragma once

namespace velto {
class DataSet;
}

// The edition register's commands that put editions into the return call being entered:
// each edition becomes one item of TdmA's cdsCEItem, appended (the item takes the return call
// and number that follow the item posted last), filled by the item's edition-code lookup and
// posted, which saves it at once. A closed return call takes no item. Failures are raised
// with their Portuguese text for the error box of the command.

// Both commands are offered while `edicoes` holds an edition and cdsCEItem is open.
bool inserirEdicaoCEHabilitado(const velto::DataSet &edicoes);

// The current edition of `edicoes`.
void inserirEdicaoCE(velto::DataSet &edicoes);

// Every edition of `edicoes`, from the first in its shown order, one saved item each; the
// list follows and ends on its last edition. It stops at the first edition refused, naming
// it, and stays on it; the items saved before remain. A long run shows its progress with
// "Cancelar", which stops it before the next edition (the list stays on that one).
void inserirEdicaoCETodos(velto::DataSet &edicoes);
