#pragma once

#include "data/firebird/rowsink.h"

#include <QString>

#include <optional>

class TdmA;

namespace velto::sales {

// The sale grid's columns a typed text looks an edition up by.
enum class LookupColumn { Barcode, EditionCode, ProductName, CoverTitle };

// The statement of one lookup. The stock filter applies to the barcode, name and title only;
// an edition code finds its edition whatever its stock.
QString editionLookupSql(LookupColumn column, bool inStock);

// The editions the typed text finds, the first one first (its values by column: value()), or
// nothing. A name or title is tried as a prefix (its first 29 characters) and then, when that
// finds nothing, as a part of the name (its first 28). Barcode, name and title give the newest
// edition.
std::optional<fb::QueryResult> findEdition(TdmA &dm, LookupColumn column, const QString &text, bool inStock);

// A scanned 13-character text that is no edition's barcode may be the product's own: loads
// the edition register's dataset with that product's editions in stock, for the picker.
// True when it holds any. A register with changes not yet applied is left alone (false).
bool loadProductEditions(TdmA &dm, const QString &barcode);

} // namespace velto::sales
