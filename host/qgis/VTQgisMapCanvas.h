#pragma once

#include "VTMapCanvas.h"

#include <QMetaObject>
#include <QPointer>

class QgsMapCanvas;
class QgsMapTool;

/// Stands for a QGIS map canvas where the panel expects the host's canvas: a
/// hidden child of the QGIS canvas. Redraw requests and the cursor go to the
/// QGIS canvas; when the user picks another QGIS map tool, the symbolic-mapping
/// tool is no longer current here either.
class VTQgisMapCanvas : public VTMapCanvas
{
public:
    explicit VTQgisMapCanvas(QgsMapCanvas* canvas);
    ~VTQgisMapCanvas() override;

    void Refresh() override;
    QgsMapCanvas* qgisCanvas() const { return m_canvas; }

protected:
    bool event(QEvent* event) override;

private:
    QPointer<QgsMapCanvas> m_canvas;
    QMetaObject::Connection m_toolSet;
};
