#include "VTControlSymbolicMapping.h"
#include "ui_VTControlSymbolicMappingBase.h"

void VTControlSymbolicMapping::onTreeViewDoubleClicked(QModelIndex /*index*/) {}
void VTControlSymbolicMapping::onStyleButtonClicked() {}
void VTControlSymbolicMapping::onVisibilityChanged(bool /*visible*/) {}

QPixmap VTControlSymbolicMapping::cursorQPixmap(const QString& /*code*/, const QString& /*name*/) { return QPixmap(); }
