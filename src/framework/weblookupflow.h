#pragma once

#include "common/weblookups.h"

#include <optional>

class QWidget;

// The windows' side of the web lookups, the same for the person registers and the settings
// dialog: the number checked at once, the request on a worker thread behind a modal progress
// window with "Cancelar" and the wait cursor, the cleaned answer put on the clipboard without
// a word once it passed its test, and the "Alterar" box with what was found. Failures throw
// velto::Error before the clipboard or anything else changes.
namespace velto {

// nullopt when the user cancels the request or the box. `parent`: the window asking (the
// active window when none).
std::optional<PostalCodeAnswer> confirmPostalCode(const QString &postalCode, QWidget *parent = nullptr);
std::optional<CompanyAnswer> confirmCompany(const QString &registryNumber, CompanyCuts cuts, QWidget *parent = nullptr);

} // namespace velto
