/*
 * Map tools whose event handlers do nothing unless a derived tool overrides them, and a
 * process-wide pool that keeps tools by name. The pool is a function-local static, built on the
 * first GetInstance call.
 */
#include "GXTool.h"

namespace VTObjects {

GXToolBuddy::~GXToolBuddy() = default;

GXTool::GXTool(const GXString& name) : m_name(name) {}
GXString GXTool::GetName() const { return m_name; }
void GXTool::SetAttributeValues(const GXAttributeValues& /*values*/) {}
void GXTool::OnActivate(GXToolBuddy* /*buddy*/) {}
void GXTool::OnDeactivate() {}
void GXTool::OnMouseDown(int /*button*/, int /*x*/, int /*y*/) {}
void GXTool::OnMouseMove(int /*x*/, int /*y*/) {}
void GXTool::OnDoubleClick(int /*button*/, int /*x*/, int /*y*/) {}
void GXTool::OnKeyDown(int /*key*/) {}

GXCMDPool* GXCMDPool::GetInstance()
{
    static GXCMDPool pool;
    return &pool;
}

// The pool keeps the returned tool alive only while it stays registered under that name.
GXTool* GXCMDPool::GetTool(const GXString& name) const
{
    const auto it = m_tools.find(name);
    return it == m_tools.end() ? nullptr : it->second.get();
}

// Null is ignored; a tool whose name is already registered replaces the old one, which the pool
// then no longer holds.
void GXCMDPool::RegisterTool(GXTool* tool)
{
    if (tool)
        m_tools[tool->GetName()] = GXRefPtr<GXTool>(tool);
}

void GXCMDPool::RemoveTool(const GXString& name) { m_tools.erase(name); }
void GXCMDPool::RemoveAllTools() { m_tools.clear(); }

} // namespace VTObjects
