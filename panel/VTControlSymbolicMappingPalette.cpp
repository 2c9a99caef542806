#include "VTControlSymbolicMapping.h"
#include "ui_VTControlSymbolicMappingBase.h"

QString VTControlSymbolicMapping::openSymbolDbName() const { return QString(); }

void VTControlSymbolicMapping::removePalette() {}

void VTControlSymbolicMapping::onCurrentChanged(QModelIndex /*current*/, QModelIndex /*previous*/) {}
