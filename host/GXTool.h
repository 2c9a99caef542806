#pragma once

#include "GXBase.h"

#include <map>
#include <vector>

namespace VTObjects {

class GXMapView;
class GXTool;

/// The name under which a host registers its symbolic-mapping tool in the
/// command pool, and under which the panel asks for it.
inline constexpr wchar_t SymbolicMappingToolName[] = L"VTObjects::GXToolSymbolicMapping";

/// Field name to value text, ordered by the names' UTF-16 code units.
using GXAttributeValues = std::map<GXString, GXString>;

/// What a tool works on: the map canvas.
class VTHOST_EXPORT GXToolBuddy
{
public:
    virtual ~GXToolBuddy();
    virtual GXMapView* GetMapView() = 0;
    /// Makes the tool current; null leaves the buddy without a tool.
    virtual void SetCurrentTool(GXTool* tool) = 0;
    /// Redraws the map.
    virtual void Refresh() = 0;
};

/// A map tool of the host's command pool.
class VTHOST_EXPORT GXTool : public GXRefBase
{
public:
    explicit GXTool(const GXString& name);
    GXString GetName() const;

    /// Attribute values that features made by the tool receive; the tool
    /// copies what it keeps.
    virtual void SetAttributeValues(const GXAttributeValues& values);

    virtual void OnActivate(GXToolBuddy* buddy);
    virtual void OnDeactivate();
    /// Pointer input in canvas pixels; button as Qt::MouseButton.
    virtual void OnMouseDown(int button, int x, int y);
    virtual void OnMouseMove(int x, int y);
    virtual void OnDoubleClick(int button, int x, int y);
    /// Key input as Qt::Key.
    virtual void OnKeyDown(int key);

private:
    GXString m_name;
};

/// The host's registry of tools by name.
class VTHOST_EXPORT GXCMDPool
{
public:
    static GXCMDPool* GetInstance();
    /// The tool of that name, or null.
    GXTool* GetTool(const GXString& name) const;
    void RegisterTool(GXTool* tool);
    void RemoveTool(const GXString& name);
    void RemoveAllTools();

private:
    std::map<GXString, GXRefPtr<GXTool>> m_tools;
};

} // namespace VTObjects
