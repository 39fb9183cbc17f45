#pragma once

#include <QLoggingCategory>

// Failures the program handles on purpose and goes on from (a calculated field left blank, a
// control state not restored, a rights read that failed, a row refresh that failed): each
// leaves a warning under "velto.handled", so the trace shows what was passed over.
Q_DECLARE_LOGGING_CATEGORY(lcHandled)
