#pragma once

#include "VTApplication.h"

class QSettings;

/// How both hosts keep the further template catalogues in a settings file,
/// so that one set of lines serves either host.
namespace VTCatalogueSources {
/// "symbolicmapping/catalogues"
QString arrayKey();
/// The catalogues of the settings' array in their order: entries without a
/// location or of an unknown kind are logged and left out, a PostgreSQL one
/// without a schema gets vtDefaultSchema(), and only the first that says so
/// receives new templates.
QList<VTCatalogueSource> read(QSettings& settings);
/// Replaces the settings' array by the catalogues, in their order.
void write(QSettings& settings, const QList<VTCatalogueSource>& sources);
} // namespace VTCatalogueSources
