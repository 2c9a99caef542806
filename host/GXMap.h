#pragma once

#include "GXLayer.h"

#include <vector>

namespace VTObjects {

class VTHOST_EXPORT GXMap : public GXRefBase
{
public:
    GXMap();
    ~GXMap() override;

    /// The map's layers in drawing order (bottom first). The flag asks for
    /// layers nested in groups too; this host has no groups.
    virtual std::vector<GXRefPtr<GXLayer>> GetLayers(bool recursive) const;
    virtual void AddLayer(GXLayer* layer);
    virtual void RemoveLayer(GXLayer* layer);

    virtual GXRefPtr<GXLayer> GetCurrentLayer() const;
    virtual void SetCurrentLayer(GXLayer* layer);

    virtual GXRefPtr<GXCoordinateSystem> GetSpatialReference() const;
    virtual void SetSpatialReference(GXCoordinateSystem* spatialReference);

private:
    std::vector<GXRefPtr<GXLayer>> m_layers;
    GXRefPtr<GXLayer> m_currentLayer;
    GXRefPtr<GXCoordinateSystem> m_spatialReference;
};

/// A view of a map: which map, and which part of it is shown.
class VTHOST_EXPORT GXMapView : public GXRefBase
{
public:
    GXMapView() = default;
    ~GXMapView() override;
    GXMap* GetMap() const;
    void SetMap(GXMap* map);

private:
    GXRefPtr<GXMap> m_map;
};

} // namespace VTObjects
