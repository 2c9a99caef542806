/*
 * Defines the vtcsm category; only warnings and worse show by default.
 */
#include "VTQgisLogging.h"

Q_LOGGING_CATEGORY(vtqgisLog, "vtcsm", QtWarningMsg)
