#pragma once

#include <QLoggingCategory>

// The QGIS host's messages share the library's category, "vtcsm", so that the
// plug-in routes them to QGIS's message log with the panel's own.
Q_DECLARE_LOGGING_CATEGORY(vtqgisLog)
