#pragma once

#include "data/firebird/connectionparams.h"

namespace velto::fb {

// Creates the database params names (it must not exist) and leaves it detached.
void createDatabase(const ConnectionParams &params, int pageSize = 8192,
                    const QString &defaultCharset = QStringLiteral("WIN1252"));
// Drops the database; no one else may be attached.
void dropDatabase(const ConnectionParams &params);

} // namespace velto::fb
