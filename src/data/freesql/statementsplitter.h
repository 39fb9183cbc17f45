#pragma once

#include <QStringList>

namespace velto {

// The statements of a script, in order: the text cut at every ";" that stands outside string
// literals, quoted identifiers and comments, each fragment trimmed. The last statement counts
// whether or not it ends with ";"; fragments holding only blanks and comments are left out.
QStringList splitStatements(const QString &script);

} // namespace velto
