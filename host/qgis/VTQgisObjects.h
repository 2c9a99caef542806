#pragma once

// The host library's objects standing for QGIS's, one header per kind.
// Internal to the QGIS host.

#include "VTQgisConversions.h"
#include "VTQgisFeatures.h"
#include "VTQgisLayers.h"
#include "VTQgisMap.h"
#include "VTQgisStyles.h"
