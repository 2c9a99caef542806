#pragma once

#include "GXTool.h"

#include <qgsmaptooldigitizefeature.h>

#include <QCursor>
#include <QPointer>
#include <QSet>

#include <memory>
#include <optional>

class QgsAdvancedDigitizingDockWidget;
class QgsMapLayer;
class QgsVectorLayer;
class VTQgisMapCanvas;

namespace VTObjects {

class GXQgisSymbolicMappingTool;

/// QGIS's feature digitizing on the class's layer, which the activation made
/// current: left clicks place a point or vertices, a right click finishes a
/// line or polygon. Editing starts when needed; each new feature takes the
/// attribute values handed to the tool and goes to that layer only.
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
    /// Whether vertices of a line or polygon have been placed and not finished.
    bool shapeInProgress() const { return isCapturing(); }

private:
    /// Whether the click may go on: the class's layer is still the current one.
    bool onClassLayer();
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

    /// The layer the last activation prepared for its class, or null while
    /// the tool is off.
    QgsVectorLayer* classLayer() const { return m_layer; }
    /// Adds a digitized feature to the class's layer with the handed-over
    /// values; asks for the attributes first unless QGIS is set not to.
    void addFeature(const QgsFeature& digitized);
    /// Drops the shape in progress and takes the tool off the canvas, logging
    /// why; the next activation starts afresh.
    void endCapture(const QString& why);

private:
    /// The handed-over values by the layer's fields (matched by name exactly,
    /// else ignoring case); values for fields the layer lacks are reported.
    QgsAttributeMap attributesFor(const QgsVectorLayer& layer);
    void reportMissingField(const QgsVectorLayer& layer, const QString& field, const QString& value);
    /// Points the QGIS map tool at the map's current layer, which becomes the
    /// class's layer, making a tool of the right capture mode when needed, and
    /// puts it on the canvas with no shape in progress.
    void retarget();
    /// Ends the capture when the class's layer leaves the project, stops being
    /// editable, or stops being the current layer.
    void watchClassLayer(QgsMapCanvas* canvas);
    void onCurrentLayerChanged(QgsMapLayer* layer);
    bool shapeInProgress() const;

    QPointer<QgsAdvancedDigitizingDockWidget> m_cadDockWidget;
    GXAttributeValues m_values;
    VTQgisMapCanvas* m_canvas = nullptr;
    QPointer<VTQgisCaptureMapTool> m_mapTool;
    QPointer<QgsVectorLayer> m_layer;
    // Holds the connections that watch the class's layer; gone, they are gone.
    std::unique_ptr<QObject> m_watch;
    std::optional<QCursor> m_cursor;
    QSet<QString> m_reportedFields;
};

} // namespace VTObjects
