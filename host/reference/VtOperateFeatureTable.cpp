#include "VtOperateFeatureTable.h"

using namespace VTObjects;

GXRefPtr<GXFeatureTable> VtOperateFeatureTable::openFeaturetable(const GXString& /*path*/,
                                                                 const GXString& /*tableName*/)
{
    // No file formats are known yet.
    return nullptr;
}
