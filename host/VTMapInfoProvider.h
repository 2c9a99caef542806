#pragma once

#include "VTHostExport.h"

#include <QString>

namespace VTObjects {
class GXFeatureLayer;
class GXMap;
class GXToolBuddy;
} // namespace VTObjects

/// What the host tells the panel about its map. Implemented by the host.
class VTHOST_EXPORT VTMapInfoProvider
{
public:
    virtual ~VTMapInfoProvider();
    /// The current map, or null.
    virtual VTObjects::GXMap* getMap() = 0;
    /// The active map canvas, or null.
    virtual VTObjects::GXToolBuddy* getToolBuddy() = 0;
    /// The panel added an in-memory layer to the map for a class, since no
    /// layer of the map reads the class's dataset. `classText` is the class
    /// as the panel's tree shows it ("code[name]"). A host whose users could
    /// lose such a layer's features tells them; this default tells no one.
    virtual void scratchLayerAdded(const QString& classText, const QString& datasetName, int layerType,
                                   VTObjects::GXFeatureLayer* layer);
};
