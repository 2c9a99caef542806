/*
 * A map holds an ordered list of layers, a current layer and a spatial reference, and a map view
 * refers to one map. Added layers go to the front, so GetLayers lists the newest first.
 */
#include "GXMap.h"

#include <algorithm>

namespace VTObjects {

GXMap::GXMap() = default;
GXMap::~GXMap() = default;

// Returns a copy of the list; the recursive flag has no effect here.
std::vector<GXRefPtr<GXLayer>> GXMap::GetLayers(bool /*recursive*/) const { return m_layers; }

void GXMap::AddLayer(GXLayer* layer)
{
    if (layer)
        m_layers.emplace(m_layers.begin(), layer);
}

// Removes every entry of that layer, and clears the current layer when it is that layer, even if
// the layer was not in the list.
void GXMap::RemoveLayer(GXLayer* layer)
{
    m_layers.erase(std::remove(m_layers.begin(), m_layers.end(), GXRefPtr<GXLayer>(layer)), m_layers.end());
    if (m_currentLayer.get() == layer)
        m_currentLayer.reset();
}

GXRefPtr<GXLayer> GXMap::GetCurrentLayer() const { return m_currentLayer; }
void GXMap::SetCurrentLayer(GXLayer* layer) { m_currentLayer = layer; }
GXRefPtr<GXCoordinateSystem> GXMap::GetSpatialReference() const { return m_spatialReference; }
void GXMap::SetSpatialReference(GXCoordinateSystem* spatialReference) { m_spatialReference = spatialReference; }

GXMapView::~GXMapView() = default;
GXMap* GXMapView::GetMap() const { return m_map.get(); }
void GXMapView::SetMap(GXMap* map) { m_map = map; }

} // namespace VTObjects
