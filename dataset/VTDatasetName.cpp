#include "VTDatasetName.h"

#include <QLatin1String>

using VTObjects::GXString;

// In-memory layers have no table of their own worth naming, so they are known
// by their layer name; every other layer by the dataset it reads. The host
// spells its class name as it likes, hence no case.
GXString datasetNameOf(const VTObjects::GXFeatureLayer& layer)
{
    const bool inMemory = layer.GetClassNameStr().toQString().compare(QLatin1String("GXMemoryFeatureLayer"),
                                                                      Qt::CaseInsensitive)
                          == 0;
    return inMemory ? layer.GetLayerName() : layer.GetTableName();
}
