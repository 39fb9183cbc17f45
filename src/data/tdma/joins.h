#pragma once

#include <QString>

// The chain by which an edition E is read with its product P and the product's supplier F,
// publisher D, author U, subject A and group G: inner joins, so a row is listed only while all
// of them exist. Each text is built once and ends with a blank, so a statement made from it is
// the same text on every call and stays prepared.
namespace velto::dm {

// From the product P to its five registers.
const QString &productRegisterJoins();
// From the edition E to its product and on to the product's registers.
const QString &editionJoins();
// From an item I (of an invoice or a return call) to its edition and on.
const QString &itemEditionJoins();

} // namespace velto::dm
