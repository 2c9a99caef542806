#include "VTQgisCaptureTool.h"

#include "GXMap.h"
#include "VTLogging.h"
#include "VTQgisMapCanvas.h"
#include "VTQgisObjects.h"

#include <qgsadvanceddigitizingdockwidget.h>
#include <qgsattributedialog.h>
#include <qgseditformconfig.h>
#include <qgsmapcanvas.h>
#include <qgsmapmouseevent.h>
#include <qgsproject.h>
#include <qgssettings.h>
#include <qgsvectordataprovider.h>
#include <qgsvectorlayer.h>
#include <qgsvectorlayerutils.h>

#include <QCoreApplication>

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

// PostgreSQL folds unquoted column names to lower case, so a template's CODE
// is often the column code; a name in its own case still wins.
int fieldIndexOf(const QgsFields& fields, const QString& name)
{
    const int exact = fields.indexFromName(name);
    if (exact >= 0)
        return exact;
    for (int i = 0; i < fields.count(); ++i) {
        if (fields.at(i).name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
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
    if (!onClassLayer())
        return;
    QgsVectorLayer* layer = m_owner->classLayer();
    if (!layer->isEditable() && layer->dataProvider()
        && (layer->dataProvider()->capabilities() & QgsVectorDataProvider::AddFeatures))
        layer->startEditing();
    QgsMapToolDigitizeFeature::cadCanvasReleaseEvent(event);
}

// The watch on the class's layer ends the tool as soon as the layer changes;
// this is the last guard before a click would capture into another one.
bool VTQgisCaptureMapTool::onClassLayer()
{
    if (!m_owner)
        return false;
    QgsVectorLayer* layer = m_owner->classLayer();
    if (layer && currentVectorLayer() == layer)
        return true;
    m_owner->endCapture(layer ? QStringLiteral("layer \"%1\" is no longer the current layer").arg(layer->name())
                              : QStringLiteral("the class's layer is gone"));
    return false;
}

void VTQgisCaptureMapTool::digitized(const QgsFeature& feature)
{
    if (onClassLayer())
        m_owner->addFeature(feature);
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
    m_watch.reset();
    m_layer = nullptr;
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
    // Every activation starts afresh: a shape begun for the class before
    // (and left when another tool took over) is not finished for this one.
    m_mapTool->clean();
    m_layer = layer;
    watchClassLayer(canvas);
    if (canvas->mapTool() != m_mapTool)
        canvas->setMapTool(m_mapTool);
}

void GXQgisSymbolicMappingTool::watchClassLayer(QgsMapCanvas* canvas)
{
    m_watch = std::make_unique<QObject>();
    QObject* watch = m_watch.get();
    QgsVectorLayer* layer = m_layer;
    const QString name = layer->name();
    const QString id = layer->id();
    const auto left = [this, name]() { endCapture(QStringLiteral("layer \"%1\" left the project").arg(name)); };
    if (QgsProject* project = layer->project()) {
        QObject::connect(project, qOverload<const QStringList&>(&QgsProject::layersWillBeRemoved), watch,
                         [left, id](const QStringList& ids) {
                             if (ids.contains(id))
                                 left();
                         });
    }
    QObject::connect(layer, &QgsMapLayer::willBeDeleted, watch, left);
    QObject::connect(layer, &QgsVectorLayer::readOnlyChanged, watch, [this, layer, name]() {
        if (layer->readOnly())
            endCapture(QStringLiteral("layer \"%1\" became read-only").arg(name));
    });
    QObject::connect(layer, &QgsMapLayer::editingStopped, watch, [this, name]() {
        if (shapeInProgress())
            endCapture(QStringLiteral("editing of layer \"%1\" stopped").arg(name));
    });
    QObject::connect(canvas, &QgsMapCanvas::currentLayerChanged, watch,
                     [this](QgsMapLayer* current) { onCurrentLayerChanged(current); });
}

// An activation makes its class's layer current before it hands the tool
// the class, so a change without a shape in progress is judged once the
// activation is done.
void GXQgisSymbolicMappingTool::onCurrentLayerChanged(QgsMapLayer* current)
{
    if (!m_layer || current == m_layer)
        return;
    const QString why = QStringLiteral("layer \"%1\" became current instead of \"%2\"")
                            .arg(current ? current->name() : QString(), m_layer->name());
    if (shapeInProgress()) {
        endCapture(why);
        return;
    }
    QMetaObject::invokeMethod(m_watch.get(), [this, why]() {
        QgsMapCanvas* canvas = m_canvas ? m_canvas->qgisCanvas() : nullptr;
        if (m_layer && canvas && canvas->currentLayer() != m_layer)
            endCapture(why);
    }, Qt::QueuedConnection);
}

bool GXQgisSymbolicMappingTool::shapeInProgress() const { return m_mapTool && m_mapTool->shapeInProgress(); }

void GXQgisSymbolicMappingTool::endCapture(const QString& why)
{
    if (!m_layer && !m_watch)
        return;
    const bool dropped = shapeInProgress();
    m_watch.reset();
    m_layer = nullptr;
    if (m_mapTool)
        m_mapTool->clean();
    qCWarning(vtcsmLog).noquote() << QStringLiteral("Symbolic mapping tool is off%1: %2")
                                         .arg(dropped ? QStringLiteral(", its unfinished shape dropped") : QString(), why);
    if (m_canvas)
        m_canvas->SetCurrentTool(nullptr);
}

QgsAttributeMap GXQgisSymbolicMappingTool::attributesFor(const QgsVectorLayer& layer)
{
    const QgsFields fields = layer.fields();
    QgsAttributeMap attributes;
    for (const auto& [name, text] : m_values) {
        const int index = fieldIndexOf(fields, name.toQString());
        if (index < 0) {
            reportMissingField(layer, name.toQString(), text.toQString());
            continue;
        }
        QVariant value(text.toQString());
        // A value the field cannot hold is left to the field's default.
        if (fields.at(index).convertCompatible(value))
            attributes.insert(index, value);
    }
    return attributes;
}

// Once per layer and field: a user capturing many features needs to hear it,
// not to read it on every click.
void GXQgisSymbolicMappingTool::reportMissingField(const QgsVectorLayer& layer, const QString& field,
                                                   const QString& value)
{
    const QString key = layer.id() + QLatin1Char('\n') + field;
    if (m_reportedFields.contains(key))
        return;
    m_reportedFields.insert(key);
    qCWarning(vtcsmLog).noquote() << QCoreApplication::translate("VTQgisCaptureTool",
                                                                 "Layer \"%1\" has no field \"%2\": captured "
                                                                 "features go without the class's value \"%3\" for it")
                                         .arg(layer.name(), field, value);
}

void GXQgisSymbolicMappingTool::addFeature(const QgsFeature& digitized)
{
    QgsVectorLayer* layer = m_layer;
    if (!layer || !layer->isEditable())
        return;
    QgsFeature feature = QgsVectorLayerUtils::createFeature(layer, digitized.geometry(), attributesFor(*layer));

    if (!attributeFormSuppressed(*layer)) {
        // In add mode the form adds the feature itself when the user accepts.
        QgsAttributeDialog dialog(layer, &feature, false, m_mapTool ? m_mapTool->canvas() : nullptr, true);
        dialog.setMode(QgsAttributeEditorContext::AddFeatureMode);
        dialog.exec();
        layer->triggerRepaint();
        return;
    }
    layer->beginEditCommand(QCoreApplication::translate("VTQgisCaptureTool", "Feature added"));
    if (layer->addFeature(feature))
        layer->endEditCommand();
    else
        layer->destroyEditCommand();
    layer->triggerRepaint();
}

} // namespace VTObjects
