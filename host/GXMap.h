#pragma once

#include "GXLayer.h"

#include <vector>

namespace VTObjects {

class VTHOST_EXPORT GXMap : public GXRefBase
{
public:
    GXMap();
    ~GXMap() override;

    /// The map's layers top first, as the user's layer list shows them: the
    /// first is drawn last, over all others. Every host gives this order,
    /// since the panel takes the first layer that reads a class's dataset and
    /// a user means the one seen first. The flag asks for layers nested in
    /// groups too; this host has no groups.
    virtual std::vector<GXRefPtr<GXLayer>> GetLayers(bool recursive) const;
    /// Puts the layer on top of the map, as a layer the user adds.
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
