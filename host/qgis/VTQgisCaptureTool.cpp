#include "VTQgisCaptureTool.h"

#include "GXMap.h"
#include "VTQgisMapCanvas.h"
#include "VTQgisObjects.h"

#include <qgsadvanceddigitizingdockwidget.h>
#include <qgsattributedialog.h>
#include <qgseditformconfig.h>
#include <qgsmapcanvas.h>
#include <qgsmapmouseevent.h>
#include <qgssettings.h>
#include <qgsvectordataprovider.h>
#include <qgsvectorlayer.h>
#include <qgsvectorlayerutils.h>

namespace VTObjects {

namespace {

QgsMapToolCapture::CaptureMode captureModeOf(const QgsVectorLayer& layer)
{
    switch (layer.geometryType()) {
    case QgsWkbTypes::PointGeometry:
        return QgsMapToolCapture::CapturePoint;
    case QgsWkbTypes::LineGeometry:
        return QgsMapToolCapture::CaptureLine;
    case QgsWkbTypes::PolygonGeometry:
        return QgsMapToolCapture::CapturePolygon;
    default:
        return QgsMapToolCapture::CaptureNone;
    }
}

// The layer's own choice first, then QGIS's setting, as QGIS's own Add
// Feature tool decides.
bool attributeFormSuppressed(const QgsVectorLayer& layer)
{
    switch (layer.editFormConfig().suppress()) {
    case QgsEditFormConfig::SuppressOn:
        return true;
    case QgsEditFormConfig::SuppressOff:
        return false;
    default:
        return QgsSettings().value(QStringLiteral("qgis/digitizing/disable_enter_attribute_values_dialog"), false)
            .toBool();
    }
}

} // namespace

VTQgisCaptureMapTool::VTQgisCaptureMapTool(GXQgisSymbolicMappingTool* owner, QgsMapCanvas* canvas,
                                           QgsAdvancedDigitizingDockWidget* cadDockWidget, CaptureMode mode)
    : QgsMapToolDigitizeFeature(canvas, cadDockWidget, mode), m_owner(owner)
{
    setObjectName(QStringLiteral("symbolicMappingCaptureTool"));
}

// A symbolic-mapping user means to capture: the layer is put into editing
// rather than the click refused.
void VTQgisCaptureMapTool::cadCanvasReleaseEvent(QgsMapMouseEvent* event)
{
    QgsVectorLayer* layer = currentVectorLayer();
    if (layer && !layer->isEditable() && layer->dataProvider()
        && (layer->dataProvider()->capabilities() & QgsVectorDataProvider::AddFeatures))
        layer->startEditing();
    QgsMapToolDigitizeFeature::cadCanvasReleaseEvent(event);
}

void VTQgisCaptureMapTool::digitized(const QgsFeature& feature)
{
    if (QgsVectorLayer* layer = currentVectorLayer(); m_owner && layer)
        m_owner->addFeature(layer, feature);
}

// ---------------------------------------------------------------------------

GXQgisSymbolicMappingTool::GXQgisSymbolicMappingTool(QgsAdvancedDigitizingDockWidget* cadDockWidget)
    : GXTool(GXString(SymbolicMappingToolName)), m_cadDockWidget(cadDockWidget)
{
}

GXQgisSymbolicMappingTool::~GXQgisSymbolicMappingTool()
{
    if (m_mapTool) {
        if (QgsMapCanvas* canvas = m_mapTool->canvas(); canvas && canvas->mapTool() == m_mapTool)
            canvas->unsetMapTool(m_mapTool);
        delete m_mapTool;
    }
}

void GXQgisSymbolicMappingTool::SetAttributeValues(const GXAttributeValues& values)
{
    m_values = values;
    // The panel hands values over on every activation, after the class's
    // layer became current; a tool that stays current follows it here.
    if (m_canvas)
        retarget();
}

void GXQgisSymbolicMappingTool::OnActivate(GXToolBuddy* buddy)
{
    m_canvas = dynamic_cast<VTQgisMapCanvas*>(buddy);
    retarget();
}

void GXQgisSymbolicMappingTool::OnDeactivate()
{
    if (m_mapTool) {
        if (QgsMapCanvas* canvas = m_mapTool->canvas(); canvas && canvas->mapTool() == m_mapTool)
            canvas->unsetMapTool(m_mapTool);
    }
    m_canvas = nullptr;
}

QgsMapTool* GXQgisSymbolicMappingTool::mapTool() const { return m_mapTool; }

void GXQgisSymbolicMappingTool::setCursor(const QCursor& cursor)
{
    m_cursor = cursor;
    if (m_mapTool)
        m_mapTool->setCursor(cursor);
}

void GXQgisSymbolicMappingTool::retarget()
{
    QgsMapCanvas* canvas = m_canvas ? m_canvas->qgisCanvas() : nullptr;
    GXMapView* view = m_canvas ? m_canvas->GetMapView() : nullptr;
    GXMap* map = view ? view->GetMap() : nullptr;
    if (!canvas || !map)
        return;
    const GXRefPtr<GXQgisFeatureLayer> current = map->GetCurrentLayer().dynamicCast<GXQgisFeatureLayer>();
    QgsVectorLayer* layer = current ? current->vectorLayer() : nullptr;
    if (!layer)
        return;
    const QgsMapToolCapture::CaptureMode mode = captureModeOf(*layer);
    if (!m_mapTool || m_mapTool->mode() != mode) {
        if (m_mapTool) {
            if (canvas->mapTool() == m_mapTool)
                canvas->unsetMapTool(m_mapTool);
            delete m_mapTool;
        }
        m_mapTool = new VTQgisCaptureMapTool(this, canvas, m_cadDockWidget, mode);
        if (m_cursor)
            m_mapTool->setCursor(*m_cursor);
    }
    if (canvas->mapTool() != m_mapTool)
        canvas->setMapTool(m_mapTool);
}

void GXQgisSymbolicMappingTool::addFeature(QgsVectorLayer* layer, const QgsFeature& digitized)
{
    if (!layer || !layer->isEditable())
        return;
    const QgsFields fields = layer->fields();
    QgsAttributeMap attributes;
    for (const auto& [name, text] : m_values) {
        const int index = fields.indexFromName(name.toQString());
        if (index < 0)
            continue;
        QVariant value(text.toQString());
        // A value the field cannot hold is left to the field's default.
        if (fields.at(index).convertCompatible(value))
            attributes.insert(index, value);
    }
    QgsFeature feature = QgsVectorLayerUtils::createFeature(layer, digitized.geometry(), attributes);

    if (!attributeFormSuppressed(*layer)) {
        // In add mode the form adds the feature itself when the user accepts.
        QgsAttributeDialog dialog(layer, &feature, false, m_mapTool ? m_mapTool->canvas() : nullptr, true);
        dialog.setMode(QgsAttributeEditorContext::AddFeatureMode);
        dialog.exec();
        layer->triggerRepaint();
        return;
    }
    layer->beginEditCommand(QObject::tr("Feature added"));
    if (layer->addFeature(feature))
        layer->endEditCommand();
    else
        layer->destroyEditCommand();
    layer->triggerRepaint();
}

} // namespace VTObjects
