#include "VTDatasetName.h"

using VTObjects::GXString;

// The host decides how a layer names its dataset, since the host also decides
// which layer a dataset name finds.
GXString datasetNameOf(const VTObjects::GXFeatureLayer& layer) { return layer.GetDatasetName(); }
