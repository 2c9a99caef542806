#pragma once

#include "GXTool.h"

namespace VTObjects {

/// The host's symbolic-mapping tool: keeps the attribute values that new
/// features receive.
class VTHOST_EXPORT GXToolSymbolicMapping : public GXTool
{
public:
    GXToolSymbolicMapping();

    void SetAttributeValues(const GXAttributeValues& values) override;
    /// The values handed over last.
    const GXAttributeValues& GetAttributeValues() const;
    /// How often values were handed over.
    int GetAttributeValuesCount() const;

private:
    GXAttributeValues m_values;
    int m_handOvers = 0;
};

} // namespace VTObjects
