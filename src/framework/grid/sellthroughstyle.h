#pragma once

class TMDBGrid;

namespace velto {

// Colours each row of `grid` by how much of its REMESSA sold (VENDA), or clears the colouring.
void paintSellThrough(TMDBGrid &grid, bool on);

} // namespace velto
