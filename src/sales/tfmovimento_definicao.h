#pragma once

#include "framework/registerdefinition.h"

// The movement register's definition: its query texts, filters, form, grid and picks.
namespace movimento {

velto::RegisterDefinition definition();
// The grid's columns; the seller's are read-only while the seller is locked.
QList<velto::GridColumn> gridColumns(bool sellerLocked);

} // namespace movimento
