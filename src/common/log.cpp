/*
 * Defines the lcHandled category, named "velto.handled", that the header declares.
 */
#include "common/log.h"

Q_LOGGING_CATEGORY(lcHandled, "velto.handled")
