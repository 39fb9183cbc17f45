#pragma once

#include "framework/registerdefinition.h"

#include <functional>

// The movement register's definition: its query texts, filters, form, grid and picks.
namespace movimento {

// The register windows a movement picks from whose windows are made elsewhere; one left
// empty keeps its command (F3, F4, F5, F6 or F7) declared but disabled.
struct Registers
{
    std::function<TfCadastro *()> cliente;
    std::function<TfCadastro *()> vendedor;
    std::function<TfCadastro *()> fornecedor;
    std::function<TfCadastro *()> produto;
    std::function<TfCadastro *()> edicao;
};

// Set by the window catalog before the first movement window is made.
Registers &registers();

QList<velto::RegisterLookup> lookups(const Registers &registers);
velto::RegisterDefinition definition(const Registers &registers);
// The grid's columns; the seller's are read-only while the seller is locked.
QList<velto::GridColumn> gridColumns(bool sellerLocked);

} // namespace movimento
