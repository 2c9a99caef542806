/*
 * Holds one map tool and a map view for a widget: setting a tool deactivates the previous one
 * before activating the new one with this canvas as its buddy, and destruction deactivates
 * whatever tool remains. Refresh counts each redraw request and schedules a Qt repaint.
 */
#include "VTMapCanvas.h"

#include "VTMapInfoProvider.h"

using namespace VTObjects;

VTMapInfoProvider::~VTMapInfoProvider() = default;

void VTMapInfoProvider::scratchLayerAdded(const QString& /*classText*/, const QString& /*datasetName*/,
                                          int /*layerType*/, VTObjects::GXFeatureLayer* /*layer*/)
{
}

VTMapCanvas::VTMapCanvas(QWidget* parent) : QWidget(parent) {}

VTMapCanvas::~VTMapCanvas()
{
    if (m_tool)
        m_tool->OnDeactivate();
}

int VTMapCanvas::getMode() const { return m_mode; }
void VTMapCanvas::setMode(int mode) { m_mode = mode; }
GXTool* VTMapCanvas::getMapTool() const { return m_tool.get(); }
GXMapView* VTMapCanvas::GetMapView() { return m_view.get(); }
void VTMapCanvas::setMapView(GXMapView* view) { m_view = view; }
int VTMapCanvas::redrawRequestCount() const { return m_redrawRequests; }

void VTMapCanvas::SetCurrentTool(GXTool* tool)
{
    // Setting the same tool again returns here, so it is not deactivated and reactivated.
    if (m_tool.get() == tool)
        return;
    if (m_tool)
        m_tool->OnDeactivate();
    m_tool = tool;
    if (m_tool)
        m_tool->OnActivate(this);
}

void VTMapCanvas::Refresh()
{
    ++m_redrawRequests;
    update();
}

