#pragma once

#include "common/weblookups.h"

#include <optional>

// The windows' side of the web lookups, the same for the person registers and the settings
// dialog: the request behind the wait cursor, the cleaned answer put on the clipboard
// without a word once it passed its test, and the "Alterar" box with what was found.
// Failures throw velto::Error before the clipboard or anything else changes.
namespace velto {

// nullopt when the user cancels the box.
std::optional<PostalCodeAnswer> confirmPostalCode(const QString &postalCode);
std::optional<CompanyAnswer> confirmCompany(const QString &registryNumber, CompanyCuts cuts);

} // namespace velto
