#pragma once

namespace velto {

// The SQL-wait cursor over every window while a longer operation runs (true) and back (false).
void cursorEspera(bool ativo);

} // namespace velto
