/*
 * Chooses the command for a saved search: its own SELECT or EXECUTE BLOCK text, else a condition.
 */
#include "data/freesql/savedsearchtext.h"

namespace velto {

QString personalizedCommand(const QString &selectTodos, const QString &savedText)
{
    if (savedText.startsWith(QLatin1String("SELECT")) || savedText.startsWith(QLatin1String("EXECUTE BLOCK")))
        return savedText;
    return selectTodos + savedText;
}

} // namespace velto
