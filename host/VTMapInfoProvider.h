#pragma once

#include "VTHostExport.h"

namespace VTObjects {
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
};
