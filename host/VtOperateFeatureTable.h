#pragma once

#include "GXLayer.h"

/// Opening of feature tables from files.
class VTHOST_EXPORT VtOperateFeatureTable
{
public:
    /// The table stored in the file, or null when the file cannot be read.
    /// The second argument selects a table inside a multi-table file; empty
    /// takes the file's only table.
    static VTObjects::GXRefPtr<VTObjects::GXFeatureTable> openFeaturetable(const VTObjects::GXString& path,
                                                                           const VTObjects::GXString& tableName);
};
