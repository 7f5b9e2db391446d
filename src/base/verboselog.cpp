/*
 * Defines the category verboseDebug checks; the QtInfoMsg threshold disables debug by default.
 */
#include "base/verboselog.h"

Q_LOGGING_CATEGORY(verboseLog, "zintar.verbose", QtInfoMsg)
