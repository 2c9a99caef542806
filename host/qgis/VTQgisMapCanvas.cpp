/*
 * Gives the host panel a canvas inside a QGIS map canvas: a hidden child widget that passes
 * redraws on to the QGIS canvas and passes cursor changes to the symbolic-mapping tool. When the
 * user picks another QGIS map tool, that tool stops being current here.
 */
#include "VTQgisMapCanvas.h"

#include "VTQgisCaptureTool.h"

#include <qgsmapcanvas.h>
#include <qgsmaptool.h>

#include <QEvent>

using namespace VTObjects;

VTQgisMapCanvas::VTQgisMapCanvas(QgsMapCanvas* canvas) : VTMapCanvas(canvas), m_canvas(canvas)
{
    setObjectName(QStringLiteral("symbolicMappingCanvas"));
    hide();
    setMode(ModeMap);
    if (canvas) {
        m_toolSet = connect(canvas, &QgsMapCanvas::mapToolSet, this, [this](QgsMapTool* newTool, QgsMapTool*) {
            auto* tool = dynamic_cast<GXQgisSymbolicMappingTool*>(getMapTool());
            // Only a switch to some tool other than this tool's own QGIS map tool clears it, so
            // setting that same map tool again keeps it current.
            if (tool && newTool != tool->mapTool())
                SetCurrentTool(nullptr);
        });
    }
}

VTQgisMapCanvas::~VTQgisMapCanvas()
{
    disconnect(m_toolSet);
    SetCurrentTool(nullptr);
}

void VTQgisMapCanvas::Refresh()
{
    VTMapCanvas::Refresh();
    if (m_canvas)
        m_canvas->refresh();
}

// The panel sets its cursor on this stand-in; QGIS shows the current map
// tool's cursor, so it goes there.
bool VTQgisMapCanvas::event(QEvent* event)
{
    if (event->type() == QEvent::CursorChange) {
        if (auto* tool = dynamic_cast<GXQgisSymbolicMappingTool*>(getMapTool()))
            tool->setCursor(cursor());
    }
    return VTMapCanvas::event(event);
}
