#include "VTControlSymbolicMapping.h"
#include "ui_VTControlSymbolicMappingBase.h"

void VTControlSymbolicMapping::onFind() {}

void VTControlSymbolicMapping::resetFindPos()
{
    m_findKeyword.clear();
    m_findPos = -1;
    m_findResults.clear();
}
