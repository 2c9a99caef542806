#include "GXLayer.h"

namespace VTObjects {

// The reference host keeps every feature in memory, so its in-memory layer is
// a table of its own under the layer's name.
GXRefPtr<GXFeatureLayer> GXFeatureLayer::CreateMemoryLayer(const GXString& name, int layerType, GXFields* fields,
                                                           GXCoordinateSystem* spatialReference)
{
    if (layerType < LT_UNKNOWN || layerType > LT_POLYGON)
        return nullptr;
    GXRefPtr<GXFields> copy(new GXFields);
    if (fields) {
        for (int i = 0; i < fields->GetFieldCount(); ++i)
            copy->AddField(fields->GetField(i).get());
    }
    GXRefPtr<GXMemoryFeatureLayer> layer(new GXMemoryFeatureLayer);
    layer->SetLayerName(name);
    layer->SetDatasource(new GXFeatureTable(name, GXFeatureTable::TT_MEMORY, layerType, copy.get()));
    layer->SetSpatialReference(spatialReference);
    return GXRefPtr<GXFeatureLayer>(layer.get());
}

} // namespace VTObjects
