#pragma once

// The host's GIS object library in one include.
#include "GXBase.h"
#include "GXFeature.h"
#include "GXFields.h"
#include "GXLayer.h"
#include "GXMap.h"
#include "GXRender.h"
#include "GXStyle.h"
#include "GXTool.h"
