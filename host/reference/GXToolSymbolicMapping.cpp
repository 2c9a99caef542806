#include "GXToolSymbolicMapping.h"

namespace VTObjects {

GXToolSymbolicMapping::GXToolSymbolicMapping() : GXTool(GXString(L"VTObjects::GXToolSymbolicMapping")) {}

void GXToolSymbolicMapping::SetAttributeValues(const GXAttributeValues& values)
{
    m_values = values;
    ++m_handOvers;
}

const GXAttributeValues& GXToolSymbolicMapping::GetAttributeValues() const { return m_values; }
int GXToolSymbolicMapping::GetAttributeValuesCount() const { return m_handOvers; }

} // namespace VTObjects
