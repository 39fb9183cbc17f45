#pragma once

#include <QString>

namespace velto {

// The command a register runs for a saved search in its Personalizada mode: a text that
// begins exactly with "SELECT" or "EXECUTE BLOCK" (case and leading blanks count) is the whole
// command; any other text is a condition appended to the window's query without condition.
QString personalizedCommand(const QString &selectTodos, const QString &savedText);

} // namespace velto
