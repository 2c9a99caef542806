#pragma once

#include "GXLayer.h"

#include <QString>

/// Reads shape files into the reference host's feature tables, for the
/// background layers the demo shows at start.
class DemoShapeFile
{
public:
    /// Whether this build can read shape files at all.
    static bool available();
    /// The table in the file (named after the file), or null when it cannot
    /// be read or holds shapes the host cannot draw.
    static VTObjects::GXRefPtr<VTObjects::GXFeatureTable> read(const QString& path);
};
