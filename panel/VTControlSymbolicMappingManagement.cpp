#include "VTControlSymbolicMapping.h"
#include "ui_VTControlSymbolicMappingBase.h"

void VTControlSymbolicMapping::onManagementTemplate() {}
void VTControlSymbolicMapping::onContextMenuRequested(QPoint /*pos*/) {}
