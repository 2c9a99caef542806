#pragma once

#include "GXStyle.h"

#include <QString>

/// The host's style library of that name, in any letter case; null when the
/// host has none it can read.
VTObjects::GXRefPtr<VTObjects::GXStyleDB> findSymbolLibrary(const QString& name);

/// Why a template's symbol library cannot be used, for the log: it names
/// none, or the host has no readable library of that name (with the library
/// files the host skipped, since the one looked for may be among them).
QString missingLibraryReason(const QString& libraryName);

/// The style type (`GXStyle::ST_*`) a class of that layer type
/// (`GXLayer::LT_*`) draws with.
int styleTypeOf(int layerType);
