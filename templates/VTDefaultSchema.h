#pragma once

#include <QString>

/// The schema of a PostgreSQL catalogue whose settings name none. The hosts'
/// settings, the plug-in's dialog and the catalogue itself all fall back to
/// it; it lives in the layer each of them links, since a host may not link
/// the catalogue.
inline QString vtDefaultSchema() { return QStringLiteral("symbolic_mapping"); }
