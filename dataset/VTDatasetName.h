#pragma once

#include "GXLayer.h"

/// The dataset name a template records for the layer its features go to, and
/// by which the activation finds that layer again.
VTObjects::GXString datasetNameOf(const VTObjects::GXFeatureLayer& layer);
