#pragma once

#include "GXTool.h"

#include <qgsmaptooldigitizefeature.h>

#include <QCursor>
#include <QPointer>
#include <QSet>

#include <optional>

class QgsAdvancedDigitizingDockWidget;
class QgsVectorLayer;
class VTQgisMapCanvas;

namespace VTObjects {

class GXQgisSymbolicMappingTool;

/// QGIS's feature digitizing on the current layer (the class's layer, which
/// the activation made current): left clicks place a point or vertices, a
/// right click finishes a line or polygon. Editing starts when needed; each new
/// feature takes the attribute values handed to the tool.
///
/// The layer is never handed to QgsMapToolDigitizeFeature::setLayer: QGIS
/// keeps that layer, and the one current before it, as plain pointers and
/// uses them on deactivation, when either may already be gone.
class VTQgisCaptureMapTool : public QgsMapToolDigitizeFeature
{
public:
    VTQgisCaptureMapTool(GXQgisSymbolicMappingTool* owner, QgsMapCanvas* canvas,
                         QgsAdvancedDigitizingDockWidget* cadDockWidget, CaptureMode mode);
    void cadCanvasReleaseEvent(QgsMapMouseEvent* event) override;

private:
    void digitized(const QgsFeature& feature) override;

    GXQgisSymbolicMappingTool* m_owner;
};

/// The "VTObjects::GXToolSymbolicMapping" tool of the QGIS host.
class GXQgisSymbolicMappingTool : public GXTool
{
public:
    explicit GXQgisSymbolicMappingTool(QgsAdvancedDigitizingDockWidget* cadDockWidget);
    ~GXQgisSymbolicMappingTool() override;

    void SetAttributeValues(const GXAttributeValues& values) override;
    const GXAttributeValues& attributeValues() const { return m_values; }
    void OnActivate(GXToolBuddy* buddy) override;
    void OnDeactivate() override;

    /// The QGIS map tool in use, or null before the first activation.
    QgsMapTool* mapTool() const;
    void setCursor(const QCursor& cursor);

    /// Adds a digitized feature to the layer with the handed-over values;
    /// asks for the attributes first unless QGIS is set not to.
    void addFeature(QgsVectorLayer* layer, const QgsFeature& digitized);

private:
    /// The handed-over values by the layer's fields (matched by name exactly,
    /// else ignoring case); values for fields the layer lacks are reported.
    QgsAttributeMap attributesFor(const QgsVectorLayer& layer);
    void reportMissingField(const QgsVectorLayer& layer, const QString& field, const QString& value);
    /// Points the QGIS map tool at the map's current layer, making a tool of
    /// the right capture mode when needed, and puts it on the canvas.
    void retarget();

    QPointer<QgsAdvancedDigitizingDockWidget> m_cadDockWidget;
    GXAttributeValues m_values;
    VTQgisMapCanvas* m_canvas = nullptr;
    QPointer<VTQgisCaptureMapTool> m_mapTool;
    std::optional<QCursor> m_cursor;
    QSet<QString> m_reportedFields;
};

} // namespace VTObjects
